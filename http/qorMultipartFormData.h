#pragma once
// A multipart/form-data request body (RFC 7578) built from text fields and files. It knows its
// exact size before sending and produces its bytes on demand: file contents are read from the
// open file while the request goes out and are never held in memory whole.
//
// Text fields go out quoted-printable by default. A field added with a charset and given an
// empty transfer encoding goes out as the plain bytes of its value in that charset instead:
//   form.AddFormField("prompt", text, "utf-8").SetContentTransfer("");

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "http/qorHTTP_Body.h"
#include "http/qorMultipartError.h"

namespace qor {

class TqorIdMultiPartFormDataStream;

// One part of the form. Created and owned by the stream; a file field holds its file open until
// the stream is destroyed.
class TqorIdFormDataField {
public:
  ~TqorIdFormDataField();
  TqorIdFormDataField(const TqorIdFormDataField&) = delete;
  TqorIdFormDataField& operator=(const TqorIdFormDataField&) = delete;

  const std::string& FieldName() const { return FFieldName; }
  // Without its folder; empty for a text field added without one.
  const std::string& FileName() const { return FFileName; }
  // The text of a text field; empty for a file field.
  const std::string& FieldValue() const { return FFieldValue; }
  bool IsFile() const { return FFile >= 0; }

  // The setters below change what the next Size and Read produce. Values that go into a part
  // header line unencoded refuse CR, LF and NUL.
  const std::string& ContentType() const { return FContentType; }
  void SetContentType(std::string_view value);

  // Written as "; charset=" after the content type when not empty; a text field's value is
  // converted to it.
  const std::string& Charset() const { return FCharset; }
  void SetCharset(std::string_view value);

  // "quoted-printable" (text fields only), or one of "", "7bit", "8bit", "binary": the content
  // unchanged. An empty value also leaves out the Content-Transfer-Encoding line.
  const std::string& ContentTransfer() const { return FContentTransfer; }
  void SetContentTransfer(std::string_view value);

  // The charset of encoded words in the field and file names; from the user's language.
  const std::string& HeaderCharset() const { return FHeaderCharset; }
  void SetHeaderCharset(std::string_view value);
  char HeaderEncoding() const { return 'B'; }

private:
  friend class TqorIdMultiPartFormDataStream;
  explicit TqorIdFormDataField(TqorIdMultiPartFormDataStream& owner);

  TqorIdMultiPartFormDataStream& FOwner;
  std::string FFieldName;
  std::string FFileName;
  std::string FFieldValue;
  std::string FContentType;
  std::string FCharset;
  std::string FContentTransfer;
  std::string FHeaderCharset;
  std::string FFilePath;  // as given to AddFile, for messages
  int FFile = -1;
};

class TqorIdMultiPartFormDataStream final : public IqorHTTPBody {
public:
  // Fixes the boundary from the local date and time.
  TqorIdMultiPartFormDataStream();
  ~TqorIdMultiPartFormDataStream() override;
  TqorIdMultiPartFormDataStream(const TqorIdMultiPartFormDataStream&) = delete;
  TqorIdMultiPartFormDataStream& operator=(const TqorIdMultiPartFormDataStream&) = delete;

  // "--------" and the creation time as month, day, two-digit year, hour, minute, second and
  // millisecond, zero-padded: 23 characters.
  const std::string& Boundary() const { return FBoundary; }
  // The Content-Type value of the request that sends this body.
  std::string RequestContentType() const;

  // A text field. Empty `AContentType` gives "text/plain"; the transfer encoding starts as
  // "quoted-printable". `AFileName`, when given, is written without its folder.
  TqorIdFormDataField& AddFormField(std::string_view AFieldName, std::string_view AFieldValue,
                                    std::string_view ACharset = {},
                                    std::string_view AContentType = {},
                                    std::string_view AFileName = {});

  // A file field. The file is opened at once and stays open with the stream; a file that
  // cannot be opened throws "Cannot open file "<name>". <reason>" and adds nothing. Empty
  // `AContentType` takes the type from the file name's extension.
  TqorIdFormDataField& AddFile(std::string_view AFieldName, std::string_view AFileName,
                               std::string_view AContentType = {});

  std::size_t FieldCount() const { return FFields.size(); }
  TqorIdFormDataField& Field(std::size_t index) { return *FFields.at(index); }

  // The first Size (or Read) fixes the body's layout and the file sizes in it; Rewind keeps
  // them, so a file that changes size after that makes Read throw instead of delivering a body
  // that disagrees with the announced size. Adding or changing a field releases the layout and
  // returns to the start.
  std::uint64_t Size() override;
  void Rewind() override;
  std::size_t Read(char* buffer, std::size_t capacity) override;

  // The body is read-only: both throw "Unsupported operation.".
  [[noreturn]] void Write(const char* buffer, std::size_t count);
  [[noreturn]] void SetSize(std::uint64_t size);

private:
  friend class TqorIdFormDataField;

  // A run of body bytes: either text made in memory or the whole content of a field's file.
  struct TSegment {
    std::string bytes;
    const TqorIdFormDataField* file = nullptr;
    std::uint64_t fileSize = 0;
    std::uint64_t Length() const { return file != nullptr ? fileSize : bytes.size(); }
  };

  void Changed();
  void Lay();
  std::size_t ReadFile(const TSegment& segment, char* buffer, std::size_t capacity);
  void CheckNoMore(const TSegment& segment);

  std::string FBoundary;
  std::vector<std::unique_ptr<TqorIdFormDataField>> FFields;

  bool FLaid = false;
  std::vector<TSegment> FSegments;
  std::uint64_t FSize = 0;
  std::size_t FSegment = 0;       // read position: segment
  std::uint64_t FOffset = 0;      // and offset in it
};

}  // namespace qor
