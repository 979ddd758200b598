// The multipart form body: its bytes, its size, and how it streams its files.

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "http/qorMultipartFormData.h"

#if defined(__SANITIZE_ADDRESS__)
// Declared by hand because AddressSanitizer supplies its own allocator, and only its own counter
// sees the bytes that allocator hands out.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace qor {
namespace {

namespace fs = std::filesystem;

// Heap bytes in use right now, from whichever allocator the build uses.
std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  // uordblks counts bytes in use in the malloc arenas and hblkhd counts bytes in blocks that were
  // mmapped on their own, so large allocations are counted too.
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

// Starts a new peak of the process's resident memory; false where the kernel does not allow it.
bool ResetPeakResident() {
  // The return value is the stream's state after the flush, so it is false when the file cannot be
  // opened or the write is refused.
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

// The peak resident memory since the last reset, in bytes.
std::size_t PeakResident() {
  // The VmHWM line reads like "VmHWM:  1234 kB": substr(6) drops the label, stoul skips the spaces
  // and stops at " kB", and multiplying by 1024 turns kB into bytes; 0 means the line was not
  // found.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
  return 0;
}

// The process's current resident memory in bytes, read from the VmRSS line in the same way as
// PeakResident reads VmHWM; 0 if the line is missing.
std::size_t Resident() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
  return 0;
}

// Every line, the last included, gets its own CRLF, so the results of two calls can be joined
// directly into one body.
std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// Every `from` in `text` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // The search resumes just past the inserted text, so a `to` that holds `from` is not replaced
  // again: replacing "a" by "aa" in "aa" gives "aaaa".
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Every "{B}" in `text` replaced by the boundary.
std::string WithBoundary(const std::string& text, const std::string& boundary) {
  return Replaced(text, "{B}", boundary);
}

// Drains the body with Reads of at most `chunk` bytes each until a Read returns 0, which marks the
// end of the body.
std::string ReadAll(IqorHTTPBody& body, std::size_t chunk) {
  std::string out;
  std::vector<char> buffer(chunk);
  for (std::size_t n; (n = body.Read(buffer.data(), buffer.size())) > 0;) out.append(buffer.data(), n);
  return out;
}

// A small MP3-like file whose bytes include line breaks, NUL, hyphens and high bytes, which
// must all reach the body unchanged.
const std::string kSampleAudio("ID3\x03\x00\x00\x00\x00\x00\x0a\r\n--\r\n\xff\xfb\x90\x64\x00", 20);

// Each test gets a new, uniquely named temporary folder for its files, and the folder is removed
// together with everything in it after the test.
class MultipartFormData : public ::testing::Test {
public:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qor-multipart-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, which is why the template is a mutable string passed
    // by data(); a null result means no folder was made, and the test stops there.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    FDir = pattern;
  }
  void TearDown() override { fs::remove_all(FDir); }

