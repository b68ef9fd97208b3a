// Image windows in the running program: opening on both roads, paging through the page box and
// the page buttons, the view entries, the status bar, Esc, closing, the image commands with their
// dialogs answered, the lens and undo. Everything is driven through the main window's controls.
#include "shell/tests/FinestraPrincipaleFixture.h"

#include "common/MainDbOpzioni.h"
#include "imaging/DialoghiImmagine.h"
#include "imaging/LEAD.h"
#include "imaging/Viewer.h"
#include "imaging/tests/ImmaginiProva.h"
#include "platform/image/ImageControl.h"
#include "platform/image/ImageView.h"
#include "platform/ui/Screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTest>

#include <functional>

using namespace finestra_principale_test;
using namespace immagini_prova;

namespace
{

// Each test works on files it writes itself in a temporary folder, so sizes, depths and pixels are
// known in advance. Commands are triggered through the menu entries and toolbar numbers and the
// result is read from the active Viewer and the main window.
class Immagini : public ProgrammaAvviato
{
protected:
    void SetUp() override
    {
        ProgrammaAvviato::SetUp();
        ASSERT_TRUE(dir_.isValid());
        tre_ = dir_.filePath(QStringLiteral("tre.tif"));
        // The three-page file is shared by the tests that page. It is written before the program
        // starts, and an ASSERT here keeps a test from running without it.
        ASSERT_TRUE(tiffTrePagine(tre_));
        avvia();
    }

    QString file(const char *nome, int w, int h, int bits, int formato = 75)
    {
        const QString f = dir_.filePath(QString::fromLatin1(nome));
        // EXPECT and not ASSERT, because an ASSERT may stand only in a function that returns
        // nothing. The path is returned even when the write failed.
        EXPECT_TRUE(scrivi(f, disegno(w, h, bits), formato));
        return f;
    }

    // Opens a file and gives the new image window, the active one.
    Viewer *apri(const QString &f, int pagine = 1, long pagina = 1)
    {
        // `pagina` is this function's own copy, so a page number written back is lost to the
        // caller; a test that needs it calls LEAD itself. After a failed opening the result is the
        // window that was active before, not necessarily null.
        LEAD::ApriImmagine(QStringLiteral("Titolo"), f, pagine, pagina);
        return LEAD::FinestraAttiva();
    }

    QString stato(const char *campo) const
    {
        return main_->findChild<QLabel *>(QString::fromLatin1(campo))->text();
    }

    static QImage pixel(const Viewer *v)
    {
        // Equality of QImage also depends on the pixel format, so both sides of a comparison are
        // brought to RGB32. The colour depth is lost by this and has to be checked separately.
        return v->immagine().Bitmap().image.convertToFormat(QImage::Format_RGB32);
    }

    // Answers the next value dialog with `testo` (empty: at its start value) and OK.
    static void valore(const QString &testo, bool ridimensiona = true)
    {
        // The lambda runs later, when the dialog opens, and therefore captures by value. Call this
        // before the command that asks.
        script().answerModal(QStringLiteral("GetValue"), [=](ui::FormBase &f) {
            auto &d = static_cast<GetValue &>(f);
            if (!testo.isEmpty())
                d.GetValueBox->setText(testo);
            // The rotation cases of the command test expect this box as the second argument of
            // Rotate.
            d.Resize_Horz->setChecked(ridimensiona);
            d.OK_Click();
        });
    }

    static void scelta(int riga)
    {
        // In the shear cases row 0 leads to Shear(..., true) and row 1 to Shear(..., false).
        script().answerModal(QStringLiteral("GetFilter"), [=](ui::FormBase &f) {
            auto &d = static_cast<GetFilter &>(f);
            d.FilterBox->setCurrentRow(riga);
            d.OK_Click();
        });
    }

    template <class D> static void annulla()
    {
        script().answerModal(QString(), [](ui::FormBase &f) {
            // The cast checks the kind of dialog that came: one of another type is not cancelled
            // in its place.
            if (auto *d = dynamic_cast<D *>(&f))
                d->Cancel_Click();
        });
    }

    QTemporaryDir dir_;
    QString tre_;
};

// A plain child window of the main window that is no image window.
class Altra : public ui::Form
{
public:
    // Being an MDI child it can become the active child, which leaves LEAD::FinestraAttiva with no
    // image window to give.
    Altra() : ui::Form(ui::FormKind::MdiChild) {}
};

} // namespace

