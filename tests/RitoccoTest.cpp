// Image editing and output in the running program: the tools driven by mouse events on the image
// at 100 % and 200 % and scrolled, the tool palette by its controls, copy, cut and paste, undo,
// saving on its three roads with failures made to happen, printing to a PDF file read back with
// Poppler, and the file the multi-page scan editor scans into.
#include "shell/tests/FinestraPrincipaleFixture.h"

#include "common/Generiche.h"
#include "common/MainApi.h"
#include "common/MainDbOpzioni.h"
#include "explorer/Archiviazione.h"
#include "explorer/FrmExplorer.h"
#include "imaging/FRMVWTESTO.h"
#include "imaging/FrmPalette.h"
#include "imaging/FrmStampa.h"
#include "imaging/LEAD.h"
#include "imaging/Viewer.h"
#include "imaging/frmSavePicture.h"
#include "imaging/frmToolbar.h"
#include "imaging/tests/ImmaginiProva.h"
#include "platform/image/ImageControl.h"
#include "platform/image/ImageView.h"
#include "platform/image/PcxWriter.h"
#include "platform/system/Volumes.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/Screen.h"
#include "tests/support/TestSupport.h"

#include <poppler-qt6.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPageSize>
#include <QPrinter>
#include <QRadioButton>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace finestra_principale_test;
using namespace immagini_prova;

namespace
{

constexpr QRgb kRosso = 0xFF0000, kBianco = 0xFFFFFF;

class Modifica : public ProgrammaAvviato
{
protected:
    void SetUp() override
    {
        ProgrammaAvviato::SetUp();
        ASSERT_TRUE(dir_.isValid());
        avvia();
        MainDb::UndoImmagine = true;
    }

    QString percorso(const QString &nome) const { return dir_.filePath(nome); }

    // A white picture of w x h at 24 bits (PNG), or the file given.
    QString bianca(const char *nome, int w = 200, int h = 100)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::white);
        const QString f = percorso(QString::fromLatin1(nome));
        EXPECT_TRUE(scrivi(f, image::ImageBitmap{img, 24}, 75));
        return f;
    }

    Viewer *apri(const QString &f, int pagine = 1)
    {
        long pagina = 1;
        LEAD::ApriImmagine(QStringLiteral("Prova"), f, pagine, pagina);
        Viewer *v = LEAD::FinestraAttiva();
        EXPECT_NE(v, nullptr);
        return v;
    }

    // The window's view at `zoom` percent, scrolled `scorri` pixels to the right.
    static void vista(Viewer *v, int zoom, int scorri)
    {
        if (zoom != 100) {
            v->ZoomPercent = std::int16_t(zoom);
            v->ResetAllRects(v->immagine().BitmapWidth() * zoom / 100,
                             v->immagine().BitmapHeight() * zoom / 100);
        }
        QCoreApplication::processEvents();
        if (scorri) {
            v->Lead1->horizontalScrollBar()->setValue(scorri);
            QCoreApplication::processEvents();
        }
    }

    static void trascina(Viewer *v, QPoint da, QPoint a, Qt::MouseButton b = Qt::LeftButton)
    {
        QWidget *w = v->Lead1->viewport();
        QTest::mousePress(w, b, {}, da);
        QTest::mouseMove(w, (da + a) / 2);
        QTest::mouseMove(w, a);
        QTest::mouseRelease(w, b, {}, a);
    }

    static QRgb pixel(const Viewer *v, int x, int y)
    {
        return v->immagine().Bitmap().image.pixel(x, y) & 0xFFFFFF;
    }

    static QImage rgb(const Viewer *v)
    {
        return v->immagine().Bitmap().image.convertToFormat(QImage::Format_RGB32);
    }

    // The entries of the pop-up that the next right press opens, recorded and the pop-up closed;
    // empty when none opens.
    QStringList popupDelClic(Viewer *v, QPoint p)
    {
        QStringList voci;
        QTimer::singleShot(0, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (QAction *a : menu->actions())
                    voci << a->objectName() + (a->isEnabled() ? QString() : QStringLiteral("-"));
                menu->close();
            }
        });
        QTest::mousePress(v->Lead1->viewport(), Qt::RightButton, {}, p);
        QTest::mouseRelease(v->Lead1->viewport(), Qt::RightButton, {}, p);
        QCoreApplication::processEvents();
        return voci;
    }

    QTemporaryDir dir_;
};

} // namespace

// --- The tools ---