  // Creates any missing parent folders and overwrites an existing file, which the tests use to
  // change a file's bytes or size after it was added; returns the full path.
  std::string MakeFile(const std::string& relative, const std::string& bytes) {
    const fs::path path = FDir / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

protected:
  fs::path FDir;
};

// The boundary is expected to be eight hyphens and then 15 digits, MMDDYYhhmmss followed by three
// digits of milliseconds, which is 23 characters in all.
TEST_F(MultipartFormData, BoundaryIsTheLocalCreationTime) {
  using namespace std::chrono;
  // Clock readings taken just before and just after construction bracket the moment the boundary
  // is stamped, truncated to milliseconds like the boundary's last field.
  const auto before = time_point_cast<milliseconds>(system_clock::now());
  TqorIdMultiPartFormDataStream stream;
  const auto after = time_point_cast<milliseconds>(system_clock::now());

  const std::string& boundary = stream.Boundary();
  ASSERT_EQ(boundary.size(), 23u);
  ASSERT_EQ(boundary.substr(0, 8), "--------");
  ASSERT_EQ(boundary.find_first_not_of("0123456789", 8), std::string::npos) << boundary;
  // Offsets count from the first digit after the hyphens, so field(12, 3) reads the three
  // millisecond digits.
  const auto field = [&](std::size_t at, std::size_t n) { return std::stoi(boundary.substr(8 + at, n)); };
  std::tm local{};
  local.tm_mon = field(0, 2) - 1;
  local.tm_mday = field(2, 2);
  // The two-digit year is read as 20YY, and tm_year counts from 1900, hence the added 100.
  local.tm_year = field(4, 2) + 100;
  local.tm_hour = field(6, 2);
  local.tm_min = field(8, 2);
  local.tm_sec = field(10, 2);
  // -1 lets mktime work out daylight saving by itself, because the boundary holds local wall-clock
  // time with no zone.
  local.tm_isdst = -1;
  const auto stamped = system_clock::from_time_t(std::mktime(&local)) + milliseconds(field(12, 3));
  EXPECT_GE(stamped, before) << boundary;
  EXPECT_LE(stamped, after) << boundary;

  // The request's Content-Type has to name exactly the boundary that separates the parts, or the
  // server cannot split the body.
  EXPECT_EQ(stream.RequestContentType(), "multipart/form-data; boundary=" + boundary);
}

// Each part is a delimiter line, its headers, a blank line and its content, and the body ends with
// the closing delimiter; text gets text/plain with quoted-printable, and a file gets the type for
// its extension with binary and only its last path component as the filename.
TEST_F(MultipartFormData, TranslationUploadLayoutByteForByte) {
  const std::string path = MakeFile("samples/german.mp3", kSampleAudio);
  const std::vector<std::string> modelPart = {
      "--{B}",
      "Content-Disposition: form-data; name=\"model\"",
      "Content-Type: text/plain",
      "Content-Transfer-Encoding: quoted-printable",
      "",
      "whisper-1",
  };
  const std::vector<std::string> filePart = {
      "--{B}",
      "Content-Disposition: form-data; name=\"file\"; filename=\"german.mp3\"",
      "Content-Type: audio/x-mpg",
      "Content-Transfer-Encoding: binary",
      "",
      kSampleAudio,
  };
  // Both orders are built to check that parts come out in the order they were added, not grouped
  // by kind.
  for (const bool modelFirst : {true, false}) {
    TqorIdMultiPartFormDataStream stream;
    std::string expected;
    if (modelFirst) {
      stream.AddFormField("model", "whisper-1");
      stream.AddFile("file", path);
      expected = Lines(modelPart) + Lines(filePart);
    } else {
      stream.AddFile("file", path);
      stream.AddFormField("model", "whisper-1");
      expected = Lines(filePart) + Lines(modelPart);
    }
    // "{B}" lets the expected text be written before the stream's boundary is known; the closing
    // line "--{B}--" also ends in CRLF.
    expected = WithBoundary(expected + Lines({"--{B}--"}), stream.Boundary());

    // Size must already give the exact byte count before anything has been read.
    EXPECT_EQ(stream.Size(), expected.size()) << modelFirst;
    EXPECT_EQ(ReadAll(stream, 4096), expected) << modelFirst;
  }
}

// A reference stream is read in one large chunk; every other chunk size has to give the same
// bytes. The parts include an empty file and a 150-letter value, which quoted-printable has to
// split with soft breaks.
TEST_F(MultipartFormData, ReadsTheSameBytesInAnyChunkSize) {
  const std::string path = MakeFile("german.mp3", kSampleAudio);
  const std::string empty = MakeFile("empty.wav", "");
  TqorIdMultiPartFormDataStream reference;
  reference.AddFormField("model", "whisper-1");
  reference.AddFile("file", path);
  reference.AddFile("empty", empty);
  reference.AddFormField("prompt", std::string(150, 'p'));
  // 1 << 16 is larger than the whole body, so one Read returns all of it.
  const std::string expected = ReadAll(reference, 1 << 16);
  ASSERT_EQ(expected.size(), reference.Size());

  // The sizes of one byte less, exactly and more than the body check how the last Read ends and
  // that a Read after the end returns 0.
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                                  std::size_t{13}, std::size_t{64}, expected.size() - 1,
                                  expected.size(), expected.size() + 100}) {
    TqorIdMultiPartFormDataStream stream;
    stream.AddFormField("model", "whisper-1");
    stream.AddFile("file", path);
    stream.AddFile("empty", empty);
    stream.AddFormField("prompt", std::string(150, 'p'));
    // The first Read lays the body out when Size was not asked first.
    const std::string first = ReadAll(stream, chunk);
    // Streams made in different milliseconds have different boundaries.
    EXPECT_EQ(Replaced(first, stream.Boundary(), "{B}"),
              Replaced(expected, reference.Boundary(), "{B}"))
        << chunk;
    // Asking Size after the body has been read must give the same length as the bytes delivered.
    EXPECT_EQ(first.size(), stream.Size()) << chunk;
    // Rewind must start again at the first byte; a different chunk size on the second pass checks
    // that the read position does not depend on where earlier chunks ended.
    stream.Rewind();
    EXPECT_EQ(ReadAll(stream, chunk + 5), first) << "again after Rewind, chunk " << chunk;
  }
}