// The first half opens files directly, the second through the options dialog. After each failure
// the count of open windows must be what it was before.
TEST_F(Immagini, OpeningOnBothRoadsAndTheirFailures)
{
    // Direct road, page 0 shows page 1 and is written back.
    long pagina = 0;
    // The page goes in by reference: 0 is corrected to 1 and the caller sees it.
    LEAD::ApriImmagine(QStringLiteral("Tre pagine"), tre_, 3, pagina);
    EXPECT_EQ(pagina, 1);
    Viewer *v = LEAD::FinestraAttiva();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Caption(), QStringLiteral("Tre pagine"));
    EXPECT_EQ(v->immagine().BitmapWidth(), 200);
    // The client area takes exactly the size of page 1, 200 x 100.
    EXPECT_EQ(v->size(), QSize(200, 100));
    EXPECT_TRUE(voce("MnuImmagine")->isVisible());
    EXPECT_TRUE(main_->TextPagina->isVisibleTo(main_));
    EXPECT_EQ(main_->TextPagina->text(), QStringLiteral("1"));

    // A file whose information reads but whose load fails: reported on the direct road too.
    const QString rotto = dir_.filePath(QStringLiteral("rotto.png"));
    {
        // A PNG starts with an 8-byte signature and a 25-byte header chunk, 33 bytes in all.
        // Copying 40 keeps the size and depth readable but cuts off the pixel data. The inner
        // block closes the file before it is opened as an image.
        QFile sano(file("sano.png", 40, 30, 24));
        ASSERT_TRUE(sano.open(QIODevice::ReadOnly));
        QFile f(rotto);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(sano.read(40));
    }
    // The number of windows is compared, because FinestraAttiva would still give the earlier
    // window after a failure.
    const int aperte = int(Generiche::FinestreAperte.size());
    script().answerMsgBox(ui::vbOK);
    pagina = 1;
    LEAD::ApriImmagine(QStringLiteral("Rotto"), rotto, 1, pagina);
    EXPECT_TRUE(script().last().text.startsWith(QStringLiteral("Error '20")))
        << qPrintable(script().last().text);
    EXPECT_EQ(int(Generiche::FinestreAperte.size()), aperte);

    // A file whose information cannot be read.
    script().answerMsgBox(ui::vbOK);
    LEAD::ApriImmagine(QStringLiteral("Nessuno"), dir_.filePath(QStringLiteral("no.tif")), 1,
                       pagina);
    // Here the message carries the file name followed by 200, unlike the load failure above, which
    // starts with "Error '".
    EXPECT_TRUE(script().last().text.contains(QStringLiteral("no.tif 200")))
        << qPrintable(script().last().text);
    EXPECT_EQ(int(Generiche::FinestreAperte.size()), aperte);

    // Options road: the Photo CD list is disabled for other files; cancel leaves nothing open.
    LEAD::OpzioniApertura = true;
    script().answerModal(QStringLiteral("OpenOpts"), [](ui::FormBase &f) {
        auto &d = static_cast<OpenOpts &>(f);
        EXPECT_FALSE(d.PCDResBox->isEnabled());
        // The file has 24 bits; choosing 8 must show in the depth of the loaded bitmap.
        d.Bit(8)->click();
        d.OK_Click();
    });
    Viewer *otto = apri(file("colori.png", 30, 20, 24));
    ASSERT_NE(otto, nullptr);
    // apri gives the active window even when nothing opened, so the result must differ from the
    // first one.
    EXPECT_NE(otto, v);
    EXPECT_EQ(otto->immagine().BitmapBits(), 8);
    const int dopo = int(Generiche::FinestreAperte.size());
    annulla<OpenOpts>();
    apri(file("altro.png", 30, 20, 24));
    EXPECT_EQ(int(Generiche::FinestreAperte.size()), dopo);
    // A cancel leaves the dialog loaded, and the next opening asks through it again.
    EXPECT_NE(ui::Forms::loadedInstance<OpenOpts>(), nullptr);
    // On this road the dialog is accepted first and the load fails afterwards, so a modal answer
    // and a message box answer are both needed.
    script().answerModal(QStringLiteral("OpenOpts"),
                         [](ui::FormBase &f) { static_cast<OpenOpts &>(f).OK_Click(); });
    script().answerMsgBox(ui::vbOK);
    apri(rotto);
    EXPECT_TRUE(script().last().text.startsWith(QStringLiteral("Error '20")));
    EXPECT_EQ(int(Generiche::FinestreAperte.size()), dopo);
}

