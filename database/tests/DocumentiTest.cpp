// Document records and the keyword index: insert, keywords, update, delete with every dependent
// row and the file, and the re-indexing after a catalogue name changed.
#include "database/RecordsetCondivisi.h"
#include "database/tests/ArchivioSuServer.h"

#include "database/FileDaEliminare.h"

#include <sys/wait.h>
#include <unistd.h>

#include "common/Date.h"
#include "common/Generiche.h"
#include "database/DbFullTextCatalog.h"
#include "platform/fulltext/MotoreFullText.h"

using namespace archivio_test;

// Every test on a folder archive and on a server archive.
class Documenti : public ArchivioSuMotore
{
};
ARCHIVIO_SU_ENTRAMBI(Documenti);

namespace
{

// Every table that holds rows of a document, with the column that names it, and where it is.
struct Dipendente {
    // tabella and colonna are put into the SQL text as they stand. The column is not the same
    // everywhere: TLink is counted by its parent side, cdpadre, and Immagini by CODICE.
    const char *tabella;
    const char *colonna;
    // True for a table in DbAppoggio, false for one in DbArchivio. A wrong value would send the
    // count to a database without that table.
    bool appo;
};
// The deletion test walks this list twice, wanting at least one row before and none after. A table
// added here therefore also needs a row from archivia or from completa, or the first pass fails.
const Dipendente kDipendenti[] = {
    {"Tdocumenti", "coddocumento", false}, {"Tcollegamenti", "coddocumento", false},
    {"Tcommenti", "coddocumento", false},  {"TPathDocumenti", "coddocumento", false},
    {"Protocolli", "Coddocumento", false}, {"Dati_Aggiuntivi", "Coddocumento", false},
    {"bookm", "coddocumento", false},      {"TLink", "cdpadre", false},
    {"EXPORT", "coddocumento", true},      {"Immagini", "CODICE", true},
};

// Table and column names cannot be bound as parameters, so they are written into the text from the
// constant list above. The document code is bound.
int righe(const Dipendente &d, std::int32_t cod)
{
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                            .arg(QLatin1String(d.tabella), QLatin1String(d.colonna));
    return Archivio::valore(d.appo ? MainDb::DbAppoggio : MainDb::DbArchivio, sql, {cod}).toInt();
}

// Gives the document a row in every dependent table.
void completa(std::int32_t cod, std::int32_t figlio)
{
    // These are the tables that archiving a document leaves empty. dbFailOnError makes a failed
    // insert raise an error here, instead of showing up later as a missing row.
    MainDb::DbArchivio.Execute("INSERT INTO Protocolli (Protocollo, Anno, Coddocumento, Serie) "
                               "VALUES (1, 2024, ?, ' ')",
                               {cod}, db::dbFailOnError);
    MainDb::DbArchivio.Execute(
        "INSERT INTO Dati_Aggiuntivi (Coddocumento, Data_Emissione, Data_ricezione, Mittente, "
        "Destinatario, Nota, Numero_Documento) VALUES (?, '20240101', '20240102', 'a', 'b', 'n', "
        "'1')",
        {cod}, db::dbFailOnError);
    MainDb::DbArchivio.Execute("INSERT INTO bookm (bookm, coddocumento) VALUES ('segno', ?)", {cod},
                               db::dbFailOnError);
    // The document is the parent in this link, which is what makes EliminaDocumento ask before it
    // deletes.
    MainDb::DbArchivio.Execute("INSERT INTO TLink (cdpadre, cdfiglio) VALUES (?, ?)", {cod, figlio},
                               db::dbFailOnError);
    MainDb::DbAppoggio.Execute("INSERT INTO EXPORT (coddocumento) VALUES (?)", {cod},
                               db::dbFailOnError);
    MainDb::DbAppoggio.Execute("INSERT INTO Immagini (CODICE, DESCRIZIONE) VALUES (?, 'th')", {cod},
                               db::dbFailOnError);
}

} // namespace

