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
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRadioButton>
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
            SCOPED_TRACE(testing::Message()
                         << c.zoom << "% scrolled " << c.scorri << " tool " << strumento);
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

// --- Saving ---

namespace
{

QByteArray contenuto(const QString &f)
{
    QFile file(f);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The pages of a file as pictures.
QList<QImage> pagine(const QString &f)
{
    QList<QImage> out;
    image::ImageControl c;
    c.setEnableMethodErrors(false);
    if (c.GetFileInfo(f, 32000) != 0)
        return out;
    const int n = c.InfoTotalPages();
    for (int p = 1; p <= n; ++p) {
        c.Load(f, 0, p, 1);
        out << c.Bitmap().image.convertToFormat(QImage::Format_RGB32);
    }
    return out;
}

} // namespace

TEST_F(Modifica, SavingInPlaceAndARefusedSave)
{
    const QString f = bianca("bianca.png");
    Viewer *v = apri(f);
    v->PointViewer = 9;
    trascina(v, {10, 10}, {30, 30});
    script().answerMsgBox(ui::vbOK);
    voce("MnuSalvaImmagine")->trigger();
    EXPECT_EQ(script().last().text, MainApi::Testo(776));
    EXPECT_FALSE(v->Modificata);
    EXPECT_EQ(pagine(f).value(0), rgb(v));

    // A page the file's format cannot hold (a colour page in a group 4 file): RS775, False, and
    // the window stays changed.
    const QString g4 = percorso(QStringLiteral("fax.tif"));
    ASSERT_TRUE(scrivi(g4, disegno(64, 48, 1), 29));
    const QByteArray prima = contenuto(g4);
    Viewer *fax = apri(g4);
    ASSERT_EQ(fax->immagine().ColorRes(24, 4, 0, 0), 0);
    fax->Modificata = true;
    script().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(LEAD::SalvaImmagine());
    EXPECT_EQ(script().last().text, MainApi::Testo(775));
    EXPECT_EQ(script().last().buttons & ui::vbExclamation, ui::vbExclamation);
    EXPECT_TRUE(fax->Modificata);
    EXPECT_EQ(contenuto(g4), prima);
    fax->Modificata = false;
}

TEST_F(Modifica, AVanishedFileIsSavedThroughTheSaveOptions)
{
    const QString f = percorso(QStringLiteral("pagina.pcx"));
    ASSERT_TRUE(scrivi(f, disegno(60, 40, 8), 1));
    Viewer *v = apri(f);
    v->Modificata = true;
    ASSERT_TRUE(QFile::remove(f));
    // Cancel: nothing written, the window still changed.
    script().answerModal(QStringLiteral("frmSavePicture"), [](ui::FormBase &d) {
        EXPECT_EQ(static_cast<frmSavePicture &>(d).Format->currentText(), QStringLiteral("PCX"));
        static_cast<frmSavePicture &>(d).Cancel_Click();
    });
    EXPECT_FALSE(LEAD::SalvaImmagine());
    EXPECT_TRUE(v->Modificata);
    EXPECT_FALSE(QFile::exists(f));
    // JPEG 4:2:2 at quality 50: written in that format.
    script().answerModal(QStringLiteral("frmSavePicture"), [](ui::FormBase &d) {
        auto &s = static_cast<frmSavePicture &>(d);
        s.Format->setCurrentIndex(1);
        s.Format_Click();
        s.Flavors->setCurrentIndex(1);
        s.CustomQBox->setText(QStringLiteral("50"));
        s.OK_Click();
    });
    EXPECT_TRUE(LEAD::SalvaImmagine());
    EXPECT_FALSE(v->Modificata);
    image::ImageControl c;
    ASSERT_EQ(c.GetFileInfo(f), 0);
    EXPECT_EQ(c.InfoFormat(), 23) << "a JPEG file of 4:2:2";
}

TEST_F(Modifica, APageOfAMultiPageFileKeepsTheFilesFormatAndItsOtherPages)
{
    // A 3-page G4 TIFF and a 3-page DCX, each edited on pages 1, 2 and 3.
    const struct {
        const char *nome;
        int formato, bits;
    } files[] = {{"fax.tif", 29, 1}, {"pagine.dcx", 1, 8}};
    for (const auto &file : files)
        for (int pagina = 1; pagina <= 3; ++pagina) {
            SCOPED_TRACE(testing::Message() << file.nome << " page " << pagina);
            const QString f = percorso(QString::fromLatin1(file.nome));
            QFile::remove(f);
            for (int p = 0; p < 3; ++p)
                ASSERT_TRUE(scrivi(f, disegno(80 + 8 * p, 50, file.bits), file.formato, true));
            const QList<QImage> prima = pagine(f);
            ASSERT_EQ(prima.size(), 3);
            image::ImageControl info;
            ASSERT_EQ(info.GetFileInfo(f, pagina), 0);
            const int formato = info.InfoFormat();
            Viewer *v = apri(f, 3);
            long p = pagina;
            v->VaiAPagina(p);
            ASSERT_EQ(v->CurPagina, pagina);
            v->PointViewer = 9;
            v->CrcColor = 0xFFFFFF;
            trascina(v, {5, 5}, {20, 20});
            const QImage modificata = rgb(v);
            ASSERT_NE(modificata, prima[pagina - 1]);
            EXPECT_TRUE(LEAD::SalvaImmagine());
            EXPECT_FALSE(v->Modificata);
            EXPECT_EQ(v->CurPagina, pagina);
            const QList<QImage> dopo = pagine(f);
            ASSERT_EQ(dopo.size(), 3);
            for (int q = 1; q <= 3; ++q)
                EXPECT_EQ(dopo[q - 1], q == pagina ? modificata : prima[q - 1]) << "page " << q;
            ASSERT_EQ(info.GetFileInfo(f, pagina), 0);
            EXPECT_EQ(info.InfoFormat(), formato);
            EXPECT_EQ(QDir(dir_.path()).entryList({QStringLiteral("*.*.*")}, QDir::Files),
                      QStringList())
                << "no scratch file is left";
            v->Unload();
        }
}

TEST_F(Modifica, AFailureAtAnyStepOfTheRebuildLeavesTheFileAsItWas)
{
    const QString f = percorso(QStringLiteral("fax.tif"));
    for (int p = 0; p < 3; ++p)
        ASSERT_TRUE(scrivi(f, disegno(64, 48, 1), 29, true));
    const QByteArray prima = contenuto(f);
    Viewer *v = apri(f, 3);
    long due = 2;
    v->VaiAPagina(due);
    v->PointViewer = 9;
    trascina(v, {5, 5}, {20, 20});
    const struct {
        const char *passo;
        int pagina;
    } passi[] = {{"leggi", 0}, {"carica", 1},   {"carica", 3}, {"salva", 2},
                 {"salva", 3}, {"verifica", 3}, {"scrivi", 3}};
    for (const auto &guasto : passi) {
        SCOPED_TRACE(testing::Message() << guasto.passo << " " << guasto.pagina);
        LEAD::PassoRicostruzione = [&](const QString &passo, int pagina) {
            return passo == QLatin1String(guasto.passo) && pagina == guasto.pagina ? 20005 : 0;
        };
        script().answerMsgBox(ui::vbOK);
        EXPECT_FALSE(LEAD::SalvaImmagine());
        EXPECT_TRUE(script().last().text.startsWith(MainApi::Testo(775)));
        EXPECT_TRUE(v->Modificata);
        EXPECT_TRUE(v->Lead1->isVisible());
        EXPECT_EQ(contenuto(f), prima);
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("fax.tif")})
            << "no scratch file is left";
    }
    LEAD::PassoRicostruzione = nullptr;
    v->Modificata = false;
}