TEST_F(Immagini, PagingThroughThePageBoxAndButtons)
{
    Viewer *v = apri(tre_, 3);
    ASSERT_NE(v, nullptr);
    // A number out of range is brought to the nearest page: "0" gives 1 and "99" gives 3. The
    // three pages differ in width and depth, which proves that the page itself changed and not
    // just its number.
    const struct {
        const char *scritto;
        int pagina, larghezza;
        const char *bpp;
    } casi[] = {{"0", 1, 200, "24 BPP"}, {"99", 3, 64, "1 BPP"}, {"2", 2, 120, "8 BPP"}};
    for (const auto &c : casi) {
        main_->TextPagina->setText(QString::fromLatin1(c.scritto));
        // The text is taken on Return; setting it alone turns no page.
        QTest::keyClick(main_->TextPagina, Qt::Key_Return);
        EXPECT_EQ(v->CurPagina, c.pagina) << c.scritto;
        EXPECT_EQ(main_->TextPagina->text(), QString::number(c.pagina)) << c.scritto;
        EXPECT_EQ(v->immagine().BitmapWidth(), c.larghezza) << c.scritto;
        EXPECT_EQ(stato("StatBPP"), QString::fromLatin1(c.bpp)) << c.scritto;
    }
    // Paging replaces the title given at opening with the path and the position.
    EXPECT_EQ(v->Caption(), tre_ + QStringLiteral(" (2 / 3)"));
    // Button 13 goes forward and 12 back. At page 3 a further 13 does nothing, and of the three
    // clicks on 12 the last finds page 1 already shown.
    main_->Toolbar1_Click(13);
    EXPECT_EQ(v->CurPagina, 3);
    EXPECT_EQ(main_->TextPagina->text(), QStringLiteral("3"));
    main_->Toolbar1_Click(13);
    EXPECT_EQ(v->CurPagina, 3);
    main_->Toolbar1_Click(12);
    main_->Toolbar1_Click(12);
    main_->Toolbar1_Click(12);
    EXPECT_EQ(v->CurPagina, 1);
    EXPECT_EQ(main_->TextPagina->text(), QStringLiteral("1"));

    // A changed page asks first: No stays, Yes goes on and drops the undo copy.
    MainDb::UndoImmagine = true;
    voce("ColorInvert")->trigger();
    ASSERT_TRUE(v->Modificata);
    ASSERT_TRUE(v->copia().HasBitmap());
    script().answerMsgBox(ui::vbNo);
    // With No the page is not left, so the change is not lost.
    main_->Toolbar1_Click(13);
    EXPECT_EQ(script().last().text, MainApi::Testo(681));
    EXPECT_EQ(v->CurPagina, 1);
    script().answerMsgBox(ui::vbYes);
    main_->Toolbar1_Click(13);
    EXPECT_EQ(v->CurPagina, 2);
    EXPECT_FALSE(v->copia().HasBitmap());
    const QImage seconda = pixel(v);
    // There must be nothing to undo now. A copy of page 1 kept across the turn would be painted
    // over page 2 here.
    LEAD::AnnullaModifica();
    EXPECT_EQ(pixel(v), seconda);

    // A page that fails to load is reported; the window keeps its page and caption.
    ASSERT_TRUE(QFile::remove(tre_));
    // The file is replaced on disk by one with a single page while the window still counts three,
    // so page 3 cannot be loaded.
    ASSERT_TRUE(scrivi(tre_, disegno(10, 10, 24), 3));
    const QString titolo = v->Caption();
    script().answerMsgBox(ui::vbOK);
    main_->Toolbar1_Click(13);
    EXPECT_TRUE(script().last().text.startsWith(QStringLiteral("Error '")))
        << qPrintable(script().last().text);
    // The number, the caption and the page box must change only once the load has succeeded.
    EXPECT_EQ(v->CurPagina, 2);
    EXPECT_EQ(v->Caption(), titolo);
    EXPECT_EQ(main_->TextPagina->text(), QStringLiteral("2"));
}

TEST_F(Immagini, ViewModesAndTheirMenuChecks)
{
    Viewer *v = apri(file("vista.png", 200, 100, 24));
    ASSERT_NE(v, nullptr);
    const image::ImageControl &c = v->immagine();
    // Fit on a window of the image's proportions takes the full width.
    v->outerWindow()->resize(v->outerWindow()->size() + QSize(200, 100));
    ASSERT_EQ(v->size(), QSize(400, 200));
    voce("MenuViewFit")->trigger();
    EXPECT_EQ(c.DstRect(), QRectF(0, 0, 400, 200));
    // ZoomPercent also records the mode: 0 after fit, -1 after stretch, otherwise a real
    // percentage such as 100 or 50.
    EXPECT_EQ(v->ZoomPercent, 0);
    // The check marks are brought up to date when the menu opens, so its handler must run before
    // they are read.
    main_->MnuImmagine_Click();
    EXPECT_TRUE(voce("MenuViewFit")->isChecked());
    EXPECT_FALSE(voce("MenuViewNormal")->isChecked());
    // Stretch follows a resize, whatever the proportions.
    voce("MenuViewStretch")->trigger();
    // From 400 x 200 the client area becomes 300 x 250, no longer in the image's proportions, and
    // stretch still fills it.
    v->outerWindow()->resize(v->outerWindow()->size() + QSize(-100, 50));
    EXPECT_EQ(c.DstRect(), QRectF(0, 0, 300, 250));
    // Zoom: cancelled changes nothing; 50 halves the display and keeps it across a resize.
    annulla<GetValue>();
    voce("MenuViewZoom")->trigger();
    // Still the stretch value set above: the cancelled dialog did not touch the mode.
    EXPECT_EQ(v->ZoomPercent, -1);
    script().answerModal(QStringLiteral("GetValue"), [](ui::FormBase &f) {
        auto &d = static_cast<GetValue &>(f);
        // Stretch has no percentage to propose, so the dialog starts at 100.
        EXPECT_EQ(d.GetValueBox->text(), QStringLiteral("100"));
        d.GetValueBox->setText(QStringLiteral("50"));
        d.OK_Click();
    });
    voce("MenuViewZoom")->trigger();
    // Half of 200 x 100, placed at the top left corner.
    EXPECT_EQ(c.DstRect(), QRectF(0, 0, 100, 50));
    main_->MnuImmagine_Click();
    EXPECT_TRUE(voce("MenuViewZoom")->isChecked());
    v->outerWindow()->resize(v->outerWindow()->size() + QSize(10, 10));
    EXPECT_EQ(c.DstRect(), QRectF(0, 0, 100, 50));
    // Window to image; refused on a maximised window, whose menu entry is then disabled.
    voce("MenuViewSnap")->trigger();
    // The window takes the size of the whole image, not the 100 x 50 shown by the zoom.
    EXPECT_EQ(v->size(), QSize(200, 100));
    voce("MenuViewNormal")->trigger();
    EXPECT_EQ(c.DstRect(), QRectF(0, 0, 200, 100));
    v->outerWindow()->showMaximized();
    // The maximised size depends on the screen, so it is measured and not written as a number.
    const QSize massima = v->size();
    voce("MenuViewSnap")->trigger();
    EXPECT_EQ(v->size(), massima);
    main_->MnuImmagine_Click();
    EXPECT_FALSE(voce("MenuViewSnap")->isEnabled());
    v->outerWindow()->showNormal();
    // Called again because the entry keeps its earlier state until the menu is opened.
    main_->MnuImmagine_Click();
    EXPECT_TRUE(voce("MenuViewSnap")->isEnabled());
}

