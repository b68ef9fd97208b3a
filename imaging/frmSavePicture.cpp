/*
 * Asks the user how a picture is to be saved: format, flavour, colour depth and quality.
 * Format_Click drives the other controls from the format's position in kFormati. The text in
 * CustomQBox is the quality handed back; presets and slider merely write into it. Chiedi runs the
 * full sequence: InitTheForm, Reimposta, a modal Show, GetOptions, then unloading. OK and Cancel
 * only hide the dialog, so its controls can still be read afterwards.
 */
#include "imaging/frmSavePicture.h"

#include "common/MainApi.h"
#include "imaging/Controlli.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>

#include <array>
#include <initializer_list>

namespace
{

using imaging::crea;
using ui::toPixels;

// A flavour as the list shows it, with the format code GetOptions returns when it is selected.
struct Sapore {
    const char *nome;
    int codice;
};

// The 24 formats, in the list's order: name, flavours, the code without a flavour.
struct Formato {
    const char *nome;
    std::initializer_list<Sapore> sapori;
    // Returned when the format has no flavours or none is selected.
    int codice;
};

// The order is part of the logic. Positions 0 to 2 take a quality, OK_Click refuses position 8,
// Reimposta treats position 19 apart, and profondita switches on the same index. Moving or adding
// an entry means adapting all of these and the count of 24.
const Formato kFormati[24] = {
    {"LEAD (CMP)", {}, 20},
    {"JPEG (JFIF)", {{"4:4:4", 10}, {"4:2:2", 23}, {"4:1:1", 21}}, 10},
    {"JPEG (JTIF)", {{"4:4:4", 11}, {"4:2:2", 24}, {"4:1:1", 22}}, 11},
    {"CALS ", {}, 50},
    {"TIFF CCITT", {{"CCITT", 25}, {"G3 1D", 27}, {"G3 2D", 28}, {"G4", 29}}, 25},
    {"FAX", {{"G3 1D", 66}, {"G3 2D", 67}, {"G4", 68}}, 66},
    {"EPS", {}, 16},
    {"GEM Image", {}, 52},
    {"GIF", {}, 2},
    {"IBM IOCA", {{"G3 1D", 71}, {"G3 2D", 72}, {"G4", 73}}, 71},
    {"Macintosh PICT", {}, 56},
    {"MacPaint", {}, 51},
    {"Microsoft Paint", {}, 53},
    {"OS/2 BMP", {}, 14},
    {"PCX", {}, 1},
    {"PNG", {}, 75},
    {"PSD", {}, 76},
    {"SUN Raster", {}, 55},
    {"TGA", {}, 4},
    {"TIFF", {{"Uncompressed", 3}}, 3},
    {"Windows BMP", {}, 6},
    {"Winfax", {{"G3 1D", 69}, {"G4", 70}}, 69},
    {"Windows Metafile", {}, 15},
    {"WordPerfect Raster", {}, 54},
};

// The depth selected when a format is chosen, and the depths disabled.
struct Profondita {
    int scelta;
    QList<int> spente;
};

// Takes a position in kFormati. Depths missing from `spente` stay available: position 0 disables
// 4, 8, 16 and 32, which leaves 1 and 24. In each case the chosen depth is not among the disabled
// ones, and it has to stay so because scegliBit does not check.
Profondita profondita(int p)
{
    switch (p) {
    case 0:
        return {24, {4, 8, 16, 32}};
    case 1:
    case 22:
        return {24, {1, 4, 16, 32}};
    case 2:
        return {24, {1, 4, 8, 16, 32}};
    case 3:
    case 4:
    case 5:
    case 7:
    case 9:
    case 11:
    case 12:
    case 21:
        return {1, {4, 8, 16, 24, 32}};
    case 6:
    case 8:
        return {8, {1, 4, 16, 24, 32}};
    case 10:
    case 13:
    case 14:
    case 15:
        return {8, {16, 32}};
    case 16:
        return {8, {4, 16, 32}};
    case 17:
        return {24, {16}};
    case 18:
        return {24, {1, 4}};
    case 19:
        return {24, {32}};
    case 20:
        return {8, {}};
    case 23:
        return {8, {16, 24, 32}};
    default:
        // The cases above cover 0 to 23, so this answers only for a position outside the table.
        return {24, {}};
    }
}

// The position gives the quality: PredefQ_Click turns PQ1 at 0 into -1 and MC at 8 into -9. CUSTOM
// has to stay at 9, where ImpostaQualita selects it.
const char *const kPreset[10] = {"PQ1", "PQ2", "QFS", "QMS", "QS",
                                 "SQS", "SQT", "MCQ", "MC",  "CUSTOM"};

} // namespace