TEST_F(Modifica, EachToolLandsOnTheImagePixelsAtEveryZoomAndScroll)
{
    const QString f = bianca("bianca.png");
    // Press and release in the window's pixels, and where they land on the image.
    const struct {
        int zoom, scorri;
        QPoint da, a, inizio, fine;
    } casi[] = {{100, 0, {30, 20}, {50, 40}, {30, 20}, {50, 40}},
                {200, 0, {100, 50}, {140, 90}, {50, 25}, {70, 45}},
                {200, 40, {10, 30}, {50, 70}, {25, 15}, {45, 35}}};
    for (const auto &c : casi)
        for (const int strumento : {2, 3, 4, 7, 9}) {
            SCOPED_TRACE(testing::Message() << c.zoom << "% scrolled " << c.scorri << " tool "
                                            << strumento);
            Viewer *v = apri(f);
            ASSERT_NE(v, nullptr);
            vista(v, c.zoom, c.scorri);
            ASSERT_EQ(v->immagine().DstLeft(), -c.scorri);
            v->PointViewer = std::int16_t(strumento);
            v->CrcColor = 0x0000FF;
            trascina(v, c.da, c.a);
            EXPECT_EQ(QPoint(LEAD::InizioFiguraX, LEAD::InizioFiguraY), c.inizio);
            EXPECT_EQ(QPoint(LEAD::FineFiguraX, LEAD::FineFiguraY), c.fine);
            const QPoint centro = (c.inizio + c.fine) / 2;
            // Outlines leave the inside alone; filled shapes and the line's middle are red.
            const bool pieno = strumento == 3 || strumento == 7 || strumento == 9;
            EXPECT_EQ(pixel(v, centro.x(), centro.y()), pieno ? kRosso : kBianco);
            if (strumento == 4 || strumento == 9)
                EXPECT_EQ(pixel(v, c.inizio.x(), c.inizio.y()), kRosso);
            EXPECT_EQ(pixel(v, c.inizio.x() - 3, c.inizio.y() - 3), kBianco);
            EXPECT_TRUE(v->Modificata);
            v->Modificata = false;
            v->Unload();
        }
}

TEST_F(Modifica, AReversedRectangleAndAWidePenAtDoubleZoom)
{
    const QString f = bianca("bianca.png");
    QImage dritto, rovescio;
    for (const bool indietro : {false, true}) {
        Viewer *v = apri(f);
        v->PointViewer = 4;
        v->ViewFactor = 3;
        if (indietro)
            trascina(v, {60, 50}, {20, 20});
        else
            trascina(v, {20, 20}, {60, 50});
        (indietro ? rovescio : dritto) = rgb(v);
        v->Modificata = false;
        v->Unload();
    }
    EXPECT_EQ(dritto, rovescio);

    // Pen width 5 at 200 %: five image pixels across; the preview is an outline of one pixel
    // over the picture while the button is held, gone at the release.
    Viewer *v = apri(f);
    vista(v, 200, 0);
    v->PointViewer = 3;
    v->ViewFactor = 5;
    QWidget *w = v->Lead1->viewport();
    QTest::mousePress(w, Qt::LeftButton, {}, {20, 40});
    QTest::mouseMove(w, {120, 40});
    auto *anteprima = w->findChild<QWidget *>(QStringLiteral("Anteprima"));
    ASSERT_NE(anteprima, nullptr);
    EXPECT_TRUE(anteprima->isVisible());
    EXPECT_EQ(rgb(v).pixel(30, 20) & 0xFFFFFF, kBianco) << "the drag touched the image";
    QTest::mouseRelease(w, Qt::LeftButton, {}, {120, 40});
    EXPECT_FALSE(anteprima->isVisible());
    int righe = 0;
    for (int y = 0; y < 100; ++y)
        righe += pixel(v, 35, y) != kBianco;
    EXPECT_EQ(righe, 5);
    v->Modificata = false;
}