// With no fields there is no delimiter at all, not even the closing one, so Size is 0 and the
// first Read returns 0.
TEST_F(MultipartFormData, EmptyFormIsAnEmptyBody) {
  TqorIdMultiPartFormDataStream stream;
  char byte;
  EXPECT_EQ(stream.Size(), 0u);
  EXPECT_EQ(stream.Read(&byte, 1), 0u);
}

// Each case adds one part. Quoted-printable output already ends in CRLF, so an empty value shows
// as one empty line after the blank line that ends the headers; raw content such as the file bytes
// or the unencoded UTF-8 value gets a CRLF after it.
TEST_F(MultipartFormData, PartHeadersAndContents) {
  struct TCase {
    const char* name;
    std::function<void(TqorIdMultiPartFormDataStream&, MultipartFormData&)> add;
    std::vector<std::string> lines;  // the one part, without the closing line
  };
  const std::vector<TCase> cases = {
      {"empty text value: header, empty line, one more empty line",
       [](auto& s, auto&) { s.AddFormField("prompt", ""); },
       {"--{B}", "Content-Disposition: form-data; name=\"prompt\"", "Content-Type: text/plain",
        "Content-Transfer-Encoding: quoted-printable", "", ""}},
      {"quoted-printable value",
       [](auto& s, auto&) { s.AddFormField("prompt", "=x .y "); },
       {"--{B}", "Content-Disposition: form-data; name=\"prompt\"", "Content-Type: text/plain",
        "Content-Transfer-Encoding: quoted-printable", "", "=3Dx .y=20"}},
      {"quoted-printable value of several lines",
       [](auto& s, auto&) { s.AddFormField("prompt", "one\ntwo\r\n"); },
       {"--{B}", "Content-Disposition: form-data; name=\"prompt\"", "Content-Type: text/plain",
        "Content-Transfer-Encoding: quoted-printable", "", "one", "two", ""}},
      {"charset and no transfer encoding: the value's UTF-8 bytes",
       [](auto& s, auto&) { s.AddFormField("prompt", "Grüße, 5 € = x\r\n.", "utf-8").SetContentTransfer(""); },
       {"--{B}", "Content-Disposition: form-data; name=\"prompt\"",
        "Content-Type: text/plain; charset=\"utf-8\"", "", "Grüße, 5 € = x\r\n."}},
      {"charset with quoted-printable encodes the charset's bytes",
       [](auto& s, auto&) { s.AddFormField("prompt", "é", "utf-8"); },
       {"--{B}", "Content-Disposition: form-data; name=\"prompt\"",
        "Content-Type: text/plain; charset=\"utf-8\"", "Content-Transfer-Encoding: quoted-printable",
        "", "=C3=A9"}},
      {"no charset: one byte per character",
       [](auto& s, auto&) { s.AddFormField("prompt", "é€"); },
       {"--{B}", "Content-Disposition: form-data; name=\"prompt\"", "Content-Type: text/plain",
        "Content-Transfer-Encoding: quoted-printable", "", "=E9?"}},
      {"Latin-1 charset, 8bit",
       [](auto& s, auto&) { s.AddFormField("prompt", "é", "ISO-8859-1").SetContentTransfer("8bit"); },
       {"--{B}", "Content-Disposition: form-data; name=\"prompt\"",
        "Content-Type: text/plain; charset=\"ISO-8859-1\"", "Content-Transfer-Encoding: 8bit", "",
        "\xE9"}},
      {"text field with content type and file name",
       [](auto& s, auto&) { s.AddFormField("meta", "x", "", "application/json", "/tmp/a/b.json"); },
       {"--{B}", "Content-Disposition: form-data; name=\"meta\"; filename=\"b.json\"",
        "Content-Type: application/json", "Content-Transfer-Encoding: quoted-printable", "", "x"}},
      {"no content type line when it is cleared",
       [](auto& s, auto&) { s.AddFormField("n", "1").SetContentType(""); },
       {"--{B}", "Content-Disposition: form-data; name=\"n\"",
        "Content-Transfer-Encoding: quoted-printable", "", "1"}},
      {"non-ASCII field name as an encoded word",
       [](auto& s, auto&) { s.AddFormField("Größe", "1").SetHeaderCharset("UTF-8"); },
       {"--{B}", "Content-Disposition: form-data; name=\"=?UTF-8?B?R3LDtsOfZQ==?=\"",
        "Content-Type: text/plain", "Content-Transfer-Encoding: quoted-printable", "", "1"}},
      {"non-ASCII file name as an encoded word",
       [](auto& s, auto& t) { s.AddFile("file", t.MakeFile("Grüße.wav", "RIFF")).SetHeaderCharset("UTF-8"); },
       {"--{B}", "Content-Disposition: form-data; name=\"file\"; filename=\"=?UTF-8?B?R3LDvMOfZS53YXY=?=\"",
        "Content-Type: audio/x-wav", "Content-Transfer-Encoding: binary", "", "RIFF"}},
      {"extension in capitals",
       [](auto& s, auto& t) { s.AddFile("file", t.MakeFile("SPEECH.MP3", "x")); },
       {"--{B}", "Content-Disposition: form-data; name=\"file\"; filename=\"SPEECH.MP3\"",
        "Content-Type: audio/x-mpg", "Content-Transfer-Encoding: binary", "", "x"}},
      {"unknown extension",
       [](auto& s, auto& t) { s.AddFile("file", t.MakeFile("train.jsonl", "{}\n")); },
       {"--{B}", "Content-Disposition: form-data; name=\"file\"; filename=\"train.jsonl\"",
        "Content-Type: application/octet-stream", "Content-Transfer-Encoding: binary", "", "{}\n"}},
      {"file with the caller's content type",
       [](auto& s, auto& t) { s.AddFile("image", t.MakeFile("a/b/mask.png", "P"), "image/png"); },
       {"--{B}", "Content-Disposition: form-data; name=\"image\"; filename=\"mask.png\"",
        "Content-Type: image/png", "Content-Transfer-Encoding: binary", "", "P"}},
      {"empty file",
       [](auto& s, auto& t) { s.AddFile("file", t.MakeFile("silence.wav", "")); },
       {"--{B}", "Content-Disposition: form-data; name=\"file\"; filename=\"silence.wav\"",
        "Content-Type: audio/x-wav", "Content-Transfer-Encoding: binary", "", ""}},
  };
  // Each case uses a new stream, because parts cannot be removed from a stream.
  for (const TCase& c : cases) {
    TqorIdMultiPartFormDataStream stream;
    c.add(stream, *this);
    const std::string expected = WithBoundary(Lines(c.lines) + Lines({"--{B}--"}), stream.Boundary());
    EXPECT_EQ(stream.Size(), expected.size()) << c.name;
    // Five-byte reads make chunk edges fall inside delimiter lines, headers and content.
    EXPECT_EQ(ReadAll(stream, 5), expected) << c.name;
  }
}

