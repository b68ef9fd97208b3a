// The printout import on data files the tests write, with print files in subfolders, and its
// window's path box.
#include "database/tests/ArchivioFixture.h"

#include "access/MainApi.h"
#include "access/StatoAccesso.h"
#include "platform/system/Volumes.h"
#include "platform/ui/Forms.h"
#include "printouts/FrmInput.h"
#include "printouts/FrmPraxo.h"
#include "printouts/FrmTOpz.h"
#include "printouts/MainApi2.h"
#include "printouts/tests/Registrazioni.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace archivio_test;
using registrazioni::record;
using registrazioni::Riga;

namespace
{

// Builds a record from the fields the tests vary and derives the rest: code C1 gives the name
// "CLIENTE C1", and path n1.txt gives the title "Stampa n1.txt". Fields not set here keep Riga's
// defaults, so a test that needs another author, date, tipo or stampabile assigns it afterwards.
Riga riga(const char *codice, const char *tipo, const char *periodo, const char *anno,
          const char *percorso)
{
    Riga r;
    r.codice = codice;
    r.nome = QByteArray("CLIENTE ") + codice;
    r.numeroTipo = tipo;
    r.periodo = periodo;
    r.anno = anno;
    r.percorso = percorso;
    r.titolo = QByteArray("Stampa ") + percorso;
    return r;
}

// Fixture for the import: an open archive, plus one simulated storage volume rooted at the test's
// data folder. The data files and print files are real files below that root, so the import finds
// them through the unit survey as it would on a disk.
class Importa : public Archivio
{
protected:
    void SetUp() override
    {
        Archivio::SetUp();
        apri();
        velmora::system::Volume v;
        // The canonical path has symbolic links resolved. Tests that compare the unit shown or
        // stored with the data folder must resolve it the same way, as the later unita variables
        // do.
        v.mountPoint = v.unit = QFileInfo(home).canonicalFilePath();
        v.label = QStringLiteral(" ");
        v.driveType = velmora::system::DriveFixed;
        // The provider holds its own copy of v, because it is called long after SetUp has
        // returned.
        velmora::system::setVolumeProvider([v] { return QList<velmora::system::Volume>{v}; });
        store = home + QStringLiteral("/USR/STORE");
        QDir().mkpath(store);
    }
    void TearDown() override
    {
        // The provider outlives the fixture object, so it is cleared here; otherwise the next test
        // would still be offered this test's volume.
        velmora::system::setVolumeProvider({});
        Archivio::TearDown();
    }

    // Writes the data file (and a print file for each record) in `cartella` under the data root
    // and, with `esamina`, examines its unit as the import window does.
    QString scriviDati(const QList<Riga> &righe, const QString &cartella = "USR/STORE",
                       bool esamina = true)
    {
        // Records are joined with nothing added between them, so the record length the import
        // works out is exactly the size that record() gives.
        QByteArray contenuto;
        for (const Riga &r : righe) {
            contenuto += record(r);
            file(cartella + QLatin1Char('/') + QString::fromLatin1(r.percorso), "stampa\r\n");
        }
        const QString percorso = home + QLatin1Char('/') + cartella + QStringLiteral("/dati01");
        QFile f(percorso);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenuto);
        // Closing flushes the buffered bytes to disk. The examination below and the import open
        // the file by its path and would otherwise find it short or empty.
        f.close();
        if (esamina)
            MainApi::LeggiInfoUnita(percorso, false);
        return percorso;
    }

    // The import window, shown in a main window as its menu entry shows it, with the focus in
    // its path box.
    FrmPraxo *finestra()
    {
        // The main window is made once per run of windows: a test that loops over cases calls this
        // method repeatedly and must not stack a second main window on the first.
        if (!ui::Forms::mainForm())
            ui::Forms::instance<Principale>()->Show();
        auto *f = ui::Forms::instance<FrmPraxo>();
        f->Show();
        f->SetFocus();
        f->TxtPercorso->setFocus();
        // Showing and focusing post events; they are run here so that the path box really holds
        // the focus before a test types in it or leaves it.
        QCoreApplication::processEvents();
        return f;
    }
    // The main window, in the way of no archive reopening as the program's is not.
    class Principale : public ui::MdiForm
    {
    public:
        Principale() { setRole(ui::FormRole::Tool); }
    };

