// The key store: where the INI file lies, that any text comes back as it was stored, that the
// file stays a plain INI file others can read and write, and that only its owner can read it.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <optional>

#include "alsa/fed_microphone.h"
#include "app/qorKeyStore.h"

namespace qor::test {
namespace {

namespace fs = std::filesystem;

// Returns the permission bits, including the setuid, setgid and sticky bits from the 07777 mask,
// or 0 when stat fails. A missing file therefore never matches 0600.
unsigned Mode(const std::string& aPath) {
  struct stat info {};
  if (::stat(aPath.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// Sets or clears an environment variable while it lives.
class TEnvSetting {
public:
  // The old value is saved before anything is changed, so the destructor can undo the change. A
  // null aValue removes the variable.
  TEnvSetting(const char* aName, const char* aValue) : FName(aName) {
    if (const char* old = std::getenv(aName)) FOld = old;
    if (aValue)
      ::setenv(aName, aValue, 1);
    else
      ::unsetenv(aName);
  }
  // Puts back the saved value, or removes the variable if there was none. Objects in one scope are
  // destroyed in reverse order, so nested settings of the same name unwind correctly.
  ~TEnvSetting() {
    if (FOld)
      ::setenv(FName, FOld->c_str(), 1);
    else
      ::unsetenv(FName);
  }

private:
  // Only the pointer is kept, so the name it points to must outlive this object. String literals,
  // as used here, do.
  const char* FName;
  // Empty when the variable was unset at construction.
  std::optional<std::string> FOld;
};

// Only the last extension of the file name is replaced: "a.b.c" becomes "a.b.ini". A dot in a
// folder name, as in "v1.2", does not count, so ".ini" is appended there.
TEST(KeyStorePath, TheProgramsExtensionIsReplacedOrAppended) {
  const struct {
    const char* Program;
    const char* Ini;
  } cases[] = {
      {"/opt/tool/openai-translation", "/opt/tool/openai-translation.ini"},
      {"/opt/tool/Translation.exe", "/opt/tool/Translation.ini"},
      {"/opt/tool/a.b.c", "/opt/tool/a.b.ini"},
      {"/opt/v1.2/tool", "/opt/v1.2/tool.ini"},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyStoreFileBeside(c.Program), c.Ini) << c.Program;
}

// The INI file goes beside the program when that folder is writable. Otherwise it goes to
// $XDG_CONFIG_HOME if that is an absolute path, else to $HOME/.config. The file name stays the
// program's name plus ".ini".
TEST(KeyStorePath, BesideTheProgramWhenItsFolderIsWritableElseInTheUserConfigFolder) {
  TTempDir dir;
  EXPECT_EQ(KeyStorePath(dir / "openai-translation"), dir / "openai-translation.ini");

  // Not writable: a folder that does not exist (root may write anywhere else).
  const std::string installed = "/nonexistent-qor-folder/bin/openai-translation";
  {
    TEnvSetting xdg("XDG_CONFIG_HOME", (dir / "config").c_str());
    EXPECT_EQ(KeyStorePath(installed), dir / "config/openai-translation.ini");
  }
  {
    // A relative XDG_CONFIG_HOME is treated like an unset one, so HOME decides the folder.
    TEnvSetting xdg("XDG_CONFIG_HOME", "relative/is/ignored");
    TEnvSetting home("HOME", (dir / "home").c_str());
    EXPECT_EQ(KeyStorePath(installed), dir / "home/.config/openai-translation.ini");
  }
  {
    TEnvSetting xdg("XDG_CONFIG_HOME", nullptr);
    TEnvSetting home("HOME", (dir / "home").c_str());
    EXPECT_EQ(KeyStorePath(installed), dir / "home/.config/openai-translation.ini");
  }
}

// Each value must survive writing and reading byte for byte. This includes the empty text, outer
// blanks, quotes, backslashes, INI delimiters such as "=", ";", "#" and brackets, and multibyte
// UTF-8.
TEST(KeyStoreFile, AnyTextComesBackExactly) {
  const std::string cases[] = {
      "sk-0123456789abcdefABCDEF",
      "",
      " leading and trailing blanks ",
      "comma,separated",
      "semi;colon #hash",
      "quote\" and back\\slash",
      "\"quoted\"",
      "@Variant(not a variant)",
      "key=value",
      "[section]",
      "umlaut \xC3\xBC euro \xE2\x82\xAC",
  };
  TTempDir dir;
  const std::string ini = dir / "tool.ini";
  for (const auto& key : cases) {
    // The same file is overwritten in each pass, so every read sees only the latest key.
    WriteStoredKey(ini, key);
    EXPECT_EQ(ReadStoredKey(ini), key);
  }
}

// A key made only of letters, digits, "_" and "-" is written unquoted under [OPENAI].
TEST(KeyStoreFile, AnOrdinaryKeyIsWrittenAsAPlainEntry) {
  TTempDir dir;
  const std::string ini = dir / "tool.ini";
  WriteStoredKey(ini, "sk-AbC_123-xyz");
  EXPECT_EQ(ReadAll(ini), "[OPENAI]\nAPI_KEY=sk-AbC_123-xyz\n");
}

// The reader accepts CRLF line ends, comment lines, blanks around "=" and commas in values. A key
// in another section, a missing entry, an empty file or a missing file all read as an empty key
// without an error.
TEST(KeyStoreFile, FilesWrittenByOthersAreRead) {
  const struct {
    const char* Content;
    const char* Key;
  } cases[] = {
      {"[OPENAI]\nAPI_KEY=sk-plain\n", "sk-plain"},
      {"[OPENAI]\r\nAPI_KEY=sk-crlf\r\n", "sk-crlf"},
      {"; made by hand\n[OPENAI]\nAPI_KEY = sk-spaced\n", "sk-spaced"},
      {"[OPENAI]\nAPI_KEY=sk-a,b,c\n", "sk-a,b,c"},
      {"[OTHER]\nAPI_KEY=sk-elsewhere\n", ""},
      {"[OPENAI]\nORGANIZATION=org-1\n", ""},
      {"", ""},
  };
  TTempDir dir;
  const std::string ini = dir / "tool.ini";
  for (const auto& c : cases) {
    WriteAll(ini, c.Content);
    EXPECT_EQ(ReadStoredKey(ini), c.Key) << c.Content;
  }
  EXPECT_EQ(ReadStoredKey(dir / "missing.ini"), "");
}

// The limit is counted in UTF-16 code units. 3000 'k' read as 2047. With 2046 'k', the two-unit
// character would need units 2047 and 2048, so it is dropped whole. With 2045 'k', it ends exactly
// at 2047, and only "tail" is cut.
TEST(KeyStoreFile, ALongValueReadsAsItsFirst2047Characters) {
  TTempDir dir;
  const std::string ini = dir / "tool.ini";
  WriteStoredKey(ini, std::string(3000, 'k'));
  EXPECT_EQ(ReadStoredKey(ini), std::string(2047, 'k'));
  // A character outside the 16-bit range is not cut in half.
  const std::string emoji = "\xF0\x9F\x94\x91";  // two UTF-16 code units
  WriteStoredKey(ini, std::string(2046, 'k') + emoji + "tail");
  EXPECT_EQ(ReadStoredKey(ini), std::string(2046, 'k'));
  WriteStoredKey(ini, std::string(2045, 'k') + emoji + "tail");
  EXPECT_EQ(ReadStoredKey(ini), std::string(2045, 'k') + emoji);
}

// Writing replaces only API_KEY. Other entries and sections keep their text, and the old key is
// gone from the whole file.
TEST(KeyStoreFile, WritingKeepsTheOtherEntries) {
  TTempDir dir;
  const std::string ini = dir / "tool.ini";
  WriteAll(ini, "[OPENAI]\nORGANIZATION=org-1\nAPI_KEY=sk-old\n\n[Window]\nWidth=800\n");
  WriteStoredKey(ini, "sk-new");
  const std::string content = ReadAll(ini);
  EXPECT_NE(content.find("API_KEY=sk-new\n"), std::string::npos) << content;
  EXPECT_NE(content.find("ORGANIZATION=org-1\n"), std::string::npos) << content;
  EXPECT_NE(content.find("[Window]\nWidth=800\n"), std::string::npos) << content;
  EXPECT_EQ(content.find("sk-old"), std::string::npos) << content;
}

// A new file is created with mode 0600, and an existing 0644 file is narrowed to 0600 while its
// key is updated.
TEST(KeyStoreFile, TheFileIsOwnerOnly) {
  TTempDir dir;
  const std::string created = dir / "new.ini";
  WriteStoredKey(created, "sk-secret");
  EXPECT_EQ(Mode(created), 0600u);

  const std::string existing = dir / "existing.ini";
  WriteAll(existing, "[OPENAI]\nAPI_KEY=sk-old\n");
  ASSERT_EQ(::chmod(existing.c_str(), 0644), 0);
  WriteStoredKey(existing, "sk-secret");
  EXPECT_EQ(Mode(existing), 0600u);
  EXPECT_EQ(ReadStoredKey(existing), "sk-secret");

  // The user configuration folder is made when missing.
  const std::string nested = dir / "config/sub/tool.ini";
  WriteStoredKey(nested, "sk-secret");
  EXPECT_EQ(Mode(nested), 0600u);
}

TEST(KeyStoreFile, AFileThatCannotBeWrittenFailsWithItsPath) {
  TTempDir dir;
  WriteAll(dir / "plain-file", "");
  // The two paths fail differently: the first has a regular file as its parent, and the second is
  // itself a directory. Each must throw runtime_error with exactly that path in the message.
  for (const std::string& ini : {dir / "plain-file/tool.ini", dir.Path().string()}) {
    try {
      WriteStoredKey(ini, "sk-key");
      ADD_FAILURE() << "no exception for " << ini;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "Unable to write to " + ini);
    }
  }
}

}  // namespace
}  // namespace qor::test