TEST_F(Immagini, ASmallPageOpensAsWideAsItsTitleWithThePageInTheMiddle)
{
    long pagina = 1;
    LEAD::ApriImmagine(QStringLiteral("sane-logo"), file("logo.png", 64, 150, 24), 1, pagina);
    Viewer *v = LEAD::FinestraAttiva();
    ASSERT_NE(v, nullptr);
    // The frame's width is measured from the window, since it depends on the style in use.
    const int cornice = v->outerWindow()->width() - v->width();
    // A precondition: unless the title needs more than the 64 pixels of the image plus the frame,
    // there is no spare width to centre in.
    ASSERT_GT(v->titleBarWidth(), 64 + cornice);
    EXPECT_EQ(v->outerWindow()->width(), v->titleBarWidth());
    EXPECT_EQ(v->height(), 150);
    // The spare width is halved: in a client area 200 wide the page would start at (200 - 64) / 2
    // = 68. The height fits exactly, so y is 0.
    const QRect mezzo((v->width() - 64) / 2, 0, 64, 150);
    EXPECT_EQ(v->Lead1->geometry(), mezzo);
    // A zoom past the window takes the whole window and scrolls; normal size and fit show the
    // page whole in the middle again.
    valore(QStringLiteral("400"));
    // At 400 percent the page is 256 x 600, taller than the 150 of the window, which is what makes
    // it scroll.
    voce("MenuViewZoom")->trigger();
    EXPECT_EQ(v->Lead1->geometry(), v->rect());
    voce("MenuViewNormal")->trigger();
    EXPECT_EQ(v->Lead1->geometry(), mezzo);
    voce("MenuViewFit")->trigger();
    // Fit gives the same rectangle as normal size because the height already matches and limits
    // the scale to 1.
    EXPECT_EQ(v->Lead1->geometry(), mezzo);
    // Window to image keeps the width the title needs.
    voce("MenuViewSnap")->trigger();
    EXPECT_EQ(v->outerWindow()->width(), v->titleBarWidth());
}