    // The stored form of a print path: the path inside the test's storage unit, which the unit
    // survey gives without a leading "/".
    static QString percorsoSalvato(const QString &path) { return path.mid(1); }

    // The column name is spliced into the statement because SQL cannot bind an identifier, so it
    // must be a literal from the test; the path is bound as a value. Callers pass the path with
    // its leading "/", which percorsoSalvato removes.
    static QString campo(const QString &colonna, const QString &path)
    {
        return valore(MainDb::DbArchivio,
                      QStringLiteral("SELECT %1 FROM Tdocumenti WHERE path = ?").arg(colonna),
                      {percorsoSalvato(path)})
            .toString();
    }

    QString store;
};

} // namespace

// Nine records go through one import. a, b, c and d become documents; of the other five, four are
// counted under message 699. The same file is then imported again, answering first Yes and then No
// to the question about a unit already archived, so the later checks depend on the rows the first
// run left.
TEST_F(Importa, RecordsBecomeDocumentsInMelvarisWithTheirTypesAuthorsAndDates)
{
    Riga a = riga("C1", "0002", " 0002", "1998", "dir1/a.txt");
    Riga b = riga("C1", "0002", " 0013", "1998", "dir1/dir2/b.txt");
    Riga c = riga("C1", "0006", " 0002", "2000", "dir1/c.txt");
    c.autore = "BIANCHI";
    c.data = "7-1-2000";
    // Two neighbouring records of type 9 for the same customer: one message is scripted for the
    // pair, which proves the question is asked per group and not per record.
    Riga nove1 = riga("C2", "0009", " 0000", "1998", "n1.txt");
    Riga nove2 = riga("C2", "0009", " 0000", "1998", "n2.txt");
    // The print file lands in USR, one level above the data file's folder. It exists on disk, so
    // its absence from the documents is due to the path and not to a missing file.
    Riga fuori = riga("C2", "0001", " 0000", "1998", "../fuori.txt");
    Riga d = riga("C2", "0001", " 0005", "1999", "dir3/d.txt");
    d.data = "non data";
    // Two records with tipo 'A' that differ, apart from their print file, in stampabile. Neither
    // is among the four documents expected below.
    Riga scartata = riga("C2", "0001", " 0000", "1999", "s.txt");
    scartata.tipo = 'A';
    Riga tenutaA = riga("C2", "0001", " 0000", "1999", "t.txt");
    tenutaA.tipo = 'A';
    tenutaA.stampabile = "D ";
    const QString percorso = scriviDati({a, b, c, nove1, nove2, fuori, d, scartata, tenutaA});

    script().answerInput(QStringLiteral("Stampe Sorvane")); // the new unit's description
    script().answerMsgBox(ui::vbOK);                        // type 9, once for its group
    script().answerMsgBox(ui::vbOK);                        // the totals
    ASSERT_TRUE(MainApi2::ImportaStampe(percorso));
    const auto &mostrati = script().shown();
    // Index 0 is the input box for the unit's description, so the messages start at 1. The type is
    // shown as a number: "0009" in the record appears as 9.
    EXPECT_EQ(mostrati[1].text, MainApi::Testo(169) + QStringLiteral(" 9") + MainApi::Testo(696));
    EXPECT_EQ(mostrati[2].text, MainApi::Testo(596) + QStringLiteral(" 4\n") + MainApi::Testo(699) +
                                    QStringLiteral(" 4\n"));

    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti WHERE provenienza = 'PRAXO'"), 4);
    // The document date is the last day of the period: period 0002 gives 28 February in 1998 and
    // 29 February in the leap year 2000, while period 0013 gives 31 December. The type 0001 record
    // has period 0005 and still gets 31 December 1999, so there the period is not read as a month.
    EXPECT_EQ(campo("dtdocumento", "/USR/STORE/dir1/a.txt"), QStringLiteral("19980228"));
    EXPECT_EQ(campo("dtcreazione", "/USR/STORE/dir1/a.txt"), QStringLiteral("19980305"));
    EXPECT_EQ(campo("dtdocumento", "/USR/STORE/dir1/dir2/b.txt"), QStringLiteral("19981231"));
    EXPECT_EQ(campo("dtdocumento", "/USR/STORE/dir1/c.txt"), QStringLiteral("20000229"));
    // Record dates are read day first: "7-1-2000" is 7 January 2000, stored as 20000107. Text that
    // is no date, as in d, does not stop the import and is stored as eight zeros.
    EXPECT_EQ(campo("dtcreazione", "/USR/STORE/dir1/c.txt"), QStringLiteral("20000107"));
    EXPECT_EQ(campo("dtdocumento", "/USR/STORE/dir3/d.txt"), QStringLiteral("19991231"));
    EXPECT_EQ(campo("dtcreazione", "/USR/STORE/dir3/d.txt"), QStringLiteral("00000000"));
    EXPECT_EQ(campo("tipodocumento", "/USR/STORE/dir1/c.txt"), QStringLiteral("6"));
    EXPECT_EQ(campo("cdprop", "/USR/STORE/dir1/a.txt").trimmed(), QStringLiteral("C1"));
    EXPECT_EQ(campo("tipoprop", "/USR/STORE/dir1/a.txt"), QStringLiteral("M"));

    // The folders, their MELVARIS subfolders, the types, the authors and the unit.
    EXPECT_EQ(
        conta("SELECT COUNT(*) FROM Tnomi WHERE tipo = 'M' AND descrizione LIKE 'CLIENTE C%'"), 2);
    // The join counts documents, not subfolders, so 4 means each archived document hangs from a
    // subfolder named MELVARIS.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti d JOIN TSottoCartella s ON "
                    "s.scartella = d.sottocartella WHERE s.descrizione = 'MELVARIS'"),
              4);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Ttipodoc WHERE applicazione = 'PRAXO'"), 16);
    // Exactly two rows: an author shared by several records is stored once, not once per record.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TAutori WHERE descrizione IN ('ROSSI', 'BIANCHI')"), 2);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdevice WHERE provenienza = 'T'"), 1);
    const int cod = campo("coddocumento", "/USR/STORE/dir1/c.txt").toInt();
    for (const char *parola : {"STAMP", "CLIENT", "BIANCH", "CORRISPETTIV"}) // as indexed
        EXPECT_TRUE(collegata(QString::fromLatin1(parola), cod)) << parola;

    // Shared again afterwards.
    db::Workspace ws = db::DBEngine::CreateWorkspace();
    EXPECT_NO_THROW(ws.OpenDatabase(dati + "/velmora32.mdb").Close());
    ws.Close();

    // A second run asks 798 and, on Yes, skips every record already archived.
    script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK);
    // The three answers are used in order: Yes to 798, OK for type 9, OK for the totals. The first
    // run showed entries 0 to 2, so 798 is entry 3. The four documents archived before now join
    // the four already refused, which gives 0 archived and 8 skipped.
    ASSERT_TRUE(MainApi2::ImportaStampe(percorso));
    EXPECT_EQ(script().shown()[3].text, MainApi::Testo(798));
    EXPECT_EQ(script().last().text, MainApi::Testo(596) + QStringLiteral(" 0\n") +
                                        MainApi::Testo(699) + QStringLiteral(" 8\n"));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti"), 4);

    // No to 798 ends the run before any record.
    script().answerMsgBox(ui::vbNo);
    EXPECT_FALSE(MainApi2::ImportaStampe(percorso));
}