// --- Printing ---

namespace
{

// The size in pixels of what is printed on the PDF's first page, rendered at 60 dots an inch.
QSize stampato(const QString &pdf)
{
    std::unique_ptr<Poppler::Document> doc(Poppler::Document::load(pdf));
    if (!doc || doc->numPages() < 1)
        return {};
    const QImage pagina = doc->page(0)->renderToImage(60, 60);
    QRect r;
    for (int y = 0; y < pagina.height(); ++y)
        for (int x = 0; x < pagina.width(); ++x)
            if (qGray(pagina.pixel(x, y)) < 128)
                r |= QRect(x, y, 1, 1);
    return r.size();
}

} // namespace

TEST_F(Modifica, PrintingFitsResolutionAndCustomSizesOnAPdf)
{
    const QString pdf = percorso(QStringLiteral("stampa.pdf"));
    QPrinter &p = ui::printer();
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(pdf);
    p.setResolution(600);
    p.setPageSize(QPageSize(QPageSize::Letter));
    p.setPageOrientation(QPageLayout::Portrait);
    auto scura = [this](const char *nome, int w, int h) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(QColor(30, 30, 30));
        const QString f = percorso(QString::fromLatin1(nome));
        EXPECT_TRUE(scrivi(f, image::ImageBitmap{img, 24}, 75));
        return f;
    };
    // Fit: 3000 x 2000 at 600 dots an inch is 4500 x 3000 dots, 7.5 by 5 inches.
    apri(scura("grande.png", 3000, 2000));
    script().answerModal(QStringLiteral("FrmStampa"),
                         [](ui::FormBase &f) { static_cast<FrmStampa &>(f).frmStampaOK_Click(); });
    voce("MnuStampa")->trigger();
    EXPECT_NEAR(stampato(pdf).width(), 450, 1);
    EXPECT_NEAR(stampato(pdf).height(), 300, 1);

    // The printer's resolution: one dot a pixel.
    apri(scura("piccola.png", 1000, 800));
    script().answerModal(QStringLiteral("FrmStampa"), [](ui::FormBase &f) {
        auto &s = static_cast<FrmStampa &>(f);
        s.frmstamparisoluzione->click();
        s.frmStampaOK_Click();
    });
    voce("MnuStampa")->trigger();
    EXPECT_NEAR(stampato(pdf).width(), 100, 1);
    EXPECT_NEAR(stampato(pdf).height(), 80, 1);

    // Custom: the defaults, the limits, and 10 x 8 cm printed.
    script().answerModal(QStringLiteral("FrmStampa"), [](ui::FormBase &f) {
        auto &s = static_cast<FrmStampa &>(f);
        s.frmstampaopzione->click();
        EXPECT_EQ(s.frmStampalargh->text(), FrmStampa::Centimetri(16.93));
        EXPECT_EQ(s.frmStampaalt->text(), FrmStampa::Centimetri(13.54));
        for (const double rifiutata : {26.67, -3.0, 0.0}) {
            s.frmStampaalt->setText(FrmStampa::Centimetri(rifiutata));
            script().answerMsgBox(ui::vbOK);
            EXPECT_FALSE(s.frmStampaalt_LostFocus()) << rifiutata;
            EXPECT_EQ(script().last().text, MainApi::Testo(242));
        }
        s.frmStampalargh->setText(FrmStampa::Centimetri(10));
        EXPECT_TRUE(s.frmStampalargh_LostFocus());
        EXPECT_EQ(s.frmStampaalt->text(), FrmStampa::Centimetri(8));
        s.frmStampaOK_Click();
    });
    voce("MnuStampa")->trigger();
    EXPECT_NEAR(stampato(pdf).width(), 236, 1);
    EXPECT_NEAR(stampato(pdf).height(), 189, 1);

    // A tall image: the height leads.
    apri(scura("alta.png", 800, 1000));
    script().answerModal(QStringLiteral("FrmStampa"), [](ui::FormBase &f) {
        auto &s = static_cast<FrmStampa &>(f);
        s.frmstampaopzione->click();
        EXPECT_EQ(s.frmStampaalt->text(), FrmStampa::Centimetri(25.40));
        EXPECT_EQ(s.frmStampalargh->text(), FrmStampa::Centimetri(20.32));
        s.frmStampaEsci_Click();
    });
    voce("MnuStampa")->trigger();
    script().verify();
}