TEST_F(Immagini, StatusBarFieldsEscAndClosing)
{
    const QString g4 = dir_.filePath(QStringLiteral("g4.tif"));
    // One bit per pixel and a width that is no multiple of 8, so the size field shows whether rows
    // are rounded up to whole bytes.
    ASSERT_TRUE(scrivi(g4, disegno(13, 7, 1), 26));
    Viewer *v = apri(g4);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(stato("StatFileName"), QStringLiteral("Titolo"));
    EXPECT_EQ(stato("StatWidthHeight"), QStringLiteral("13x7"));
    EXPECT_EQ(stato("StatBPP"), QStringLiteral("1 BPP"));
    EXPECT_EQ(stato("StatZoom"), QStringLiteral("100%"));
    // 13 x 7 pixels at one bit are 91 bits, and 91 / 8 = 11.375. Rows padded to bytes would give
    // 14.
    EXPECT_EQ(stato("StatSize"), QStringLiteral("11.375 bytes"));

    // Esc stops a long command with the status bar on; the end of the operation still runs.
    LEAD::MostraBarraStato = true;
    LEAD::AggiornaBarraStato();
    Viewer *grande = apri(file("grande.png", 600, 400, 24));
    ASSERT_NE(grande, nullptr);
    const QImage prima = pixel(grande);
    // The key is posted, not sent, so it waits in the queue until the running command handles
    // events; sent directly it would arrive before the command began. Qt deletes a posted event,
    // which is why it is made with new.
    QCoreApplication::postEvent(grande,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    voce("ColorInvert")->trigger();
    EXPECT_TRUE(grande->EscPremuto());
    // The stop came before the picture was replaced. The window is marked changed all the same, so
    // closing it will ask.
    EXPECT_EQ(pixel(grande), prima);
    EXPECT_TRUE(grande->Modificata);
    // The interrupted command must still clean up: the flag lowered, the menu enabled, the fields
    // back in the status bar and the gauge hidden. A flag left on would block the closing of the
    // window.
    EXPECT_FALSE(LEAD::OperazioneInCorso);
    EXPECT_TRUE(voce("MnuImmagine")->isEnabled());
    EXPECT_EQ(stato("StatWidthHeight"), QStringLiteral("600x400"));
    EXPECT_FALSE(main_->findChild<QWidget *>(QStringLiteral("StatGauge"))->isVisibleTo(main_));

    // A close is refused while a command runs, and asks RS681 for a changed image.
    LEAD::OperazioneInCorso = true;
    EXPECT_FALSE(grande->Unload());
    LEAD::OperazioneInCorso = false;
    script().answerMsgBox(ui::vbNo);
    EXPECT_FALSE(grande->Unload());
    // The second button, No, is the default, so a careless Return keeps the changed image.
    EXPECT_EQ(script().last().buttons, ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2);
    script().answerMsgBox(ui::vbYes);
    EXPECT_TRUE(grande->Unload());

    // The return to the scan editor at the page shown.
    int ritorno = 0;
    // The callback writes into a local of the test; 0 would mean that it was never called.
    LEAD::RitornoAcquisizione = [&ritorno](int p) { ritorno = p; };
    Viewer *scan = apri(tre_, 3, 2);
    ASSERT_NE(scan, nullptr);
    scan->DaAcquisizione = true;
    // Moves from page 2 to page 3 before closing, so the value returned tells the page shown from
    // the page opened.
    main_->Toolbar1_Click(13);
    ASSERT_TRUE(scan->Unload());
    EXPECT_EQ(ritorno, 3);
}

// Each menu command is compared with the same operation called directly on a second control that
// starts from the same bitmap.
TEST_F(Immagini, CommandsCallTheControlWithTheirDialogsAnswers)
{
    const QString f = file("piccola.png", 12, 8, 24);
    const QString f8 = file("otto.png", 12, 8, 8);
    using Controllo = image::ImageControl;
    // A case pairs the answers to the dialogs with the call expected from them, which puts the
    // conversion of units on record: brightness 25 becomes Intensity(250), contrast -100 becomes
    // -1000 and a rotation of 900 becomes 9000, while hue -360 passes unchanged. Gamma is accepted
    // at its start value and gives 100.
    const struct {
        const char *voce;
        std::function<void()> risposte;
        std::function<void(Controllo &)> chiamata;
        // Chooses the 8-bit file. The case that raises the depth to 24 needs it, as a 24-bit file
        // already has that depth.
        bool otto;
    } casi[] = {
        {"ColorBrightness", [] { valore(QStringLiteral("25")); },
         [](Controllo &c) { c.Intensity(250); }, false},
        {"ColorContrast", [] { valore(QStringLiteral("-100")); },
         [](Controllo &c) { c.Contrast(-1000); }, false},
        {"ColorHue", [] { valore(QStringLiteral("-360")); }, [](Controllo &c) { c.Hue(-360); },
         false},
        {"ColorSaturation", [] { valore(QStringLiteral("0")); },
         [](Controllo &c) { c.Saturation(0); }, false},
        {"ColorGamma", [] { valore(QString()); }, [](Controllo &c) { c.GammaCorrect(100); }, false},
        {"RotateAny", [] { valore(QStringLiteral("900"), true); },
         [](Controllo &c) { c.Rotate(9000, true); }, false},
        {"RotateAny", [] { valore(QStringLiteral("900"), false); },
         [](Controllo &c) { c.Rotate(9000, false); }, false},
        {"RotateAny", [] { valore(QStringLiteral("-3600"), true); },
         [](Controllo &c) { c.Rotate(-36000, true); }, false},
        {"ImageShear",
         [] {
             // Shear asks two dialogs, first the amount and then the direction, and the answers
             // are queued in that order.
             valore(QStringLiteral("2000"));
             scelta(1);
         },
         [](Controllo &c) { c.Shear(2000, false); }, false},
        {"ImageShear",
         [] {
             valore(QStringLiteral("2000"));
             scelta(0);
         },
         [](Controllo &c) { c.Shear(2000, true); }, false},
        {"ColorResolution",
         [] {
             script().answerModal(QStringLiteral("ColorRes"), [](ui::FormBase &d) {
                 // Choosing 4 bits must bring the other arguments with it: 1, 0 and 16. The next
                 // case expects 4, 1 and 0 for 24 bits.
                 static_cast<ColorRes &>(d).Bits(4)->click();
                 static_cast<ColorRes &>(d).OK_Click();
             });
         },
         [](Controllo &c) { c.ColorRes(4, 1, 0, 16); }, false},
        {"ColorResolution",
         [] {
             script().answerModal(QStringLiteral("ColorRes"), [](ui::FormBase &d) {
                 static_cast<ColorRes &>(d).Bits(24)->click();
                 static_cast<ColorRes &>(d).OK_Click();
             });
         },
         [](Controllo &c) { c.ColorRes(24, 4, 1, 0); }, true},
        {"ImageFlip", [] {}, [](Controllo &c) { c.Flip(); }, false},
        {"ColorGrayscale", [] {}, [](Controllo &c) { c.Grayscale(8); }, false},
        {"ImageResize",
         [] {
             script().answerModal(QStringLiteral("Resize"), [](ui::FormBase &d) {
                 // Only one value is typed. The other follows the proportions of 12 x 8: 3 wide
                 // gives 8 x 3 / 12 = 2 high.
                 static_cast<Resize &>(d).Value1Box->setText(QStringLiteral("3"));
                 static_cast<Resize &>(d).OK_Click();
             });
         },
         [](Controllo &c) { c.Size(3, 2, 0); }, false},
    };
    for (const auto &c : casi) {
        Viewer *v = apri(c.otto ? f8 : f);
        ASSERT_NE(v, nullptr);
        Controllo atteso;
        atteso.setEnableMethodErrors(false);
        // The bitmap is taken before the command is triggered; afterwards the window would hold
        // the result and not the starting point.
        atteso.SetBitmap(v->immagine().Bitmap());
        c.chiamata(atteso);
        c.risposte();
        voce(c.voce)->trigger();
        // The depth is compared apart because pixel() converts both images to RGB32.
        EXPECT_EQ(v->immagine().BitmapBits(), atteso.BitmapBits()) << c.voce;
        EXPECT_EQ(pixel(v), atteso.Bitmap().image.convertToFormat(QImage::Format_RGB32)) << c.voce;
        EXPECT_TRUE(v->Modificata) << c.voce;
        // Cleared so that closing asks nothing; no message box answer is queued.
        v->Modificata = false;
        ASSERT_TRUE(v->Unload());
    }

    // Rotating 200 x 100 by 90 degrees sizes the window to the page standing on its side, as
    // wide as its title needs.
    Viewer *v = apri(file("ruota.png", 200, 100, 24));
    voce("Rotate90")->trigger();
    const int cornice = v->outerWindow()->width() - v->width();
    // On its side the page is 100 wide and 200 high. The title may need more, so the client width
    // is the larger of 100 and the title's width less the frame. With a title of 160 and a frame
    // of 10 it would be 150.
    EXPECT_EQ(v->size(), QSize(std::max(100, v->titleBarWidth() - cornice), 200));
    // The display rectangle stays 100 x 200 even when the title makes the window wider.
    EXPECT_EQ(v->immagine().DstRect(), QRectF(0, 0, 100, 200));
    EXPECT_EQ(stato("StatWidthHeight"), QStringLiteral("100x200"));
}

TEST_F(Immagini, ACancelInAnyDialogChangesNothing)
{
    Viewer *v = apri(file("piccola.png", 6, 4, 24));
    ASSERT_NE(v, nullptr);
    const QImage prima = pixel(v);
    // The functions queue the cancel. Shear appears twice because it asks twice: once it is
    // cancelled at the amount, once at the direction after the amount was accepted.
    const struct {
        const char *voce;
        std::function<void()> risposte;
    } casi[] = {
        {"ColorBrightness", annulla<GetValue>},
        {"ColorContrast", annulla<GetValue>},
        {"ColorHue", annulla<GetValue>},
        {"ColorSaturation", annulla<GetValue>},
        {"ColorGamma", annulla<GetValue>},
        {"RotateAny", annulla<GetValue>},
        {"ImageShear", annulla<GetValue>},
        {"ImageShear",
         [] {
             valore(QStringLiteral("100"));
             annulla<GetFilter>();
         }},
        {"ImageResize", annulla<Resize>},
        {"ColorResolution", annulla<ColorRes>},
        {"MenuViewZoom", annulla<GetValue>},
        {"ColorFill", [] { script().cancel(); }},
    };
    // The cases share one window, so a change that slipped through would also show in the cases
    // after it.
    for (const auto &c : casi) {
        c.risposte();
        voce(c.voce)->trigger();
        EXPECT_EQ(pixel(v), prima) << c.voce;
        EXPECT_FALSE(v->Modificata) << c.voce;
        // Background erasing must be on again after a cancel; a command that left early with it
        // off would affect the later drawing of the window.
        EXPECT_TRUE(v->immagine().BackErase()) << c.voce;
    }
    annulla<Resize>();
    // Called directly, not through a menu entry; its question comes in the Resize dialog too.
    LEAD::RilevaIntensita();
    EXPECT_FALSE(v->Modificata);

    // With another child window active the image commands and the page buttons do nothing.
    auto *altra = ui::Forms::create<Altra>();
    altra->Show();
    // The premise of what follows: the image window is still open but is no longer the active
    // child.
    ASSERT_EQ(LEAD::FinestraAttiva(), nullptr);
    for (const char *nome : {"ColorInvert", "ImageFlip", "Rotate90", "MenuViewFit"})
        voce(nome)->trigger();
    LEAD::AnnullaModifica();
    LEAD::Ottimizza();
    EXPECT_EQ(pixel(v), prima);
    EXPECT_FALSE(v->Modificata);
    // A fit that had reached the window would have set 0 here.
    EXPECT_EQ(v->ZoomPercent, 100);
}

TEST_F(Immagini, TheLensAndUndo)
{
    MainDb::UndoImmagine = true;
    Viewer *v = apri(file("lente.png", 300, 200, 24));
    ASSERT_NE(v, nullptr);
    // No undo copy after opening.
    const QImage prima = pixel(v);
    // With no copy taken yet, undo has to leave the picture as opened and not empty it.
    LEAD::AnnullaModifica();
    EXPECT_EQ(pixel(v), prima);

    // The lens's own frame is read here because the expected source rectangle is computed from it.
    const double W = v->Lead2->width(), H = v->Lead2->height(), L = v->Lead2->x(),
                 T = v->Lead2->y();
    // The two ends of the range the factor dialog accepts.
    for (int fattore : {150, 800}) {
        v->Lentefactor = std::int16_t(fattore);
        LEAD::AttivaLente(true);
        const double f = fattore;
        EXPECT_TRUE(v->MagnifyEnabled);
        EXPECT_TRUE(v->Lead2->isVisibleTo(v));
        EXPECT_TRUE(voce("MnuLente")->isChecked());
        // The lens magnifies the part of the page under its own centre. With W = 90 and factor 150
        // the source is 60 wide and starts 15 from the left edge; at 800 it is 11.25 wide and
        // starts 39.375 in. Both have their middle at L + 45.
        const QRectF sorgente(L + (1 - 100 / f) * W / 2, T + (1 - 100 / f) * H / 2, W * 100 / f,
                              H * 100 / f);
        // The lens draws from the same copia() that holds the undo picture. The two uses share one
        // control, so switching the lens off empties the copy and a command then has to take it
        // anew.
        EXPECT_EQ(v->copia().SrcRect(), sorgente) << fattore;
        EXPECT_EQ(v->copia().DstRect(), QRectF(0, 0, W, H)) << fattore;
    }
    // A resize to 10 pixels or less is ignored; a larger one is taken.
    const double tx = ui::twips();
    // The movement is added to the width: W + (10 - W) = 10, exactly the limit that is still
    // refused.
    Q_EMIT v->Lead2->MouseMove(1, 0, (10 - W) * tx, 0);
    EXPECT_EQ(v->Lead2->width(), int(W));
    // Again relative to the present size, which the refused attempt left at W x H.
    Q_EMIT v->Lead2->MouseMove(1, 0, 20 * tx, 10 * tx);
    EXPECT_EQ(v->Lead2->size(), QSize(int(W) + 20, int(H) + 10));
    // The factor entry asks 150 to 800 and switches the lens on again.
    valore(QStringLiteral("400"));
    voce("MnuZoomFactor")->trigger();
    EXPECT_EQ(v->Lentefactor, 400);
    EXPECT_TRUE(v->MagnifyEnabled);
    // Hidden entries leave the lens on; a visible one and the view commands switch it off.
    voce("ColorStretchIntensity")->trigger();
    EXPECT_TRUE(v->MagnifyEnabled);
    for (const char *nome : {"ColorInvert", "MenuViewFit"}) {
        // The entry of the previous round switched the lens off, so it is switched on again for
        // each one.
        LEAD::AttivaLente(true);
        voce(nome)->trigger();
        EXPECT_FALSE(v->MagnifyEnabled) << nome;
        EXPECT_FALSE(v->Lead2->isVisibleTo(v)) << nome;
        EXPECT_FALSE(voce("MnuLente")->isChecked()) << nome;
    }
    voce("MenuViewNormal")->trigger();

    // A command undone pixel for pixel, twice; the window stays changed.
    const QImage prima2 = pixel(v);
    voce("ColorInvert")->trigger();
    ASSERT_NE(pixel(v), prima2);
    LEAD::AnnullaModifica();
    EXPECT_EQ(pixel(v), prima2);
    // A second undo restores the same picture again; it does not swap back to the inverted one.
    LEAD::AnnullaModifica();
    EXPECT_EQ(pixel(v), prima2);
    // The mark is not taken back by the undo, so closing this window would still ask.
    EXPECT_TRUE(v->Modificata);

    // With undo off a change takes no copy.
    voce("ColorInvert")->trigger(); // the lens off empties the copy, the command takes one
    MainDb::UndoImmagine = false;
    // The copy taken by the inversion just before must not survive this command, or the undo below
    // would bring back a picture two steps old.
    voce("ImageFlip")->trigger();
    const QImage capovolta = pixel(v);
    LEAD::AnnullaModifica();
    // Still flipped: without a copy the undo does nothing.
    EXPECT_EQ(pixel(v), capovolta);
}

// The expected planes come from a second control that separates the same bitmap with the same
// mode; the windows are then checked against them one by one.
TEST_F(Immagini, ColourSeparationShowsEachPlaneInAWindowOfItsOwnBehindTheOthers)
{
    // The entries of the hidden Separate submenu, by their index.
    const struct {
        // Used twice: as the argument of ColorSeparate and inside the entry's name, as in
        // ColorSeparate(1) for the four printing colours.
        int modo;
        QStringList titoli;
    } casi[] = {
        {0, {"Blue Plane", "Green Plane", "Red Plane"}},
        {1, {"Cyan Plane", "Magenta Plane", "Yellow Plane", "Black Plane"}},
        {2, {"Hue Plane", "Saturation Plane", "Value Plane"}},
        {3, {"Hue Plane", "Lightness Plane", "Saturation Plane"}},
        {4, {"Cyan Plane", "Magenta Plane", "Yellow Plane"}},
    };
    const QString f = file("colori.png", 200, 100, 24);
    QMdiArea *area = main_->mdiArea();
    for (const auto &c : casi) {
        Viewer *v = apri(f);
        ASSERT_NE(v, nullptr);
        const QImage prima = pixel(v);
        image::ImageControl atteso;
        atteso.setEnableMethodErrors(false);
        atteso.SetBitmap(v->immagine().Bitmap());
        // 0 is success. Without the expected planes the comparison below would have nothing to
        // stand on.
        ASSERT_EQ(atteso.ColorSeparate(c.modo), 0);
        // Remembered before the command, so that the new windows can be told from those already
        // there.
        const QList<QMdiSubWindow *> finestre = area->subWindowList();
        voce(qPrintable(QStringLiteral("ColorSeparate(%1)").arg(c.modo)))->trigger();

        // The new windows, in the order they were made: one per plane, each behind the one
        // before, all behind the source, which stays active, unchanged but marked changed.
        QList<Viewer *> piani;
        // Without an argument the list comes in order of creation, which lets plane i be matched
        // with title i.
        for (QMdiSubWindow *s : area->subWindowList())
            if (!finestre.contains(s))
                piani << dynamic_cast<Viewer *>(s->widget());
        // An ASSERT, because the loop below reads a title for each window found.
        ASSERT_EQ(piani.size(), c.titoli.size()) << c.modo;
        QList<Viewer *> pila;
        // In stacking order the first entry is the lowest window and the last the topmost.
        for (QMdiSubWindow *s : area->subWindowList(QMdiArea::StackingOrder))
            pila << dynamic_cast<Viewer *>(s->widget());
        for (int i = 0; i < piani.size(); ++i) {
            Viewer *p = piani[i];
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->Caption(), c.titoli[i]) << c.modo;
            // A plane has no file behind it, unlike a window opened from disk.
            EXPECT_TRUE(p->Filename.isEmpty());
            EXPECT_EQ(p->ZoomPercent, 100);
            EXPECT_FALSE(p->Modificata);
            EXPECT_TRUE(p->isVisible());
            EXPECT_EQ(p->size(), QSize(200, 100)) << c.modo << " " << i;
            EXPECT_EQ(pixel(p), atteso.ColorPlanes(i).image.convertToFormat(QImage::Format_RGB32))
                << c.modo << " " << i;
            // The first plane is the highest of the new windows. With three planes, blue is at 2,
            // green at 1 and red at 0, with the source above them all.
            EXPECT_EQ(pila.indexOf(p), piani.size() - 1 - i) << c.modo << " " << i;
        }
        EXPECT_EQ(pila.last(), v);
        EXPECT_EQ(LEAD::FinestraAttiva(), v);
        EXPECT_EQ(pixel(v), prima);
        // The source counts as changed though its pixels are the same, so the mark has to be
        // cleared below before it can close without a question.
        EXPECT_TRUE(v->Modificata);
        // A plane window is no changed image: it closes without a question.
        for (Viewer *p : piani)
            ASSERT_TRUE(p->Unload());
        v->Modificata = false;
        // Closing everything in each round keeps the stacking positions of the next case starting
        // from 0.
        ASSERT_TRUE(v->Unload());
    }
}
