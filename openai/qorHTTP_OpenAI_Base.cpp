/*
 * Turns an endpoint path, a query and a body into authenticated requests to the service, and
 * provides the two URL encoders. Each Do* sender first copies the log switch into the HTTP layer,
 * builds the URL from the virtual GetBaseURL, then adds the Authorization and optional
 * organization header lines, refusing values with line breaks before anything is sent. JSON posts
 * add a content type. Multipart posts read a flat JSON descriptor whose members become form parts,
 * with the file members opened from disk.
 */
#include "openai/qorHTTP_OpenAI_Base.h"

#include <cstdint>
#include <memory>

#include "http/qorHTTP_Exceptions.h"
#include "http/qorMultipartFormData.h"
#include "json/qorJSON.h"

namespace qor {

namespace {

// Upper-case digits, so both encoders write "%2F", never "%2f".
constexpr char cHexDigits[] = "0123456789ABCDEF";

// Takes a code point, so any value above 0x7E is reserved and gets encoded.
bool IsUnreserved(std::uint32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// The next code point of UTF-8 text; a byte that does not start a valid sequence is taken as the
// code point of the same number, so nothing is lost.
std::uint32_t NextCodePoint(std::string_view aText, std::size_t& i) {
  // The sequence length comes from the lead byte: 0xxxxxxx gives 1, 110xxxxx 2, 1110xxxx 3,
  // 11110xxx 4; continuation bytes and 0xF8-0xFF give 0 and are returned as themselves.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(aText[k]); };
  const unsigned char lead = byte(i);
  int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 1 || length == 0 || i + length > aText.size()) {
    ++i;
    return lead;
  }
  // 0x7F >> length keeps the lead's payload bits (0x1F, 0x0F, 0x07); for "é" (C3 A9), (0xC3 &
  // 0x1F) = 3, then (3 << 6) | 0x29 = 0xE9.
  std::uint32_t cp = lead & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    // On a missing continuation byte only the lead is consumed, so the bytes after it are read
    // again on their own.
    if ((byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return lead;
    }
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  static constexpr std::uint32_t cMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms (C0 80 decodes to 0, below 0x80), values beyond U+10FFFF and
  // surrogates; each falls back to the lead byte.
  if (cp < cMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return lead;
  }
  i += length;
  return cp;
}

void AppendPercentUnit(std::string& aOut, std::uint32_t aUnit) {
  // Eight slots hold every hex digit of a 32-bit value; digits are collected lowest first, then
  // written in reverse.
  char digits[8];
  int n = 0;
  do {
    digits[n++] = cHexDigits[aUnit & 0xF];
    aUnit >>= 4;
  } while (aUnit != 0);
  // Pads to two digits: 0x7 gives "%07", while 0x20AC keeps its four.
  if (n < 2) digits[n++] = '0';
  aOut += '%';
  while (n > 0) aOut += digits[--n];
}

// A header value must stay on its line: a line break would start a header of the caller's making.
void CheckHeaderValue(std::string_view aWhat, const std::string& aValue) {
  if (aValue.find_first_of("\r\n") != std::string::npos)
    throw EqorHTTPError("The " + std::string(aWhat) +
                        " contains a line break and cannot be sent in a header line.");
}

// "mask" is the image edit's second file: sent as text, the service would get a local path.
bool IsFileMember(const std::string& aName) { return aName == "image" || aName == "file" || aName == "mask"; }

}  // namespace

std::string PercentEncode(std::string_view aText) {
  std::string out;
  out.reserve(aText.size());
  for (std::size_t i = 0; i < aText.size();) {
    const std::uint32_t cp = NextCodePoint(aText, i);
    if (IsUnreserved(cp)) {
      out += static_cast<char>(cp);
    } else if (cp >= 0x10000) {
      // Splits into a UTF-16 pair: U+1F600 gives 0xF600 after subtracting 0x10000, so 0xD800 +
      // 0x3D and 0xDC00 + 0x200 yield "%D83D%DE00".
      AppendPercentUnit(out, 0xD800 + ((cp - 0x10000) >> 10));
      AppendPercentUnit(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      AppendPercentUnit(out, cp);
    }
  }
  return out;
}

// Works byte by byte, unlike PercentEncode: "é" becomes "%C3%A9", not "%E9".
std::string EncodePathSegment(std::string_view aText) {
  std::string out;
  out.reserve(aText.size());
  for (const char ch : aText) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c)) {
      out += ch;
    } else {
      out += '%';
      out += cHexDigits[c >> 4];
      out += cHexDigits[c & 0xF];
    }
  }
  return out;
}

