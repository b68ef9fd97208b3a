// The save options dialog: the format a file code preselects, what OK accepts, what it reports.
#include "common/MainApi.h"
#include "imaging/frmSavePicture.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using velmora::test::script;

namespace
{

// Drives the save options dialog through its own methods and widgets and checks what GetOptions
// reports afterwards. Both tests take the shared form instance, return it to a known state with
// InitTheForm before a table row, choose a format by code or by click, and unload the form at the
// end. The reported values travel in one plain struct, which the helper below fills so that each
// expectation reads a named field.
struct Scelta {
    bool go = false, multi = false, timbro = false;
    std::int16_t indice = 0, codice = 0, bits = 0, qualita = 0;
};

// The format code goes both ways: `codice` is handed to GetOptions and may come back replaced.
// With the default 57, a dialog set to one-bit LEAD returns 26, while a typed format name leaves
// 57 as it was.
Scelta opzioni(const frmSavePicture &d, std::int16_t codice = 57)
{
    Scelta s;
    s.codice = codice;
    d.GetOptions(s.go, s.indice, s.codice, s.bits, s.qualita, s.multi, s.timbro);
    return s;
}

} // namespace

TEST(OpzioniSalvataggio, AFileCodePreselectsItsFormatAndFlavour)
{
    auto *d = ui::Forms::instance<frmSavePicture>();
    EXPECT_EQ(d->Format->currentText(), QStringLiteral("JPEG (JFIF)"));
    EXPECT_EQ(d->Flavors->currentText(), QStringLiteral("4:4:4"));
    // `riportato` differs from `codice` where the dialog reports another code for the same choice:
    // 17 selects the same TIFF entry as 3 and returns 3, and 26 is shown at 24 bits and returns
    // 20.
    const struct {
        int codice;
        const char *formato, *sapore;
        int bits, riportato;
    } casi[] = {{50, "CALS ", "", 1, 50},
                {53, "Microsoft Paint", "", 1, 53},
                {26, "LEAD (CMP)", "", 24, 20},
                {70, "Winfax", "G4", 1, 70},
                {29, "TIFF CCITT", "G4", 1, 29},
                {23, "JPEG (JFIF)", "4:2:2", 24, 23},
                {22, "JPEG (JTIF)", "4:1:1", 24, 22},
                {3, "TIFF", "Uncompressed", 24, 3},
                {17, "TIFF", "Uncompressed", 24, 3},
                {75, "PNG", "", 8, 75},
                {57, "LEAD (CMP)", "", 24, 20}};
    for (const auto &c : casi) {
        // Starting each row from InitTheForm keeps the previous row's format from deciding the
        // result, which matters for 57, whose row expects LEAD.
        d->InitTheForm(0, false);
        d->Reimposta(c.codice);
        EXPECT_EQ(d->Format->currentText(), QString::fromLatin1(c.formato)) << c.codice;
        EXPECT_EQ(d->Flavors->currentText(), QString::fromLatin1(c.sapore)) << c.codice;
        const Scelta s = opzioni(*d, std::int16_t(c.codice));
        EXPECT_EQ(s.codice, c.riportato) << c.codice;
        EXPECT_EQ(s.bits, c.bits) << c.codice;
        EXPECT_FALSE(s.go);
        EXPECT_FALSE(s.timbro);
    }
    ui::Forms::unload(d);
}

TEST(OpzioniSalvataggio, OkAcceptsOnlyWhatTheFormatTakes)
{
    auto *d = ui::Forms::instance<frmSavePicture>();
    // GIF is refused with RS338 until another format is chosen.
    d->InitTheForm(0, false);
    d->Reimposta(2);
    // The answer is queued first because the box opens inside OK_Click.
    script().answerMsgBox(ui::vbOK);
    d->OK_Click();
    EXPECT_EQ(script().last().text, MainApi::Testo(338));
    EXPECT_FALSE(opzioni(*d).go);

    // The quality limits: LEAD -9 to 255 (0 and 1 report 2), JPEG 2 to 255.
    const struct {
        // In the refused rows `riportata` is a filler that is not compared. PNG accepts "abc" and
        // reports 0, where JPEG refuses the same text.
        int codice;
        const char *qualita;
        bool accettata;
        int riportata;
    } casi[] = {{20, "1", true, 2},    {20, "-3", true, -3}, {20, "-10", false, 0},
                {20, "256", false, 0}, {11, "1", false, 0},  {11, "255", true, 255},
                {10, "2", true, 2},    {10, "", false, 0},   {10, "abc", false, 0},
                {75, "abc", true, 0}};
    for (const auto &c : casi) {
        d->InitTheForm(0, false);
        d->Reimposta(c.codice);
        d->CustomQBox->setText(QString::fromLatin1(c.qualita));
        d->OK_Click();
        const Scelta s = opzioni(*d);
        EXPECT_EQ(s.go, c.accettata) << c.codice << " " << c.qualita;
        if (c.accettata)
            EXPECT_EQ(s.qualita, c.riportata) << c.codice << " " << c.qualita;
    }

    // LEAD with one bit: the presets LEAD_0 and LEAD_1 and code 26. JTIF takes 24 bits only.
    d->InitTheForm(0, false);
    d->Bit(1)->click();
    EXPECT_EQ(d->PredefQ->count(), 2);
    EXPECT_EQ(opzioni(*d).codice, 26);
    d->Reimposta(11);
    for (int b : {1, 4, 8, 16, 32})
        EXPECT_FALSE(d->Bit(b)->isEnabled()) << b;

    // A typed text that names no format: index -1, the caller's code kept.
    d->InitTheForm(0, false);
    d->Format->setEditText(QStringLiteral("Formato mio"));
    d->OK_Click();
    const Scelta s = opzioni(*d, 57);
    EXPECT_TRUE(s.go);
    EXPECT_EQ(s.indice, -1);
    EXPECT_EQ(s.codice, 57);
    EXPECT_EQ(s.qualita, 0);

    // Cancel reports go False; the multi-page flag is what InitTheForm was given.
    d->InitTheForm(0, true);
    d->Cancel->click();
    EXPECT_FALSE(opzioni(*d).go);
    EXPECT_TRUE(opzioni(*d).multi);
    script().verify();
    ui::Forms::unload(d);
}
