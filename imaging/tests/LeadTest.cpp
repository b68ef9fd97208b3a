// The image module's services for the other subsystems and its parameter dialogs, without the
// main window.
#include "imaging/LEAD.h"
#include "imaging/DialoghiImmagine.h"
#include "imaging/tests/ImmaginiProva.h"
#include "platform/image/ImageView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace immagini_prova;

// The table shows that both arguments count: a .tif name gives 1 under SCANN but 21 under LSCAN.
// It also covers an upper-case extension, a trailing blank and a name with no extension.
TEST(ImmaginiServizi, IconIndexByProvenanceAndName)
{
    const struct {
        const char *provenienza, *nome;
        int icona;
    } casi[] = {{"LESTE", "film.qt", 39},     {"SCANN", "pagine.dcx ", 4},
                {"LPRAX", "modello.tpl", 40}, {"ESTER", "conti.xl", 2},
                {"ABCDE", "lettera.doc", 4},  {"SCANN", "foglio.tif", 1},
                {"ESTER", "pagina.HTML", 13}, {"LESTE", "x.m1v", 38},
                {"ESTER", "nota", 3},         {"LSCAN", "a.tif", 21}};
    for (const auto &c : casi)
        EXPECT_EQ(
            LEAD::IndiceIcona(QString::fromLatin1(c.provenienza), QString::fromLatin1(c.nome)),
            c.icona)
            << c.provenienza << " " << c.nome;
}

// Two codes may share one text, as 20030 and 20062 do. Code 20066 lies between codes that have a
// text, yet must give an empty string, as 0 does, and not a neighbour's message.
TEST(ImmaginiServizi, ErrorTextsOfTheImagingControl)
{
    const struct {
        long long codice;
        const char *testo;
    } casi[] = {{20030, "Internal Error - Call LEAD"},
                {20062, "Internal Error - Call LEAD"},
                {20063, "Fixed palette data not found"},
                {0, ""},
                {20066, ""},
                {20075, "Premature end-of-line code"},
                {20011, "Invalid width/height"}};
    for (const auto &c : casi)
        EXPECT_EQ(LEAD::TestoErroreLead(c.codice), QString::fromLatin1(c.testo)) << c.codice;
}

TEST(ImmaginiServizi, PageCountsByTheFilesOwnExtensionAndContent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tiff = dir.filePath(QStringLiteral("tre.tif"));
    ASSERT_TRUE(tiffTrePagine(tiff));
    // An image that the control reads, under names that are never asked about.
    for (const char *nome : {"x.GIF", "x.pdf", "x.Wpd", "x.wpw"}) {
        const QString f = dir.filePath(QString::fromLatin1(nome));
        // The copies hold a readable three-page TIFF, so a refusal can only come from the name.
        // The mixed case and the two blanks added to the path must not let it through.
        ASSERT_TRUE(QFile::copy(tiff, f));
        int pagine = -1;
        EXPECT_FALSE(LEAD::NumeroPagine(f + QStringLiteral("  "), pagine)) << nome;
        // The count is an output that a refused call must leave alone; starting from -1 makes a
        // stray write visible.
        EXPECT_EQ(pagine, -1) << nome;
    }
    int pagine = 0;
    EXPECT_TRUE(LEAD::NumeroPagine(tiff, pagine));
    EXPECT_EQ(pagine, 3);
    const QString testo = dir.filePath(QStringLiteral("nota.txt"));
    QFile t(testo);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("not an image");
    // Closing flushes the text to disk, so the next call meets real content that is no image and
    // not an empty file.
    t.close();
    EXPECT_FALSE(LEAD::NumeroPagine(testo, pagine));
    EXPECT_FALSE(LEAD::NumeroPagine(dir.filePath(QStringLiteral("missing.tif")), pagine));
    // Still the 3 of the successful call: neither the text file nor the missing one may overwrite
    // it.
    EXPECT_EQ(pagine, 3);
}