TEST_F(Modifica, APrinterThatCannotPrintIsNamedAndThePrintDialogOffersAPdfFile)
{
    QPrinter &p = ui::printer();
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(QString()); // no printer set up, no file chosen
    p.setResolution(600);
    p.setPageSize(QPageSize(QPageSize::Letter));
    QImage img(300, 200, QImage::Format_RGB32);
    img.fill(QColor(30, 30, 30));
    const QString immagine = percorso(QStringLiteral("foto.png"));
    ASSERT_TRUE(scrivi(immagine, image::ImageBitmap{img, 24}, 75));
    apri(immagine);
    const auto stampa = [] {
        script().answerModal(QStringLiteral("FrmStampa"), [](ui::FormBase &f) {
            static_cast<FrmStampa &>(f).frmStampaOK_Click();
            // Printed: the dialog closed; not printed: it stays for Options or Close.
            if (f.isLoaded())
                static_cast<FrmStampa &>(f).frmStampaEsci_Click();
        });
    };
    const QString offerta = QStringLiteral("\n\n") + MainApi::Testo(88);

    // No printer: said so; the user declines the print dialog and nothing is printed.
    stampa();
    script().answerMsgBox(ui::vbNo);
    voce("MnuStampa")->trigger();
    script().verify();
    EXPECT_EQ(script().last().text, MainApi::Testo(80) + offerta);
    EXPECT_EQ(script().last().buttons, ui::vbYesNo + ui::vbExclamation);

    // A file that cannot be written: named; the print dialog is taken, a PDF file chosen there
    // and the picture printed into it at once.
    const QString vietato = percorso(QStringLiteral("manca/stampa.pdf"));
    p.setOutputFileName(vietato);
    const QString pdf = percorso(QStringLiteral("stampa.pdf"));
    stampa();
    script().answerMsgBox(ui::vbYes).answerPrinterToFile(pdf);
    voce("MnuStampa")->trigger();
    script().verify();
    const qsizetype n = script().shown().size();
    ASSERT_GE(n, 2);
    EXPECT_EQ(script().shown().at(n - 2).text, MainApi::Testo(83).arg(vietato) + offerta);
    EXPECT_EQ(script().last().kind, velmora::test::DialogKind::Printer);
    EXPECT_GT(stampato(pdf).width(), 0);
    EXPECT_EQ(ui::Forms::loadedInstance<FrmStampa>(), nullptr);
}

