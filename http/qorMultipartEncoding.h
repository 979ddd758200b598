#pragma once
// The two encodings of the multipart body: quoted-printable for text field values and RFC 2047
// encoded words for field and file names that are not plain printable ASCII.

#include <string>
#include <string_view>

namespace qor::multipart {

// Quoted-printable of `bytes`. Every source line (ended by CR LF, a lone LF or a lone CR) ends in
// CR LF in the output, the last one too; text that ends in a line break therefore ends in an
// empty line, so the break survives the CR LF that belongs to the next boundary. Output lines
// are kept to 70 characters and "=" by soft line breaks.
std::string EncodeQuotedPrintable(std::string_view bytes);

// Standard Base64 with padding.
std::string EncodeBase64(std::string_view bytes);

// A field or file name (UTF-8) as written between the quotes of Content-Disposition. A name of
// printable ASCII only (U+0020 to U+007E) stays as it is. Otherwise every space- or tab-separated
// word that holds another character becomes "=?charset?B?...?=", the Base64 of the word in
// `charset`; a word longer than one encoded word may hold (75 characters) is split between
// characters into several, separated by a space.
std::string EncodeHeaderName(std::string_view name, std::string_view charset);

}  // namespace qor::multipart