// The header charset is taken from the environment when the field is added: LC_ALL is put back
// right after AddFormField, and the field still keeps KOI8-R and B-encoding for its name.
TEST_F(MultipartFormData, NameCharsetComesFromTheUserLanguage) {
  const char* saved = std::getenv("LC_ALL");
  // The value is copied because a later setenv may overwrite the string that getenv returned.
  const std::optional<std::string> old = saved ? std::optional<std::string>(saved) : std::nullopt;
  setenv("LC_ALL", "ru_RU.UTF-8", 1);
  TqorIdMultiPartFormDataStream stream;
  TqorIdFormDataField& field = stream.AddFormField("файл", "x");
  // Putting the old value back at once keeps the Russian locale out of the rest of this test and
  // out of later tests.
  old ? setenv("LC_ALL", old->c_str(), 1) : unsetenv("LC_ALL");

  EXPECT_EQ(field.HeaderCharset(), "KOI8-R");
  EXPECT_EQ(field.HeaderEncoding(), 'B');
  const std::string body = ReadAll(stream, 64);
  EXPECT_NE(body.find("\r\nContent-Disposition: form-data; name=\"=?KOI8-R?B?xsHKzA==?=\"\r\n"),
            std::string::npos)
      << body;
}

// Adding a file does not read its bytes; they are read while the body is sent.
TEST_F(MultipartFormData, FileIsReadWhileSendingNotWhenAdded) {
  const std::string path = MakeFile("a.wav", "AAAA");
  TqorIdMultiPartFormDataStream stream;
  stream.AddFile("file", path);
  const std::uint64_t size = stream.Size();
  // The new bytes have the same length, so the Size announced before still matches and only the
  // content changes.
  MakeFile("a.wav", "BBBB");  // same size, new bytes
  const std::string body = ReadAll(stream, 3);
  EXPECT_EQ(body.size(), size);
  EXPECT_NE(body.find("\r\n\r\nBBBB\r\n"), std::string::npos);
}

