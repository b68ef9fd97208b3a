// The scan run against SANE's virtual test scanner: one page stored automatically, feeder sheets
// within one second, a multi-page DCX, a source that fails after two pages, a cancelled scan,
// manual storage with the save dialog (the format following the name typed there) and a scan
// folder that cannot be written. The hand-over that archives the files with their comments is
// walked from the scanner menu (tests/ScansioneDaMenuTest.cpp).
#include "intake/tests/IntakeFixture.h"

#include "intake/Strade.h"
#include "intake/WizardScanner.h"
#include "intake/frmWizardPopup.h"
#include "platform/image/ImageControl.h"

#include <QDateTime>
#include <QLabel>
#include <QRegularExpression>

using namespace intake_test;

namespace
{

// Each test queues its dialog answers in script(), runs the whole scan with cmdFine_Click, and
// then checks what came out. The run ends in the hook InserimentoDaScanner, which the fixture
// replaces to record the paths and comments handed over. Those lists are compared with the files
// in the scan folder, which are read back through GetFileInfo. Order matters: procedura() sets
// defaults that a test may override, the answers must be queued before the click, and
// script().verify() follows it.
class Scansione : public FixtureIntake
{
protected:
    void SetUp() override
    {
        FixtureIntake::SetUp();
        // The final slash is needed: the tests build paths by plain concatenation, cartella +
        // name, and compare them with the paths handed over.
        cartella = home + QStringLiteral("/scansioni/");
        QDir().mkpath(cartella);
        // The hook assigns the lists and does not append, so they hold the last hand-over. A run
        // that hands over nothing leaves the earlier contents in place, which matters to tests
        // that run the wizard in a loop.
        intake::strade().InserimentoDaScanner = [this](const QStringList &f, const QStringList &c) {
            consegnati = f;
            commenti = c;
        };
    }
    // The wizard set for a run: automatic storage in `cartella`, no comments, small pages.
    WizardScanner *procedura(scan::ColorMode modo = scan::ColorMode::Lineart)
    {
        // A finished run unloads the wizard, so a later call in a loop starts from a new instance.
        // The fields are set after the form exists because its creation loads the stored settings,
        // which would otherwise win.
        WizardScanner *w = ui::Forms::instance<WizardScanner>();
        w->ModoMemorizzazione = 1;
        w->PercorsoScansioni = cartella;
        w->RichiestaCommento = false;
        scan::Scanner &s = w->LEAD1->Sorgente();
        s.setColorMode(modo);
        s.setResolution(50);
        s.setArea(QRectF(0, 0, 30, 20));
        return w;
    }
    static int pagine(const QString &file)
    {
        image::ImageControl c;
        // With method errors off, a file that cannot be read gives a nonzero code, turned into -1
        // below, a value that no expected page count has.
        c.setEnableMethodErrors(false);
        return c.GetFileInfo(file, 255) == 0 ? c.InfoTotalPages() : -1;
    }
    // Sorting by name makes list comparisons independent of directory order. A stray file left in
    // the folder also shows up in the size checks.
    QStringList fileScansioni() const { return QDir(cartella).entryList(QDir::Files, QDir::Name); }
    QString cartella;
    QStringList consegnati, commenti;
};

TEST_F(Scansione, UnaPaginaMemorizzataAutomaticamenteComeTiffG4)
{
    WizardScanner *w = procedura();
    w->RichiestaCommento = true;
    // The answers follow the order of the run: the comment for the page first, then the question
    // about another document, where No ends the scan.
    script().answerInput(QStringLiteral("prima pagina")).answerMsgBox(ui::vbNo);
    w->cmdFine_Click();
    script().verify();
    EXPECT_EQ(ui::Forms::loadedInstance<WizardScanner>(), nullptr);
    ASSERT_EQ(consegnati.size(), 1);
    EXPECT_EQ(commenti, QStringList{QStringLiteral("prima pagina")});
    const QString nome = QFileInfo(consegnati[0]).fileName();
    // The pattern is anchored at both ends: eight digits, a space, six digits and "Tif" with a
    // capital T. The first file of its second must therefore carry no extra suffix.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^VelmoraScan \\d{8} \\d{6}\\.Tif$"))
                    .match(nome)
                    .hasMatch())
        << nome.toStdString();
    EXPECT_EQ(consegnati[0], cartella + nome);
    image::ImageControl c;
    ASSERT_EQ(c.GetFileInfo(consegnati[0]), 0);
    // 29 is the code read back for a G4 TIFF; a TIFF stored otherwise reads as 3, as the table of
    // typed names further down shows.
    EXPECT_EQ(c.InfoFormat(), 29);
    EXPECT_EQ(c.InfoBits(), 1);
}

