// MainApi: the procedures and module variables that every window of the main program uses.
// This header holds the language of the texts and the text lookup; other parts of MainApi have
// headers of their own.
#pragma once

#include <QString>

namespace MainApi
{

// The language offset of every text: 0 Italian, 5000 English (10000, 15000 and 20000 choose the
// French, German and Spanish help files but have no texts of their own). 0 until the settings
// loader sets it.
extern int BaseLingua;

// The text of string-table id `id` in the current language: entry id + BaseLingua. An entry
// without a text never fails the caller: it gives the English text of the same id (entry
// modulo 5000, plus 5000), else the empty text, and logs the missing entry once.
QString Testo(int id);

} // namespace MainApi

// The string table behind MainApi::Testo: "velmora32.str" in the program folder
// ($VELMORA_PROGRAM_DIR when set, else the executable's folder), read once on first use.
// File format: UTF-8 text, one entry a line as "<number><TAB><text>"; in a text "\t", "\n",
// "\r" and "\\" stand for a tab, a line break, a carriage return and a backslash; lines that
// begin with "#" and empty lines are skipped.
namespace StringTable
{

// The table file of the program folder.
QString defaultPath();
// Replaces the table by the file's entries (an unreadable file leaves an empty table); the next
// lookup then uses it. False when the file cannot be read.
bool load(const QString &path);
// Forgets the table: the next lookup reads the program folder's file again.
void unload();
// True when the table holds entry n (the table's own numbering: 1-1074, 5001-6074).
bool contains(int entry);
// The text of entry n exactly as stored, without fallback; empty when missing.
QString entry(int entry);

} // namespace StringTable
