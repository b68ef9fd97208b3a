/*
 * Gives search tests an archive of generated documents whose every property follows from the
 * document's number, so a test can work out the expected result itself. The first SetUp in the
 * process generates the archive and keeps the closed database file in memory; later ones write
 * those bytes back instead of generating again. The list `documenti` mirrors the rows: dove picks
 * the expected codes from it and codiciTabella reads the codes a search found. indicizza is a
 * separate step, for tests that need the files and their full-text index.
 */
#include "search/tests/ArchivioRicerca.h"

#include "common/MainApi.h"
#include "database/MainDb.h"
#include "platform/fulltext/MotoreFullText.h"
#include "platform/ui/Forms.h"
#include "search/FrmGrid.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace ricerca_test
{

namespace
{

// The archive file once made, and what the fixture knew of it then.
struct Salvato {
    // The whole database file as bytes; while it is empty, no test has generated the archive yet.
    QByteArray archivio;
    QList<DocumentoProva> documenti;
    // Catalogue codes in the order SetUp stores them, which riempiCodici must read back in the
    // same order.
    std::int32_t codici[10] = {};
};
Salvato &salvato()
{
    static Salvato s;
    return s;
}

// The catalogue's text form of a date, with eight zeros for no date: 8 January 2020 gives
// "20200108".
QString aaaammgg(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QStringLiteral("00000000");
}

} // namespace

void ArchivioRicerca::SetUp()
{
    // Runs first because the steps below use the folders `dati` and `home` of this test.
    Archivio::SetUp();
    Salvato &s = salvato();
    const QString file = QDir(dati).filePath(QStringLiteral("velmora32.mdb"));
    if (s.archivio.isEmpty()) {
        apri();
        genera();
        const std::int32_t c[10] = {sottoGennaioF, sottoFebbraioF, sottoGennaioM, tipoFattura,
                                    tipoLettera,   autoreRossi,    autoreBianchi, autoreVerdi,
                                    unitaDisco,    unitaStorico};
        std::copy(std::begin(c), std::end(c), s.codici);
        s.documenti = documenti;
        // The file is read only after the database is closed, so that the bytes hold everything
        // genera wrote.
        ASSERT_TRUE(MainDb::ChiudiDatabase());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        s.archivio = f.readAll();
    } else {
        // The saved bytes replace the file while the database is still closed; apri opens it
        // further down.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(s.archivio);
        f.close();
        documenti = s.documenti;
    }
    // A later test is a new fixture object and never ran genera, so its code members come from the
    // saved copy.
    riempiCodici();
    apri();
    // The copy's units lie in this test's data root, as they did in the test that made it.
    MainDb::DbArchivio.Execute(QStringLiteral("UPDATE Tdevice SET unita = ? WHERE cdunita = ?"),
                               {home, unitaDisco}, db::dbFailOnError);
    MainDb::DbArchivio.Execute(QStringLiteral("UPDATE Tdevice SET unita = ? WHERE cdunita = ?"),
                               {home + QStringLiteral("/storico"), unitaStorico},
                               db::dbFailOnError);
}

void ArchivioRicerca::TearDown()
{
    // BaseLingua belongs to the whole program, not to the fixture: a value left by one test would
    // change the language of the next.
    MainApi::BaseLingua = 0;
    Archivio::TearDown();
}

void ArchivioRicerca::riempiCodici()
{
    const std::int32_t *c = salvato().codici;
    sottoGennaioF = c[0];
    sottoFebbraioF = c[1];
    sottoGennaioM = c[2];
    tipoFattura = c[3];
    tipoLettera = c[4];
    autoreRossi = c[5];
    autoreBianchi = c[6];
    autoreVerdi = c[7];
    unitaDisco = c[8];
    unitaStorico = c[9];
}

void ArchivioRicerca::genera()
{
    db::Database a = MainDb::DbArchivio;
    // Folders: one code under both kinds, and names whose "%" and "_" a typed prefix must match
    // as themselves.
    const char *cartelle[][3] = {{"10", "F", "Fatture"},      {"10", "M", "Mastro fatture"},
                                 {"11", "F", "Fornitori"},    {"12", "F", "50%_sconto"},
                                 {"13", "F", "500 pratiche"}, {"14", "F", "50_anni"}};
    for (const auto &c : cartelle)
        a.Execute(QStringLiteral("INSERT INTO Tnomi (cdprop, tipo, descrizione) VALUES (?, ?, ?)"),
                  {QLatin1String(c[0]), QLatin1String(c[1]), QLatin1String(c[2])},
                  db::dbFailOnError);
    // "Gennaio" exists under both kinds of folder 10, so neither the name nor the folder code
    // alone tells the two subfolders apart.
    sottoGennaioF = MainDb::NuovaSottoCartella(QStringLiteral("Gennaio"), QStringLiteral("F"),
                                               QStringLiteral("10"), true);
    sottoFebbraioF = MainDb::NuovaSottoCartella(QStringLiteral("Febbraio"), QStringLiteral("F"),
                                                QStringLiteral("10"), true);
    sottoGennaioM = MainDb::NuovaSottoCartella(QStringLiteral("Gennaio"), QStringLiteral("M"),
                                               QStringLiteral("10"), true);
    tipoFattura = MainDb::NuovoTipoDocumento(QStringLiteral("Fattura"));
    tipoLettera = MainDb::NuovoTipoDocumento(QStringLiteral("Lettera"));
    autoreRossi = MainDb::NuovoAutore(QStringLiteral("Mario Rossi"));
    autoreBianchi = MainDb::NuovoAutore(QStringLiteral("Maria Bianchi"));
    autoreVerdi = MainDb::NuovoAutore(QStringLiteral("Luca Verdi"));
    QString descrizione = QStringLiteral("Disco di prova");
    unitaDisco = MainDb::NuovoVolume(home, QStringLiteral(" "), descrizione, QStringLiteral("FI"),
                                     QStringLiteral("A"), 0);
    descrizione = QStringLiteral("Archivio Storico");
    unitaStorico = MainDb::NuovoVolume(home + QStringLiteral("/storico"), QStringLiteral(" "),
                                       descrizione, QStringLiteral("FI"), QStringLiteral("A"), 0);
    // A code of 0 means the creation failed. It must not pass, because 0 also stands for "none" in
    // the documents below.
    ASSERT_TRUE(sottoGennaioF && sottoFebbraioF && sottoGennaioM && tipoFattura && tipoLettera &&
                autoreRossi && autoreBianchi && autoreVerdi && unitaDisco && unitaStorico);

    // One sender's name begins another's, one holds a "%", and one has an accented capital, to try
    // prefix, wildcard and letter-case matching.
    const char *mittenti[] = {"CITTÀ DI ROMA", "Comune di Milano", "Comune di Milano Nord",
                              "Ditta 50% srl"};
    const char *serie[] = {" ", "A", "B"};

    // All documents go into one transaction: it is committed whole at the end or rolled back on
    // the first fatal failure.
    MainDb::SpazioLavoro.BeginTrans();
    // Catalogues one document, writes its new code into `d`, and indexes its words under "C" and
    // its title under "T". An ASSERT in here leaves only the lambda, so each caller checks
    // HasFatalFailure afterwards.
    auto archivia = [&](DocumentoProva &d) {
        std::int32_t cdpercorso =
            d.cdunita == -1 ? 1 : MainDb::CodicePercorso(QStringLiteral("ricerca/"));
        QString nome = QStringLiteral("doc%1.txt").arg(d.indice);
        // The eight zeros of a missing date become a null value for the catalogue.
        const QVariant data = d.data == QLatin1String("00000000")
                                  ? QVariant()
                                  : QVariant(QDate::fromString(d.data, QStringLiteral("yyyyMMdd")));
        d.cod = MainDb::InserisciDocumento(d.cdprop, d.tipoprop, d.sottocartella,
                                           QStringLiteral("ricerca/") + nome, d.tipodocumento,
                                           d.cdautore, d.titolo, data, QDate(2024, 6, 7), d.cdunita,
                                           d.provenienza, cdpercorso, nome);
        ASSERT_NE(d.cod, 0);
        if (d.inglese)
            MainApi::BaseLingua = 5000;
        const bool commento = MainDb::IndicizzaTesto(d.cod, d.parole.join(QLatin1Char(' ')),
                                                     QStringLiteral("C"), false, false);
        // Put back before the check, so that a failure cannot leave the changed language behind;
        // the title is indexed with the normal one.
        MainApi::BaseLingua = 0;
        ASSERT_TRUE(commento);
        ASSERT_TRUE(MainDb::IndicizzaTesto(d.cod, d.titolo, QStringLiteral("T"), false, false));
    };

    // Each property repeats with a period of its own (7 for the folder, 5 for the type, 4 for the
    // author, 10 for the unit), so that they combine in many ways.
    for (int i = 0; i < NumeroGenerati; ++i) {
        DocumentoProva d;
        d.indice = i;
        static const char *const cartella[][2] = {{"10", "F"}, {"10", "M"}, {"11", "F"},
                                                  {"12", "F"}, {"13", "F"}, {"14", "F"},
                                                  {"0", "F"}};
        d.cdprop = QLatin1String(cartella[i % 7][0]);
        d.tipoprop = QLatin1String(cartella[i % 7][1]);
        // Documents of folder 10 take turns among its subfolders: 0 has none, 7 is in Gennaio, 14
        // in Febbraio. For the kind "M", 1 has none and 8 is in Gennaio.
        if (i % 7 == 0)
            d.sottocartella = (i / 7) % 3 == 0   ? 0
                              : (i / 7) % 3 == 1 ? sottoGennaioF
                                                 : sottoFebbraioF;
        else if (i % 7 == 1)
            d.sottocartella = (i / 7) % 2 == 0 ? 0 : sottoGennaioM;
        d.tipodocumento = i % 5 == 0 ? 0 : i % 5 <= 2 ? tipoFattura : tipoLettera;
        const std::int32_t autori[] = {0, autoreRossi, autoreBianchi, autoreVerdi};
        d.cdautore = autori[i % 4];
        d.cdunita = i % 10 == 0 ? 0 : i % 10 <= 6 ? unitaDisco : unitaStorico;
        d.titolo = QStringLiteral("Documento %1").arg(i, 3, 10, QLatin1Char('0'));
        // One week between documents, and no date for every 17th: document 0 has none, document 1
        // has 20200108.
        d.data =
            i % 17 == 0 ? QStringLiteral("00000000") : aaaammgg(QDate(2020, 1, 1).addDays(i * 7));
        d.provenienza = QStringLiteral("ESTER");
        if (i % 3 == 0)
            d.parole << QStringLiteral("contratto");
        if (i % 4 == 0)
            d.parole << QStringLiteral("fattura");
        if (i % 5 == 0)
            d.parole << QStringLiteral("preventivo");
        if (i % 7 == 0)
            d.parole << QStringLiteral("ordine");
        if (i % 11 == 0)
            d.parole << QStringLiteral("casa");
        if (i % 13 == 0)
            d.parole << QStringLiteral("case");
        if (i % 50 == 7 || i % 50 == 17)
            d.parole << QStringLiteral("invoice");
        // The documents indexed in English hold that word alone.
        d.inglese = i % 50 == 7;
        // Drops the words added above: document 7 would also hold "ordine". Document 17 holds
        // "invoice" too, but indexed in the normal language.
        if (d.inglese)
            d.parole = QStringList{QStringLiteral("invoice")};
        if (i == 42)
            d.parole << parolaLunga();
        // No document is left without words: 1 and 2, for example, get "varie".
        if (d.parole.isEmpty())
            d.parole << QStringLiteral("varie");
        if (i % 3 == 0) {
            // Six protocol documents in a row share a number and cover each pairing of three
            // series with two years, so number, series and year together are unique. Document 3 (k
            // = 1) is 1, "A", 2024; document 15 (k = 5) is 1, "B", 2024; document 18 (k = 6)
            // starts number 2.
            const int k = i / 3;
            d.protocollo = k / 6 + 1;
            d.serie = QLatin1String(serie[k % 3]);
            d.anno = std::int16_t(2023 + k % 2);
        }
        if (i % 4 == 0) {
            d.datiAggiuntivi = true;
            // Nine digits and a closing letter or space: document 8 gets "000000008A", document 4
            // "000000004 ".
            d.numeroDocumento = QStringLiteral("%1").arg(i, 9, 10, QLatin1Char('0')) +
                                (i % 8 == 0 ? QStringLiteral("A") : QStringLiteral(" "));
            const QDate emissione = QDate(2022, 1, 1).addDays(i);
            d.emissione = aaaammgg(emissione);
            d.ricezione = aaaammgg(emissione.addDays(3));
            d.mittente = QString::fromUtf8(mittenti[(i / 4) % 4]);
            d.destinatario = (i / 4) % 2 == 0 ? QStringLiteral("Ufficio Acquisti")
                                              : QStringLiteral("Ufficio Vendite");
        }
        // Comes before the other inserts, whose rows carry the code it fills in.
        archivia(d);
        if (HasFatalFailure())
            break;
        if (d.protocollo != 0)
            a.Execute(QStringLiteral("INSERT INTO Protocolli (Protocollo, Anno, Coddocumento, "
                                     "Serie) VALUES (?, ?, ?, ?)"),
                      {d.protocollo, int(d.anno), d.cod, d.serie}, db::dbFailOnError);
        if (d.datiAggiuntivi)
            a.Execute(
                QStringLiteral("INSERT INTO Dati_Aggiuntivi (Coddocumento, Data_Emissione, "
                               "Data_ricezione, Mittente, Destinatario, Nota, "
                               "Numero_Documento, Ubicazione_Documento) VALUES "
                               "(?, ?, ?, ?, ?, '', ?, '')"),
                {d.cod, d.emissione, d.ricezione, d.mittente, d.destinatario, d.numeroDocumento},
                db::dbFailOnError);
        documenti << d;
        // Every 25th document gets a linked copy: same catalogue keys and words, no unit, no
        // protocol entry.
        if (i % 25 == 3) {
            DocumentoProva copia = d;
            copia.cdunita = -1;
            copia.provenienza = QStringLiteral("LESTE");
            // Taken from the original, as archivia then overwrites the copy's own code.
            copia.padre = d.cod;
            copia.protocollo = 0;
            copia.anno = 0;
            copia.serie.clear();
            copia.datiAggiuntivi = false;
            copia.numeroDocumento.clear();
            copia.emissione.clear();
            copia.ricezione.clear();
            copia.mittente.clear();
            copia.destinatario.clear();
            archivia(copia);
            if (HasFatalFailure())
                break;
            a.Execute(QStringLiteral("INSERT INTO TLink (cdpadre, cdfiglio) VALUES (?, ?)"),
                      {d.cod, copia.cod}, db::dbFailOnError);
            documenti << copia;
        }
    }
    if (HasFatalFailure()) {
        MainDb::SpazioLavoro.Rollback();
        return;
    }
    MainDb::SpazioLavoro.CommitTrans();
}

// The text depends on the number alone, so occorrenze can count words without reading a file.
// Multiples of 6 repeat "gatto miagola": 12 % 4 = 0 gives it once, 6 % 4 = 2 gives it three times.
// Numbers ending in 3 and 5 hold the same two words in opposite order, for searches where order
// matters.
QString ArchivioRicerca::testoFile(int indice)
{
    QStringList parole = {QStringLiteral("documento"), QStringLiteral("numero"),
                          QString::number(indice)};
    if (indice % 6 == 0)
        for (int k = 0; k <= indice % 4; ++k)
            parole << QStringLiteral("gatto") << QStringLiteral("miagola");
    if (indice % 10 == 3)
        parole << QStringLiteral("cane") << QStringLiteral("nero");
    if (indice % 10 == 5)
        parole << QStringLiteral("nero") << QStringLiteral("cane");
    const int unicorni = indice == 17 ? 2 : indice == 45 ? 3 : 0;
    for (int k = 0; k < unicorni; ++k)
        parole << QStringLiteral("un") << QStringLiteral("unicorno");
    return parole.join(QLatin1Char(' ')) + QLatin1Char('\n');
}

// Counts whole words with their exact case: "un" is not found inside "unicorno", and occorrenze(6,
// "gatto") is 3.
int ArchivioRicerca::occorrenze(int indice, const QString &parola)
{
    return int(testoFile(indice)
                   .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)
                   .count(parola));
}

