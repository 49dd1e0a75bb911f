#pragma once
// Where the settings files of r10 are, for the data module and the embedded database alike: the
// system-wide file, the user's own, and the one the environment variable R10_SETTINGS names, in
// the order they are read (each later file replaces the keys an earlier one set; the environment
// variables of each setting come after all of them).

#include <QStringList>

namespace db {

// The system-wide settings file (the Debian package ships it, every line commented).
inline constexpr const char* kSystemSettingsFile = "/etc/r10/r10.ini";

// The user's settings file: r10/r10.ini in the user's configuration folder ($XDG_CONFIG_HOME,
// by default ~/.config).
QString userSettingsFile();

// The settings files to read, in order: `systemFile` and the user's file when they exist, then
// the file named by R10_SETTINGS when it is set. Throws std::runtime_error, with a message that
// names the file, when R10_SETTINGS names a file that does not exist, or when a file that is
// there cannot be read or is not a settings file: a run must not silently fall back to other
// settings (the demo plant) because of a typing mistake or a file's permissions.
QStringList settingsFiles(const QString& systemFile = QString::fromLatin1(kSystemSettingsFile));

} // namespace db
