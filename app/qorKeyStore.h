#pragma once
// Where the window keeps the API key between runs: an INI file named after the program, section
// "OPENAI", entry "API_KEY". The file holds a secret, so it is created readable by its owner only.

#include <cstddef>
#include <string>
#include <string_view>

namespace qor {

inline constexpr std::string_view cKeyStoreSection = "OPENAI";
inline constexpr std::string_view cKeyStoreEntry = "API_KEY";
// Longest value read back, in UTF-16 code units; the rest of a longer value is dropped.
inline constexpr std::size_t cKeyStoreMaxLength = 2047;

// The program's path with its extension replaced by ".ini", or ".ini" appended when it has none.
std::string KeyStoreFileBeside(const std::string& aProgramPath);

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else
// $HOME/.config (the password database's home when HOME is unset).
std::string UserConfigFolder();

// True when a file can be created or rewritten in aFolder.
bool FolderWritable(const std::string& aFolder);

// The INI file beside the program when it can be written there (the file is writable, or the
// folder is), else the same file name in the user's configuration folder.
std::string KeyStorePath(const std::string& aProgramPath);

// The stored key: empty when the file, the section or the entry is missing. A value written by
// hand with commas in it reads as written, not as a list.
std::string ReadStoredKey(const std::string& aIniPath);

// Stores aKey exactly (other sections and entries stay). Creates the folder and the file when
// missing; the file is made owner-only (0600) before the key goes in, also when it existed.
// Fails with "Unable to write to <path>".
void WriteStoredKey(const std::string& aIniPath, const std::string& aKey);

}  // namespace qor