void ArchivioRicerca::indicizza()
{
    velmora::fulltext::MotoreFullText motore;
    motore.Collega(MainDb::DbArchivio, MainDb::DbAppoggio, MainDb::SpazioLavoro);
    // The engine reports success as -1, here and for each file.
    ASSERT_EQ(motore.IniziaScrittura(MainDb::PathIndiceFullText, false), -1)
        << motore.lastMessage().toStdString();
    for (const DocumentoProva &d : std::as_const(documenti)) {
        // A linked copy shares its original's number and so its file name; only the original is
        // written and indexed.
        if (d.collegato())
            continue;
        const QString cartella =
            d.cdunita == unitaStorico ? home + QStringLiteral("/storico") : home;
        // The same relative path that genera catalogued, under the root of the document's unit;
        // documents with no unit go under `home`.
        const QString percorso = cartella + QStringLiteral("/ricerca/doc%1.txt").arg(d.indice);
        QDir().mkpath(QFileInfo(percorso).path());
        QFile f(percorso);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testoFile(d.indice).toUtf8());
        // Closed before the engine opens it, so that the text is on disk. The file is indexed
        // under its catalogue code, not its number.
        f.close();
        QString messaggio;
        int stato = 0;
        bool fermo = false;
        ASSERT_EQ(motore.IndicizzaFile(percorso, QString::number(d.cod), messaggio, stato, fermo),
                  -1)
            << messaggio.toStdString();
    }
    ASSERT_TRUE(motore.FineScrittura()) << motore.lastMessage().toStdString();
    motore.Rilascia();
}