// The longer side becomes 150 and the other follows in proportion: 3000 x 2000 gives 150 x 100.
// The expected left edge is 7 plus half the free width (7 + 50 / 2 = 32 for the upright image),
// the top half the free height (50 / 2 = 25). For 5000 x 18 the height would be 0.54 and for 2000
// x 1 only 0.075; both must come out as 1, with the top at 75.
TEST(ImmaginiServizi, ThumbnailsFitTheSquareAndNeverLoseASide)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        int w, h, larghezza, altezza, sinistra, alto;
    } casi[] = {{3000, 2000, 150, 100, 7, 25},
                {2000, 3000, 100, 150, 32, 0},
                {5000, 18, 150, 1, 7, 75},
                {2000, 1, 150, 1, 7, 75}};
    for (const auto &c : casi) {
        const QString f = dir.filePath(QStringLiteral("m%1x%2.png").arg(c.w).arg(c.h));
        ASSERT_TRUE(scrivi(f, disegno(c.w, c.h, 1), 75));
        QWidget form;
        auto *vista = new image::ImageView(&form);
        LEAD::CaricaMiniatura(f, vista, 0, 0, 150);
        EXPECT_EQ(vista->control()->BitmapWidth(), c.larghezza) << c.w << "x" << c.h;
        EXPECT_EQ(vista->control()->BitmapHeight(), c.altezza) << c.w << "x" << c.h;
        // The control is one pixel larger than the 150 square on each axis, whatever the shape of
        // the picture.
        EXPECT_EQ(vista->size(), QSize(151, 151));
        EXPECT_EQ(vista->pos(), QPoint(c.sinistra, c.alto)) << c.w << "x" << c.h;
        // The parent form is never shown, so isVisible would be false in either case; isHidden
        // tells whether the control itself is hidden.
        EXPECT_FALSE(vista->isHidden());
        // With both keep flags the control stays where its form placed it.
        vista->move(3, 4);
        LEAD::CaricaMiniatura(f, vista, 1, 1, 150);
        EXPECT_EQ(vista->pos(), QPoint(3, 4));
        // A blank name empties the control but does not move it, even though both keep flags are 0
        // here.
        LEAD::CaricaMiniatura(QStringLiteral("   "), vista, 0, 0, 150);
        EXPECT_FALSE(vista->control()->HasBitmap());
        EXPECT_EQ(vista->pos(), QPoint(3, 4));
    }
}

// The rows depend on their order: each one starts from the slider position left by the row before.
// After "-50" the refused texts must leave the slider at -50, and OK must keep the dialog open.
// "40000" and "99999999999" try numbers too big for 16 and 32 bits, while "12.5" is accepted as
// 12.
TEST(ImmaginiDialoghi, GetValueTakesOnlyWholeNumbersWithinItsRange)
{
    auto *d = ui::Forms::create<GetValue>();
    d->InitTheForm(QStringLiteral("Brightness"), QStringLiteral("Percent:"), 100, -100, 0, 10, 1,
                   false);
    // With the last argument false the extra option is hidden, and its getter is still expected to
    // report -1.
    EXPECT_TRUE(d->Resize_Horz->isHidden());
    EXPECT_EQ(d->GetResizeHorz(), -1);
    const struct {
        const char *testo;
        int cursore;
        bool accettato;
    } casi[] = {{"-50", -50, true},  {"150", -50, false},   {"", -50, false},
                {"abc", -50, false}, {"40000", -50, false}, {"99999999999", -50, false},
                {"12.5", 12, true},  {"0", 0, true}};
    for (const auto &c : casi) {
        d->GetValueBox->setText(QString::fromLatin1(c.testo));
        EXPECT_EQ(d->GetValueBar->value(), c.cursore) << c.testo;
        d->Show();
        d->OK_Click();
        EXPECT_EQ(d->UserResult() != 0, c.accettato) << c.testo;
        EXPECT_EQ(d->isVisible(), !c.accettato) << c.testo;
        if (c.accettato) {
            EXPECT_EQ(d->GetAmount(), c.cursore) << c.testo;
        }
        // Arms the dialog again for the next row, with the value just expected as its starting
        // point.
        d->InitTheForm(QStringLiteral("B"), QStringLiteral("P"), 100, -100, c.cursore, 10, 1,
                       false);
    }
    // The opposite direction: moving the slider must rewrite the box.
    d->GetValueBar->setValue(-30);
    EXPECT_EQ(d->GetValueBox->text(), QStringLiteral("-30"));
    d->Cancel_Click();
    EXPECT_EQ(d->UserResult(), 0);
    ui::Forms::unload(d);
}

