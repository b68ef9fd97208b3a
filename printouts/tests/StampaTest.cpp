// Text printouts, printed to a PDF file and read back with Poppler.
#include "printouts/tests/FinestreFixture.h"

#include "common/Generiche.h"
#include "printouts/FrmOpzStampa.h"
#include "printouts/Praxo.h"
#include "printouts/VistaTesto.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace finestre_test;

namespace
{

// Lines are numbered from 1, and each one, the last included, gets the line end, so the count of
// line ends equals `quante`.
QByteArray righe(int quante, const char *fine = "\r\n")
{
    QByteArray testo;
    for (int i = 1; i <= quante; ++i)
        testo += "riga " + QByteArray::number(i) + fine;
    return testo;
}

// Answers the options dialog: 72 rows or 66, normal type or compressed, then OK.
void opzioni(bool righe72, bool normale)
{
    // The answer is queued here and runs later, when the printout opens the dialog; the two flags
    // are therefore captured by copy, as the parameters are gone by then.
    script().answerModal(QStringLiteral("FrmOpzStampa"), [=](ui::FormBase &f) {
        auto &o = static_cast<FrmOpzStampa &>(f);
        // In both option arrays index 1 is the choice named by the flag (72 rows, normal type) and
        // index 0 the other one (66 rows, compressed).
        QTest::mouseClick(o.OptTipoStampa[righe72 ? 1 : 0], Qt::LeftButton);
        QTest::mouseClick(o.OptFormato[normale ? 1 : 0], Qt::LeftButton);
        QTest::mouseClick(o.CmdOk, Qt::LeftButton);
    });
}

// Data that fail to read once `limite` bytes have been read.
class DatiGuasti : public QBuffer
{
public:
    DatiGuasti(const QByteArray &dati, qint64 limite) : limite_(limite)
    {
        // The data must be set before the buffer is opened, because QBuffer ignores setData() on
        // an open device.
        setData(dati);
        open(QIODevice::ReadOnly);
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // The limit is checked where a read starts: a read that begins before it is served whole,
        // even if it runs past it, and the next one fails.
        if (pos() >= limite_) {
            setErrorString(QStringLiteral("Device I/O error"));
            // A result of -1 is how a QIODevice reports an error; the error string set just before
            // is the text the test expects in the message box.
            return -1;
        }
        return QBuffer::readData(data, maxSize);
    }

private:
    qint64 limite_;
};

} // namespace

// A page of 66 rows takes 65 lines and one of 72 takes 71, whatever the type. Of 130 lines, the
// first format puts 65 on each page and the second 71 and then 59, so the second page starts at
// "riga 66" or "riga 72".
TEST_F(Finestre, PagesHoldSixtyFiveOrSeventyOneCountedLinesInBothTypes)
{
    const QString testo = file(QStringLiteral("130.txt"), righe(130));
    struct Caso {
        bool righe72, normale;
        qsizetype prima, seconda;
    };
    for (const Caso &c : {Caso{false, true, 65, 65}, Caso{true, true, 71, 59},
                          Caso{false, false, 65, 65}, Caso{true, false, 71, 59}}) {
        opzioni(c.righe72, c.normale);
        Praxo::StampaFileTesto(testo, QString(), QString());
        const auto p = pagine();
        // This has to stop the test when it fails, since the lines below index both pages.
        ASSERT_EQ(p.size(), 2) << c.righe72 << c.normale;
        EXPECT_EQ(p[0].size(), c.prima);
        EXPECT_EQ(p[1].size(), c.seconda);
        EXPECT_EQ(p[0].first(), QStringLiteral("riga 1"));
        EXPECT_EQ(p[1].first(), QStringLiteral("riga %1").arg(c.prima + 1));
        EXPECT_EQ(p[1].last(), QStringLiteral("riga 130"));
    }
}