// When a file's size no longer matches the size the layout was built with, Read throws
// EqorMultipartError before the whole announced length is delivered. Each case is tried with
// chunks of one byte, of just under the 1000-byte file and larger than the body.
TEST_F(MultipartFormData, FileThatChangesSizeAfterSizeFailsTheBody) {
  struct TCase {
    const char* name;
    std::size_t before;
    std::size_t after;
    bool textAfterFile;
    bool readOnceFirst;  // send once, Rewind, then change: the announced size still holds
  };
  const TCase cases[] = {
      {"shrinks by one byte", 1000, 999, false, false},
      {"shrinks to nothing", 1000, 0, true, false},
      {"grows by one byte", 1000, 1001, false, false},
      {"grows by one byte, not the last part", 1000, 1001, true, false},
      {"empty file grows", 0, 10, true, false},
      {"grows a lot", 10, 200000, false, false},
      {"grows between two sends", 1000, 1500, false, true},
  };
  for (const TCase& c : cases) {
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{999}, std::size_t{1 << 16}}) {
      const std::string path = MakeFile("changing.mp3", std::string(c.before, 'a'));
      TqorIdMultiPartFormDataStream stream;
      stream.AddFile("file", path);
      if (c.textAfterFile) stream.AddFormField("model", "whisper-1");
      const std::uint64_t size = stream.Size();
      if (c.readOnceFirst) {
        // A first send at the old size succeeds and Rewind goes back to the start; the size
        // announced then still binds the second send.
        ASSERT_EQ(ReadAll(stream, chunk).size(), size) << c.name;
        stream.Rewind();
      }
      // resize_file cuts the file short or extends it with zero bytes, so only its size matters
      // here.
      fs::resize_file(path, c.after);

      std::string delivered;
      std::vector<char> buffer(chunk);
      // Either a Read throws with a message that names the file, or the loop reaches the end and
      // ADD_FAILURE records that no error came.
      try {
        for (std::size_t n; (n = stream.Read(buffer.data(), buffer.size())) > 0;)
          delivered.append(buffer.data(), n);
        ADD_FAILURE() << c.name << ", chunk " << chunk << ": no error";
      } catch (const EqorMultipartError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "File \"" + path +
                      "\" changed size while it was being sent; the request body would not match "
                      "its Content-Length.")
            << c.name;
      }
      // Fewer bytes than announced must have been delivered even when the file shrinks, so the
      // body cannot quietly end early or run past its Content-Length.
      EXPECT_LT(delivered.size(), size) << c.name << ", chunk " << chunk;
    }
  }
}