// Files whose record length cannot be established are refused with a message and a false result,
// before any unit or document type is written. An empty file has its own message, 171; the two
// files that have bytes but no usable length share 294.
TEST_F(Importa, DataFilesWithoutAUsableLengthOrContentChangeNothing)
{
    struct Caso {
        const char *nome;
        QByteArray contenuto;
        int testo;
    };
    QByteArray senza(1200, ' ');
    QByteArray oltre(1200, ' ');
    // Both files are 1200 blanks; this one differs by two marks. The second, at offset 1101, lies
    // just beyond the 1100 bytes within which a record length is accepted, so it tests the limit
    // itself.
    oltre[545] = 'X';
    oltre[1101] = 'X';
    for (const Caso &c : {Caso{"empty", {}, 171}, Caso{"no marker", senza, 294},
                          Caso{"second marker past 1100", oltre, 294}}) {
        const QString percorso = store + QStringLiteral("/dati02");
        QFile f(percorso);
        // Opening for writing truncates the file, so each case starts from nothing and no bytes of
        // the previous one remain.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.contenuto);
        f.close();
        script().answerMsgBox(ui::vbOK);
        EXPECT_FALSE(MainApi2::ImportaStampe(percorso)) << c.nome;
        EXPECT_EQ(script().last().text, MainApi::Testo(c.testo)) << c.nome;
    }
    script().answerMsgBox(ui::vbOK);
    // A path with wildcards names no single file and is refused with a message too, although
    // dati02 in that folder would match it.
    EXPECT_FALSE(MainApi2::ImportaStampe(store + QStringLiteral("/dati*.*")));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdevice WHERE provenienza = 'T'"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Ttipodoc WHERE applicazione = 'PRAXO'"), 0);
}