TEST(ImmaginiDialoghi, GetFilterSplitsItsEntriesAndTakesADoubleClick)
{
    auto *d = ui::Forms::create<GetFilter>();
    const struct {
        const char *voci;
        int conteggio;
    } casi[] = {{"Orizzontale;Verticale", 2}, {"A;B;", 3}, {"Solo", 1}};
    // Every separator starts a new entry, so "A;B;" counts 3, the last one empty. The first row is
    // preselected, which lets OK answer at once.
    for (const auto &c : casi) {
        d->InitTheForm(QStringLiteral("Shear"), QString::fromLatin1(c.voci));
        EXPECT_EQ(d->FilterBox->count(), c.conteggio) << c.voci;
        EXPECT_EQ(d->FilterBox->currentRow(), 0) << c.voci;
    }
    d->InitTheForm(QStringLiteral("Shear"), QStringLiteral("Orizzontale;Verticale"));
    d->Show();
    d->OK_Click();
    EXPECT_EQ(d->UserResult(), -1);
    EXPECT_EQ(d->GetAmount(), 0);
    d->InitTheForm(QStringLiteral("Shear"), QStringLiteral("Orizzontale;Verticale"));
    d->Show();
    QListWidgetItem *seconda = d->FilterBox->item(1);
    // Emitting the signal by hand does not move the selection as a real double click would, so the
    // row is made current first. The result is the row counted from 0, hence 1 for the second
    // entry.
    d->FilterBox->setCurrentItem(seconda);
    Q_EMIT d->FilterBox->itemDoubleClicked(seconda);
    EXPECT_EQ(d->UserResult(), -1);
    EXPECT_EQ(d->GetAmount(), 1);
    EXPECT_FALSE(d->isVisible());
    ui::Forms::unload(d);
}

TEST(ImmaginiDialoghi, ResizeKeepsProportionsAndRefusesWhatItsBarsCannotHold)
{
    auto *d = ui::Forms::create<Resize>();
    d->Dimensioni(1000, 500);
    d->InitTheForm(0);
    EXPECT_EQ(d->Value1Bar->value(), 1000);
    EXPECT_EQ(d->Value2Bar->value(), 500);
    // The height bar's limit follows the proportions: with the width limited to 16384, the height
    // may reach 16384 * 500 / 1000 = 8192.
    EXPECT_EQ(d->Value2Bar->maximum(), 8192);
    d->Value1Box->setText(QStringLiteral("600"));
    EXPECT_EQ(d->Value2Bar->value(), 300);
    EXPECT_EQ(d->Value2Box->text(), QStringLiteral("300"));
    // 20000 is above the width limit of 16384 and 0 is below the smallest size. Each bad text must
    // leave the bar at 600, the last good value, and OK must not close the dialog.
    for (const char *sbagliato : {"20000", "0", "", "x", "1e12"}) {
        d->Value1Box->setText(QString::fromLatin1(sbagliato));
        EXPECT_EQ(d->Value1Bar->value(), 600) << sbagliato;
        d->Show();
        d->OK_Click();
        EXPECT_TRUE(d->isVisible()) << sbagliato;
    }
    d->Value1Box->setText(QStringLiteral("600"));
    // Unchecked, the values move independently.
    d->AspectRatioBox->setChecked(false);
    // setChecked does not emit clicked, so the handler is called directly to make the change take
    // effect.
    d->AspectRatioBox_Click();
    d->Value1Box->setText(QStringLiteral("700"));
    EXPECT_EQ(d->Value2Bar->value(), 300);
    d->OK_Click();
    // The resample output starts at 1 so that the expected 0 proves it was written.
    std::int16_t confermato = 0, a = 0, b = 0, ricampiona = 1;
    d->GetResults(confermato, a, b, ricampiona);
    EXPECT_EQ(confermato, -1);
    EXPECT_EQ(a, 700);
    EXPECT_EQ(b, 300);
    EXPECT_EQ(ricampiona, 0);

    // The chain back from the derived value: 500 gives 166, which gives 498.
    d->Dimensioni(1000, 333);
    d->InitTheForm(0);
    d->Value1Box->setText(QStringLiteral("500"));
    // 500 * 333 / 1000 = 166.5 is expected as 166; going back, 166 * 1000 / 333 = 498.5
    // approximately, expected as 498. The typed width is therefore altered by the height derived
    // from it.
    EXPECT_EQ(d->Value2Bar->value(), 166);
    EXPECT_EQ(d->Value1Bar->value(), 498);

    // A strip whose proportional height rounds below 1 still gets a height bar of 1.
    d->Dimensioni(40000, 1);
    d->InitTheForm(0);
    // 40000 is cut to the bar's limit of 16384, and the matching height, 16384 / 40000 = 0.41, is
    // raised to 1.
    EXPECT_EQ(d->Value1Bar->value(), 16384);
    EXPECT_EQ(d->Value2Bar->value(), 1);

    // In this mode the two values are unrelated: both start at 128, there is no proportion box,
    // and 0 is a valid value, unlike in the size mode.
    d->InitTheForm(1);
    EXPECT_EQ(d->Value1Bar->value(), 128);
    EXPECT_EQ(d->Value2Bar->value(), 128);
    EXPECT_TRUE(d->AspectRatioBox->isHidden());
    d->Value1Box->setText(QStringLiteral("255"));
    d->Value2Box->setText(QStringLiteral("0"));
    EXPECT_EQ(d->Value1Bar->value(), 255);
    EXPECT_EQ(d->Value2Bar->value(), 0);
    ui::Forms::unload(d);
}

