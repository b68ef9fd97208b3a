// The registry of the program: the per-user settings store (sections of text values under
// HKEY_CURRENT_USER\Software\VB and VBA Program Settings\Velmora) and plain keys under
// HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE.
//
// Storage: INI files in the settings folder ($VELMORA_CONFIG_HOME, default ~/.config/Velmora).
// The program's own area is Velmora.conf, one a person can read and edit: its sections are plain
// groups ([Opzioni], [Database], [Master]) and a missing value is a missing line, an empty one
// "Key=". An area found in the HKEY_CURRENT_USER.ini of an older version is moved there once.
// Every other key lives in HKEY_CURRENT_USER.ini or HKEY_LOCAL_MACHINE.ini. A key path
// ("Software\VB and VBA Program Settings\Velmora\Opzioni") is a group path in that file; the
// folder is read from the environment at every call and every call opens the file afresh, so
// nothing is cached between calls (tests give each test its own folder).
//
// As in the registry:
// - key paths are split at "\" only (a "/" is part of a key name); value names may hold any
//   character, "\" and "/" included; the empty value name is the key's default value;
// - key and value names compare without regard to case ("opzioni\lingua" finds
//   "Opzioni\Lingua"); a key or value keeps the spelling it was created with, and a later write
//   with another spelling updates the existing one;
// - a key exists on its own, without values: creating a key, or deleting its last value, leaves
//   an empty key that reads as existing (not so in the program's area, where a section exists
//   while it holds a value or a subsection);
// - values are typed: text (REG_SZ) or 32-bit integer (REG_DWORD). A text is stored exactly as
//   given (blanks, commas, quotes, semicolons, line breaks, any Unicode), and a missing value
//   stays distinct from an empty one.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace registry
{

enum class Root { CurrentUser, LocalMachine };

// The area of the program's settings under HKEY_CURRENT_USER.
inline constexpr const char *kProgramArea = "Software\\VB and VBA Program Settings\\Velmora";

// The settings folder: $VELMORA_CONFIG_HOME, else ~/.config/Velmora.
QString configFolder();
// The INI file that holds a root, and the program's own settings file Velmora.conf.
QString rootFile(Root root);
QString programFile();

// --- The settings store: sections of text values in the program's area ---

// The stored text of section\key; `defaultValue` when the value or its section is missing. An
// existing empty value gives the empty text. A DWORD value reads as its decimal text.
QString getSetting(const QString &section, const QString &key,
                   const QString &defaultValue = QString());
// Stores the text, creating the section when it is missing. False when the file cannot be
// written.
bool saveSetting(const QString &section, const QString &key, const QString &value);
// Deletes one value, or the whole section (with its subkeys) when `key` is empty. Deleting what
// does not exist does nothing.
void deleteSetting(const QString &section, const QString &key = QString());
// The values of a section as (name, text) pairs in the order of the file; empty when the
// section is missing or has no values.
QList<QPair<QString, QString>> getAllSettings(const QString &section);
// True when section\key exists (empty or not).
bool settingExists(const QString &section, const QString &key);

// --- Plain keys ---

bool keyExists(Root root, const QString &keyPath);
// Creates the key and every missing parent. False when the file cannot be written.
bool createKey(Root root, const QString &keyPath);
// Deletes the key with all its values and subkeys. False when it did not exist.
bool deleteKey(Root root, const QString &keyPath);
// The names of the direct subkeys, and of the values, of a key (empty when it is missing).
QStringList subKeys(Root root, const QString &keyPath);
QStringList valueNames(Root root, const QString &keyPath);

bool valueExists(Root root, const QString &keyPath, const QString &valueName);
// A text value; nothing when the key or value is missing or the value is a DWORD.
std::optional<QString> readString(Root root, const QString &keyPath, const QString &valueName);
// A DWORD value; nothing when the key or value is missing or the value is a text.
std::optional<qint32> readDword(Root root, const QString &keyPath, const QString &valueName);
// Write a value, creating the key when it is missing; an existing value of the other type is
// replaced. False when the file cannot be written.
bool writeString(Root root, const QString &keyPath, const QString &valueName, const QString &value);
bool writeDword(Root root, const QString &keyPath, const QString &valueName, qint32 value);
// False when the value did not exist.
bool deleteValue(Root root, const QString &keyPath, const QString &valueName);

} // namespace registry