// The codes a search should find, as a set to compare directly with codiciTabella.
QSet<std::int32_t>
ArchivioRicerca::dove(const std::function<bool(const DocumentoProva &)> &condizione) const
{
    QSet<std::int32_t> codici;
    for (const DocumentoProva &d : documenti)
        if (condizione(d))
            codici.insert(d.cod);
    return codici;
}

QSet<std::int32_t> ArchivioRicerca::codiciTabella(const QString &tabella)
{
    QSet<std::int32_t> codici;
    // A table name cannot be a bound parameter, so it goes into the statement in quotes. The set
    // drops the order and any repeated codes, so a test that cares about either must look at the
    // table itself.
    db::Recordset rs = MainDb::DbAppoggio.OpenRecordset(
        QStringLiteral("SELECT coddocumento FROM \"%1\"").arg(tabella), db::dbOpenSnapshot);
    for (; !rs.EOF_(); rs.MoveNext())
        codici.insert(rs.value(0).toInt());
    return codici;
}

DocumentoProva ArchivioRicerca::documento(std::int32_t cod) const
{
    for (const DocumentoProva &d : documenti)
        if (d.cod == cod)
            return d;
    // An unknown code gives a default document, not a failure.
    return {};
}

} // namespace ricerca_test

// The result grids now loaded; the cast leaves out any form of that name that is not a FrmGrid.
QList<FrmGrid *> ricerca_test::ArchivioRicerca::griglie()
{
    QList<FrmGrid *> l;
    for (ui::FormBase *f : ui::Forms::findAll(QStringLiteral("FrmGrid")))
        if (auto *g = dynamic_cast<FrmGrid *>(f))
            l << g;
    return l;
}
