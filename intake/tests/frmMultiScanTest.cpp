// The multi-page scan editor on a five-page DCX file: moves and removals, a one-page file, a
// rebuild that fails, the zoom cycle; and single mode with the save options scripted.
#include "intake/tests/IntakeFixture.h"

#include "imaging/LEAD.h"
#include "intake/ControlloScanner.h"
#include "intake/FrmAcqEsterno.h"
#include "intake/frmMultiScan.h"
#include "platform/image/ImageControl.h"
#include "platform/image/ImageFormats.h"
#include "platform/image/ImageView.h"
#include "platform/image/PcxWriter.h"

#include <QLineEdit>
#include <QPushButton>

using namespace intake_test;

namespace
{

// The files of a folder other than the program's log, which the test support writes there.
int fileSenzaRegistro(const QString &cartella)
{
    int n = 0;
    for (const QString &nome : QDir(cartella).entryList(QDir::Files))
        if (!nome.endsWith(QLatin1String(".log")))
            ++n;
    return n;
}

// A test writes a small file, opens the editor on it through the global LEAD::FileScansione, works
// the buttons with scripted answers, and reads the file back. Pages are told apart by width, a
// property that stays with a page when it is moved, so ordine() gives the page order directly from
// the file.
class Editor : public FixtureIntake
{
protected:
    void SetUp() override
    {
        FixtureIntake::SetUp();
        // The mode is a global that the last test switches on, so it is set back before each test.
        LEAD::ScansioneSingola = false;
    }
    // A DCX file whose page i (from 1) is 10 + i pixels wide.
    QString dcx(int pagine, const QString &nome = QStringLiteral("doc.dcx"))
    {
        QList<QByteArray> p;
        for (int i = 1; i <= pagine; ++i)
            p << image::encodePcx(image::blankBitmap(10 + i, 8, 8));
        const QString f = home + QLatin1Char('/') + nome;
        QFile out(f);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        // A single page is written as a plain PCX file; the DCX container is used from two pages
        // up.
        out.write(pagine == 1 ? p.first() : image::buildDcx(p));
        return f;
    }
    // The pages of the file, each by its number (its width less 10).
    static QList<int> ordine(const QString &f)
    {
        QFile in(f);
        in.open(QIODevice::ReadOnly);
        QList<QByteArray> pagine;
        image::splitPcxPages(in.readAll(), pagine);
        QList<int> n;
        for (const QByteArray &p : pagine) {
            image::ImageBitmap b;
            image::decodePcx(p, b);
            // A page 13 pixels wide was written as number 3, so the list shows the original
            // numbers in their present order.
            n << b.width() - 10;
        }
        return n;
    }
    // The editor as the scan command opens it.
    static frmMultiScan *apri(const QString &file)
    {
        LEAD::FileScansione = file;
        frmMultiScan *e = ui::Forms::instance<frmMultiScan>();
        e->GiaEsist = false;
        return e;
    }
};

TEST_F(Editor, SpostamentiERimozioniSuCinquePagine)
{
    // A move takes the page out and puts it back at the position typed. For "1 to 4", removing 1
    // leaves 2, 3, 4, 5, and inserting it fourth gives 2, 3, 4, 1, 5. Targets 0 and 6 lie outside
    // 1 to 5 and, like a cancelled question, leave the file unchanged.
    struct Caso {
        const char *cosa;
        int pagina;   // the page shown
        bool rimuovi; // else a move, answering `risposta`
        const char *risposta;
        QList<int> attese;
        // After a move the box keeps the number it had, not the page's new position; after
        // removing page 2 it shows 1.
        const char *mostrata; // the page box afterwards
    };
    const Caso casi[] = {
        {"3 to 1", 3, false, "1", {3, 1, 2, 4, 5}, "3"},
        {"1 to 4", 1, false, "4", {2, 3, 4, 1, 5}, "1"},
        {"to itself", 2, false, "2", {1, 2, 3, 4, 5}, "2"},
        {"to 0", 2, false, "0", {1, 2, 3, 4, 5}, "2"},
        {"beyond the count", 2, false, "6", {1, 2, 3, 4, 5}, "2"},
        {"cancelled", 2, false, nullptr, {1, 2, 3, 4, 5}, "2"},
        {"remove 2", 2, true, nullptr, {1, 3, 4, 5}, "1"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.cosa);
        // The file is written again for every case under the same name, so each one starts from
        // the order 1 to 5.
        const QString f = dcx(5);
        frmMultiScan *e = apri(f);
        EXPECT_EQ(LEAD::PagineScansione, 5);
        e->PaginaCorrente->setText(QString::number(c.pagina));
        if (c.rimuovi) {
            script().answerMsgBox(ui::vbYes);
            e->btRimuovi->click();
            EXPECT_EQ(script().last().text,
                      MainApi::Testo(562) + QStringLiteral("2") + MainApi::Testo(2));
        } else {
            if (c.risposta)
                script().answerInput(QString::fromLatin1(c.risposta));
            else
                script().cancel();
            e->btCambia->click();
        }
        script().verify();
        EXPECT_EQ(ordine(f), c.attese);
        EXPECT_EQ(e->PaginaCorrente->text(), QString::fromLatin1(c.mostrata));
        EXPECT_FALSE(e->Lead1->isHidden());
        // The caption must show the count after the change: 4 once a page is removed, otherwise 5.
        EXPECT_EQ(e->Caption(),
                  f + QStringLiteral(" %1 ").arg(c.attese.size()) + MainApi::Testo(648));
        EXPECT_EQ(fileSenzaRegistro(home), 1) << "no scratch file is left";
        // The editor is unloaded so that the next case makes a new one, which reads the rewritten
        // file.
        e->Unload();
    }
}

TEST_F(Editor, UnFileDiUnaPaginaNonSiAccorcia)
{
    const QString f = dcx(1, QStringLiteral("uno.pcx"));
    frmMultiScan *e = apri(f);
    // The refusal is a notice with a single OK and no request for confirmation, and the page stays
    // in the file.
    script().answerMsgBox(ui::vbOK);
    e->btRimuovi->click();
    script().verify();
    EXPECT_EQ(script().last().text, MainApi::Testo(432));
    EXPECT_EQ(ordine(f), QList<int>{1});
}

TEST_F(Editor, UnaRicostruzioneFallitaLasciaLOriginale)
{
    const QString f = dcx(5);
    // The fourth page is damaged: it is no PCX image any more.
    QFile file(f);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray d = file.readAll();
    const QList<quint32> inizi = image::dcxOffsets(d);
    ASSERT_EQ(inizi.size(), 5);
    // inizi[3] is the offset of the fourth page. Clearing its first byte destroys the mark by
    // which a PCX image is recognised, while the container's offsets stay valid.
    d[inizi[3]] = 0;
    file.seek(0);
    file.write(d);
    file.close();
    frmMultiScan *e = apri(f);
    // Page 1 is removed, so the damaged page 4 is among those the rebuild must carry over. Yes
    // confirms the removal and OK closes the error notice.
    e->PaginaCorrente->setText(QStringLiteral("1"));
    script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
    e->btRimuovi->click();
    script().verify();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The comparison is with the damaged bytes, since that is the content the editor was given.
    EXPECT_EQ(file.readAll(), d) << "the original is as it was";
    EXPECT_EQ(fileSenzaRegistro(home), 1);
}

TEST_F(Editor, LoZoomTornaA1a1DopoQuattroClic)
{
    frmMultiScan *e = apri(dcx(2));
    image::ImageControl &c = *e->Lead1->control();
    QStringList didascalie;
    QList<double> larghezze;
    for (int i = 0; i < 4; ++i) {
        e->btZoom->click();
        didascalie << e->btZoom->text();
        larghezze << c.DstRect().width();
    }
    EXPECT_EQ(didascalie, (QStringList{"1:2", "1:3", "1:4", "1:1"}));
    // Page 1 is 11 pixels wide, so 1:2 draws it 5.5 wide; the fourth click returns to 1:1 and the
    // full 11.
    EXPECT_DOUBLE_EQ(larghezze[0], 11 / 2.0);
    EXPECT_DOUBLE_EQ(larghezze[3], 11.0);
}

TEST_F(Editor, ModalitaSingolaConLeOpzioniDiSalvataggio)
{
    // The mode is set before the editor is made, because it decides the button's caption and which
    // controls are available.
    LEAD::ScansioneSingola = true;
    const QString f = home + QStringLiteral("/singola.tif");
    frmMultiScan *e = apri(f);
    EXPECT_EQ(e->btAggiungi->text(), MainApi::Testo(133));
    EXPECT_FALSE(e->btRimuovi->isEnabled());
    EXPECT_TRUE(e->PaginaCorrente->isHidden());
    scan::Scanner &s = e->Scanner()->Sorgente();
    s.setResolution(50);
    s.setArea(QRectF(0, 0, 20, 20));
    e->btAggiungi->click();
    EXPECT_TRUE(e->btModifica->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(f)) << "nothing is written before OK";

    // The options refused: the editor comes back; then confirmed as a TIFF.
    script()
        .answerCustom(QStringLiteral("frmSavePicture"), QVariantList{false, 3, 24, 0, false})
        .answerModal(QStringLiteral("frmMultiScan"), [](ui::FormBase &) {});
    // The leading false in the scripted values means the options were refused. The editor is then
    // shown again as a modal window, and the empty callback closes that showing without doing
    // anything.
    e->btOk->click();
    script().verify();
    EXPECT_FALSE(QFileInfo::exists(f));
    EXPECT_EQ(ui::Forms::loadedInstance<FrmAcqEsterno>(), nullptr);
    // The same values with a leading true confirm the options; the 3 among them is the format read
    // back from the file below.
    script().answerCustom(QStringLiteral("frmSavePicture"), QVariantList{true, 3, 24, 0, false});
    e->btOk->click();
    script().verify();
    image::ImageControl c;
    ASSERT_EQ(c.GetFileInfo(f), 0);
    EXPECT_EQ(c.InfoFormat(), 3);
    FrmAcqEsterno *a = ui::Forms::loadedInstance<FrmAcqEsterno>();
    ASSERT_NE(a, nullptr) << "the file goes to the archiving window";
    EXPECT_EQ(a->TxtPercorso->text(), f);
    EXPECT_TRUE(a->DaScansione);
    EXPECT_EQ(ui::Forms::loadedInstance<frmMultiScan>(), nullptr);

    // A file that exists already is handed over without being written again.
    a->Unload();
    // No save options are scripted for this second pass: OK must hand over the existing file
    // without asking, and its unchanged time shows that it was not rewritten.
    const QDateTime scritto = QFileInfo(f).lastModified();
    e = apri(f);
    e->btOk->click();
    script().verify();
    EXPECT_EQ(QFileInfo(f).lastModified(), scritto);
    // The earlier archiving window was unloaded above, so the one found here was opened by this
    // second OK.
    EXPECT_NE(ui::Forms::loadedInstance<FrmAcqEsterno>(), nullptr);
}

} // namespace