// A size change made before Size is first asked is simply taken into the layout with no error; a
// later AddFormField lays the body out again with the file's size at that time.
TEST_F(MultipartFormData, SizeChangeBeforeSizeIsCounted) {
  const std::string path = MakeFile("a.wav", "12345");
  TqorIdMultiPartFormDataStream stream;
  stream.AddFile("file", path);
  // The file grows from 5 to 10 bytes before Size is asked, so the expected body holds all 10.
  MakeFile("a.wav", "1234567890");
  const std::vector<std::string> filePart = {
      "--{B}", "Content-Disposition: form-data; name=\"file\"; filename=\"a.wav\"",
      "Content-Type: audio/x-wav", "Content-Transfer-Encoding: binary", ""};
  std::string expected = WithBoundary(Lines(filePart) + Lines({"1234567890", "--{B}--"}), stream.Boundary());
  EXPECT_EQ(stream.Size(), expected.size());
  EXPECT_EQ(ReadAll(stream, 4), expected);

  // A new field lays the body out again, with the file's size of that moment.
  fs::resize_file(path, 3);
  // The file is now 3 bytes, and adding a field lays the body out again, so the file part shrinks
  // to "123" and this is not an error.
  stream.AddFormField("model", "whisper-1");
  expected = WithBoundary(Lines(filePart) + Lines({"123", "--{B}",
                                                   "Content-Disposition: form-data; name=\"model\"",
                                                   "Content-Type: text/plain",
                                                   "Content-Transfer-Encoding: quoted-printable", "",
                                                   "whisper-1", "--{B}--"}),
                          stream.Boundary());
  EXPECT_EQ(stream.Size(), expected.size());
  EXPECT_EQ(ReadAll(stream, 4), expected);
}

