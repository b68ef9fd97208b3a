// The archive the search tests run on: a few hundred documents filed through the archive's
// record services, with what a search must tell apart: folders of both kinds under one code,
// folder names holding "%" and "_", documents with subfolder 0, type 0, author 0 or no unit,
// documents without date, linked copies, protocol entries in two years and three series (one of
// them stored as one blank), additional data with accented and upper-case senders, and keywords
// indexed in Italian and in English.
//
// Each document is also kept here as a plain value (`documenti`), so a test states what it
// expects by a condition on these values (`dove`) and never by a query of its own.
#pragma once

#include "database/tests/ArchivioFixture.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class FrmGrid;

namespace ricerca_test
{

struct DocumentoProva {
    std::int32_t cod = 0;
    int indice = 0;   // its place in the generated series (a linked copy: its parent's)
    QString cdprop;   // folder code
    QString tipoprop; // folder kind, "F" or "M"
    std::int32_t sottocartella = 0;
    std::int32_t tipodocumento = 0;
    std::int32_t cdautore = 0;
    std::int32_t cdunita = 0; // 0: no unit; -1: a linked copy
    QString titolo;
    QString data;           // yyyymmdd, "00000000" for none
    QString provenienza;    // "ESTER", or "LESTE" for a linked copy
    std::int32_t padre = 0; // a linked copy's parent
    QStringList parole;     // the words of its comment, as typed
    bool inglese = false;   // its comment was indexed in English
    // Protocol entry (protocollo 0: none); the series as stored (" " for none).
    std::int32_t protocollo = 0;
    std::int16_t anno = 0;
    QString serie;
    // Additional data (datiAggiuntivi false: none).
    bool datiAggiuntivi = false;
    QString numeroDocumento; // 9 digits and the series letter or a blank
    QString emissione, ricezione, mittente, destinatario;

    bool collegato() const { return provenienza.startsWith(QLatin1Char('L')); }
};

class ArchivioRicerca : public archivio_test::Archivio
{
protected:
    // Makes the archive (once per test program; later tests get a fresh copy of the same file)
    // and opens it.
    void SetUp() override;
    void TearDown() override;

public:
    // The codes of the documents that satisfy `condizione`.
    QSet<std::int32_t> dove(const std::function<bool(const DocumentoProva &)> &condizione) const;
    // The codes stored in a table of the work database (a result table "Temp<n>").
    static QSet<std::int32_t> codiciTabella(const QString &tabella);
    // The result grids loaded, in the order they were opened.
    static QList<FrmGrid *> griglie();
    // The document with code `cod` (a default value when there is none).
    DocumentoProva documento(std::int32_t cod) const;

    // The archive's content.
    static constexpr int NumeroGenerati = 300; // documents generated, before their linked copies
    QList<DocumentoProva> documenti;

    // Catalogue codes. Folders: "10" of kind "F" ("Fatture") and of kind "M" ("Mastro fatture"),
    // "11" "Fornitori", "12" "50%_sconto", "13" "500 pratiche", "14" "50_anni", "0" "DEFAULT".
    std::int32_t sottoGennaioF = 0, sottoFebbraioF = 0, sottoGennaioM = 0; // subfolders
    std::int32_t tipoFattura = 0, tipoLettera = 0;                         // document types
    std::int32_t autoreRossi = 0, autoreBianchi = 0, autoreVerdi = 0;      // authors
    std::int32_t unitaDisco = 0, unitaStorico = 0; // "Disco di prova", "Archivio Storico"

    // The 25-letter word of one document's comment.
    static QString parolaLunga() { return QStringLiteral("Sovraintendentissimamente"); }

    // The text of the file of generated document `indice`, as the full-text tests write it:
    // "documento numero" and its number; "gatto" 1 + indice % 4 times in every sixth; the phrase
    // "cane nero" in every tenth from the third, "nero" alone in every tenth from the fifth;
    // "unicorno" only in documents 17 (twice) and 45 (three times).
    static QString testoFile(int indice);
    // How many times the word `parola` stands in that text.
    static int occorrenze(int indice, const QString &parola);
    // Writes the file of every document that is no linked copy where its unit and path put it
    // (under the data root; a document without unit in "ricerca/") and indexes it under its code.
    void indicizza();

private:
    void genera();
    void riempiCodici();
};

} // namespace ricerca_test
