/*
 * Builds a multipart/form-data request body from text fields and open files and hands it out as a
 * read-only byte stream. The stream owns its fields, and every setter and every addition calls
 * Changed, which drops the prepared layout and the read position. The next Size or Read runs Lay,
 * which turns the fields into ordered segments: runs of header and text bytes held in memory, and
 * one segment per file holding the file's size at that moment. Read walks the segments in order
 * and fails if a file has become shorter or longer than that size.
 */
#include "http/qorMultipartFormData.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "http/qorMultipartCharset.h"
#include "http/qorMultipartContentTypes.h"
#include "http/qorMultipartEncoding.h"

namespace qor {

namespace {

// The label AddFormField puts on every text field. Lay compares each field's label against it,
// ignoring case, to decide whether to encode the value as quoted-printable.
constexpr std::string_view kQuotedPrintable = "quoted-printable";

// The four-iterator form of std::equal returns false when the lengths differ, so "8bi" never
// matches "8bit". Only ASCII A to Z are folded to lower case.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

bool IsQuotedPrintable(std::string_view transfer) { return EqualsNoCase(transfer, kQuotedPrintable); }

// The content goes out unchanged under these labels.
bool IsIdentityTransfer(std::string_view transfer) {
  // An empty label counts as unchanged content, and for it Lay writes no Content-Transfer-Encoding
  // line.
  return transfer.empty() || EqualsNoCase(transfer, "7bit") || EqualsNoCase(transfer, "8bit") ||
         EqualsNoCase(transfer, "binary");
}

// Values copied into a part header line as they are must not be able to end it.
void RequireOneLine(std::string_view value, const char* what) {
  // The view is built with an explicit length of 3 so that the NUL is part of the searched set; a
  // plain literal would end at that NUL.
  if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
    throw EqorMultipartError(std::string("The ") + what + " of a form field must not hold CR, LF or NUL.");
}

// Only "/" separates folders. "docs/a.txt" gives "a.txt", and a path ending in "/" gives an empty
// name, for which Lay writes no filename attribute.
std::string WithoutFolder(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string CannotOpen(std::string_view fileName, const char* reason) {
  return "Cannot open file \"" + std::string(fileName) + "\". " + reason;
}

std::string ChangedSize(const std::string& fileName) {
  return "File \"" + fileName +
         "\" changed size while it was being sent; the request body would not match its "
         "Content-Length.";
}

[[noreturn]] void CannotRead(const std::string& fileName, int error) {
  throw EqorMultipartError("Cannot read file \"" + fileName + "\". " + std::strerror(error));
}

// Eight hyphens followed by 15 digits of local time: month, day, two-digit year, hour, minute and
// second as two digits each, then milliseconds as three. That is 23 characters, well within the
// buffer.
std::string MakeBoundary() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[64];
  std::snprintf(text, sizeof text, "--------%02d%02d%02d%02d%02d%02d%03d", local.tm_mon + 1,
                local.tm_mday, local.tm_year % 100, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(millis));
  return text;
}

}  // namespace

// --- TqorIdFormDataField ---

TqorIdFormDataField::TqorIdFormDataField(TqorIdMultiPartFormDataStream& owner)
    : FOwner(owner), FHeaderCharset(multipart::SystemHeaderCharset()) {}

TqorIdFormDataField::~TqorIdFormDataField() {
  if (FFile >= 0) ::close(FFile);
}

// Lay copies this value verbatim into the Content-Type line, so a line break inside it is refused.
void TqorIdFormDataField::SetContentType(std::string_view value) {
  RequireOneLine(value, "content type");
  FContentType = value;
  FOwner.Changed();
}

// Lay converts a text field's value into this charset, so a name TextToCharset would not accept is
// refused here, before any layout.
void TqorIdFormDataField::SetCharset(std::string_view value) {
  RequireOneLine(value, "charset");
  // A file's bytes are sent as they are, so for a file the charset is only a label.
  if (!IsFile() && !multipart::IsKnownCharset(value))
    throw EqorMultipartError("Unsupported character set \"" + std::string(value) + "\".");
  FCharset = value;
  FOwner.Changed();
}

// The identity labels are accepted for any field. "quoted-printable" is accepted only for a text
// field, because Lay copies file bytes without encoding them. Any other label, such as "base64",
// throws.
void TqorIdFormDataField::SetContentTransfer(std::string_view value) {
  if (!IsIdentityTransfer(value) && (IsFile() || !IsQuotedPrintable(value)))
    throw EqorMultipartError("Unsupported content transfer encoding \"" + std::string(value) +
                             "\".");
  FContentTransfer = value;
  FOwner.Changed();
}

// Unlike SetCharset, this refuses the empty name, because EncodeHeaderName writes this name into
// each encoded word it produces.
void TqorIdFormDataField::SetHeaderCharset(std::string_view value) {
  RequireOneLine(value, "header charset");
  if (value.empty() || !multipart::IsKnownCharset(value))
    throw EqorMultipartError("Unsupported character set \"" + std::string(value) + "\".");
  FHeaderCharset = value;
  FOwner.Changed();
}

// --- TqorIdMultiPartFormDataStream ---

TqorIdMultiPartFormDataStream::TqorIdMultiPartFormDataStream() : FBoundary(MakeBoundary()) {}

TqorIdMultiPartFormDataStream::~TqorIdMultiPartFormDataStream() = default;

std::string TqorIdMultiPartFormDataStream::RequestContentType() const {
  return "multipart/form-data; boundary=" + FBoundary;
}

// The name and value are stored without checks; Lay later passes them through EncodeHeaderName and
// TextToCharset. If a setter throws, the unique_ptr frees the field before it reaches FFields, so
// the stream is left unchanged. The returned reference stays valid as FFields grows, because the
// field itself never moves.
TqorIdFormDataField& TqorIdMultiPartFormDataStream::AddFormField(std::string_view AFieldName,
                                                                 std::string_view AFieldValue,
                                                                 std::string_view ACharset,
                                                                 std::string_view AContentType,
                                                                 std::string_view AFileName) {
  std::unique_ptr<TqorIdFormDataField> field(new TqorIdFormDataField(*this));
  field->FFieldName = AFieldName;
  field->FFieldValue = AFieldValue;
  field->FFileName = WithoutFolder(AFileName);
  field->SetContentType(AContentType.empty() ? std::string_view("text/plain") : AContentType);
  field->SetCharset(ACharset);
  field->SetContentTransfer(kQuotedPrintable);
  FFields.push_back(std::move(field));
  Changed();
  return *FFields.back();
}

TqorIdFormDataField& TqorIdMultiPartFormDataStream::AddFile(std::string_view AFieldName,
                                                            std::string_view AFileName,
                                                            std::string_view AContentType) {
  // An empty path is reported as ENOENT. A path with an embedded NUL is reported as EINVAL,
  // because c_str would cut it short before open sees it.
  const std::string path(AFileName);
  if (path.empty() || path.find('\0') != std::string::npos)
    throw EqorMultipartError(CannotOpen(AFileName, std::strerror(path.empty() ? ENOENT : EINVAL)));

  // Linux has no share mode that keeps others from writing to the file while it is open;
  // a size change is caught while sending instead (see Read). O_NONBLOCK keeps a FIFO from
  // blocking the open; it is refused below anyway.
  std::unique_ptr<TqorIdFormDataField> field(new TqorIdFormDataField(*this));
  // Any throw below destroys the field through the unique_ptr, and the field's destructor closes
  // this descriptor.
  field->FFile = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (field->FFile < 0) throw EqorMultipartError(CannotOpen(AFileName, std::strerror(errno)));
  struct stat info {};
  if (::fstat(field->FFile, &info) != 0)
    throw EqorMultipartError(CannotOpen(AFileName, std::strerror(errno)));
  if (S_ISDIR(info.st_mode)) throw EqorMultipartError(CannotOpen(AFileName, std::strerror(EISDIR)));
  // Only a regular file has a size to announce before sending.
  if (!S_ISREG(info.st_mode)) throw EqorMultipartError(CannotOpen(AFileName, "Not a regular file"));
  ::fcntl(field->FFile, F_SETFL, ::fcntl(field->FFile, F_GETFL) & ~O_NONBLOCK);

  field->FFieldName = AFieldName;
  field->FFilePath = path;
  // Only the last path component is sent as the filename. The full path stays in FFilePath for
  // error messages.
  field->FFileName = WithoutFolder(path);
  field->SetContentType(AContentType.empty() ? multipart::ContentTypeForFileName(field->FFileName)
                                             : std::string(AContentType));
  field->SetContentTransfer("binary");
  FFields.push_back(std::move(field));
  Changed();
  return *FFields.back();
}

// Resets the read position together with the layout, so a read after any change starts the body
// again from its first byte.
void TqorIdMultiPartFormDataStream::Changed() {
  FLaid = false;
  FSegments.clear();
  FSize = 0;
  FSegment = 0;
  FOffset = 0;
}

// Header text collects in pending until a file needs a segment of its own; the CR LF after the
// file's bytes then starts the next pending run. With no fields, nothing is written and Size is 0.
void TqorIdMultiPartFormDataStream::Lay() {
  std::vector<TSegment> segments;
  std::string pending;
  for (const auto& f : FFields) {
    pending += "--" + FBoundary + "\r\n";
    pending += "Content-Disposition: form-data; name=\"" +
               multipart::EncodeHeaderName(f->FFieldName, f->FHeaderCharset) + "\"";
    if (!f->FFileName.empty())
      pending += "; filename=\"" + multipart::EncodeHeaderName(f->FFileName, f->FHeaderCharset) + "\"";
    pending += "\r\n";
    if (!f->FContentType.empty()) {
      pending += "Content-Type: " + f->FContentType;
      if (!f->FCharset.empty()) pending += "; charset=\"" + f->FCharset + "\"";
      pending += "\r\n";
    }
    if (!f->FContentTransfer.empty())
      pending += "Content-Transfer-Encoding: " + f->FContentTransfer + "\r\n";
    pending += "\r\n";

    if (f->IsFile()) {
      struct stat info {};
      // The size is taken now. Size counts exactly this many bytes for the file, and Read holds
      // the file to it.
      if (::fstat(f->FFile, &info) != 0) CannotRead(f->FFilePath, errno);
      segments.push_back({std::move(pending), nullptr, 0});
      segments.push_back({{}, f.get(), static_cast<std::uint64_t>(info.st_size)});
      pending = "\r\n";
    } else {
      const std::string bytes = multipart::TextToCharset(f->FFieldValue, f->FCharset);
      // Quoted-printable output already ends in CR LF, which serves as the line break before the
      // next boundary; other text gets one added.
      if (IsQuotedPrintable(f->FContentTransfer))
        pending += multipart::EncodeQuotedPrintable(bytes);  // ends in CR LF itself
      else
        pending += bytes + "\r\n";
    }
  }
  if (!FFields.empty()) pending += "--" + FBoundary + "--\r\n";
  if (!pending.empty()) segments.push_back({std::move(pending), nullptr, 0});

  std::uint64_t size = 0;
  for (const TSegment& s : segments) size += s.Length();
  FSegments = std::move(segments);
  FSize = size;
  FSegment = 0;
  FOffset = 0;
  FLaid = true;
}

std::uint64_t TqorIdMultiPartFormDataStream::Size() {
  if (!FLaid) Lay();
  return FSize;
}

// Keeps the layout, so the same bytes are read again and file sizes are not taken anew.
void TqorIdMultiPartFormDataStream::Rewind() {
  FSegment = 0;
  FOffset = 0;
}

// Fills the buffer across segment ends. It returns fewer than capacity bytes only at the end of
// the body, and 0 once every segment has been read. A short file read leaves FOffset inside the
// segment, and the loop then reads on from there.
std::size_t TqorIdMultiPartFormDataStream::Read(char* buffer, std::size_t capacity) {
  if (!FLaid) Lay();
  std::size_t done = 0;
  while (done < capacity && FSegment < FSegments.size()) {
    const TSegment& segment = FSegments[FSegment];
    const std::uint64_t length = segment.Length();
    if (FOffset < length) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(capacity - done, length - FOffset));
      std::size_t got;
      if (segment.file != nullptr) {
        got = ReadFile(segment, buffer + done, want);
      } else {
        std::memcpy(buffer + done, segment.bytes.data() + FOffset, want);
        got = want;
      }
      FOffset += got;
      done += got;
    }
    // An empty file gives a zero-length segment. That segment reaches this point at once and is
    // still checked for growth.
    if (FOffset == length) {
      // Checked before the part's last bytes leave this call, so a grown file fails the body
      // while it is still short of its size.
      if (segment.file != nullptr) CheckNoMore(segment);
      ++FSegment;
      FOffset = 0;
    }
  }
  return done;
}