TEST_F(Modifica, ATwelvePointTextIsEighteenPixelsHighFromThreeAboveThePress)
{
    Viewer *v = apri(bianca("bianca.png"));
    ui::CommonDialog &carattere = LEAD::DialogoCarattere();
    carattere.FontName = QStringLiteral("DejaVu Sans");
    carattere.FontSize = 12;
    LEAD::ImpostaCarattere();
    EXPECT_EQ(LEAD::DimensioneAnnotazione, 18);
    carattere.FontSize = 9;
    LEAD::ImpostaCarattere();
    EXPECT_EQ(LEAD::DimensioneAnnotazione, 14);
    carattere.FontSize = 12;
    LEAD::ImpostaCarattere();
    LEAD::TestoAnnotazione = QStringLiteral("ÉgjÀ|");
    v->PointViewer = 5;
    QTest::mouseClick(v->Lead1->viewport(), Qt::LeftButton, {}, {50, 50});
    int alto = 100, basso = -1;
    const QImage img = rgb(v);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != kBianco) {
                alto = std::min(alto, y);
                basso = std::max(basso, y);
            }
    EXPECT_GE(alto, 47);
    EXPECT_LE(basso, 47 + 18 - 1);
    EXPECT_LE(alto, 50) << "the letters start near the cell's top";
    EXPECT_GE(basso, 58) << "the descenders reach the cell's bottom part";
    v->Modificata = false;
}

TEST_F(Modifica, TheRightButtonPopsUpTheClipboardMenuOnlyWithTheArrowFree)
{
    QGuiApplication::clipboard()->clear();
    Viewer *otto = apri([this] {
        const QString f = percorso(QStringLiteral("otto.png"));
        EXPECT_TRUE(scrivi(f, disegno(60, 40, 8), 75));
        return f;
    }());
    Viewer *v = apri(bianca("bianca.png"));
    // No image on the clipboard: paste disabled.
    EXPECT_EQ(popupDelClic(v, {10, 10}),
              (QStringList{QStringLiteral("mnuCopy"), QStringLiteral("mnuCut"),
                           QStringLiteral("mnuPaste-")}));
    LEAD::CopiaTaglia(false);
    EXPECT_TRUE(popupDelClic(v, {10, 10}).contains(QStringLiteral("mnuPaste")));
    // Below 24 bits paste stays disabled, with an image on the clipboard.
    otto->SetFocus();
    EXPECT_TRUE(popupDelClic(otto, {10, 10}).contains(QStringLiteral("mnuPaste-")));
    v->SetFocus();
    // A drawing tool: the right drag draws, no menu.
    v->PointViewer = 9;
    QTimer::singleShot(0, [] { EXPECT_EQ(QApplication::activePopupWidget(), nullptr); });
    trascina(v, {20, 20}, {40, 40}, Qt::RightButton);
    EXPECT_NE(pixel(v, 30, 30), kBianco);
    v->PointViewer = 1;
    // The lens on, or a paste waiting: no menu; a right release drops the paste.
    LEAD::AttivaLente(true);
    EXPECT_TRUE(popupDelClic(v, {10, 10}).isEmpty());
    LEAD::AttivaLente(false);
    LEAD::Incolla();
    ASSERT_EQ(v->Operazione, 1);
    EXPECT_TRUE(popupDelClic(v, {10, 10}).isEmpty());
    EXPECT_EQ(v->Operazione, 0);
    EXPECT_FALSE(v->immagine().RubberBandVisible());
    v->Modificata = otto->Modificata = false;
}

TEST_F(Modifica, APastePlacedOnAnEightBitImageKeepsItsDepth)
{
    Viewer *colori = apri(bianca("bianca.png"));
    colori->PointViewer = 9;
    colori->CrcColor = 0x0000FF;
    // (A press at 0, 0 would be taken for the window's centre by the test library.)
    trascina(colori, {1, 1}, {30, 30});
    colori->PointViewer = 1;
    // The red square selected and copied.
    trascina(colori, {2, 2}, {12, 12});
    LEAD::CopiaTaglia(false);
    colori->Modificata = false;

    const QString f = percorso(QStringLiteral("otto.png"));
    ASSERT_TRUE(scrivi(f, disegno(60, 40, 8), 75));
    Viewer *otto = apri(f);
    const QImage prima = rgb(otto);
    LEAD::Incolla();
    EXPECT_EQ(otto->Operazione, 1);
    EXPECT_EQ(rgb(otto), prima) << "the image changes only at the placing click";
    EXPECT_FALSE(otto->Modificata);
    QTest::mouseMove(otto->Lead1->viewport(), {20, 10});
    EXPECT_TRUE(otto->immagine().RubberBandVisible());
    EXPECT_EQ(otto->immagine().RubberBandWidth(), 10);
    QTest::mouseClick(otto->Lead1->viewport(), Qt::LeftButton, {}, {20, 10});
    EXPECT_EQ(otto->Operazione, 0);
    EXPECT_EQ(otto->immagine().BitmapBits(), 8);
    const QColor c = otto->immagine().Bitmap().image.pixelColor(25, 15);
    EXPECT_GT(c.red(), 200);
    EXPECT_LT(c.green(), 60);
    EXPECT_TRUE(otto->Modificata);
    LEAD::AnnullaModifica();
    EXPECT_EQ(rgb(otto), prima);
    otto->Modificata = false;
}

