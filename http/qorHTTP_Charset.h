#pragma once
// Response body bytes to UTF-8 text, by the charset parameter of the Content-Type.

#include <string>

namespace qor {

// The "charset" parameter of a media type value, unquoted; empty when there is none.
std::string CharsetOfContentType(const std::string& aContentType);

// Bytes that name no charset, name UTF-8 or name one iconv does not know are kept as they are;
// any other charset is converted to UTF-8 (bytes invalid in it become U+FFFD).
std::string DecodeBodyText(std::string aBytes, const std::string& aContentType);

}  // namespace qor