frmSavePicture::frmSavePicture() : ui::Form(ui::FormKind::Dialog)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(toPixels(4755), toPixels(2715));
    QFont grassetto = font();
    grassetto.setBold(true);
    setFont(grassetto);

    SSPanel1 = crea<QFrame>(this, "SSPanel1", 0, 0, 4755, 2295);
    SSPanel1->setFrameShape(QFrame::Panel);
    SSPanel1->setFrameShadow(QFrame::Raised);
    // Behind the format frame, as the dialog always had it.
    Label1 = crea<QLabel>(SSPanel1, "Label1", 195, 120, 600, 195);
    Label1->hide();
    Frame1 = crea<QGroupBox>(SSPanel1, "Frame1", 120, 90, 2055, 1095);
    Format = crea<QComboBox>(Frame1, "Format", 90, 270, 1875, 315);
    Format->setEditable(true);
    // Typed text does not become an entry, so the list keeps matching kFormati position by
    // position.
    Format->setInsertPolicy(QComboBox::NoInsert);
    for (const Formato &f : kFormati)
        Format->addItem(QString::fromLatin1(f.nome));
    Flavors = crea<QComboBox>(Frame1, "Flavors", 90, 660, 1875, 330);
    FlavorsLabel = crea<QLabel>(SSPanel1, "FlavorsLabel", 120, 3720, 900, 255);
    FlavorsLabel->hide();
    Frame2 = crea<QGroupBox>(SSPanel1, "Frame2", 2340, 90, 2265, 1125);
    const struct {
        int bits, x, y, w;
        const char *testo;
    } bottoni[] = {{1, 100, 240, 800, "&1 Bit"},    {4, 120, 510, 800, "&4 Bit"},
                   {8, 100, 780, 800, "&8 Bit"},    {16, 1300, 240, 915, "1&6 Bit"},
                   {24, 1300, 510, 915, "&24 Bit"}, {32, 1300, 780, 915, "&32 Bit"}};
    for (const auto &b : bottoni) {
        // Radio buttons with the same parent exclude each other, so Frame2 as common parent keeps
        // a single depth selected.
        auto *r = crea<QRadioButton>(Frame2, "", b.x, b.y, b.w, 240);
        r->setObjectName(QStringLiteral("Bit(%1)").arg(b.bits));
        r->setText(QString::fromLatin1(b.testo));
        const int bits = b.bits;
        connect(r, &QRadioButton::clicked, this, [this, bits] { BIT_Click(bits); });
        bit_.insert(b.bits, r);
    }
    QfactorFrame = crea<QGroupBox>(SSPanel1, "QfactorFrame", 120, 1230, 4485, 825);
    PredefQ = crea<QComboBox>(QfactorFrame, "PredefQ", 180, 285, 1950, 300);
    CustomQBox = crea<QLineEdit>(QfactorFrame, "CustomQBox", 2160, 300, 465, 300);
    CustomQBox->setAlignment(Qt::AlignRight);
    CustomQBox->setText(QStringLiteral("20"));
    CustomQbar = crea<QSlider>(QfactorFrame, "CustomQbar", 2670, 300, 1755, 345);
    CustomQbar->setOrientation(Qt::Horizontal);
    SaveStampCheck = crea<QCheckBox>(SSPanel1, "SaveStampCheck", 2070, 4560, 1500, 255);
    // The third state shows that a stamp does not apply to the current format; see ImpostaQualita.
    SaveStampCheck->setTristate(true);
    SaveStampCheck->hide();
    MultipageCheck = crea<QCheckBox>(SSPanel1, "MultipageCheck", 2490, 4200, 1500, 255);
    MultipageCheck->hide();
    OK = crea<QPushButton>(this, "OK", 2340, 2310, 1200, 375);
    Cancel = crea<QPushButton>(this, "Cancel", 3540, 2310, 1200, 375);
    OK->setAutoDefault(false);
    Cancel->setAutoDefault(false);
    // A disabled button does not answer its shortcut, so when Chiedi disables Cancel, Esc through
    // this button is disabled too.
    Cancel->setShortcut(Qt::Key_Escape);

    // `activated` is sent for the user's choices only. Code that calls setCurrentIndex must
    // therefore call the handler itself, as Form_Load, InitTheForm and Reimposta do.
    connect(Format, &QComboBox::activated, this, &frmSavePicture::Format_Click);
    connect(PredefQ, &QComboBox::activated, this, &frmSavePicture::PredefQ_Click);
    connect(CustomQBox, &QLineEdit::textChanged, this, &frmSavePicture::CustomQBox_Change);
    connect(CustomQbar, &QSlider::valueChanged, this, &frmSavePicture::CustomQBar_Change);
    connect(OK, &QPushButton::clicked, this, &frmSavePicture::OK_Click);
    connect(Cancel, &QPushButton::clicked, this, &frmSavePicture::Cancel_Click);
    connect(MultipageCheck, &QCheckBox::clicked, this,
            [this](bool acceso) { multiPage_ = acceso; });
}