// The options are created here, so OpenAIOptions() always has an object to dereference.
TqorHTTP_API_OpenAI_Base::TqorHTTP_API_OpenAI_Base()
    : FOpenAIOptions(std::make_unique<TqorHTTPOpenAI_Options>()) {}

TqorHTTP_API_OpenAI_Base::~TqorHTTP_API_OpenAI_Base() = default;

std::string TqorHTTP_API_OpenAI_Base::GetBaseURL() { return std::string(cOpenAIOrigin); }

void TqorHTTP_API_OpenAI_Base::DoSyncLogOptions() {
  const auto& log = FOpenAIOptions->LogOptions();
  if (Log() != log.Enabled()) {
    SetLogFileName(log.FileName());
    SetLog(log.Enabled());
  }
}

std::string TqorHTTP_API_OpenAI_Base::RequestURL(const std::string& aPath, const std::string& aQuery) {
  // aPath must start with "/"; the query is appended unchanged, so the caller encodes it, and "?"
  // is added only when a query is given.
  std::string url = GetBaseURL() + aPath;
  if (!aQuery.empty()) url += "?" + aQuery;
  return url;
}

TqorStringList TqorHTTP_API_OpenAI_Base::AuthorizationHeaders() const {
  // Both values are checked even when empty; the bearer line is sent even with an empty key, while
  // the organization line is sent only when one is set.
  CheckHeaderValue("API key", FOpenAIOptions->ApiKey());
  CheckHeaderValue("organization", FOpenAIOptions->Organization());
  TqorStringList headers{"Authorization: Bearer " + FOpenAIOptions->ApiKey()};
  if (!FOpenAIOptions->Organization().empty())
    headers.push_back("OpenAI-Organization: " + FOpenAIOptions->Organization());
  return headers;
}

std::string TqorHTTP_API_OpenAI_Base::DoOpenAIGet(const std::string& aPath, const std::string& aQuery) {
  DoSyncLogOptions();
  const std::string url = RequestURL(aPath, aQuery);
  // The headers are built before the request, so a bad key or organization throws before any
  // connection is made.
  const TqorStringList headers = AuthorizationHeaders();
  return Get(url, &headers);
}

std::string TqorHTTP_API_OpenAI_Base::DoOpenAIPost(const std::string& aPath, const std::string& aBody,
                                                   const std::string& aQuery) {
  DoSyncLogOptions();
  const std::string url = RequestURL(aPath, aQuery);
  TqorStringList headers = AuthorizationHeaders();
  headers.push_back("Content-Type: application/json");
  return Post(url, aBody, &headers, nullptr);
}

std::string TqorHTTP_API_OpenAI_Base::DoOpenAIPostMultipart(const std::string& aPath, const std::string& aDescriptor,
                                                            const std::string& aQuery) {
  DoSyncLogOptions();
  const std::string url = RequestURL(aPath, aQuery);
  const TqorStringList headers = AuthorizationHeaders();

  const auto descriptor = std::make_shared<TqorJSON>();
  // The descriptor is a JSON object whose members are visited by index, each becoming one form
  // part named like the member.
  descriptor->Read(aDescriptor);
  TqorIdMultiPartFormDataStream form;
  for (int i = 0; i < descriptor->Count(); ++i) {
    const IqorObjectJSON* item = descriptor->At(i);
    const std::string name = item->Name();
    // The descriptor's strings are escaped JSON; the form takes the text itself.
    const std::string value = item->JSONType() == TqorJSONtype::qorJSONString ? DecodeJSONString(item->ValueView())
                                                                               : item->ValueText();
    if (IsFileMember(name)) {
      form.AddFile(name, value);  // opened now: a missing file fails before anything is sent
    } else {
      // The service reads text parts as they come: UTF-8 bytes, no transfer encoding.
      form.AddFormField(name, value, "utf-8").SetContentTransfer("");
    }
  }
  // The body string stays empty because the form supplies the content.
  return Post(url, std::string(), &headers, &form);
}

std::string TqorHTTP_API_OpenAI_Base::DoOpenAIDelete(const std::string& aPath, const std::string& aQuery) {
  DoSyncLogOptions();
  const std::string url = RequestURL(aPath, aQuery);
  const TqorStringList headers = AuthorizationHeaders();
  return Delete(url, &headers, std::string());
}

}  // namespace qor
