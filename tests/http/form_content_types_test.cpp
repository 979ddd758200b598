// The media type of a file part, by the file name's extension.

#include <gtest/gtest.h>

#include "http/qorMultipartContentTypes.h"

namespace qor::multipart {
namespace {

// Each row pairs a file name with the media type ContentTypeForFileName must give; only the
// extension decides, so german.mp3 or image.png stand for any name with that ending, and
// extensions with no row of their own, such as .jsonl, .flac or .opus, fall back to
// application/octet-stream.
TEST(MultipartContentType, UploadTypesAreFixed) {
  const struct {
    const char* fileName;
    const char* contentType;
  } cases[] = {
      {"german.mp3", "audio/x-mpg"},  // the first ".mp3" row; a later one says video/mpeg
      {"a.mpga", "audio/x-mpg"},
      {"a.m4a", "audio/x-mpg"},
      {"a.mp4", "video/mpeg"},
      {"a.mpeg", "video/x-mpeg2a"},
      {"qorTranslation.wav", "audio/x-wav"},
      {"a.webm", "video/webm"},
      {"a.ogg", "application/ogg"},
      {"image.png", "image/x-png"},
      {"a.jpg", "image/jpeg"},
      {"a.jpeg", "image/jpeg"},
      {"a.gif", "image/gif"},
      {"a.webp", "image/webp"},
      {"a.txt", "text/plain"},
      {"a.pdf", "application/pdf"},
      {"train.jsonl", "application/octet-stream"},
      {"a.json", "application/octet-stream"},
      {"a.csv", "application/octet-stream"},
      {"a.flac", "application/octet-stream"},
      {"a.oga", "application/octet-stream"},
      {"a.opus", "application/octet-stream"},
  };
  // The file name goes into the failure message because every row shares this one EXPECT.
  for (const auto& c : cases) EXPECT_EQ(ContentTypeForFileName(c.fileName), c.contentType) << c.fileName;
}

// The extension runs from the last dot of the last path component and is lower-cased: a dot only
// in a folder, as in /data/v1.2/README, gives an empty extension, a trailing dot gives ".", and a
// bare ".mp3" still counts as an extension.
TEST(MultipartContentType, ExtensionIsTheLowerCasedTextFromTheLastDot) {
  const struct {
    const char* fileName;
    const char* extension;
    const char* contentType;
  } cases[] = {
      {"GERMAN.MP3", ".mp3", "audio/x-mpg"},
      {"Song.Mp3", ".mp3", "audio/x-mpg"},
      {"/home/u/samples/german.mp3", ".mp3", "audio/x-mpg"},
      {"archive.mp3.zip", ".zip", "application/x-zip-compressed"},
      {"notes.txt.jsonl", ".jsonl", "application/octet-stream"},
      {"README", "", "application/octet-stream"},
      {"/data/v1.2/README", "", "application/octet-stream"},  // a dot in a folder is no extension
      {"trailing.", ".", "application/octet-stream"},
      {".mp3", ".mp3", "audio/x-mpg"},
      {"", "", "application/octet-stream"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileExtension(c.fileName), c.extension) << c.fileName;
    EXPECT_EQ(ContentTypeForFileName(c.fileName), c.contentType) << c.fileName;
  }
}

}  // namespace
}  // namespace qor::multipart