void frmSavePicture::Form_Load()
{
    setCaption(MainApi::Testo(198));
    Frame1->setTitle(MainApi::Testo(293));
    Frame2->setTitle(MainApi::Testo(215));
    QfactorFrame->setTitle(MainApi::Testo(280));
    OK->setText(MainApi::Testo(74));
    Cancel->setText(MainApi::Testo(25));
    SaveStampCheck->setText(MainApi::Testo(94));
    MultipageCheck->setText(MainApi::Testo(20));
    FlavorsLabel->setText(MainApi::Testo(288));
    Label1->setText(MainApi::Testo(51));
    if (QScreen *s = screen()) {
        const QRect a = s->availableGeometry();
        move(a.x() + (a.width() - width()) / 2, a.y() + (a.height() - height()) / 2);
    }
    Format->setCurrentIndex(1);
    Format_Click();
}

int frmSavePicture::posizione() const
{
    // A text typed into the box that names no entry selects none.
    return Format->findText(Format->currentText(), Qt::MatchExactly);
}

// The depth is set before the quality because ImpostaQualita reads the 1-bit button to pick the
// LEAD presets.
void frmSavePicture::Format_Click()
{
    const int p = posizione();
    ImpostaFlavors(p);
    ImpostaBit(p);
    ImpostaQualita(p);
}

void frmSavePicture::ImpostaFlavors(int p)
{
    Flavors->clear();
    Flavors->setEnabled(false);
    FlavorsLabel->setEnabled(false);
    // The list stays empty here, so its current index is -1 and GetOptions falls back on the
    // format's own code.
    if (p < 0 || p >= 24 || kFormati[p].sapori.size() == 0)
        return;
    Flavors->setEnabled(true);
    FlavorsLabel->setEnabled(true);
    for (const Sapore &s : kFormati[p].sapori)
        Flavors->addItem(QString::fromLatin1(s.nome));
    Flavors->setCurrentIndex(0);
}

void frmSavePicture::ImpostaBit(int p)
{
    // Everything is enabled first, since the previous format may have disabled other depths.
    for (QRadioButton *r : std::as_const(bit_))
        r->setEnabled(true);
    // For a text that names no format all depths stay open and the last choice is kept.
    if (p < 0 || p >= 24)
        return;
    const Profondita d = profondita(p);
    for (int b : d.spente)
        bit_.value(b)->setEnabled(false);
    scegliBit(d.scelta);
}

void frmSavePicture::scegliBit(int bits)
{
    if (QRadioButton *r = bit_.value(bits)) {
        r->setChecked(true);
        // setChecked does not send `clicked`, so the handler is called directly; otherwise bits_
        // would keep the previous depth.
        BIT_Click(bits);
    }
}

void frmSavePicture::BIT_Click(int bits)
{
    bits_ = std::int16_t(bits);
    // For LEAD the one-bit choice changes the presets.
    if (posizione() == 0)
        ImpostaQualita(0);
}