// --- The palette ---

TEST_F(Modifica, ThePaletteByItsControls)
{
    const QString f = percorso(QStringLiteral("otto.png"));
    ASSERT_TRUE(scrivi(f, disegno(60, 40, 8), 75));
    Viewer *v = apri(f);
    voce("MnuBarraStru")->trigger();
    auto *palette = ui::Forms::loadedInstance<frmToolbar>();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(main_->ActiveForm(), v);

    // The width box and bar.
    const struct {
        const char *scritto, *mostrato;
        int larghezza;
    } casi[] = {{"5", "5", 5}, {"0", "1", 1}, {"a", "1", 1}, {"", "1", 1}, {"12", "12", 12}};
    for (const auto &c : casi) {
        palette->txtViewFactor->setText(QString::fromLatin1(c.scritto));
        EXPECT_EQ(palette->txtViewFactor->text(), QString::fromLatin1(c.mostrato)) << c.scritto;
        EXPECT_EQ(v->ViewFactor, c.larghezza) << c.scritto;
        EXPECT_EQ(palette->VScroll1->value(), -c.larghezza) << c.scritto;
    }
    palette->VScroll1->setValue(-7);
    EXPECT_EQ(palette->txtViewFactor->text(), QStringLiteral("7"));
    EXPECT_EQ(v->ViewFactor, 7);

    // The pen swatch on an 8-bit image opens the picker; row 2, column 3 is entry 35.
    script().answerModal(QStringLiteral("FrmPalette"), [](ui::FormBase &f) {
        auto &p = static_cast<FrmPalette &>(f);
        const int cella = ui::toPixels(240);
        p.Form_MouseMove(3 * cella + 4, 2 * cella + 4);
        EXPECT_EQ(p.Caption(), QStringLiteral("Palette Index = 35"));
        p.Form_Click();
    });
    palette->Shape1_Click();
    const QColor atteso = v->immagine().BitmapPalette(35);
    EXPECT_EQ(image::colorFromRgbLong(v->CrcColor), atteso);
    // The background swatch: the picker closed without a choice changes no colour.
    const std::uint32_t penna = v->CrcColor, fondo = v->BrcColor;
    script().answerModal(QStringLiteral("FrmPalette"), [](ui::FormBase &f) { f.Unload(); });
    palette->Shape2_Click();
    EXPECT_EQ(v->CrcColor, penna);
    EXPECT_EQ(v->BrcColor, fondo);

    // The text button: OK with a text arms the text tool; Exit puts the window on the arrow.
    script().answerModal(QStringLiteral("FRMVWTESTO"), [](ui::FormBase &f) {
        auto &t = static_cast<FRMVWTESTO &>(f);
        t.Testoperviewer->setPlainText(QStringLiteral("Visto"));
        t.mbOK_Click();
    });
    palette->Pulsante(7)->click();
    EXPECT_EQ(v->PointViewer, 5);
    EXPECT_EQ(LEAD::TestoAnnotazione, QStringLiteral("Visto"));
    script().answerModal(QStringLiteral("FRMVWTESTO"), [](ui::FormBase &f) {
        auto &t = static_cast<FRMVWTESTO &>(f);
        EXPECT_EQ(t.Testoperviewer->textCursor().selectedText(), QStringLiteral("Visto"));
        t.mbAnnulla_Click();
    });
    palette->Pulsante(7)->click();
    EXPECT_EQ(v->PointViewer, 1);
    EXPECT_EQ(palette->PulsantePremuto(), 1);

    // A 24-bit image: the colour dialog, whose Cancel changes nothing.
    Viewer *colori = apri(bianca("bianca.png"));
    const std::uint32_t prima = colori->CrcColor;
    script().cancel();
    palette->Shape1_Click();
    EXPECT_EQ(colori->CrcColor, prima);
    script().answerColor(0x00FF00);
    palette->Shape2_Click();
    EXPECT_EQ(colori->BrcColor, 0x00FF00u);
    script().verify();

    // The lens from the palette, then the palette closed: the window is back on the arrow.
    palette->Pulsante(2)->click();
    EXPECT_TRUE(colori->MagnifyEnabled);
    voce("MnuBarraStru")->trigger();
    EXPECT_EQ(ui::Forms::loadedInstance<frmToolbar>(), nullptr);
    EXPECT_FALSE(colori->MagnifyEnabled);
    EXPECT_EQ(colori->PointViewer, 1);
}

