// The names both programs use on the session bus, the start-up handshake they share, and the
// service file that lets the bus start the viewer.
//
// The viewer owns the bus name `Vistoro.Document`; its factory object at /Vistoro (interface
// Vistoro.Application, method CreateDocument) makes one document and answers its object path;
// each document is an object of interface `Vistoro.Document` whose members keep their names
// (FileName, Position, ShowWindow, ClearAnnotations, ApplyAnnotations, MoveWindow,
// AddAnnotation). A property is a pair of methods of one name: no argument reads it, an argument
// writes it.
#pragma once

#include <QString>

#include <array>

namespace automation
{

inline constexpr char kService[] = "Vistoro.Document";
inline constexpr char kDocumentInterface[] = "Vistoro.Document";
inline constexpr char kFactoryPath[] = "/Vistoro";
inline constexpr char kFactoryInterface[] = "Vistoro.Application";
inline constexpr char kDocumentPathPrefix[] = "/Vistoro/Document/";

// Every call of the main program to the viewer gives up after this long.
inline constexpr int kCallTimeoutMs = 15000;

// The four values of the start-up handshake, one per coordinate of Position (x, y, x1, y1). They
// live in one value of the settings store, section "Vistoro", value "Handshake", as four integers
// separated by commas, read by both programs at each use; a missing or unreadable value gives
// kDefaultHandshake.
using Handshake = std::array<qint32, 4>;
inline constexpr Handshake kDefaultHandshake{0x261D1383, 0x38B9, 0x11D1, -0x7FBD};
inline constexpr char kHandshakeSection[] = "Vistoro";
inline constexpr char kHandshakeValue[] = "Handshake";
Handshake handshake();

// The bus's service file for the viewer: $XDG_DATA_HOME/dbus-1/services/Vistoro.Document.service
// (XDG_DATA_HOME defaults to ~/.local/share).
QString serviceFilePath();
// Writes it, naming `program` with the switch /Embedding. False when it cannot be written.
bool writeServiceFile(const QString &program);

} // namespace automation