// pread reads at FOffset without moving the descriptor's own position. Getting zero bytes before
// the recorded size means the file has shrunk. A read interrupted with EINTR is retried.
std::size_t TqorIdMultiPartFormDataStream::ReadFile(const TSegment& segment, char* buffer,
                                                    std::size_t capacity) {
  for (;;) {
    const ssize_t got = ::pread(segment.file->FFile, buffer, capacity, static_cast<off_t>(FOffset));
    if (got > 0) return static_cast<std::size_t>(got);
    if (got == 0) throw EqorMultipartError(ChangedSize(segment.file->FFilePath));
    if (errno != EINTR) CannotRead(segment.file->FFilePath, errno);
  }
}

// Probes one byte at the recorded size; any byte found there means the file has grown since Lay.
void TqorIdMultiPartFormDataStream::CheckNoMore(const TSegment& segment) {
  for (;;) {
    char probe;
    const ssize_t got =
        ::pread(segment.file->FFile, &probe, 1, static_cast<off_t>(segment.fileSize));
    if (got == 0) return;
    if (got > 0) throw EqorMultipartError(ChangedSize(segment.file->FFilePath));
    if (errno != EINTR) CannotRead(segment.file->FFilePath, errno);
  }
}

// The body is built only from its fields, so writing to it is refused.
void TqorIdMultiPartFormDataStream::Write(const char*, std::size_t) {
  throw EqorMultipartError("Unsupported operation.");
}

void TqorIdMultiPartFormDataStream::SetSize(std::uint64_t) {
  throw EqorMultipartError("Unsupported operation.");
}

}  // namespace qor