TEST_F(Scansione, TreFogliDelCaricatoreEAltriDueNelloStessoSecondo)
{
    WizardScanner *w = procedura();
    w->TuttiFogli = true;
    scan::Scanner &s = w->LEAD1->Sorgente();
    // The first load holds three sheets and the second two, so the run must yield 3 + 2 = 5
    // documents.
    s.setTransferCount(3);
    QStringList mostrati;
    // Progress may fire repeatedly for one sheet, so a label text is kept once. The popup is
    // looked up at every signal because it may not be loaded yet.
    QObject::connect(&s, &scan::Scanner::Progress, [&] {
        if (auto *p = ui::Forms::loadedInstance<frmWizardPopup>())
            if (!mostrati.contains(p->lblPagine->text()))
                mostrati << p->lblPagine->text();
    });
    int fogli = 0;
    // The count is changed while the third sheet is being reported, so that it applies to the next
    // load and not to the one in progress.
    QObject::connect(&s, &scan::Scanner::PageAcquired, [&] {
        if (++fogli == 3)
            s.setTransferCount(2); // the second load of the feeder holds two sheets
    });
    // Yes starts the second load of the feeder and No ends the run. No question is expected
    // between sheets of the same load.
    script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbNo);
    w->cmdFine_Click();
    script().verify();
    ASSERT_EQ(consegnati.size(), 5);
    // The time in a file name has a resolution of one second, so sheets stored within the same
    // second would collide. Five distinct paths and five files on disk show that none replaced
    // another.
    EXPECT_EQ(QSet<QString>(consegnati.begin(), consegnati.end()).size(), 5);
    EXPECT_EQ(fileScansioni().size(), 5);
    EXPECT_FALSE(consegnati.contains(QString()));
    ASSERT_EQ(mostrati.size(), 5);
    // The numbering runs on across the two loads: the first sheet of the second load has i = 3 and
    // must show 4, not 1.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(mostrati[i].endsWith(QStringLiteral(" %1").arg(i + 1)))
            << mostrati[i].toStdString();
}

// A sheet of the feeder asked for its comment: the notice before the question speaks the
// program's language.
TEST_F(Scansione, AFeederSheetAnnouncesItsCommentInTheProgramsLanguage)
{
    // The language base is set before the wizard is made, so that texts looked up during its
    // creation use it too. With 5000 the notice is expected in English.
    MainApi::BaseLingua = 5000;
    WizardScanner *w = procedura();
    w->TuttiFogli = true;
    w->RichiestaCommento = true;
    w->LEAD1->Sorgente().setTransferCount(1);
    // OK closes the notice, the input is the comment itself, and No declines a further load.
    script().answerMsgBox(ui::vbOK).answerInput(QStringLiteral("foglio")).answerMsgBox(ui::vbNo);
    w->cmdFine_Click();
    script().verify();
    ASSERT_FALSE(script().shown().isEmpty());
    EXPECT_EQ(script().shown().first().text, QStringLiteral("Type the comment now"));
    EXPECT_EQ(commenti, QStringList{QStringLiteral("foglio")});
}

TEST_F(Scansione, UnDocumentoDiTrePagineInUnDcx)
{
    WizardScanner *w = procedura(scan::ColorMode::Gray);
    w->TipoScansione = 1;
    // In automatic mode the three pages arrive without a question between them, so a single answer
    // is queued, for the question about another document.
    w->ScannerAutomatico = true;
    w->LEAD1->Sorgente().setTransferCount(3);
    script().answerMsgBox(ui::vbNo);
    w->cmdFine_Click();
    script().verify();
    EXPECT_EQ(script().last().text, MainApi::Testo(987));
    ASSERT_EQ(consegnati.size(), 1);
    EXPECT_TRUE(consegnati[0].endsWith(QStringLiteral(".DCX")));
    EXPECT_EQ(pagine(consegnati[0]), 3);
    EXPECT_EQ(fileScansioni().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(w->FileTemporaneo)) << "the scratch file is gone";
}

