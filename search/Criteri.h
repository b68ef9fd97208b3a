// The criteria of one search, as the search dialog hands them to the search engine, in the
// order the engine takes them (1 to 25), plus what the engine reads of the dialog itself: the
// free words with their connectors and the two operators. Keeping them in one value lets the
// engine run without the dialog (tests, benchmarks) and the dialog build them in one place.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

struct CriteriRicerca {
    QString fullText;                            // 1: the full-text criterion ("" when none)
    QString autore = QStringLiteral("0");        // 2: author code, or the typed text
    QString tipoDocumento = QStringLiteral("0"); // 3: document type code, or the typed text
    bool cartellaCodice = true;             // 4: true when 5 is a code, false when a typed text
    QString cartella = QStringLiteral("0"); // 5: folder code, or the typed text
    QString tipoCartella;                   // 6: folder kind
    QString sottoCartella = QStringLiteral("0"); // 7: subfolder code, or the typed text
    QString dataDa = QStringLiteral("00000000"); // 8: document date from, yyyymmdd
    QString dataA = QStringLiteral("00000000");  // 9: document date to, yyyymmdd
    QString modo = QStringLiteral("I");          // 10: "I" new search, "S" within the last result
    std::int32_t unita = 0;                      // 11: storage unit code
    std::int16_t annoDa = 0;                     // 12
    std::int16_t annoA = 0;                      // 13
    std::int32_t protocolloDa = 0;               // 14
    std::int32_t protocolloA = 0;                // 15
    QString serie;                               // 16: protocol series
    QString numeroDa = QString(10, QLatin1Char(' ')); // 17: document number, 10 characters
    QString numeroA = QString(10, QLatin1Char(' '));  // 18
    QString emissioneDa = QStringLiteral("00000000"); // 19: issue date, yyyymmdd
    QString emissioneA = QStringLiteral("00000000");  // 20
    QString ricezioneDa = QStringLiteral("00000000"); // 21: receipt date, yyyymmdd
    QString ricezioneA = QStringLiteral("00000000");  // 22
    QString mittente;                                 // 23: sender
    QString destinatario;                             // 24: addressee
    bool collegati = false;                           // 25: with linked copies

    // What the engine reads of the dialog: the six free-word boxes, the five connectors joining
    // box i+1 to the words before it (0 and, 1 or), and the two operators (0 and, 1 or): between
    // the key stages and the words, and between those and the full text.
    QStringList parole = QStringList(6);
    int connettori[5] = {0, 0, 0, 0, 0};
    int operatoreChiavi = 0;
    int operatoreFullText = 0;
};