void frmSavePicture::ImpostaQualita(int p)
{
    PredefQ->clear();
    PredefQ->setEnabled(false);
    CustomQBox->setEnabled(false);
    CustomQbar->setEnabled(false);
    QfactorFrame->setEnabled(false);
    // Partly checked and disabled is the state for formats without a stamp. GetOptions counts only
    // a full check mark, so this one reads as no stamp.
    SaveStampCheck->setCheckState(Qt::PartiallyChecked);
    SaveStampCheck->setEnabled(false);
    if (p < 0 || p > 2)
        return;
    QfactorFrame->setEnabled(true);
    PredefQ->setEnabled(true);
    for (const char *n : kPreset)
        PredefQ->addItem(QString::fromLatin1(n));
    CustomQBox->setEnabled(true);
    CustomQbar->setEnabled(true);
    {
        // setRange and setValue can both send valueChanged, which would make CustomQBar_Change
        // overwrite the quality text. The block ends with these braces.
        const QSignalBlocker blocco(CustomQbar);
        // LEAD reaches down to -9, the value of its last preset; the two JPEG formats start at 2.
        CustomQbar->setRange(p == 0 ? -9 : 2, 255);
        CustomQbar->setSingleStep(1);
        CustomQbar->setPageStep(10);
        CustomQbar->setValue(20);
    }
    if (p == 0) {
        Flavors->clear();
        Flavors->setEnabled(false);
        FlavorsLabel->setEnabled(false);
        const bool unBit = bit_.value(1)->isChecked();
        if (unBit) {
            // One-bit LEAD has two presets of its own in place of the ten general ones.
            PredefQ->clear();
            PredefQ->addItems({QStringLiteral("LEAD_0"), QStringLiteral("LEAD_1")});
        }
        PredefQ->setCurrentIndex(0);
        PredefQ_Click();
        // LEAD quality comes from the presets. Choosing CUSTOM later opens the box and the slider
        // again through PredefQ_Click.
        CustomQBox->setEnabled(false);
        CustomQbar->setEnabled(false);
        if (!unBit) {
            SaveStampCheck->setCheckState(Qt::Unchecked);
            SaveStampCheck->setEnabled(true);
        }
        return;
    }
    // The JPEG formats work with CUSTOM only. PredefQ_Click then replaces a leftover LEAD value
    // such as -3 with 20, and the preset list is locked afterwards.
    PredefQ->setCurrentIndex(9);
    PredefQ_Click();
    PredefQ->setEnabled(false);
    CustomQBox->setEnabled(true);
    CustomQbar->setEnabled(true);
    if (p == 1) {
        SaveStampCheck->setCheckState(Qt::Unchecked);
        SaveStampCheck->setEnabled(true);
    }
}

// An empty or non-numeric text gives false and sets `valore` to 0, so callers that need a real
// number must look at the result.
bool frmSavePicture::numeroQualita(int &valore) const
{
    bool ok = false;
    valore = CustomQBox->text().trimmed().toInt(&ok);
    return ok;
}

void frmSavePicture::PredefQ_Click()
{
    const int i = PredefQ->currentIndex();
    if (i < 0)
        return;
    if (PredefQ->currentText() == QLatin1String("CUSTOM")) {
        CustomQbar->setEnabled(true);
        CustomQBox->setEnabled(true);
        // A custom quality of 2 or more survives the choice of CUSTOM; a preset's number or an
        // unreadable text becomes 20.
        int q = 0;
        if (!numeroQualita(q) || q < 2)
            CustomQBox->setText(QStringLiteral("20"));
        return;
    }
    // With a depth above one bit, QFS at position 2 gives -3; with one bit, LEAD_1 at position 1
    // gives 1. Only the box shows the number, because CustomQBox_Change ignores values below 2.
    CustomQBox->setText(QString::number(bit_.value(1)->isChecked() ? i : -1 - i));
    CustomQbar->setEnabled(false);
    CustomQBox->setEnabled(false);
}

void frmSavePicture::CustomQBar_Change()
{
    // eco_ breaks the circle between slider and box, where each change would otherwise set off the
    // other's handler.
    if (eco_)
        return;
    eco_ = true;
    CustomQBox->setText(QString::number(CustomQbar->value()));
    eco_ = false;
}

void frmSavePicture::CustomQBox_Change()
{
    if (eco_)
        return;
    int q = 0;
    // Unfinished input leaves the slider alone. While 150 is typed, the 1 is ignored, then 15 and
    // 150 move it. eco_ keeps the slider from rewriting the text, so a typed 015 stays as it is.
    if (!numeroQualita(q) || q < 2 || q > 255)
        return;
    eco_ = true;
    CustomQbar->setValue(q);
    eco_ = false;
}

void frmSavePicture::OK_Click()
{
    const int p = posizione();
    // This format is listed but cannot be confirmed: the message appears and the dialog stays
    // open.
    if (p == 8) {
        ui::MsgBox(MainApi::Testo(338), ui::vbOKOnly, ui::ProductName);
        return;
    }
    int q = 0;
    // An unreadable quality or one out of range keeps the dialog open. Formats from position 3 on
    // have no quality and skip both tests.
    if (p == 0 && (!numeroQualita(q) || q < -9 || q > 255))
        return;
    if ((p == 1 || p == 2) && (!numeroQualita(q) || q < 2 || q > 255))
        return;
    // Set only here, so any other way of closing the dialog counts as a cancel.
    confermato_ = true;
    Hide();
}