TEST_F(Scansione, UnErroreDellaSorgenteDopoDuePagineLeTiene)
{
    WizardScanner *w = procedura();
    w->TipoScansione = 1;
    // Without automatic mode the wizard asks after each page whether more follow, so one transfer
    // at a time is enough.
    w->ScannerAutomatico = false;
    w->LEAD1->Sorgente().setTransferCount(1);
    int volte = 0;
    // The replaced acquisition counts its calls: 1 and 2 go to the real source, and call 3 returns
    // the nonzero code 20080 as a failure.
    w->LEAD1->Acquisizione = [&](scan::Scanner &s, bool tutte) {
        return ++volte <= 2 ? s.acquire(tutte) : 20080;
    };
    // More pages? Yes, Yes (the source then fails); another document? No.
    script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbYes).answerMsgBox(ui::vbNo);
    w->cmdFine_Click();
    script().verify();
    // The failure ends the document but does not discard it: the two pages already acquired are
    // stored and handed over as one file.
    ASSERT_EQ(consegnati.size(), 1);
    EXPECT_EQ(pagine(consegnati[0]), 2);
}

TEST_F(Scansione, UnaScansioneAnnullataNonRegistraNulla)
{
    WizardScanner *w = procedura();
    // The code 20090 stands for a scan the user cancelled. No answer is queued, because the run
    // must end without asking or announcing anything.
    w->LEAD1->Acquisizione = [](scan::Scanner &, bool) { return 20090; };
    w->cmdFine_Click();
    script().verify();
    EXPECT_TRUE(consegnati.isEmpty());
    EXPECT_TRUE(fileScansioni().isEmpty());
}

TEST_F(Scansione, MemorizzazioneManualeConIlDialogoEAnnulla)
{
    WizardScanner *w = procedura(scan::ColorMode::Color);
    w->ModoMemorizzazione = 0;
    const QString primo = cartella + QStringLiteral("colori.jpg");
    // The type number counts the filter entries from 1: PCX 1, BMP 2, TIF 3, JPG 4.
    script()
        .answerSave(primo, 4)
        .answerMsgBox(ui::vbYes) // another document
        .cancel()                // its save dialog cancelled: skipped
        .answerMsgBox(ui::vbNo);
    w->cmdFine_Click();
    script().verify();
    const auto &mostrati = script().shown();
    // shown() mixes dialogs of different kinds, so the first one of kind Save is picked; it
    // belongs to the first document.
    const auto dialogo = std::find_if(mostrati.begin(), mostrati.end(), [](const auto &d) {
        return d.kind == velmora::test::DialogKind::Save;
    });
    ASSERT_NE(dialogo, mostrati.end());
    EXPECT_EQ(dialogo->filter,
              QStringLiteral("PCX (*.pcx)|*.pcx|BMP (*.bmp)|*.bmp|TIF (*.tif)|*.tif|JPG ( "
                             "*.jpg)|*.jpg"));
    EXPECT_EQ(dialogo->filterIndex, 4);
    // The document whose save dialog was cancelled leaves no entry in the list, not even an empty
    // one, although the run went on after it.
    EXPECT_EQ(consegnati, QStringList{primo});
    image::ImageControl c;
    ASSERT_EQ(c.GetFileInfo(primo), 0);
    EXPECT_EQ(c.InfoFormat(), 10) << "JPEG";
    EXPECT_EQ(fileScansioni(), QStringList{QStringLiteral("colori.jpg")});
}

