// The plain-text files the mastering engine leaves for the program: the volume list volumes.log
// (in the private temporary folder) and each volume's document list import.txt.
//
// A value is the first field of its line: leading blanks skipped, ending at a comma or at the
// line's end; a field that starts with a double quote runs to the next one, the quotes dropped.
// Numbers are the numeric value of their text (blanks ignored, up to the first character that
// cannot belong to a number; no number gives 0). Files made here are UTF-8; anything else is read
// as Windows-1252. CR LF and LF both end a line.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace Master
{

// The text of a file written here (UTF-8) or on Windows (Windows-1252).
QString DecodificaTesto(const QByteArray &byte);

// The first field of a line, as the rule above reads it.
QString CampoScambio(const QString &riga);

// The lines of an exchange file's bytes, decoded, without their line ends.
QStringList RigheScambio(const QByteArray &byte);

// The document codes of an import.txt: the number in the first ten characters of each line
// (counted after its leading blanks). A line without a code (0 or no number), a code outside the
// 32-bit range and a code already listed are passed over; the others keep their order.
QList<std::int32_t> CodiciImport(const QByteArray &byte);

// volumes.log read value by value. Each reading throws std::runtime_error when the list has no
// more lines (a list shorter than it announces).
class ElencoVolumi
{
public:
    // Reads the whole file; false when it cannot be read.
    bool Apri(const QString &percorso);
    void Carica(const QByteArray &byte);
    // Line 1: the engine's status (0 when it could not build its list of files).
    double Stato();
    // Line 2: the number of volumes, a 16-bit integer (an overflow throws).
    std::int16_t Numero();
    // The next volume folder, blanks around it and one closing "/" (or "\") removed.
    QString Cartella();

private:
    QString prossima();
    QStringList righe_;
    qsizetype posizione_ = 0;
};

} // namespace Master
