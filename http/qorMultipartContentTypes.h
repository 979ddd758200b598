#pragma once
// The media type written in a file part's header, looked up by the file name's extension in a
// fixed built-in table. The system's own media-type database is deliberately not consulted, so
// the same file goes out with the same type on every machine.

#include <string>
#include <string_view>

namespace qor::multipart {

// The extension of a file name: the text from its last "." on, lower-cased; empty when the name
// (after its last "/") holds no dot.
std::string FileExtension(std::string_view fileName);

// The media type for `fileName` by its extension; "application/octet-stream" for an extension
// the table lacks or a name without one.
std::string ContentTypeForFileName(std::string_view fileName);

}  // namespace qor::multipart