// --- The multi-page scan target ---

TEST_F(Modifica, TheScanTargetKeepsWhatCanTakePagesAndDeletesNoArchivedFile)
{
    QList<QPair<bool, bool>> editor;
    LEAD::strade().EditorScansione = [&](bool imposta, bool giaEsiste) {
        editor << qMakePair(imposta, giaEsiste);
    };
    // The multi-page command with `scelto` chosen in the save dialog, `risposta` to its question.
    auto multipagina = [&](const QString &scelto, int risposta = 0) {
        editor.clear();
        script().answerSave(scelto);
        if (risposta)
            script().answerMsgBox(risposta);
        voce("MnuAcqScanMulti")->trigger();
    };
    // A name typed without the extension gets it; one typed with it keeps its own.
    multipagina(percorso(QStringLiteral("SCAN1")));
    EXPECT_EQ(LEAD::FileScansione, percorso(QStringLiteral("SCAN1.DCX")));
    EXPECT_EQ(editor, (QList<QPair<bool, bool>>{{false, false}}));
    multipagina(percorso(QStringLiteral("scan1.dcx")));
    EXPECT_EQ(LEAD::FileScansione, percorso(QStringLiteral("scan1.dcx")));
    // An existing 3-page file, and a one-page PCX, are kept without a question.
    const QString tre = percorso(QStringLiteral("tre.dcx"));
    for (int p = 0; p < 3; ++p)
        ASSERT_TRUE(scrivi(tre, disegno(40, 30, 8), 1, true));
    const QString uno = percorso(QStringLiteral("uno.dcx"));
    {
        QFile f(uno);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(image::encodePcx(disegno(40, 30, 8)));
    }
    for (const QString &f : {tre, uno}) {
        multipagina(f);
        EXPECT_EQ(editor, (QList<QPair<bool, bool>>{{true, false}})) << qPrintable(f);
        EXPECT_TRUE(QFile::exists(f));
    }
    // A one-page TIFF: the overwrite question; No keeps it, Yes deletes it first.
    const QString tiff = percorso(QStringLiteral("foglio.dcx"));
    ASSERT_TRUE(scrivi(tiff, disegno(40, 30, 24), 3));
    multipagina(tiff, ui::vbNo);
    EXPECT_TRUE(script().last().text.contains(MainApi::Testo(689)));
    EXPECT_TRUE(editor.isEmpty());
    EXPECT_TRUE(QFile::exists(tiff));
    multipagina(tiff, ui::vbYes);
    EXPECT_FALSE(QFile::exists(tiff));
    EXPECT_EQ(editor.size(), 1);
    // A file the imaging control cannot read: RS690, kept.
    const QString rotto = percorso(QStringLiteral("rotto.dcx"));
    {
        QFile f(rotto);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not an image at all");
    }
    multipagina(rotto, ui::vbOK);
    EXPECT_TRUE(script().last().text.endsWith(MainApi::Testo(690)));
    EXPECT_EQ(script().last().buttons & ui::vbCritical, ui::vbCritical);
    EXPECT_TRUE(QFile::exists(rotto));
    EXPECT_TRUE(editor.isEmpty());
    // Cancelling the save dialog ends it silently.
    editor.clear();
    script().cancel();
    voce("MnuAcqScanMulti")->trigger();
    EXPECT_TRUE(editor.isEmpty());
    script().verify();
}