// AddFile opens the file at once and throws with the system's reason or "Not a regular file"; a
// refused file leaves the stream as it was, with one field and the same Size.
TEST_F(MultipartFormData, FileThatCannotBeOpenedIsRefusedAtOnce) {
  const std::string missing = (FDir / "missing.mp3").string();
  const std::string folder = (FDir / "folder.mp3").string();
  fs::create_directory(folder);
  const std::string fifo = (FDir / "pipe.mp3").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string locked = MakeFile("locked.mp3", "x");
  // No permission bits at all, so opening fails for any user except root.
  fs::permissions(locked, fs::perms::none);

  struct TCase {
    std::string path;
    std::string message;
  };
  std::vector<TCase> cases = {
      {missing, "Cannot open file \"" + missing + "\". No such file or directory"},
      {folder, "Cannot open file \"" + folder + "\". Is a directory"},
      {fifo, "Cannot open file \"" + fifo + "\". Not a regular file"},
      {"", "Cannot open file \"\". No such file or directory"},
  };
  if (geteuid() != 0)  // root reads any file
    cases.push_back({locked, "Cannot open file \"" + locked + "\". Permission denied"});

  for (const TCase& c : cases) {
    TqorIdMultiPartFormDataStream stream;
    stream.AddFormField("model", "whisper-1");
    const std::uint64_t size = stream.Size();
    try {
      stream.AddFile("file", c.path);
      ADD_FAILURE() << c.path << ": no error";
    } catch (const EqorMultipartError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    // The failed AddFile must not leave a half-added field behind.
    EXPECT_EQ(stream.FieldCount(), 1u) << c.path;
    EXPECT_EQ(stream.Size(), size) << c.path;
  }
}

// Writing to or resizing the body is refused; CR, LF or NUL in a content type or charset is
// refused because it would end the header line and could add headers such as X-Evil; unknown
// charsets are refused when they are set; text fields refuse base64, and files refuse
// quoted-printable.
TEST_F(MultipartFormData, RefusesWhatWouldBreakTheBody) {
  const std::string path = MakeFile("a.wav", "x");
  struct TCase {
    const char* name;
    std::function<void(TqorIdMultiPartFormDataStream&)> act;
    const char* message;
  };
  const std::vector<TCase> cases = {
      {"write", [](auto& s) { s.Write("x", 1); }, "Unsupported operation."},
      {"resize", [](auto& s) { s.SetSize(10); }, "Unsupported operation."},
      {"line break in a content type",
       [](auto& s) { s.AddFormField("a", "b", "", "text/plain\r\nX-Evil: 1"); },
       "The content type of a form field must not hold CR, LF or NUL."},
      {"line break in a charset", [](auto& s) { s.AddFormField("a", "b").SetCharset("utf-8\n"); },
       "The charset of a form field must not hold CR, LF or NUL."},
      {"unknown charset", [](auto& s) { s.AddFormField("a", "b", "x-no-such"); },
       "Unsupported character set \"x-no-such\"."},
      {"unknown header charset", [](auto& s) { s.AddFormField("a", "b").SetHeaderCharset("x-no-such"); },
       "Unsupported character set \"x-no-such\"."},
      {"unknown transfer encoding", [](auto& s) { s.AddFormField("a", "b").SetContentTransfer("base64"); },
       "Unsupported content transfer encoding \"base64\"."},
      {"quoted-printable for a file",
       [&](auto& s) { s.AddFile("f", path).SetContentTransfer("quoted-printable"); },
       "Unsupported content transfer encoding \"quoted-printable\"."},
  };
  for (const TCase& c : cases) {
    TqorIdMultiPartFormDataStream stream;
    try {
      c.act(stream);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const EqorMultipartError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.name;
    }
  }
}

// A 25 MiB file has to stream through a 64 KiB buffer byte for byte correctly while the heap and
// the resident memory barely grow.
TEST_F(MultipartFormData, LargeFileStreamsInConstantMemory) {
  // 25u << 20 is 26,214,400 bytes.
  constexpr std::size_t kFileSize = 25u << 20;
  // i * 7 alone would repeat every 256 bytes; adding i / 4099 shifts the pattern every 4099 bytes
  // (i = 4099 gives 22 instead of 21), so bytes read from a wrong offset show up as mismatches.
  const auto patternAt = [](std::uint64_t i) { return static_cast<char>((i * 7 + i / 4099) & 0xFF); };
  const fs::path path = FDir / "large.wav";
  {
    std::ofstream out(path, std::ios::binary);
    // The file is written 1 MiB at a time, and 25 MiB is a whole number of blocks, so exactly
    // kFileSize bytes are written.
    std::vector<char> block(1 << 20);
    for (std::uint64_t done = 0; done < kFileSize; done += block.size()) {
      for (std::size_t i = 0; i < block.size(); ++i) block[i] = patternAt(done + i);
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }

  TqorIdMultiPartFormDataStream stream;
  stream.AddFile("file", path.string());
  const std::string head = WithBoundary(
      Lines({"--{B}", "Content-Disposition: form-data; name=\"file\"; filename=\"large.wav\"",
             "Content-Type: audio/x-wav", "Content-Transfer-Encoding: binary", ""}),
      stream.Boundary());
  const std::string tail = WithBoundary("\r\n" + Lines({"--{B}--"}), stream.Boundary());
  // The size is head plus file plus tail, where the tail is the CRLF after the content and the
  // closing line.
  ASSERT_EQ(stream.Size(), head.size() + kFileSize + tail.size());

  // The read buffer is allocated before the baseline is taken, so it is not counted as growth.
  std::vector<char> buffer(64 << 10);
  const std::size_t baseline = HeapInUse();
  std::size_t peak = baseline;
  // Without a reset of the peak, VmHWM would still hold earlier peaks, so the resident check runs
  // only when the reset worked.
  const bool peakKnown = ResetPeakResident();
  const std::size_t resident = Resident();
  std::uint64_t position = 0;
  std::uint64_t mismatches = 0;
  for (std::size_t n; (n = stream.Read(buffer.data(), buffer.size())) > 0;) {
    // The heap is sampled after every Read, so memory that is held from one Read to the next is
    // caught.
    peak = std::max(peak, HeapInUse());
    for (std::size_t i = 0; i < n; ++i, ++position) {
      char expected;
      if (position < head.size())
        expected = head[position];
      else if (position < head.size() + kFileSize)
        expected = patternAt(position - head.size());
      else
        expected = tail[position - head.size() - kFileSize];
      // Each byte is checked against head, pattern or tail as it arrives, so no copy of the 25 MiB
      // body is kept.
      mismatches += buffer[i] != expected;
    }
  }
  EXPECT_EQ(position, stream.Size());
  EXPECT_EQ(mismatches, 0u);
  // The file goes straight from the file into the caller's buffer: sending 25 MB holds on to
  // no more than a few bytes of bookkeeping between reads, nor touches much memory within one.
  EXPECT_LT(peak - baseline, 64u << 10);
  if (peakKnown) {
    // 4 MiB is under a sixth of the file, so holding the file in memory during the send would
    // exceed it.
    EXPECT_LT(PeakResident() - resident, 4u << 20);
  }
}

}  // namespace
}  // namespace qor