TEST(ImmaginiDialoghi, ColorResOffersTheDepthsOfTheFilesFormat)
{
    // Lists in ascending order the depths that the dialog lets the user choose, so that a single
    // comparison covers both the enabled and the disabled buttons.
    auto abilitate = [](ColorRes *d) {
        QList<int> b;
        for (int i : {1, 4, 8, 16, 24})
            if (d->Bits(i)->isEnabled())
                b << i;
        return b;
    };
    {
        auto *d = ui::Forms::create<ColorRes>();
        d->Prepara(24, 10); // a JPEG (JFIF) file
        EXPECT_TRUE(d->Bits(24)->isChecked());
        EXPECT_EQ(abilitate(d), (QList<int>{8, 24}));
        EXPECT_FALSE(d->Dithering(0)->isEnabled());
        EXPECT_TRUE(d->Palette_5(4)->isChecked());
        EXPECT_EQ(d->GetPalette(), 4);
        // click is used rather than setChecked because it emits clicked, as a user's press does.
        // Going from 24 to 8 bits must unlock the dithering and palette choices and move the
        // palette from 4 to 1.
        d->Bits(8)->click();
        EXPECT_TRUE(d->Dithering(3)->isEnabled());
        EXPECT_TRUE(d->Palette_5(2)->isEnabled());
        EXPECT_TRUE(d->Dithering(0)->isChecked());
        EXPECT_EQ(d->GetBits(), 8);
        EXPECT_EQ(d->GetPalette(), 1);
        EXPECT_EQ(d->GetDither(), 0);
        ui::Forms::unload(d);
    }
    {
        auto *d = ui::Forms::create<ColorRes>();
        d->Prepara(8, 2); // a GIF
        // With a single depth on offer the button is fixed, but the dithering and palette presets
        // still matter: both are expected at 1 here.
        EXPECT_EQ(abilitate(d), (QList<int>{8}));
        EXPECT_TRUE(d->Dithering(1)->isChecked());
        EXPECT_TRUE(d->Palette_5(1)->isChecked());
        EXPECT_FALSE(d->Palette_5(0)->isEnabled());
        EXPECT_FALSE(d->Palette_5(4)->isEnabled());
        ui::Forms::unload(d);
    }
    {
        auto *d = ui::Forms::create<ColorRes>();
        d->Prepara(4, 999); // a format not listed: the image's own depth, nothing to choose
        EXPECT_TRUE(abilitate(d).isEmpty());
        // Although no button is enabled, the getter must still return the depth passed to Prepara.
        EXPECT_EQ(d->GetBits(), 4);
        ui::Forms::unload(d);
    }
}

TEST(ImmaginiDialoghi, OpenOptionsStartAtTheStoredDepthWithoutPhotoCd)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString f = dir.filePath(QStringLiteral("a.png"));
    ASSERT_TRUE(scrivi(f, disegno(20, 10, 24), 75));
    auto *d = ui::Forms::instance<OpenOpts>();
    d->InitTheForm(f, false);
    EXPECT_FALSE(d->PCDLabel->isEnabled());
    EXPECT_FALSE(d->PCDResBox->isEnabled());
    d->Bit(8)->click();
    // The click on 8 bits was never confirmed, so preparing the dialog again must discard it; the
    // 0 expected below shows that it did.
    d->InitTheForm(f, false);
    d->Show();
    d->OK_Click();
    // Each output starts at a value other than the expected one, so an output that GetOptions
    // failed to write would be noticed.
    bool confermato = false, disegna = true, timbro = true;
    std::int16_t bits = -1, pagina = 0, risoluzione = 7;
    d->GetOptions(confermato, disegna, bits, pagina, timbro, risoluzione);
    EXPECT_TRUE(confermato);
    EXPECT_FALSE(disegna);
    EXPECT_EQ(bits, 0);
    EXPECT_EQ(pagina, 1);
    EXPECT_FALSE(timbro);
    EXPECT_EQ(risoluzione, 1);
    d->InitTheForm(f, false);
    d->Bit(24)->click();
    d->Cancel_Click();
    // confermato is still true from the confirmed round, so the false expected next must come from
    // the cancel.
    d->GetOptions(confermato, disegna, bits, pagina, timbro, risoluzione);
    EXPECT_FALSE(confermato);
    ui::Forms::unload(d);
}