// The unit, the folder and its subfolder are stored apart from the document row, so undoing a
// refused document must leave them in place. Both records fail here, and the counts of 1 below
// also show that the second record reuses what the first one created.
TEST_F(Importa, ARolledBackFirstRecordKeepsItsUnitFolderAndSubfolder)
{
    // The document counter hands out a code that is taken: every document row is refused.
    ASSERT_NE(archivia(file(QStringLiteral("altro.txt")), QStringLiteral("Altro"), QString()), 0);
    MainDb::DbArchivio.Execute(
        QStringLiteral("UPDATE tprogressivi SET progressivo = 0 WHERE tipo = 'D'"));
    // The files have to be written before the permissions change, since nothing can be created in
    // the folder after that.
    const QString percorso = scriviDati({riga("C1", "0001", " 0000", "1998", "primo.txt"),
                                         riga("C1", "0001", " 0000", "1998", "secondo.txt")});
    // A data file in a folder nobody may write to is only read.
    QFile::setPermissions(percorso, QFile::ReadOwner);
    QFile::setPermissions(store, QFile::ReadOwner | QFile::ExeOwner);
    script().answerInput(QStringLiteral("Stampe"));
    for (int i = 0; i < 5; ++i) // the engine's error and 500 for each record, the totals
        script().answerMsgBox(ui::vbOK);
    // The result is kept and checked only after the permissions are back: ASSERT_TRUE leaves the
    // test at once on failure, and the folder would stay unwritable for whatever has to clean it
    // up.
    const bool fatto = MainApi2::ImportaStampe(percorso);
    QFile::setPermissions(store, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(fatto);
    // Entry 0 is the unit's description and entry 1 the engine's own error, so the import's
    // message 500 for the first record is entry 2.
    EXPECT_EQ(script().shown()[2].text, MainApi::Testo(500));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdevice WHERE provenienza = 'T'"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tnomi WHERE cdprop = 'C1' AND tipo = 'M'"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TSottoCartella WHERE descrizione = 'MELVARIS'"), 1);
    // The one document left is altro.txt, archived before the import.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti"), 1);
    EXPECT_EQ(script().last().text, MainApi::Testo(596) + QStringLiteral(" 0\n") +
                                        MainApi::Testo(699) + QStringLiteral(" 2\n"));
    EXPECT_FALSE(QFileInfo::exists(velmora::test::programDir() + QStringLiteral("/db_store")));
}

// Five customers cover the ways a record's code and name can match the stored folders. C1: the
// code belongs to one folder and the name to another. C2: the code exists under a different name.
// C3 and C4: only the name exists, under another code. C5: both match the same folder, so nothing
// is asked.
TEST_F(Importa, TheFolderCheckAsksWhereCodeAndNameDisagree)
{
    for (const char *sql : {"INSERT INTO Tnomi VALUES ('C1', 'M', 'ALTRO UNO')",
                            "INSERT INTO Tnomi VALUES ('K1', 'F', 'CLIENTE C1')",
                            "INSERT INTO Tnomi VALUES ('C2', 'M', 'VECCHIO DUE')",
                            "INSERT INTO Tnomi VALUES ('K3', 'F', 'CLIENTE C3')",
                            "INSERT INTO Tnomi VALUES ('K4', 'F', 'CLIENTE C4')",
                            "INSERT INTO Tnomi VALUES ('C5', 'M', 'CLIENTE C5')"})
        MainDb::DbArchivio.Execute(QString::fromLatin1(sql));
    const QString percorso = scriviDati(
        {riga("C1", "0001", " 0000", "1998", "1.txt"), riga("C2", "0001", " 0000", "1998", "2.txt"),
         riga("C3", "0001", " 0000", "1998", "3.txt"), riga("C4", "0001", " 0000", "1998", "4.txt"),
         riga("C5", "0001", " 0000", "1998", "5.txt")});
    // Makes the answer to one FrmTOpz question: it checks the number of choices, selects row voce
    // counted from 0, and presses the given button. The returned function runs later, during the
    // import, so it captures its arguments by value. The casts depend on each answer being
    // registered under the matching form name.
    const auto scegli = [](int voci, int voce, QPushButton *FrmTOpz::*bottone) {
        return [=](ui::FormBase &f) {
            auto &d = static_cast<FrmTOpz &>(f);
            EXPECT_TRUE(d.LblSit->text().startsWith(QStringLiteral("Documento letto : C")));
            EXPECT_EQ(d.FrmStory->count(), voci);
            d.FrmStory->setCurrentRow(voce);
            QTest::mouseClick(d.*bottone, Qt::LeftButton);
        };
    };
    script().answerInput(QStringLiteral("Stampe"));
    // Case 1, the second folder: the one with the record's name.
    script().answerModal(QStringLiteral("FrmTOpz"), scegli(2, 1, &FrmTOpz::CmdOk));
    // Case 2, the second item: the folder takes the record's name.
    script().answerModal(QStringLiteral("FrmTOpz"), scegli(2, 1, &FrmTOpz::CmdOk));
    // Case 3, a new folder: its code is the record's, locked; cancelled once, then made.
    script().answerModal(QStringLiteral("FrmTOpz"), scegli(1, 0, &FrmTOpz::CmdNuovo));
    script().answerModal(QStringLiteral("FrmInput"), [](ui::FormBase &f) {
        QTest::mouseClick(static_cast<FrmInput &>(f).CmdAnnulla, Qt::LeftButton);
    });
    // Cancelling the new folder returns to the question for the same record instead of skipping
    // it, so C3 needs a second FrmTOpz answer before the second FrmInput. Answers are consumed in
    // this order; adding or removing one shifts all that follow.
    script().answerModal(QStringLiteral("FrmTOpz"), scegli(1, 0, &FrmTOpz::CmdNuovo));
    script().answerModal(QStringLiteral("FrmInput"), [](ui::FormBase &f) {
        auto &d = static_cast<FrmInput &>(f);
        EXPECT_EQ(d.TxtCodice->text(), QStringLiteral("C3"));
        EXPECT_TRUE(d.TxtCodice->isReadOnly());
        d.TxtDescrizione->setPlainText(QStringLiteral("NUOVA TRE"));
        QTest::mouseClick(d.CmdOk, Qt::LeftButton);
    });
    // Case 3 again, skipped.
    script().answerModal(QStringLiteral("FrmTOpz"), scegli(1, 0, &FrmTOpz::CmdAnnulla));
    script().answerMsgBox(ui::vbOK); // totals: one skipped
    ASSERT_TRUE(MainApi2::ImportaStampe(percorso));

    // Gives the folder code and type of the document that holds a print file, such as "K1/F", or
    // an empty string when there is none. The "/" in the pattern ties the match to the whole file
    // name, and removing the blanks drops the padding of the stored code.
    const auto cartella = [](const char *file) {
        return valore(MainDb::DbArchivio,
                      QStringLiteral("SELECT cdprop || '/' || tipoprop FROM Tdocumenti WHERE "
                                     "path LIKE ?"),
                      {QStringLiteral("%/") + QLatin1String(file)})
            .toString()
            .remove(QLatin1Char(' '));
    };
    // The document went to the folder chosen by name, K1 of type F, and not to C1, whose code the
    // record carries.
    EXPECT_EQ(cartella("1.txt"), QStringLiteral("K1/F"));
    EXPECT_EQ(cartella("2.txt"), QStringLiteral("C2/M"));
    EXPECT_EQ(
        conta("SELECT COUNT(*) FROM Tnomi WHERE cdprop = 'C2' AND descrizione = 'CLIENTE C2'"), 1);
    EXPECT_EQ(cartella("3.txt"), QStringLiteral("C3/M"));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tnomi WHERE descrizione = 'NUOVA TRE'"), 1);
    EXPECT_EQ(cartella("4.txt"), QString());
    EXPECT_EQ(cartella("5.txt"), QStringLiteral("C5/M")); // code and name agree: no question
}

// The three ways of filling the path box must lead to the same import. Every pass runs it from the
// window, then opens the archived printout by its code, which proves that the stored unit and
// relative path together give back the real file.
TEST_F(Importa, APathTypedInTheWindowIsReadAsAChosenOneAndItsPrintoutOpens)
{
    QStringList aperti;
    // Stands in for the text viewer: it notes the path it is asked to open instead of showing a
    // window.
    Accesso::strade().ApriTestoStampa = [&aperti](const QString &f, const QString &,
                                                  const QString &) { aperti << f; };
    enum Via { ScrittoETab, ScrittoDaFuori, Sfoglia };
    const struct {
        const char *nome;
        Via via;
        QString cartella;
    } casi[] = {
        {"typed, then Tab", ScrittoETab, "USR/STORE"},
        // What the accessibility bus does: the text set in the box, then OK.
        {"written into the box, then OK", ScrittoDaFuori, "USR/ALTRO"},
        {"chosen with Browse, longer than 90 characters", Sfoglia,
         "USR/" + QString(90, QLatin1Char('l'))},
    };
    const QString unita = QFileInfo(home).canonicalFilePath();
    bool primo = true;
    for (const auto &c : casi) {
        // The unit is deliberately not examined here, because the window has to do that itself
        // from the path in its box.
        SCOPED_TRACE(c.nome);
        // Two records: the length of a record is found from the first two.
        const QString dati = scriviDati({riga("C1", "0001", " 0000", "1998", "dir1/libro.txt"),
                                         riga("C1", "0001", " 0000", "1998", "dir1/bilancio.txt")},
                                        c.cartella, false);
        FrmPraxo *f = finestra();
        if (c.via == ScrittoETab) {
            QTest::keyClicks(f->TxtPercorso, dati);
            QTest::keyClick(f->TxtPercorso, Qt::Key_Tab);
            QCoreApplication::processEvents();
            // Its unit shows as soon as the box is left.
            EXPECT_EQ(f->LblDsUnita->text(), unita);
            EXPECT_EQ(f->LblDsTipoDrv->text(), QStringLiteral("Fix"));
        } else if (c.via == ScrittoDaFuori) {
            // setText changes the text without key presses and does not emit textEdited, so an
            // import that relied on typing or on Tab would miss this path.
            f->TxtPercorso->setText(dati);
        } else {
            script().answerOpen({dati});
            QTest::mouseClick(f->CmdPercorso, Qt::LeftButton);
        }
        // Checked for every route, above all for the folder of 90 letters: a length limit on the
        // box would cut the path without any message.
        EXPECT_EQ(f->TxtPercorso->text(), dati);
        // All cases share one volume. The first pass registers it and is asked for a name; the
        // later passes find it registered and get the question about going on.
        if (primo)
            script().answerInput(QStringLiteral("Stampe Sorvane")); // the new unit's name
        else
            script().answerMsgBox(ui::vbYes); // the unit has printouts already: go on
        primo = false;
        QTest::mouseClick(f->CmdOk, Qt::LeftButton);
        script().verify();
        // The window unloads itself after a successful import and stays loaded after a refusal, so
        // this is how success shows from outside.
        EXPECT_FALSE(ui::Forms::isLoaded(f)) << "the import did not end well";

        // The unit's root and the print file's whole path are stored: the printout opens.
        const QString stampa = c.cartella + QStringLiteral("/dir1/libro.txt");
        std::int32_t cod =
            valore(MainDb::DbArchivio,
                   QStringLiteral("SELECT coddocumento FROM Tdocumenti WHERE path = ?"), {stampa})
                .toInt();
        ASSERT_NE(cod, 0);
        aperti.clear();
        EXPECT_TRUE(MainApi::AccediDocumento(cod, QStringLiteral("W")));
        // The unit's root, "/" and the stored relative path are joined again; for the first case
        // that is the root followed by /USR/STORE/dir1/libro.txt.
        EXPECT_EQ(aperti, QStringList{unita + QLatin1Char('/') + stampa});
    }
    // Three imports from three folders of the same volume leave a single unit row.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdevice WHERE provenienza = 'T' AND unita = ?", {unita}),
              1);
}