void frmSavePicture::Cancel_Click()
{
    Hide();
}

void frmSavePicture::InitTheForm(std::int16_t saveIndex, bool multiPage)
{
    eco_ = false;
    Format->setCurrentIndex(saveIndex);
    Format_Click();
    // Cleared for each use, so an earlier OK cannot pass for the answer to this one.
    confermato_ = false;
    multiPage_ = multiPage;
}

void frmSavePicture::Reimposta(int formatCode)
{
    // GetOptions returns 26 for one-bit LEAD, which the table does not hold; it belongs to the
    // LEAD entry with code 20.
    if (formatCode == 26)
        formatCode = 20;
    for (int p = 0; p < 24; ++p) {
        const Formato &f = kFormati[p];
        int sapore = -1;
        int i = 0;
        for (const Sapore &s : f.sapori) {
            if (s.codice == formatCode)
                sapore = i;
            ++i;
        }
        // The TIFF entry also stands for the second TIFF code, which has no flavour of its own.
        if (p == 19 && formatCode == 17)
            sapore = 0;
        // An entry with flavours matches only through one of them, an entry without flavours
        // through its own code. Code 28, for example, is found at position 4 with flavour 2.
        if (sapore < 0 && !(f.sapori.size() == 0 && f.codice == formatCode))
            continue;
        Format->setCurrentIndex(p);
        Format_Click();
        // This must follow Format_Click, which refills the list and selects its first flavour. A
        // code that matches no entry leaves the selection untouched.
        if (sapore >= 0)
            Flavors->setCurrentIndex(sapore);
        return;
    }
}

void frmSavePicture::GetOptions(bool &go, std::int16_t &saveIndex, std::int16_t &formatCode,
                                std::int16_t &bits, std::int16_t &quality, bool &multiPage,
                                bool &stamp) const
{
    // The other values are filled in even after a cancel, so the caller has to look at `go` first.
    go = confermato_;
    const int p = posizione();
    saveIndex = std::int16_t(p);
    bits = bits_;
    quality = 0;
    multiPage = multiPage_;
    stamp = false;
    // With no format named, formatCode keeps the value the caller put in, while saveIndex is -1.
    if (p < 0)
        return;
    const Formato &f = kFormati[p];
    // Counts through the flavours up to the selected one; an index of -1 matches none and gives
    // the format's own code.
    auto perSapore = [&] {
        const int i = Flavors->currentIndex();
        int n = 0;
        for (const Sapore &s : f.sapori)
            if (n++ == i)
                return s.codice;
        return f.codice;
    };
    int q = 0;
    // The result is not needed: OK_Click has checked the number for the formats that use it, and
    // an unreadable text leaves 0.
    numeroQualita(q);
    if (p == 0) {
        quality = std::int16_t(q);
        if (bit_.value(1)->isChecked()) {
            formatCode = 26;
        } else {
            formatCode = 20;
            // 0 and 1 are the numbers of the one-bit presets, so at greater depths they are raised
            // to 2, the lowest custom quality.
            if (quality == 0 || quality == 1)
                quality = 2;
            stamp = SaveStampCheck->checkState() == Qt::Checked;
        }
        return;
    }
    formatCode = std::int16_t(perSapore());
    if (p == 1 || p == 2) {
        quality = std::int16_t(q);
        if (p == 1)
            stamp = SaveStampCheck->checkState() == Qt::Checked;
    }
}

QVariant frmSavePicture::Chiedi(int formato, bool annullabile)
{
    auto *f = ui::Forms::instance<frmSavePicture>();
    f->Cancel->setEnabled(annullabile);
    f->InitTheForm(0, false);
    // Follows InitTheForm, which selects the first format; for a code that is not in the table,
    // that first format stays selected.
    f->Reimposta(formato);
    f->Show(ui::vbModal);
    bool go = false, multi = false, timbro = false;
    // `codice` starts as the requested format, which is returned when GetOptions leaves it
    // untouched.
    std::int16_t indice = 0, codice = std::int16_t(formato), bits = 0, qualita = 0;
    f->GetOptions(go, indice, codice, bits, qualita, multi, timbro);
    if (ui::Forms::isLoaded(f))
        ui::Forms::unload(f);
    // Callers read this list by position: confirmed, format code, depth, quality, multipage. The
    // list position and the stamp are not passed on.
    return QVariantList{go, codice, bits, qualita, multi};
}