// The text before a form feed ends its page and the text after it opens the next one. Only the
// first form feed of a line breaks the page, so "a\fb\fc" gives "a" and then "bc". Two lines that
// hold just a form feed leave no empty page between "a" and "z", and a last line of blanks without
// a line end adds nothing.
TEST_F(Finestre, FormFeedsLongLinesLineEndsAndTheLastLine)
{
    const QString lunga(1500, QLatin1Char('x'));
    struct Caso {
        const char *nome;
        QByteArray contenuto;
        QList<QStringList> atteso;
    };
    const Caso casi[] = {
        {"ff in a line", "a\r\nprima\fdopo\r\nb\r\n", {{"a", "prima"}, {"dopo", "b"}}},
        {"ff at the end", "a\r\nb\f\r\nc\r\n", {{"a", "b"}, {"c"}}},
        {"only the first ff",
         "a\fb\fc\r\nd\r\n",
         {{"a"}, {"bc", "d"}}}, // the second ff stays in the text
        {"ff alone twice", "a\r\n\f\r\n\f\r\nz\r\n", {{"a"}, {"z"}}},
        {"last blank line", "a\r\nb\r\n   ", {{"a", "b"}}},
        {"no last line feed", "a\r\nb", {{"a", "b"}}},
        {"lf alone", "a\nb\n", {{"a", "b"}}},
    };
    for (const Caso &c : casi) {
        // Each printout opens the options dialog once, so an answer is queued for each case.
        opzioni(false, true);
        Praxo::StampaFileTesto(file(QStringLiteral("caso.txt"), c.contenuto), QString(), QString());
        auto p = pagine();
        // Empty lines are removed before the trimming below. A line of blanks that came back from
        // the PDF would therefore remain as an empty entry and make its case fail.
        for (QStringList &pagina : p)
            pagina.removeAll(QString()); // the blank that stands for a form feed
        for (QStringList &pagina : p)
            for (QString &r : pagina)
                r = r.trimmed();
        EXPECT_EQ(p, c.atteso) << c.nome;
    }

    // A line wider than the page is printed once, whole as far as the page shows it, and the
    // next line follows it.
    opzioni(false, true);
    Praxo::StampaFileTesto(file(QStringLiteral("lunga.txt"), lunga.toLatin1() + "\r\ndopo\r\n"),
                           QString(), QString());
    const auto p = pagine();
    ASSERT_EQ(p.size(), 1);
    // Two lines in all: the 1500 characters are not wrapped onto further lines.
    ASSERT_EQ(p[0].size(), 2);
    EXPECT_TRUE(p[0][0].trimmed().startsWith(QStringLiteral("xxxxxxxxxx")));
    EXPECT_EQ(p[0][1].trimmed(), QStringLiteral("dopo"));
}

// Three dialogs follow each other: the first changes the row choice and is cancelled, the second
// must still show that change and prints, the third must show the initial choices again.
TEST_F(Finestre, TheOptionsDialogKeepsACancelAndStartsAfreshAfterAPrintout)
{
    const QString testo = file(QStringLiteral("a.txt"), "a\r\n");
    script().answerModal(QStringLiteral("FrmOpzStampa"), [](ui::FormBase &f) {
        auto &o = static_cast<FrmOpzStampa &>(f);
        // Index 0 is the initial choice in both groups: 66 rows and compressed type.
        EXPECT_TRUE(o.OptTipoStampa[0]->isChecked());
        EXPECT_TRUE(o.OptFormato[0]->isChecked());
        QTest::mouseClick(o.OptTipoStampa[1], Qt::LeftButton);
        QTest::mouseClick(o.CmdEsci, Qt::LeftButton);
    });
    Praxo::StampaFileTesto(testo, QString(), QString());
    EXPECT_FALSE(QFileInfo::exists(pdf));

    script().answerModal(QStringLiteral("FrmOpzStampa"), [](ui::FormBase &f) {
        auto &o = static_cast<FrmOpzStampa &>(f);
        EXPECT_TRUE(o.OptTipoStampa[1]->isChecked()); // as the cancel left it
        QTest::mouseClick(o.CmdOk, Qt::LeftButton);
    });
    Praxo::StampaFileTesto(testo, QString(), QString());
    EXPECT_TRUE(QFileInfo::exists(pdf));
    // The dialog is unloaded after a printout, so the next one is a new instance with the initial
    // choices. After a cancel it keeps its state, which the second dialog showed.
    EXPECT_EQ(ui::Forms::loadedInstance<FrmOpzStampa>(), nullptr);

    script().answerModal(QStringLiteral("FrmOpzStampa"), [](ui::FormBase &f) {
        auto &o = static_cast<FrmOpzStampa &>(f);
        EXPECT_TRUE(o.OptTipoStampa[0]->isChecked());
        EXPECT_TRUE(o.OptFormato[0]->isChecked());
        QTest::mouseClick(o.CmdEsci, Qt::LeftButton);
    });
    Praxo::StampaFileTesto(testo, QString(), QString());
}