// --- Clipboard and undo ---

TEST_F(Modifica, CopyCutPasteAndUndo)
{
    // No selection at 200 %: the whole image at its own size.
    Viewer *v = apri(bianca("bianca.png", 120, 80));
    vista(v, 200, 0);
    LEAD::CopiaTaglia(false);
    image::ImageControl appunti;
    appunti.setEnableMethodErrors(false);
    ASSERT_EQ(appunti.Paste(0), 0);
    EXPECT_EQ(QSize(appunti.BitmapWidth(), appunti.BitmapHeight()), QSize(120, 80));
    EXPECT_FALSE(v->Modificata);
    v->Unload();

    // A selection dragged either way copies the same rectangle.
    const QString f = percorso(QStringLiteral("colori.png"));
    ASSERT_TRUE(scrivi(f, disegno(100, 60, 24), 75));
    v = apri(f);
    QImage copie[2];
    for (int i = 0; i < 2; ++i) {
        if (i == 0)
            trascina(v, {10, 5}, {40, 25});
        else
            trascina(v, {40, 25}, {10, 5});
        EXPECT_TRUE(v->immagine().RubberBandVisible());
        LEAD::CopiaTaglia(false);
        EXPECT_FALSE(v->immagine().RubberBandVisible());
        ASSERT_EQ(appunti.Paste(0), 0);
        copie[i] = appunti.Bitmap().image.convertToFormat(QImage::Format_RGB32);
    }
    EXPECT_EQ(copie[0].size(), QSize(30, 20));
    EXPECT_EQ(copie[0], copie[1]);
    EXPECT_EQ(copie[0], rgb(v).copy(10, 5, 30, 20));
    EXPECT_FALSE(v->Modificata) << "a click or a selection changes nothing";

    // Undo of a command after a click: the command is undone.
    const QImage originale = rgb(v);
    voce("ColorInvert")->trigger();
    EXPECT_NE(rgb(v), originale);
    QTest::mouseClick(v->Lead1->viewport(), Qt::LeftButton, {}, {5, 5});
    LEAD::AnnullaModifica();
    EXPECT_EQ(rgb(v), originale);

    // A cut: the rectangle in the background colour, undone whole.
    v->BrcColor = 0x00FF00;
    trascina(v, {10, 5}, {40, 25});
    LEAD::CopiaTaglia(true);
    EXPECT_TRUE(v->Modificata);
    EXPECT_EQ(pixel(v, 20, 10), 0x00FF00u);
    EXPECT_EQ(pixel(v, 50, 40), originale.pixel(50, 40) & 0xFFFFFF);
    LEAD::AnnullaModifica();
    EXPECT_EQ(rgb(v), originale);
    v->Modificata = false;
    v->Unload();

    // An 8-bit copy keeps its 256 palette entries.
    image::ImageBitmap otto = disegno(64, 40, 8);
    QList<QRgb> tavola;
    for (int i = 0; i < 256; ++i)
        tavola << qRgb(i, 255 - i, (i * 7) % 256);
    otto.image.setColorTable(tavola);
    const QString o = percorso(QStringLiteral("otto.pcx"));
    ASSERT_TRUE(scrivi(o, otto, 1));
    v = apri(o);
    ASSERT_EQ(v->immagine().BitmapBits(), 8);
    LEAD::CopiaTaglia(false);
    ASSERT_EQ(appunti.Paste(0), 0);
    EXPECT_EQ(appunti.BitmapBits(), 8);
    EXPECT_EQ(appunti.Bitmap().image.colorCount(), 256);
    EXPECT_EQ(appunti.BitmapPalette(200), v->immagine().BitmapPalette(200));

    // A clipboard without an image: the paste says so and nothing waits.
    QGuiApplication::clipboard()->clear();
    script().answerMsgBox(ui::vbOK);
    LEAD::Incolla();
    EXPECT_EQ(v->Operazione, 0);
    EXPECT_TRUE(script().last().text.startsWith(QStringLiteral("Error '")));
}