TEST_F(Modifica, AnArchivedDocumentsFileIsFoundByAccessAndNeverDeleted)
{
    const QString home = qEnvironmentVariable("VELMORA_DATA_HOME");
    const QList<velmora::system::Volume> volumi =
        velmora::test::fixedVolumes(home, {QStringLiteral("VOLA")});
    velmora::system::setVolumeProvider([volumi] { return volumi; });
    QString tipo, cartella;
    ASSERT_TRUE(MainDb::NuovaCartella(cartella, tipo, QStringLiteral("Fatture")));
    ASSERT_GT(MainDb::NuovoAutore(explorer::NomeUtente()), 0);
    QString descrizione = QStringLiteral("Disco A");
    ASSERT_GT(MainDb::NuovoVolume(volumi[0].unit, QStringLiteral("VOLA"), descrizione,
                                  QStringLiteral("FI"), QStringLiteral("A"), 0),
              0);
    // A one-page TIFF archived under a DCX name, and a letter in a folder named DCX.
    const QString dcx = home + QStringLiteral("/VOLA/fattura.dcx");
    ASSERT_TRUE(scrivi(dcx, disegno(40, 30, 24), 3));
    QDir().mkpath(home + QStringLiteral("/VOLA/DCX"));
    const QString lettera = home + QStringLiteral("/VOLA/DCX/lettera.tif");
    ASSERT_TRUE(scrivi(lettera, disegno(40, 30, 24), 3));
    const explorer::EsitoLotto e = explorer::InserimentoDoc(
        {dcx, lettera},
        explorer::DestinazioneDaChiavi(QStringLiteral("CF") + cartella, QStringLiteral("Fatture")));
    ASSERT_EQ(e.archiviati, 2);
    QList<QPair<bool, bool>> editor;
    LEAD::strade().EditorScansione = [&](bool imposta, bool giaEsiste) {
        editor << qMakePair(imposta, giaEsiste);
    };

    // The document's own file, found by document access: one page of another format, the
    // overwrite question, and a refusal instead of a deletion.
    Generiche::CodDocumentoCorrente = e.codici[0];
    script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
    voce("MnuAcqScanMulti")->trigger();
    EXPECT_TRUE(script().shown().at(0).text.startsWith(MainApi::Testo(686)));
    EXPECT_EQ(script().last().text, MainApi::Testo(335));
    EXPECT_TRUE(QFile::exists(dcx));
    EXPECT_TRUE(editor.isEmpty());
    EXPECT_EQ(QFileInfo(LEAD::FileScansione).canonicalFilePath(),
              QFileInfo(dcx).canonicalFilePath());

    // The same file chosen in the dialog in the quick mode: refused too.
    script().clear();
    script().answerSave(dcx).answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
    voce("MnuAcqScanner")->trigger();
    EXPECT_EQ(script().last().text, MainApi::Testo(335));
    EXPECT_TRUE(QFile::exists(dcx));

    // A folder named DCX makes no DCX document: no question, the save dialog.
    Generiche::CodDocumentoCorrente = e.codici[1];
    script().clear();
    script().cancel();
    voce("MnuAcqScanMulti")->trigger();
    ASSERT_EQ(script().shown().size(), 1);
    EXPECT_EQ(script().shown().at(0).kind, velmora::test::DialogKind::Save);
    script().verify();
    velmora::system::setVolumeProvider({});
}