TEST_F(Finestre, AFailureHalfWayLeavesNoJobBehind)
{
    DatiGuasti dati(righe(400), 2000);
    script().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(Praxo::StampaTesto(dati, false, 66));
    EXPECT_EQ(script().last().text, QStringLiteral("Device I/O error"));
    // Pages printed before the error must not survive as a partial PDF.
    EXPECT_FALSE(QFileInfo::exists(pdf));

    // A file that cannot be opened: its message, nothing printed.
    opzioni(false, true);
    script().answerMsgBox(ui::vbOK);
    Praxo::StampaFileTesto(home + QStringLiteral("/manca.txt"), QString(), QString());
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(Finestre, ThePrintCommandPrintsASelectionAloneTheFileOrNothing)
{
    frmBigFoot *v = viewer(file(QStringLiteral("sel.txt"), "uno\r\ndue\r\ntre\r\n"));
    // Positions count CR LF as one character: "uno" takes 0 to 2, its break 3, and "due" starts at
    // 4. The end, 11, is exclusive and falls just after "tre".
    v->TxtFile->setSelection(4, 11);
    v->MnuStampa->trigger();
    EXPECT_TRUE(script().shown().isEmpty()); // no options dialog
    EXPECT_EQ(pagine(), (QList<QStringList>{{"due", "tre"}}));

    // Without this, the PDF of the selection could be read back below as if it were the printout
    // of the whole file.
    QFile::remove(pdf);
    v->TxtFile->clearSelection();
    opzioni(false, true);
    v->MnuStampa->trigger();
    EXPECT_EQ(pagine(), (QList<QStringList>{{"uno", "due", "tre"}}));

    // No text viewer active and no current document: 433.
    v->Unload();
    // Deletions put off with deleteLater() wait for the event loop, which does not run here; they
    // are delivered by hand so that the closed viewer is gone before the next command looks for an
    // active one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Generiche::CodDocumentoCorrente = 0;
    script().answerMsgBox(ui::vbOK);
    Praxo::StampaDocumentoAttivo();
    EXPECT_EQ(script().last().text, QStringLiteral("No data to print !"));
}

TEST_F(Finestre, WithNoPrinterThePrintDialogIsOfferedAndAPdfFileChosenThereIsPrinted)
{
    // The offer of the print dialog follows the message itself, separated from it by an empty
    // line.
    const QString offerta = QStringLiteral("\n\n") + MainApi::Testo(88);
    QPrinter &p = ui::printer();
    p.setOutputFileName(QString()); // no printer set up, no file chosen

    // A printout: said so, declined, nothing printed.
    QBuffer dati;
    dati.setData(righe(3));
    ASSERT_TRUE(dati.open(QIODevice::ReadOnly));
    script().answerMsgBox(ui::vbNo);
    // Declining the offer makes the printout return false, as a read error does.
    EXPECT_FALSE(Praxo::StampaTesto(dati, false, 66));
    script().verify();
    EXPECT_EQ(script().last().text, MainApi::Testo(80) + offerta);
    EXPECT_FALSE(QFileInfo::exists(pdf));

    // A selection: the dialog taken, the file chosen there printed at once.
    frmBigFoot *v = viewer(file(QStringLiteral("sel.txt"), "uno\r\ndue\r\n"));
    v->TxtFile->setSelection(0, 3);
    // Two answers are needed in this order: yes to the offer, then the file chosen in the print
    // dialog that it opens.
    script().answerMsgBox(ui::vbYes).answerPrinterToFile(pdf);
    v->MnuStampa->trigger();
    script().verify();
    EXPECT_EQ(script().last().kind, velmora::test::DialogKind::Printer);
    // The selection is printed by the same command that opened the dialog; the test does not
    // trigger it again.
    EXPECT_EQ(pagine(), (QList<QStringList>{{"uno"}}));
}

// LeggiRiga takes a position that counts from 1 and moves it past the line feed. It leaves the
// carriage return in the line, for TogliFineRiga to drop.
TEST(LeggiRiga, ReadsLinesAcrossChunksAndTogliFineRigaDropsOneCarriageReturn)
{
    const QByteArray dati = QByteArray(700, 'a') + "\r\nb\n\nc";
    QBuffer b;
    b.setData(dati);
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    std::int64_t p = 1;
    EXPECT_EQ(Praxo::LeggiRiga(b, p), QString(700, QLatin1Char('a')) + QLatin1Char('\r'));
    // The 700 letters, the carriage return and the line feed fill positions 1 to 702, so the next
    // line starts at 703.
    EXPECT_EQ(p, 703);
    EXPECT_EQ(Praxo::LeggiRiga(b, p), QStringLiteral("b"));
    EXPECT_EQ(Praxo::LeggiRiga(b, p), QString());
    EXPECT_EQ(Praxo::LeggiRiga(b, p), QStringLiteral("c"));
    // The last line has no line feed, and the position still ends one past the data: 707 for 706
    // bytes.
    EXPECT_EQ(p, dati.size() + 1);
    EXPECT_EQ(Praxo::TogliFineRiga(QStringLiteral("x\r\r")), QStringLiteral("x\r"));
    EXPECT_EQ(Praxo::TogliFineRiga(QString()), QString());
    // A line feed at the end is left alone; only a carriage return is dropped, and just one of
    // them.
    EXPECT_EQ(Praxo::TogliFineRiga(QStringLiteral("x\n")), QStringLiteral("x\n"));
}