TEST_P(Documenti, ADocumentIsFoundByEachKeywordAndLosesAllItsRowsThenItsFile)
{
    apri();
    const QString rel = file("docs/Preventivo.pdf");
    const std::int32_t cod = archivia(rel, "Fatture Marzo", "pagata con bonifico");
    ASSERT_NE(cod, 0);
    // Words are indexed in capitals without their final vowel: "Fatture" gives FATTUR and "pagata"
    // PAGAT, while "con" stays as it is. The file name is one keyword, extension included.
    for (const char *w : {"FATTUR", "MARZ", "PAGAT", "CON", "BONIFIC", "PREVENTIVO.PDF"})
        EXPECT_TRUE(collegata(w, cod)) << w;
    // Two words from the title, three from the comment and one file name make 6. The exact count
    // shows that no other keyword was linked.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tcollegamenti WHERE coddocumento = ?", {cod}), 6);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti d JOIN TPathDocumenti p ON p.coddocumento = "
                    "d.coddocumento WHERE p.nomefile = 'Preventivo.pdf'"),
              1);

    const std::int32_t figlio = archivia(rel, "Copia", "", "LESTE", -1);
    completa(cod, figlio);
    // Without this check the zeros after the deletion would prove nothing, since a table that
    // never had a row would pass too.
    for (const Dipendente &d : kDipendenti)
        ASSERT_GE(righe(d, cod), 1) << d.tabella;

    script().answerMsgBox(ui::vbYes); // it has a linked copy: asked first
    bool cancellaFile = true;
    ASSERT_TRUE(MainDb::EliminaDocumento(cod, cancellaFile, false));
    EXPECT_TRUE(script().last().text.startsWith("'Fatture Marzo'\n" + MainApi::Testo(791)));
    for (const Dipendente &d : kDipendenti)
        EXPECT_EQ(righe(d, cod), 0) << d.tabella;
    // After Yes the linked copy goes together with its parent, although only the parent's code was
    // passed.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti WHERE coddocumento = ?", {figlio}), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TLink"), 0);
    EXPECT_FALSE(QFileInfo::exists(home + "/" + rel));
    // Hidden files are listed as well, because a deletion first sets the file aside in the same
    // folder under another name. An empty list shows that the set-aside file is gone too.
    EXPECT_TRUE(QDir(home + "/docs").entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_P(Documenti, AFailedDeletionLeavesFileAndRowsAsTheyWere)
{
    apri();
    const QString rel = file("docs/a.txt");
    const std::int32_t cod = archivia(rel, "Alfa", "commento");
    ASSERT_NE(cod, 0);

    // Another program holds the document's row (in a folder archive, the file's write lock with
    // it): the question, No, one message; the rows cannot go, nor the file.
    db::Workspace altro = db::DBEngine::CreateWorkspace();
    // The second connection lives in its own workspace, so its transaction is separate from the
    // one EliminaDocumento opens on the archive.
    db::Database d2 = altro.OpenDatabase(MainDb::PathDatabase);
    altro.BeginTrans();
    // Setting the title to itself changes no data but still takes the write lock, which is held
    // until the Rollback below.
    d2.Execute("UPDATE Tdocumenti SET titolo = titolo WHERE coddocumento = ?", QVariantList{cod});
    script().answerMsgBox(ui::vbNo).answerMsgBox(ui::vbOK);
    bool cancellaFile = true;
    EXPECT_FALSE(MainDb::EliminaDocumento(cod, cancellaFile, false));
    // The lock must be released here, or the deletion that is meant to succeed further down would
    // meet it again.
    altro.Rollback();
    altro.Close();
    EXPECT_TRUE(QFileInfo::exists(home + "/" + rel));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti WHERE coddocumento = ?", {cod}), 1);
    // The keyword link is still there, so the rows of other tables were kept along with the
    // document's own.
    EXPECT_TRUE(collegata("ALF", cod));
    // One entry, hidden files included: the file is back under its own name and nothing set aside
    // was left beside it.
    EXPECT_EQ(QDir(home + "/docs").entryList(QDir::Files | QDir::Hidden).size(), 1);

    // A file that cannot be found deletes nothing either.
    MainDb::ImpostaLocalizzatoreFile([](std::int32_t, QString &) { return false; });
    // The locator now reports failure although the file exists, and its answer is what counts: the
    // deletion stops before the rows are touched.
    EXPECT_FALSE(MainDb::EliminaDocumento(cod, cancellaFile, false));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti WHERE coddocumento = ?", {cod}), 1);

    // Without the file: the rows go, the file stays.
    cancellaFile = false;
    // The same failing locator is still installed, yet the deletion succeeds: when the file is to
    // be kept, it does not matter whether it can be found.
    EXPECT_TRUE(MainDb::EliminaDocumento(cod, cancellaFile, false));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti WHERE coddocumento = ?", {cod}), 0);
    EXPECT_TRUE(QFileInfo::exists(home + "/" + rel));

    script().answerMsgBox(ui::vbOK);
    // The document was deleted just above, so its code is now unknown: message 248 and false.
    EXPECT_FALSE(MainDb::EliminaDocumento(cod, cancellaFile, false));
    EXPECT_EQ(script().last().text, MainApi::Testo(248));
}

TEST_P(Documenti, DeletingWithTheFullTextEntryChecksTheEngineFirst)
{
    apri();
    const QString rel = file("docs/testo.txt", "parole del documento");
    const std::int32_t cod = archivia(rel, "Testo", "");
    {
        // The engine is tied to the catalogue before writing starts, because indexing a file also
        // adds the TfullText row counted below. The block ends the writer's life before the
        // deletions, which need the index for themselves.
        velmora::fulltext::MotoreFullText motore;
        motore.Collega(MainDb::CatalogoFullText());
        // Success is -1 here and in IndicizzaFile, so the tests compare with that number.
        // FineScrittura returns a plain true.
        ASSERT_EQ(motore.IniziaScrittura(MainDb::PathIndiceFullText, false), -1);
        QString msg;
        int stato = 0;
        bool fermo = false;
        // The document code, as text, is the key of the index entry. CercaDocumento looks for the
        // same code at the end of the test.
        ASSERT_EQ(motore.IndicizzaFile(home + "/" + rel, QString::number(cod), msg, stato, fermo),
                  -1);
        ASSERT_TRUE(motore.FineScrittura());
        motore.Rilascia();
    }
    ASSERT_EQ(conta("SELECT COUNT(*) FROM TfullText WHERE coddocumento = ?", {cod}), 1);

    // Another writer holds the index: nothing is deleted.
    {
        velmora::fulltext::MotoreFullText altro;
        ASSERT_EQ(altro.IniziaScrittura(MainDb::PathIndiceFullText, false), -1);
        script().answerMsgBox(ui::vbOK);
        bool cancellaFile = true;
        EXPECT_FALSE(MainDb::EliminaDocumento(cod, cancellaFile, true));
        EXPECT_TRUE(script().last().text.startsWith(MainApi::Testo(494)));
        // The writer lets go of the index here, so the later deletion finds it free.
        altro.Rilascia();
    }
    // The message is whole in both languages: one space after each word, and why after its
    // colon, even where the engine gave no reason.
    for (const int lingua : {0, 5000}) {
        // BaseLingua selects the language of the message texts, 0 for one and 5000 for the other.
        // It is shared by the whole program, hence the reset to 0 after the loop.
        MainApi::BaseLingua = lingua;
        for (const QString &motivo : {QStringLiteral("indice occupato"), QString()}) {
            const QString testo = MainDb::ProblemaCancellazione(motivo, QStringLiteral("altro"));
            EXPECT_FALSE(testo.contains(QStringLiteral("  "))) << testo.toStdString();
            // With the reason "indice occupato" the message must end in ": indice occupato". With
            // an empty reason the second argument takes its place and the end is ": altro".
            EXPECT_TRUE(testo.endsWith(QStringLiteral(": ") +
                                       (motivo.isEmpty() ? QStringLiteral("altro") : motivo)))
                << testo.toStdString();
        }
    }
    MainApi::BaseLingua = 0;
    EXPECT_TRUE(QFileInfo::exists(home + "/" + rel));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti WHERE coddocumento = ?", {cod}), 1);

    bool cancellaFile = true;
    // The same call that was refused above now succeeds, the free index being the one difference.
    // It removes the TfullText row, the index entry and the file together.
    ASSERT_TRUE(MainDb::EliminaDocumento(cod, cancellaFile, true));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TfullText WHERE coddocumento = ?", {cod}), 0);
    velmora::fulltext::MotoreFullText motore;
    // A new engine object reads the index from disk, so the check sees what the deletion really
    // wrote. An entry number of 0 means the code was not found.
    ASSERT_TRUE(motore.ApriIndice(MainDb::PathIndiceFullText));
    qint32 entry = 0;
    QString p, m;
    motore.CercaDocumento(cod, entry, p, m);
    EXPECT_EQ(entry, 0);
    EXPECT_FALSE(QFileInfo::exists(home + "/" + rel));
}

TEST_P(Documenti, ALinkedCopyNeverDeletesAFileAndACdUnitKeepsIt)
{
    apri();
    const QString rel = file("docs/p.txt");
    const std::int32_t padre = archivia(rel, "Padre", "");
    const std::int32_t copia = archivia(rel, "Copia", "", "LESTE", -1);
    MainDb::DbArchivio.Execute("INSERT INTO TLink (cdpadre, cdfiglio) VALUES (?, ?)",
                               {padre, copia});
    bool cancellaFile = true;
    // No answer is queued, since a copy has no children to ask about. The flag goes in as true and
    // comes back false, telling the caller that the file was kept: it still belongs to the parent.
    ASSERT_TRUE(MainDb::EliminaDocumento(copia, cancellaFile, false));
    EXPECT_FALSE(cancellaFile);
    EXPECT_TRUE(QFileInfo::exists(home + "/" + rel));
    // The copy is the child in this link, so deletion has to clear TLink by cdfiglio too, not just
    // by cdpadre.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TLink"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti WHERE coddocumento = ?", {padre}), 1);

    // A parent whose copy is kept by answering No keeps everything.
    const std::int32_t copia2 = archivia(rel, "Copia2", "", "LESTE", -1);
    MainDb::DbArchivio.Execute("INSERT INTO TLink (cdpadre, cdfiglio) VALUES (?, ?)",
                               {padre, copia2});
    script().answerMsgBox(ui::vbNo);
    cancellaFile = true;
    EXPECT_FALSE(MainDb::EliminaDocumento(padre, cancellaFile, false));
    // The two rows are the parent and Copia2, as the first copy is already gone.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti"), 2);

    // On a CD unit the rows go and the file stays.
    QString descr = "cd";
    const std::int32_t cd = MainDb::NuovoVolume(home, "DISC", descr, "CD", "A", 0);
    const std::int32_t sulCd = archivia(file("cd/x.txt"), "Su cd", "", "ESTER", cd);
    script().answerMsgBox(ui::vbOK);
    // The flag is set again before the call because EliminaDocumento may change it. It asks for
    // the file to go, and the CD unit overrides it with notice 336.
    cancellaFile = true;
    ASSERT_TRUE(MainDb::EliminaDocumento(sulCd, cancellaFile, false));
    EXPECT_EQ(script().last().text, MainApi::Testo(336));
    EXPECT_TRUE(QFileInfo::exists(home + "/cd/x.txt"));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti WHERE coddocumento = ?", {sulCd}), 0);
}

TEST_P(Documenti, InsertEdgeCases)
{
    // The format decides how the typed date is read: "05/03/2024" is 5 March and is stored as
    // 20240305. Read month first it would become 20240503.
    MainApi2::ImpostaFormatoData("dd/MM/yyyy");
    apri();
    // InserisciDocumento works inside the caller's transaction, and the caller commits or rolls
    // back. The folder path code is taken first because the insert needs it.
    MainDb::SpazioLavoro.BeginTrans();
    std::int32_t cdp = MainDb::CodicePercorso("d/");
    QString nome = "  n.txt  ";
    // 244 letters plus the 6 characters of "/n.txt" make exactly 250, the longest path accepted.
    // The blanks added around it in the call are trimmed before the length is judged.
    const QString path250 = QString(244, 'x') + "/n.txt";
    const std::int32_t a =
        MainDb::InserisciDocumento("0", "F", 0, "  " + path250 + "  ", 0, 0, "T", "05/03/2024",
                                   QDate(2024, 6, 7), unita(), "SCANN", cdp, nome);
    ASSERT_NE(a, 0);
    MainDb::SpazioLavoro.CommitTrans();
    // The four values are read as one text: document date, creation date, last reading and page.
    // The last reading starts equal to the creation date, and the page is 1.
    EXPECT_EQ(valore(MainDb::DbArchivio,
                     "SELECT dtdocumento || dtcreazione || dtultlettura || pagina FROM Tdocumenti "
                     "WHERE coddocumento = ?",
                     {a})
                  .toString(),
              "20240305"
              "20240607"
              "20240607"
              "1");
    // This column is read by itself because joining a NULL to the others would have made the whole
    // text NULL.
    EXPECT_TRUE(valore(MainDb::DbArchivio,
                       "SELECT masterizzato FROM Tdocumenti WHERE coddocumento = ?", {a})
                    .isNull());
    EXPECT_EQ(valore(MainDb::DbArchivio,
                     "SELECT nomefile FROM TPathDocumenti WHERE coddocumento = ?", {a})
                  .toString(),
              "n.txt");

    // The shared recordset stays on the row it was on.
    MainDb::RsDocumenti.Seek("=", a);
    const std::int32_t b = archivia(file("d/b.txt"), "B", "");
    ASSERT_NE(b, 0);
    // Archiving b must not move the shared recordset off a. Code that has positioned RsDocumenti
    // and then archives something relies on staying on its row.
    EXPECT_EQ(MainDb::RsDocumenti.value("coddocumento").toInt(), a);
    EXPECT_EQ(MainDb::RsDocumenti.Index(), "PrimaryKey");

    // 251 characters: refused before anything is taken.
    script().answerMsgBox(ui::vbOK);
    EXPECT_EQ(MainDb::InserisciDocumento("0", "F", 0, "y" + path250, 0, 0, "T", QDate(), QDate(),
                                         unita(), "SCANN", cdp, nome),
              0);
    EXPECT_EQ(script().last().text, MainApi::Testo(361));

    // The same file twice: refused by the path index, the caller's rollback removes the row.
    MainDb::SpazioLavoro.BeginTrans();
    script().answerMsgBox(ui::vbOK);
    // Folder path code and file name match those of document a. The failure comes after the
    // Tdocumenti row was written, so a result of 0 does not mean that nothing was: the caller has
    // to roll back.
    EXPECT_EQ(MainDb::InserisciDocumento("0", "F", 0, path250, 0, 0, "T2", QDate(), QDate(),
                                         unita(), "SCANN", cdp, nome),
              0);
    MainDb::SpazioLavoro.Rollback();
    // Only a and b remain. A third row would mean that the refused insert had survived the
    // rollback.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti"), 2);

    // No folder path code: nothing written.
    std::int32_t zero = 0;
    EXPECT_EQ(MainDb::InserisciDocumento("0", "F", 0, "p", 0, 0, "T", QDate(), QDate(), unita(),
                                         "SCANN", zero, nome),
              0);
    // A linked copy has no path row.
    const std::int32_t copia = archivia("d/n.txt", "Copia", "", "LSCAN", -1);
    // The path belongs to the parent, and a second path row for the same file would clash with it.
    // The copy also has unit -1 instead of a real one.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TPathDocumenti WHERE coddocumento = ?", {copia}), 0);
    EXPECT_EQ(conta("SELECT cdunita FROM Tdocumenti WHERE coddocumento = ?", {copia}), -1);
}

TEST_P(Documenti, UpdatingADocumentReindexesItsTexts)
{
    apri();
    const std::int32_t cod = archivia(file("cartella/sotto/Contratto.odt"), "Vecchio", "nota");
    ASSERT_NE(cod, 0);
    // With this switch off, the title, the comment and the file name are indexed, but not the
    // folder, author and type names. Hence ROSS is absent at first and present after the second
    // update.
    Generiche::IndicizzaChiavi = false;
    ASSERT_TRUE(MainDb::AggiornaDocumento(cod, "Nuovo titolo", "commento diverso", "Fatture",
                                          "Rossi", 0, "Bolla", 0));
    EXPECT_FALSE(collegata("VECCHI", cod));
    EXPECT_FALSE(collegata("NOT", cod));
    // The update is given no file name, yet CONTRATTO.ODT is still linked: reindexing takes it
    // from the stored record.
    for (const char *w : {"NUOV", "TITOL", "COMMENT", "DIVERS", "CONTRATTO.ODT"})
        EXPECT_TRUE(collegata(w, cod)) << w;
    EXPECT_FALSE(collegata("ROSS", cod));
    QString commento;
    ASSERT_TRUE(MainDb::LeggiCommento(cod, commento));
    EXPECT_EQ(commento, "commento diverso");
    EXPECT_EQ(
        valore(MainDb::DbArchivio, "SELECT titolo FROM Tdocumenti WHERE coddocumento = ?", {cod})
            .toString(),
        "Nuovo titolo");

    Generiche::IndicizzaChiavi = true;
    // The folder, author and type names arrive as plain text and are indexed as given: this test
    // creates no catalogue rows for them.
    ASSERT_TRUE(
        MainDb::AggiornaDocumento(cod, "Nuovo titolo", "", "Fatture", "Rossi", 0, "Bolla", 0));
    for (const char *w : {"FATTUR", "ROSS", "BOLL"})
        EXPECT_TRUE(collegata(w, cod)) << w;
    // An empty comment removes the stored one. LeggiCommento then returns false and clears the
    // string, which still held "commento diverso".
    EXPECT_FALSE(MainDb::LeggiCommento(cod, commento));
    EXPECT_TRUE(commento.isEmpty());

    // Code 0 and a code with no record both fail, and no message needs an answer.
    EXPECT_FALSE(MainDb::AggiornaDocumento(0, "x", "", "", "", 0, "", 0));
    EXPECT_FALSE(MainDb::AggiornaDocumento(9999, "x", "", "", "", 0, "", 0));
}

TEST_P(Documenti, CommentsAreStoredInRowsOfSixtyCharacters)
{
    apri();
    // 61 characters fill one row of 60 and put 1 in a second. 512 make eight full rows, 480
    // characters, and a ninth with the other 32.
    const struct {
        int length;
        int rows;
        int last;
    } cases[] = {{1, 1, 1}, {60, 1, 60}, {61, 2, 1}, {512, 9, 32}};
    // Each case takes its own code, 101 to 104, because comment rows stored again under one code
    // would clash. After the loop cod is 104, whose nine rows the checks below build on.
    std::int32_t cod = 100;
    for (const auto &c : cases) {
        ++cod;
        QString text;
        // The letters repeat every 26 and rows every 60, so neighbouring full rows differ and a
        // swapped row would show. There are no blanks that trimming could remove.
        for (int i = 0; i < c.length; ++i)
            text += QChar('a' + i % 26);
        ASSERT_TRUE(MainDb::IndicizzaTesto(cod, text, "C", false, false));
        EXPECT_EQ(conta("SELECT COUNT(*) FROM Tcommenti WHERE coddocumento = ?", {cod}), c.rows);
        const QString last =
            valore(MainDb::DbArchivio,
                   "SELECT testo FROM Tcommenti WHERE coddocumento = ? ORDER BY nriga DESC", {cod})
                .toString();
        // The last row is padded with blanks to 60, so its real length shows only after trimming.
        // LeggiCommento has to drop that padding for the text to come back equal.
        EXPECT_EQ(last.size(), 60);
        EXPECT_EQ(last.trimmed().size(), c.last);
        QString back;
        ASSERT_TRUE(MainDb::LeggiCommento(cod, back));
        EXPECT_EQ(back, text);
    }
    // A comment stored again without the flag fails on its key; with it, it replaces the old one.
    script().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(MainDb::IndicizzaTesto(cod, "altro", "C", false, false));
    EXPECT_TRUE(MainDb::IndicizzaTesto(cod, "altro", "C", false, true));
    QString back;
    MainDb::LeggiCommento(cod, back);
    // One row replaces nine. If any of the old ones were left, their text would be read back after
    // "altro".
    EXPECT_EQ(back, "altro");
    // A blank text with the links flag removes every link.
    ASSERT_TRUE(MainDb::IndicizzaTesto(cod, "qualcosa", "T", false, false));
    EXPECT_TRUE(MainDb::IndicizzaTesto(cod, "   ", "T", true, false));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tcollegamenti WHERE coddocumento = ?", {cod}), 0);
}

TEST_P(Documenti, WordsAreLinkedOnceAndCutToTwentyCharacters)
{
    apri();
    ASSERT_TRUE(MainDb::IndicizzaTesto(7, "Fatture Marzo", "T", false, false));
    ASSERT_TRUE(MainDb::IndicizzaTesto(7, "fattura per marzo", "C", false, false));
    // The second call links PER alone as a new word: "fattura" and "marzo" reduce to FATTUR and
    // MARZ, which the title had linked already. Counting 3 and not 5 shows that a word is linked
    // once per document.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tcollegamenti WHERE coddocumento = 7"), 3);
    for (const char *w : {"FATTUR", "MARZ", "PER"})
        EXPECT_TRUE(collegata(w, 7)) << w;

    ASSERT_TRUE(MainDb::IndicizzaTesto(8, "Abcdefghijklmnopqrstuvwxy", "T", false, false));
    // The word has 25 letters, a to y, and the keyword keeps the first 20, A to T.
    EXPECT_TRUE(collegata("ABCDEFGHIJKLMNOPQRST", 8));
    // A lone vowel gives no keyword.
    ASSERT_TRUE(MainDb::IndicizzaTesto(9, "a e i", "T", false, false));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tcollegamenti WHERE coddocumento = 9"), 0);
}

TEST_P(Documenti, RenamingAFolderKeepsTheWordsTheDocumentsOwnTextsHold)
{
    apri();
    QString cdprop, tipo;
    ASSERT_TRUE(MainDb::NuovaCartella(cdprop, tipo, "Fatture Fornitori"));
    const std::int32_t a = archivia(file("f/uno.txt"), "Fatture gennaio", "");
    const std::int32_t b = archivia(file("f/due.txt"), "Ordini", "");
    const std::int32_t fuori = archivia(file("f/tre.txt"), "Fatture", "");
    // Documents a and b move into the new folder, while fuori stays where it was archived. It
    // shares the word "Fatture" but must not be touched by the rename.
    MainDb::DbArchivio.Execute("UPDATE Tdocumenti SET cdprop = ?, tipoprop = 'F' WHERE "
                               "coddocumento IN (?, ?)",
                               {cdprop, a, b});
    Generiche::IndicizzaChiavi = true;
    // The folder's words are linked by hand, as they would be with key indexing on. Now a has
    // FATTUR from both its title and the folder, and b from the folder alone, which is the
    // difference the rename has to tell apart.
    for (const std::int32_t d : {a, b}) {
        MainDb::SpazioLavoro.BeginTrans();
        MainDb::IndicizzaTesto(d, "Fatture Fornitori", "T", false, false);
        MainDb::SpazioLavoro.CommitTrans();
    }

    // The folder is renamed as its dialog does it: the row first, then the keyword links.
    MainDb::SpazioLavoro.BeginTrans();
    MainDb::DbArchivio.Execute("UPDATE Tnomi SET descrizione = 'Spese Fornitori' WHERE cdprop = ?",
                               {cdprop});
    // The query selects the documents concerned, with its values passed separately. For b, FATTUR
    // goes, SPES comes and FORNITOR stays because both names contain it. For a, FATTUR stays too,
    // thanks to its title.
    ASSERT_TRUE(MainDb::ReindicizzaDescrizione(
        "Fatture Fornitori", "Spese Fornitori",
        "SELECT coddocumento FROM Tdocumenti WHERE cdprop = ? AND tipoprop = ?", {cdprop, "F"}));
    MainDb::SpazioLavoro.CommitTrans();

    EXPECT_TRUE(collegata("FATTUR", a)); // its title still says so
    EXPECT_FALSE(collegata("FATTUR", b));
    EXPECT_TRUE(collegata("FATTUR", fuori)); // not in the folder
    for (const std::int32_t d : {a, b}) {
        EXPECT_TRUE(collegata("SPES", d));
        EXPECT_TRUE(collegata("FORNITOR", d));
    }

    // The same name with other blanks does nothing; a change of case relinks the same words.
    EXPECT_TRUE(MainDb::ReindicizzaDescrizione(" Spese Fornitori ", "Spese Fornitori",
                                               "SELECT coddocumento FROM Tdocumenti", {}));
    EXPECT_TRUE(MainDb::ReindicizzaDescrizione("Spese Fornitori", "SPESE FORNITORI",
                                               "SELECT coddocumento FROM Tdocumenti WHERE "
                                               "cdprop = ?",
                                               {cdprop}));
    EXPECT_TRUE(collegata("SPES", a));
}

TEST_P(Documenti, TextsCutToAWidthKeepCharactersOutsideTheBasicPlaneWhole)
{
    apri();
    const QString emoji = QString::fromUtf8("\xF0\x9F\x93\x84"); // one character, two UTF-16 units
    // A comment whose 60th and 61st characters are emoji: each row holds 60 whole characters.
    const QString comment = QString(59, QLatin1Char('x')) + emoji + emoji + QStringLiteral("fine");
    ASSERT_TRUE(MainDb::IndicizzaTesto(21, comment, "C", false, false));
    // The first row takes 59 letters and one emoji, which is 60 characters but 61 UTF-16 units. A
    // cut at 60 units would split the emoji in two.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tcommenti WHERE coddocumento = 21"), 2);
    QString back;
    ASSERT_TRUE(MainDb::LeggiCommento(21, back));
    EXPECT_EQ(back, comment);

    // A keyword with an emoji on the twentieth character keeps it whole.
    const QString word = QString(19, QLatin1Char('K')) + emoji + QStringLiteral("ZZ");
    ASSERT_TRUE(MainDb::IndicizzaTesto(22, word, "T", false, false));
    // The keyword is 19 letters and the emoji: 20 characters in 21 units. The two letters after it
    // are cut off.
    EXPECT_TRUE(collegata(QString(19, QLatin1Char('K')) + emoji, 22));
}

TEST_P(Documenti, ADeletionKilledHalfWayIsSettledAtTheNextOpening)
{
    apri();
    const std::int32_t resta = archivia(file("docs/Resta.txt", "resta"), "Resta", "");
    const std::int32_t va = archivia(file("docs/Va.txt", "va"), "Va", "");
    const std::int32_t corre = archivia(file("docs/Corre.txt", "corre"), "Corre", "");
    ASSERT_TRUE(resta && va && corre);
    const QString pResta = home + "/docs/Resta.txt", pVa = home + "/docs/Va.txt",
                  pCorre = home + "/docs/Corre.txt";

    // Another program sets two files aside and is killed before it puts anything back.
    const pid_t figlio = ::fork();
    ASSERT_GE(figlio, 0);
    if (figlio == 0) {
        // The constructor moves the file aside at once. The objects are created with new and not
        // deleted, and _Exit skips the normal cleanup, so no destructor gets to undo the move,
        // just as in a killed program.
        new MainDb::FileDaEliminare(pResta, resta);
        new MainDb::FileDaEliminare(pVa, va);
        std::_Exit(0);
    }
    int stato = 0;
    // The child must have ended and been collected before the archive is reopened, since an
    // uncollected process still exists for the system and could pass for a running one.
    ASSERT_EQ(::waitpid(figlio, &stato, 0), figlio);
    // One of the two deletions had committed its rows.
    MainDb::DbArchivio.Execute("DELETE FROM Tdocumenti WHERE coddocumento = ?", {va},
                               db::dbFailOnError);
    // Closing and reopening have not happened yet, so both files are still aside, whatever became
    // of their rows.
    EXPECT_FALSE(QFileInfo::exists(pResta));
    EXPECT_FALSE(QFileInfo::exists(pVa));
    // A deletion of a program that is still running is left alone.
    MainDb::FileDaEliminare inCorso(pCorre, corre);

    // Opening the archive is what settles abandoned deletions, so it is closed and opened again.
    // This process stays alive meanwhile, which keeps inCorso a deletion in progress.
    ASSERT_TRUE(MainDb::ChiudiDatabase());
    apri();
    EXPECT_TRUE(QFileInfo::exists(pResta)); // its row exists: back under its name
    EXPECT_FALSE(QFileInfo::exists(pVa));   // its row is gone: so is the file
    EXPECT_FALSE(QFileInfo::exists(pCorre));
    const QDir cartella(home + "/docs");
    EXPECT_EQ(cartella.entryList(QDir::Files | QDir::Hidden).size(), 2); // Resta and Corre aside
    // One record is left in this folder, that of Corre. The other two deletions were settled, so
    // their records were removed.
    EXPECT_EQ(QDir(dati + "/.velmora-deletions").entryList(QDir::Files).size(), 1);
}
