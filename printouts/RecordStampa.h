// The print-archive data file of the management suite: fixed-length records of one byte per
// character (Windows-1252), no header, no separator. The record length is found from the marker
// "X" that every record carries at the same place, at character 545 or later. Only the first 550
// characters of a record are decoded.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

class QIODevice;

// One record: eighteen fixed-width text fields over characters 1 to 550, blank-padded.
struct RecordStampa {
    QString Tipo;           // 1: "B" a printout, "A" kept only when Stampabile starts with "D"
    QString Anno;           // 2-5
    QString NumeroTipo;     // 6-9: the document type's number
    QString Campo4;         // 10-13
    QString Periodo;        // 14-18: characters 2 to 5 give the month of types 0002 and 0006
    QString Campo6;         // 19-30
    QString Titolo;         // 31-60
    QString Campo8;         // 61-210
    QString Autore;         // 211-220
    QString DataCreazione;  // 221-230: day, month, year
    QString Campo11;        // 231-238
    QString CodiceCartella; // 239-254
    QString NomeCartella;   // 255-304
    QString Campo14;        // 305-314
    QString Campo15;        // 315-326
    QString PercorsoStampa; // 327-486: relative to the data file's folder, "/" or "\" between parts
    QString Stampabile;     // 487-488
    QString Campo18;        // 489-550

    // Kind "B", or kind "A" with Stampabile starting with "D".
    bool Tenuto() const;
};

namespace Praxo
{

// Sets every field from its characters of `buffer`, cut or padded with blanks to its width.
void DecodificaRecordStampa(const QString &buffer, RecordStampa &record);

// The record length from the data file's first 1100 bytes: the distance between the first "X" at
// or after character 545 and the first "X" at least 545 characters after it. 0 or less when there
// is no usable length (no marker, or the second one past character 1100).
std::int32_t LunghezzaRecordStampa(const QByteArray &inizio);

} // namespace Praxo

namespace MainApi2
{

// Reads from the data's current position until a kept record, leaves it in `record` and adds the
// records discarded on the way to `scartati`. True when there is no further record: a first
// record of a kind other than "A" and "B", the data's end, a length of 0 or less, a read failure.
bool LeggiRecordStampa(QIODevice &file, RecordStampa &record, std::int32_t &scartati,
                       std::int32_t lunghezza);

} // namespace MainApi2
