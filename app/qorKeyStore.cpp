#include "app/qorKeyStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace qor {

namespace fs = std::filesystem;

namespace {

QString EntryKey() {
  return QString::fromUtf8(cKeyStoreSection.data(), static_cast<qsizetype>(cKeyStoreSection.size())) + '/' +
         QString::fromUtf8(cKeyStoreEntry.data(), static_cast<qsizetype>(cKeyStoreEntry.size()));
}

[[noreturn]] void FailToWrite(const std::string& aPath) { throw std::runtime_error("Unable to write to " + aPath); }

// The key is a secret: the file must never be readable by others, not even for the moment
// between the settings layer creating it and a later chmod.
void PrepareOwnerOnlyFile(const std::string& aPath) {
  const fs::path parent = fs::path(aPath).parent_path();
  std::error_code error;
  if (!parent.empty()) fs::create_directories(parent, error);
  const int fd = ::open(aPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) FailToWrite(aPath);
  const bool tightened = ::fchmod(fd, 0600) == 0;
  ::close(fd);
  if (!tightened) FailToWrite(aPath);
}

}  // namespace

std::string KeyStoreFileBeside(const std::string& aProgramPath) {
  return fs::path(aProgramPath).replace_extension(".ini").string();
}

std::string UserConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home && home[0]) return std::string(home) + "/.config";
  if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) return std::string(user->pw_dir) + "/.config";
  return "/.config";
}

bool FolderWritable(const std::string& aFolder) {
  return !aFolder.empty() && ::access(aFolder.c_str(), W_OK | X_OK) == 0;
}

std::string KeyStorePath(const std::string& aProgramPath) {
  const std::string beside = KeyStoreFileBeside(aProgramPath);
  std::error_code error;
  const bool usable = fs::exists(beside, error) ? ::access(beside.c_str(), W_OK) == 0
                                                : FolderWritable(fs::path(beside).parent_path().string());
  if (usable) return beside;
  return (fs::path(UserConfigFolder()) / fs::path(beside).filename()).string();
}

std::string ReadStoredKey(const std::string& aIniPath) {
  const QSettings settings(QString::fromStdString(aIniPath), QSettings::IniFormat);
  const QVariant value = settings.value(EntryKey(), QString());
  // The settings layer splits an unquoted value at its commas; a plain INI value has no lists.
  QString key = value.typeId() == QMetaType::QStringList ? value.toStringList().join(',') : value.toString();
  if (static_cast<std::size_t>(key.size()) > cKeyStoreMaxLength) {
    key.truncate(static_cast<qsizetype>(cKeyStoreMaxLength));
    if (key.back().isHighSurrogate()) key.chop(1);
  }
  return key.toStdString();
}

void WriteStoredKey(const std::string& aIniPath, const std::string& aKey) {
  PrepareOwnerOnlyFile(aIniPath);
  QSettings settings(QString::fromStdString(aIniPath), QSettings::IniFormat);
  // A writable file in a folder that is not: rewrite the file in place.
  settings.setAtomicSyncRequired(false);
  settings.setValue(EntryKey(), QString::fromStdString(aKey));
  settings.sync();
  if (settings.status() != QSettings::NoError) FailToWrite(aIniPath);
}

}  // namespace qor