// Each kind of bad path has its own reason, and it is given both when the box is left and when OK
// is pressed. The window stays open in both cases and nothing is written to the archive.
TEST_F(Importa, ATypedPathThatNamesNoDataFileIsRefusedSayingWhy)
{
    // One record is enough here, although an import needs two: the file is examined for its unit
    // but never imported.
    const QString dati = scriviDati({riga("C1", "0001", " 0000", "1998", "a.txt")});
    const struct {
        const char *nome;
        QString percorso;
        int motivo;
    } casi[] = {
        {"not a full path", "USR/STORE/dati01", 692},
        {"a folder", store, 693},
        {"a file that is not there", store + "/dati02", 285},
        {"a folder that is not there", store + "/manca/dati01", 468},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        FrmPraxo *f = finestra();
        // A good path examined first: its unit data go when the box names no data file.
        f->TxtPercorso->setText(dati);
        f->TxtPercorso->setFocus();
        QTest::keyClick(f->TxtPercorso, Qt::Key_Tab);
        QCoreApplication::processEvents();
        // Without a filled label at this point, the checks below that the labels are empty would
        // pass even if nothing had been cleared.
        ASSERT_FALSE(f->LblDsUnita->text().isEmpty());
        f->TxtPercorso->setFocus();
        // With the old text selected, the first key replaces it; otherwise the bad path would be
        // added to the good one.
        f->TxtPercorso->selectAll();
        QTest::keyClicks(f->TxtPercorso, c.percorso);
        const QString atteso = MainApi::Testo(c.motivo) + QLatin1Char('\n') + c.percorso +
                               QStringLiteral("\n\n") + MainApi::Testo(698);
        // Left with Tab: refused, and the box has the focus back.
        script().answerMsgBox(ui::vbOK);
        QTest::keyClick(f->TxtPercorso, Qt::Key_Tab);
        QCoreApplication::processEvents();
        script().verify();
        EXPECT_EQ(script().last().text, atteso);
        // The data of the good path must not survive beside a bad one, or the window would show a
        // unit that does not belong to the path in the box.
        EXPECT_EQ(f->LblDsUnita->text(), QString());
        EXPECT_EQ(f->LblDsLabel->text(), QString());
        EXPECT_TRUE(f->TxtPercorso->hasFocus());
        // OK refuses it as well, before anything changes.
        script().answerMsgBox(ui::vbOK);
        QTest::mouseClick(f->CmdOk, Qt::LeftButton);
        script().verify();
        EXPECT_EQ(script().last().text, atteso);
        EXPECT_TRUE(ui::Forms::isLoaded(f));
        // A refused window stays loaded, so it is closed here to keep this case's path and labels
        // out of the next one.
        f->Unload();
    }
    // Examining the good path in every case filled the labels but registered no unit.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdevice WHERE provenienza = 'T'"), 0);
}