TEST_F(Scansione, IlFormatoSegueLEstensioneScrittaEUnaSconosciutaVieneRifiutata)
{
    // The typed extension wins over the chosen type: "a.tif" with type 4 (JPG) is stored as format
    // 3. Without an extension the type decides, and the name stays as typed: "e" with type 3 gives
    // a file "e" of format 3. An unknown extension such as "f.png" is refused, and the dialog
    // returns for "f.jpg".
    struct Caso {
        const char *nome;  // typed in the dialog
        int filtro;        // the type chosen there
        const char *altro; // typed after a refusal, or nullptr
        const char *file;  // the file written
        int formato;       // the format it holds
    };
    // One entry is one run of the wizard, and its cases are successive documents of that run. With
    // `multi` set the pages go into one multi-page file.
    struct Pagina {
        scan::ColorMode modo;
        bool multi;
        std::vector<Caso> casi;
    };
    // For black and white pages the type still matters under the same extension: "g.tif" with type
    // 5 gives 29, while "h.tif" with type 1 gives 3. A multi-page document refuses "m.tif" and
    // accepts "m.dcx", which reads back as format 1.
    const Pagina pagine[] = {
        {scan::ColorMode::Color,
         false,
         {{"a.tif", 4, nullptr, "a.tif", 3},
          {"b.JPG", 4, nullptr, "b.JPG", 10},
          {"c.pcx", 4, nullptr, "c.pcx", 1},
          {"d.bmp", 1, nullptr, "d.bmp", 6},
          {"e", 3, nullptr, "e", 3},
          {"f.png", 4, "f.jpg", "f.jpg", 10}}},
        {scan::ColorMode::Lineart,
         false,
         {{"g.tif", 5, nullptr, "g.tif", 29}, {"h.tif", 1, nullptr, "h.tif", 3}}},
        {scan::ColorMode::Gray, true, {{"m.tif", 1, "m.dcx", "m.dcx", 1}}},
    };
    for (const Pagina &p : pagine) {
        for (const QString &f : fileScansioni())
            QFile::remove(cartella + f);
        WizardScanner *w = procedura(p.modo);
        w->ModoMemorizzazione = 0;
        if (p.multi) {
            w->TipoScansione = 1;
            w->ScannerAutomatico = true;
        }
        QStringList attesi;
        for (size_t i = 0; i < p.casi.size(); ++i) {
            const Caso &c = p.casi[i];
            script().answerSave(cartella + QString::fromLatin1(c.nome), c.filtro);
            // A refusal costs two more answers: OK on the notice, then the save dialog again with
            // the second name.
            if (c.altro)
                script().answerMsgBox(ui::vbOK).answerSave(cartella + QString::fromLatin1(c.altro),
                                                           c.filtro);
            // Yes follows every case except the last: six cases take five Yes and one No.
            script().answerMsgBox(i + 1 < p.casi.size() ? ui::vbYes : ui::vbNo);
            attesi << cartella + QString::fromLatin1(c.file);
        }
        w->cmdFine_Click();
        script().verify();
        EXPECT_EQ(consegnati, attesi);
        for (const Caso &c : p.casi) {
            SCOPED_TRACE(c.nome);
            image::ImageControl lettore;
            ASSERT_EQ(lettore.GetFileInfo(cartella + QString::fromLatin1(c.file)), 0);
            EXPECT_EQ(lettore.InfoFormat(), c.formato);
            if (c.altro) {
                // The refused name must not have been created on disk, and the notice with text
                // 887 must have been shown.
                EXPECT_FALSE(QFileInfo::exists(cartella + QString::fromLatin1(c.nome)));
                const auto &mostrati = script().shown();
                EXPECT_TRUE(std::any_of(mostrati.begin(), mostrati.end(), [](const auto &d) {
                    return d.text == MainApi::Testo(887);
                }));
            }
        }
        // The list of shown dialogs is emptied between sets; otherwise the refusal notice of the
        // colour set would satisfy the search made for the multi-page set.
        script().clear();
    }
}

TEST_F(Scansione, UnaCartellaCheNonSiPuoScrivere)
{
    // Both runs start with a folder that does not exist and choose another. In the first the new
    // folder works. In the second it is missing too, and after the second question the run ends
    // with notice 986, although the folder picked last exists.
    struct Caso {
        const char *seconda; // the folder chosen after the first failure
        bool salvato;
    };
    const Caso casi[] = {{"/scansioni/", true}, {"/manca/ancora/", false}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.seconda);
        // The first case leaves one path here, and a failed run does not call the hook, so without
        // this the check for an empty list would fail in the second case.
        consegnati.clear();
        WizardScanner *w = procedura();
        w->PercorsoScansioni = home + QStringLiteral("/manca/");
        script().answerMsgBox(ui::vbYes).answerFolder(home + QString::fromLatin1(c.seconda));
        if (c.salvato)
            script().answerMsgBox(ui::vbNo); // another document
        else
            script().answerMsgBox(ui::vbYes).answerFolder(home).answerMsgBox(ui::vbOK);
        w->cmdFine_Click();
        script().verify();
        const auto &mostrati = script().shown();
        // In the second case the question appears twice with different folders; the first match is
        // the one that names the original folder.
        const auto domanda = std::find_if(mostrati.begin(), mostrati.end(), [](const auto &d) {
            return d.text.startsWith(MainApi::Testo(984));
        });
        ASSERT_NE(domanda, mostrati.end());
        EXPECT_EQ(domanda->text, MainApi::Testo(984) + QLatin1Char('\n') + home +
                                     QStringLiteral("/manca/\n") + MainApi::Testo(985));
        if (c.salvato) {
            ASSERT_EQ(consegnati.size(), 1);
            EXPECT_TRUE(consegnati[0].startsWith(cartella));
        } else {
            EXPECT_EQ(script().last().text, MainApi::Testo(986));
            EXPECT_TRUE(consegnati.isEmpty());
        }
        script().clear();
    }
}

} // namespace
