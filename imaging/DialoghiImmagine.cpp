/*
 * Builds each dialog's controls at twip positions, presets them from the caller or the active
 * image, and keeps the answer for reading after the dialog has hidden. A cycle starts with
 * InitTheForm, or with Form_Load and Prepara in ColorRes, which clears the confirmation flag; OK
 * sets that flag and hides, while Cancel just hides. Values can be read after Cancel too, so a
 * caller has to test the flag first. Where a bar and a text box show one number, each updates the
 * other, and guard flags stop the echo. Resize and ColorRes look at the active Viewer, while
 * OpenOpts examines files with an image control of its own.
 */
#include "imaging/DialoghiImmagine.h"

#include "common/MainApi.h"
#include "imaging/Controlli.h"
#include "imaging/LEAD.h"
#include "imaging/Viewer.h"
#include "platform/image/ImageControl.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace
{

using imaging::crea;
using ui::toPixels;

QString testo(int id)
{
    return MainApi::Testo(id);
}

// A dialog of a fixed size in twips, bold, its buttons OK and Cancel (Esc) at the given places.
void impostaDialogo(ui::Form &f, int w, int h)
{
    // CustomizeWindowHint drops the default title bar buttons, so just the title and the close
    // button listed here remain.
    f.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                     Qt::WindowCloseButtonHint);
    f.setFixedSize(toPixels(w), toPixels(h));
    QFont grassetto = f.font();
    grassetto.setBold(true);
    f.setFont(grassetto);
}

// Centres on the free area of the form's screen, which leaves out task bars. The area's own origin
// is added because a second screen need not start at 0: a form 500 pixels wide on an area 1920
// wide starting at x = 1920 goes to 1920 + 710 = 2630. Without a screen the form stays where it
// is.
void centra(ui::Form &f)
{
    if (QScreen *s = f.screen()) {
        const QRect a = s->availableGeometry();
        f.move(a.x() + (a.width() - f.width()) / 2, a.y() + (a.height() - f.height()) / 2);
    }
}

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int nearest(double v)
{
    return int(std::nearbyint(v));
}

// Caps at 32767 before the conversion to int, so that a derived side still fits the 16-bit results
// of Resize. There is no lower cap: 0.4 gives 0, and callers deal with that themselves.
int limitato(double v)
{
    return int(std::min(32767.0, std::nearbyint(v)));
}

} // namespace

// Writes valore only on success, so a caller's previous value survives a refusal. Surrounding
// blanks are ignored and notation such as "1e3" is accepted as 1000.
bool NumeroDigitato(const QString &testo, int minimo, int massimo, int &valore)
{
    bool ok = false;
    const double v = testo.trimmed().toDouble(&ok);
    if (testo.trimmed().isEmpty() || !ok || !std::isfinite(v) || v >= 32000 || v <= -32769)
        return false;
    // The range is tested on the rounded number: with a minimum of 1, "0.6" becomes 1 and passes,
    // while "0.5" becomes 0 and is refused.
    const int n = nearest(v);
    if (n < minimo || n > massimo)
        return false;
    valore = n;
    return true;
}

// --- GetValue ---

GetValue::GetValue() : ui::Form(ui::FormKind::Dialog)
{
    impostaDialogo(*this, 4545, 1830);
    auto *pannello = crea<QFrame>(this, QStringLiteral("SSPanel1"), 0, 0, 4545, 1425);
    pannello->setFrameShape(QFrame::Panel);
    pannello->setFrameShadow(QFrame::Raised);
    GetValueType = crea<QLabel>(pannello, QStringLiteral("GetValueType"), 120, 180, 4350, 255);
    GetValueBox = crea<QLineEdit>(pannello, QStringLiteral("GetValueBox"), 90, 450, 735, 285);
    QPalette blu = GetValueBox->palette();
    blu.setColor(QPalette::Text, Qt::blue);
    GetValueBox->setPalette(blu);
    GetValueBar = crea<QSlider>(pannello, QStringLiteral("GetValueBar"), 870, 420, 3615, 510);
    GetValueBar->setOrientation(Qt::Horizontal);
    Resize_Horz = crea<QCheckBox>(pannello, QStringLiteral("Resize_Horz"), 120, 990, 2010, 255);
    OK = crea<QPushButton>(this, QStringLiteral("OK"), 2130, 1440, 1200, 375);
    Cancel = crea<QPushButton>(this, QStringLiteral("Cancel"), 3330, 1440, 1200, 375);
    OK->setAutoDefault(false);
    Cancel->setAutoDefault(false);
    setCaption(testo(314));
    OK->setText(testo(74));
    Cancel->setText(testo(25));
    Resize_Horz->setText(testo(87));
    connect(OK, &QPushButton::clicked, this, &GetValue::OK_Click);
    connect(Cancel, &QPushButton::clicked, this, &GetValue::Cancel_Click);
    Cancel->setShortcut(Qt::Key_Escape);
    connect(GetValueBar, &QSlider::valueChanged, this, &GetValue::GetValueBar_Change);
    connect(GetValueBox, &QLineEdit::textChanged, this, &GetValue::GetValueBox_Change);
}

void GetValue::InitTheForm(const QString &title, const QString &unit, int maximum, int minimum,
                           int start, int largeStep, int smallStep, bool showBox)
{
    setCaption(title);
    GetValueType->setText(unit);
    // The range has to come before the value, because a slider clamps setValue to its present
    // range: with the default 0 to 99, a start of 200 would end up as 99.
    GetValueBar->setRange(minimum, maximum);
    GetValueBar->setValue(start);
    GetValueBox->setText(QString::number(start));
    GetValueBar->setPageStep(largeStep);
    GetValueBar->setSingleStep(smallStep);
    result_ = false;
    Resize_Horz->setChecked(true);
    Resize_Horz->setVisible(showBox);
    // The presets above fire the change handlers, which may leave a guard set; clearing both here
    // lets the user's first action through.
    guardiaBox_ = guardiaBarra_ = false;
    centra(*this);
}

std::int16_t GetValue::GetResizeHorz() const
{
    // True is passed on as -1 and false as 0, the same convention as UserResult.
    return Resize_Horz->isChecked() ? -1 : 0;
}

void GetValue::Form_Activate()
{
    GetValueBox->setFocus();
}

// Copies the bar to the box. guardiaBarra_ is up during setText, whose textChanged runs
// GetValueBox_Change at once, so the text is not sent back to the bar. When the change came from
// typing, guardiaBox_ is up and the text stays as typed: "007" moves the bar to 7 without being
// rewritten.
void GetValue::GetValueBar_Change()
{
    if (!guardiaBox_) {
        guardiaBarra_ = true;
        GetValueBox->setText(QString::number(GetValueBar->value()));
    }
    guardiaBox_ = false;
}

// The opposite direction: text that parses within the bar's range moves the bar, and anything
// else, such as a half-typed number below the minimum, leaves it alone.
void GetValue::GetValueBox_Change()
{
    int v = 0;
    if (!guardiaBarra_) {
        guardiaBox_ = true;
        if (NumeroDigitato(GetValueBox->text(), GetValueBar->minimum(), GetValueBar->maximum(), v))
            GetValueBar->setValue(v);
    }
    guardiaBarra_ = false;
}

void GetValue::OK_Click()
{
    int v = 0;
    if (!NumeroDigitato(GetValueBox->text(), GetValueBar->minimum(), GetValueBar->maximum(), v))
        return;
    result_ = true;
    // The answer is the bar's value; the parsed v just decides whether the dialog may close.
    amount_ = std::int16_t(GetValueBar->value());
    Hide();
}

void GetValue::Cancel_Click()
{
    Hide();
}

// --- GetFilter ---

GetFilter::GetFilter() : ui::Form(ui::FormKind::Dialog)
{
    impostaDialogo(*this, 4500, 2775);
    auto *pannello = crea<QFrame>(this, QStringLiteral("SSPanel1"), 0, 0, 4485, 2385);
    pannello->setFrameShape(QFrame::Panel);
    pannello->setFrameShadow(QFrame::Raised);
    Label1 = crea<QLabel>(pannello, QStringLiteral("Label1"), 210, 180, 2550, 255);
    FilterBox = crea<QListWidget>(pannello, QStringLiteral("FilterBox"), 180, 450, 4035, 1620);
    Label1->setBuddy(FilterBox);
    QPalette blu = FilterBox->palette();
    blu.setColor(QPalette::Text, Qt::blue);
    FilterBox->setPalette(blu);
    OK = crea<QPushButton>(this, QStringLiteral("OK"), 2070, 2400, 1200, 375);
    Cancel = crea<QPushButton>(this, QStringLiteral("Cancel"), 3270, 2400, 1200, 375);
    OK->setAutoDefault(false);
    Cancel->setAutoDefault(false);
    setCaption(testo(313));
    OK->setText(testo(74));
    Cancel->setText(testo(25));
    Label1->setText(testo(107));
    connect(OK, &QPushButton::clicked, this, &GetFilter::OK_Click);
    connect(Cancel, &QPushButton::clicked, this, &GetFilter::Cancel_Click);
    Cancel->setShortcut(Qt::Key_Escape);
    // The selection is tracked as it moves, before any OK. Clearing the list reports row -1, which
    // is stored as 0.
    connect(FilterBox, &QListWidget::currentRowChanged, this,
            [this](int r) { amount_ = std::int16_t(std::max(r, 0)); });
    connect(FilterBox, &QListWidget::itemDoubleClicked, this, [this] { OK_Click(); });
}

void GetFilter::InitTheForm(const QString &title, const QString &entries)
{
    setCaption(title);
    result_ = false;
    FilterBox->clear();
    // The answer is the position in this list, counted from 0: with "A;B;C", picking C gives 2.
    // Empty parts are kept, so "A;;C" shows a blank second row and C is still 2, and an empty
    // string gives one blank row.
    FilterBox->addItems(entries.split(QLatin1Char(';')));
    amount_ = 0;
    FilterBox->setCurrentRow(0);
    centra(*this);
}

void GetFilter::OK_Click()
{
    result_ = true;
    amount_ = std::int16_t(std::max(FilterBox->currentRow(), 0));
    Hide();
}

void GetFilter::Cancel_Click()
{
    Hide();
}

// --- Resize ---

Resize::Resize() : ui::Form(ui::FormKind::Dialog)
{
    impostaDialogo(*this, 4650, 2700);
    Frame1 = crea<QGroupBox>(this, QStringLiteral("Frame1"), 195, 120, 4200, 750);
    Value1Bar = crea<QScrollBar>(Frame1, QStringLiteral("Value1Bar"), 120, 330, 2985, 240);
    Value1Box = crea<QLineEdit>(Frame1, QStringLiteral("Value1Box"), 3180, 300, 900, 285);
    Frame2 = crea<QGroupBox>(this, QStringLiteral("Frame2"), 195, 990, 4200, 750);
    Value2Bar = crea<QScrollBar>(Frame2, QStringLiteral("Value2Bar"), 120, 330, 2985, 240);
    Value2Box = crea<QLineEdit>(Frame2, QStringLiteral("Value2Box"), 3180, 300, 900, 285);
    for (QScrollBar *b : {Value1Bar, Value2Bar})
        b->setOrientation(Qt::Horizontal);
    AspectRatioBox = crea<QCheckBox>(this, QStringLiteral("AspectRatioBox"), 195, 1890, 3000, 255);
    ResampleBox = crea<QCheckBox>(this, QStringLiteral("ResampleBox"), 3255, 1890, 1200, 255);
    ResampleBox->hide();
    OK = crea<QPushButton>(this, QStringLiteral("OK"), 2430, 2280, 1110, 375);
    Cancel = crea<QPushButton>(this, QStringLiteral("Cancel"), 3540, 2280, 1050, 375);
    OK->setText(testo(74));
    Cancel->setText(testo(25));
    AspectRatioBox->setText(testo(414));
    ResampleBox->setText(testo(82));
    connect(OK, &QPushButton::clicked, this, &Resize::OK_Click);
    connect(Cancel, &QPushButton::clicked, this, &Resize::Cancel_Click);
    Cancel->setShortcut(Qt::Key_Escape);
    connect(Value1Bar, &QScrollBar::valueChanged, this, [this] { barra(0); });
    connect(Value2Bar, &QScrollBar::valueChanged, this, [this] { barra(1); });
    connect(Value1Box, &QLineEdit::textChanged, this, [this] { casella(0); });
    connect(Value2Box, &QLineEdit::textChanged, this, [this] { casella(1); });
    connect(AspectRatioBox, &QCheckBox::clicked, this, &Resize::AspectRatioBox_Click);
    // Without an active image window the size stays 1 by 1 until Dimensioni is called. InitTheForm
    // works from these sides, so Dimensioni has to come before it.
    if (Viewer *v = LEAD::FinestraAttiva())
        Dimensioni(v->immagine().BitmapWidth(), v->immagine().BitmapHeight());
}

void Resize::Dimensioni(int larghezza, int altezza)
{
    // Both sides serve as divisors in the proportions, so neither may be 0.
    w_ = std::max(larghezza, 1);
    h_ = std::max(altezza, 1);
}

void Resize::InitTheForm(int mode)
{
    result_ = false;
    mode_ = mode;
    // Raised guards swallow the signals of the presets. A fresh bar stands at 0, so a range
    // starting at 1 already moves it and fires barra before any size is set.
    guardiaBox_[0] = guardiaBox_[1] = guardiaBarra_[0] = guardiaBarra_[1] = true;
    if (mode == 0) {
        setCaption(testo(527));
        Frame1->setTitle(testo(401));
        Frame2->setTitle(testo(151));
        // A side that the bars cannot hold is brought within them (an image wider than 16384
        // pixels, or so wide that its proportional height rounds below 1).
        Value1Bar->setRange(1, 16384);
        // The largest height is the one that goes with a width of 16384: a 4000 by 3000 image
        // gives 3000 * 16384 / 4000 = 12288. A 100 by 1000 image would give 163840 and is capped
        // at 32767, and a 40000 by 1 image would give 0 and is raised to 1.
        Value2Bar->setRange(1, std::max(1, limitato(double(h_) * 16384 / w_)));
        for (QScrollBar *b : {Value1Bar, Value2Bar}) {
            b->setPageStep(100);
            b->setSingleStep(10);
        }
        // The box guards come down so that the values set next are written to the boxes; the bar
        // guards stay up so that those texts are not parsed back.
        guardiaBox_[0] = guardiaBox_[1] = false;
        Value1Bar->setValue(std::clamp(w_, 1, 16384));
        Value2Bar->setValue(std::clamp(h_, 1, Value2Bar->maximum()));
        // A bar that already stands at the value, such as 1 after setRange, emits no signal, so
        // the texts are also written directly.
        Value1Box->setText(QString::number(Value1Bar->value()));
        Value2Box->setText(QString::number(Value2Bar->value()));
        ResampleBox->setChecked(false);
        AspectRatioBox->setChecked(true);
        // setChecked does not emit clicked, so the handler is called by hand to bring the height
        // in line with the width.
        AspectRatioBox_Click();
    } else {
        setCaption(QStringLiteral("Rilevazione intensità"));
        ResampleBox->hide();
        AspectRatioBox->hide();
        // Clearing the box makes the two bars independent, since barra and casella call deriva
        // only while it is checked.
        AspectRatioBox->setChecked(false);
        Frame1->setTitle(QStringLiteral("bassa"));
        Frame2->setTitle(QStringLiteral("alta"));
        for (QScrollBar *b : {Value1Bar, Value2Bar}) {
            b->setRange(0, 255);
            b->setPageStep(10);
            b->setSingleStep(1);
            b->setValue(128);
        }
        Value1Box->setText(QStringLiteral("128"));
        Value2Box->setText(QStringLiteral("128"));
    }
    guardiaBox_[0] = guardiaBox_[1] = guardiaBarra_[0] = guardiaBarra_[1] = false;
    centra(*this);
}

void Resize::Form_Activate()
{
    Value1Box->setFocus();
}

// Index 0 is the first pair of bar and box, 1 the second. Each pair has its own two guards, so
// changing one pair through deriva does not disturb the guard of the other.
void Resize::barra(int i)
{
    QScrollBar *b = i ? Value2Bar : Value1Bar;
    QLineEdit *box = i ? Value2Box : Value1Box;
    if (!guardiaBox_[i]) {
        guardiaBarra_[i] = true;
        box->setText(QString::number(b->value()));
        if (AspectRatioBox->isChecked())
            deriva(i);
    }
    guardiaBox_[i] = false;
}

// Moves the bar from typed text. deriva is called here as well because barra, run by setValue
// while guardiaBox_ is up, skips its own call.
void Resize::casella(int i)
{
    QScrollBar *b = i ? Value2Bar : Value1Bar;
    QLineEdit *box = i ? Value2Box : Value1Box;
    int v = 0;
    if (!guardiaBarra_[i]) {
        guardiaBox_[i] = true;
        if (NumeroDigitato(box->text(), b->minimum(), b->maximum(), v)) {
            b->setValue(v);
            if (AspectRatioBox->isChecked())
                deriva(i);
        }
    }
    guardiaBarra_[i] = false;
}

// Moves the other bar in proportion, which runs that bar's barra and so derives back again; the
// exchange ends once the computed value already stands. On a 1000 by 100 image set to 500 by 50,
// dragging the width to 123 gives height 12, that gives width 120, and 120 gives 12 again, so it
// settles at 120 by 12.
void Resize::deriva(int i)
{
    QScrollBar *da = i ? Value2Bar : Value1Bar;
    QScrollBar *a = i ? Value1Bar : Value2Bar;
    const double rapporto = i ? double(w_) / h_ : double(h_) / w_;
    const int v = limitato(da->value() * rapporto);
    // A result outside the other bar's range is dropped: on that same image a width of 4 gives
    // height 0, and the old height stays.
    if (v >= a->minimum() && v <= a->maximum() && v != a->value())
        a->setValue(v);
}

// Runs on ticking and on clearing alike, with the width leading: for an 800 by 600 image and a
// width of 400 the height becomes 300. Outside mode 0 it must return early, or the second bar
// would lose its 0 to 255 range.
void Resize::AspectRatioBox_Click()
{
    if (mode_ != 0)
        return;
    Value2Bar->setRange(1, std::max(1, limitato(double(h_) * 16384 / w_)));
    Value2Bar->setValue(std::max(1, limitato(Value1Bar->value() * double(h_) / w_)));
}

// Reads the bars, not the texts, and fills the values after a Cancel too, so confirmed has to be
// tested first.
void Resize::GetResults(std::int16_t &confirmed, std::int16_t &value1, std::int16_t &value2,
                        std::int16_t &resample) const
{
    confirmed = result_ ? -1 : 0;
    value1 = std::int16_t(Value1Bar->value());
    value2 = std::int16_t(Value2Bar->value());
    resample = ResampleBox->isChecked() ? -1 : 0;
}

void Resize::OK_Click()
{
    int a = 0, b = 0;
    // Both texts must be valid before the dialog closes; a and b serve just for this test.
    if (!NumeroDigitato(Value1Box->text(), Value1Bar->minimum(), Value1Bar->maximum(), a) ||
        !NumeroDigitato(Value2Box->text(), Value2Bar->minimum(), Value2Bar->maximum(), b))
        return;
    result_ = true;
    Hide();
}

void Resize::Cancel_Click()
{
    Hide();
}

// --- ColorRes ---

namespace
{

// Must stay in ascending order, because Prepara takes the first depth that is large enough.
const int kBits[] = {1, 4, 8, 16, 24, 32};
// Gives the button index for each row, paired by position with testiDither: row 1 is Dithering(3),
// labelled Burkes. GetDither returns this index, not the row.
const int kDither[] = {0, 3, 1, 2, 4, 5, 6, 7};

// The depths that a file format can hold, by the control's format codes.
QList<int> profonditaDelFormato(int formato)
{
    switch (formato) {
    case 1:
    case 14:
    case 56:
    case 74:
    case 75:
    case 55:
        return {1, 4, 8, 24};
    case 2:
    case 16:
        return {8};
    case 3:
    case 18:
    case 19:
    case 50:
    case 51:
    case 52:
    case 66:
    case 67:
    case 68:
    case 69:
    case 70:
        return {1};
    case 4:
        return {8, 16, 24};
    case 5:
    case 76:
        return {1, 8, 24};
    case 6:
        return {1, 4, 8, 16, 24};
    case 10:
    case 15:
    case 30:
        return {8, 24};
    case 11:
        return {24};
    case 54:
        return {1, 4, 8};
    default:
        // An unknown format, including the 0 used when there is no file information, allows no
        // depth, so Prepara disables all the depth buttons.
        return {};
    }
}

} // namespace

ColorRes::ColorRes() : ui::Form(ui::FormKind::Dialog)
{
    impostaDialogo(*this, 5790, 3255);
    BPP = crea<QGroupBox>(this, QStringLiteral("BPP"), 180, 90, 1425, 2475);
    // Radio buttons exclude each other within one parent. Palette_5 is spread over two frames, 0
    // and 4 in this one and 1, 2 and 8 in the next, so each frame keeps its own choice and
    // GetPalette picks the frame that applies.
    PalOpts1 = crea<QGroupBox>(this, QStringLiteral("PalOpts1"), 1650, 90, 1800, 1140);
    PalOpts = crea<QGroupBox>(this, QStringLiteral("PalOpts"), 1650, 1290, 1800, 1290);
    DithMethod = crea<QGroupBox>(this, QStringLiteral("DithMethod"), 3510, 90, 2220, 2475);
    PalOpts1->setTitle(MainApi::Testo(663));
    PalOpts->setTitle(MainApi::Testo(664));
    DithMethod->setTitle(MainApi::Testo(665));
    // Row 0 starts 240 twips down and each further row 270 lower, so row 2 is at 780. The width of
    // 100 is provisional; the button is then stretched to its frame less 150 twips.
    auto opzione = [](QGroupBox *g, const char *nome, int i, const QString &t, int riga) {
        auto *o = crea<QRadioButton>(g, ui::arrayName(QString::fromLatin1(nome), i), 100,
                                     240 + riga * 270, 100, 255);
        o->setText(t);
        o->resize(g->width() - toPixels(150), o->height());
        return o;
    };
    // The depths in the program's language (one "bit", several "bit" or "bits").
    const char *profondita[] = {"&1 ", "&4 ", "&8 ", "1&6 ", "&24 ", "&32 "};
    for (int k = 0; k < 6; ++k)
        opzione(BPP, "Bits", kBits[k],
                QLatin1String(profondita[k]) + MainApi::Testo(k == 0 ? 673 : 721), k);
    // Hidden but still needed: Prepara checks it for images deeper than 24 bits, and the loops
    // over kBits look it up.
    Bits(32)->hide();
    opzione(PalOpts1, "Palette_5", 4, MainApi::Testo(666), 0);
    opzione(PalOpts1, "Palette_5", 0, MainApi::Testo(667), 1);
    opzione(PalOpts, "Palette_5", 1, MainApi::Testo(668), 0);
    opzione(PalOpts, "Palette_5", 2, MainApi::Testo(669), 1);
    opzione(PalOpts, "Palette_5", 8, MainApi::Testo(670), 2);
    // The methods other than none and ordered are named after their authors.
    const QString testiDither[] = {
        MainApi::Testo(671),       QStringLiteral("&Burkes"), QStringLiteral("&Floyd Stein"),
        QStringLiteral("&Stucki"), QStringLiteral("S&ierra"), QStringLiteral("S&tevenson Arce"),
        QStringLiteral("&Jarvis"), MainApi::Testo(672)};
    for (int k = 0; k < 8; ++k)
        opzione(DithMethod, "Dithering", kDither[k], testiDither[k], k);
    OK = crea<QPushButton>(this, QStringLiteral("OK"), 3300, 2760, 1200, 375);
    Cancel = crea<QPushButton>(this, QStringLiteral("Cancel"), 4530, 2760, 1200, 375);
    connect(OK, &QPushButton::clicked, this, &ColorRes::OK_Click);
    connect(Cancel, &QPushButton::clicked, this, &ColorRes::Cancel_Click);
    Cancel->setShortcut(Qt::Key_Escape);
    // b is captured by value, as the loop variable is gone when the click comes.
    for (int b : kBits)
        connect(Bits(b), &QRadioButton::clicked, this, [this, b] { Bits_Click(b); });
}

QRadioButton *ColorRes::Bits(int i) const
{
    return control<QRadioButton>(QStringLiteral("Bits"), i);
}

QRadioButton *ColorRes::Palette_5(int i) const
{
    return control<QRadioButton>(QStringLiteral("Palette_5"), i);
}

QRadioButton *ColorRes::Dithering(int i) const
{
    return control<QRadioButton>(QStringLiteral("Dithering"), i);
}

void ColorRes::Form_Load()
{
    Cancel->setText(testo(25));
    OK->setText(testo(74));
    BPP->setTitle(testo(471));
    setCaption(testo(536));
    if (Viewer *v = LEAD::FinestraAttiva()) {
        image::ImageControl &c = v->immagine();
        int formato = 0;
        // The control belongs to the viewer, so its error setting is saved and put back. A
        // non-zero result from GetFileInfo is handled here by leaving formato at 0.
        const bool errori = c.EnableMethodErrors();
        c.setEnableMethodErrors(false);
        if (!v->Filename.isEmpty() && c.GetFileInfo(v->Filename, 32000) == 0)
            formato = c.InfoFormat();
        c.setEnableMethodErrors(errori);
        Prepara(c.BitmapBits(), formato);
    }
}

// Sets the starting choices and clears the confirmation, so a reused dialog has to pass through
// here before it is shown again.
void ColorRes::Prepara(int bitsImmagine, int formato)
{
    // An image of a depth without an option (2 bits ...) starts on the next deeper one.
    const int *scelto =
        std::find_if(std::begin(kBits), std::end(kBits), [&](int b) { return b >= bitsImmagine; });
    // An image of 2 bits starts on 4, and one deeper than 32 falls back to 32.
    const int bits = scelto == std::end(kBits) ? 32 : *scelto;
    Bits(bits)->setChecked(true);
    // setChecked emits no clicked signal, so the dependent options are switched by hand.
    Bits_Click(bits);
    // One choice is preset in each palette frame. If a 24-bit image is then taken down to 8 bits,
    // Palette_5(1) is already checked.
    Palette_5(1)->setChecked(true);
    Palette_5(4)->setChecked(true);
    if (bitsImmagine > 8) {
        Dithering(0)->setChecked(true);
        for (int d : kDither)
            Dithering(d)->setEnabled(false);
        for (int p : {1, 2, 8})
            Palette_5(p)->setEnabled(false);
    } else {
        Dithering(1)->setChecked(true);
        Palette_5(0)->setEnabled(false);
        Palette_5(4)->setEnabled(false);
    }
    result_ = false;
    centra(*this);
    // Comes last and touches only the enabled state: the preset depth stays checked even if the
    // format does not allow it, and GetBits still returns it.
    const QList<int> ammesse = profonditaDelFormato(formato);
    for (int b : kBits)
        Bits(b)->setEnabled(ammesse.contains(b));
}

// Up to 8 bits the dithering methods and palettes 1, 2 and 8 are open; above that, only 0 and 4
// are. Disabling a button does not uncheck it, so the choices return when the user switches back.
void ColorRes::Bits_Click(int i)
{
    const bool palette = i <= 8;
    for (int d : kDither)
        Dithering(d)->setEnabled(palette);
    for (int p : {1, 2, 8})
        Palette_5(p)->setEnabled(palette);
    Palette_5(0)->setEnabled(!palette);
    Palette_5(4)->setEnabled(!palette);
}

std::int16_t ColorRes::GetBits() const
{
    for (int b : {1, 4, 8, 16, 24})
        if (Bits(b)->isChecked())
            return std::int16_t(b);
    // Reached when none of the depths above is checked, which includes the hidden 32-bit button
    // being selected.
    return 32;
}

// The depth decides which frame counts, because both hold a checked button: at 24 bits the answer
// is 0 or 4 whatever the other frame shows, and at 8 bits it is 1, 2 or 8.
std::int32_t ColorRes::GetPalette() const
{
    if (GetBits() > 8)
        return Palette_5(0)->isChecked() ? 0 : 4;
    if (Palette_5(1)->isChecked())
        return 1;
    return Palette_5(2)->isChecked() ? 2 : 8;
}

// Returns the checked method even while the buttons are disabled: an 8-bit image starts on 1, and
// switching to 24 bits still gives 1.
std::int32_t ColorRes::GetDither() const
{
    for (int d = 0; d <= 7; ++d)
        if (Dithering(d)->isChecked())
            return d;
    return 0;
}

void ColorRes::OK_Click()
{
    result_ = true;
    Hide();
}

void ColorRes::Cancel_Click()
{
    Hide();
}

// --- OpenOpts ---

namespace
{
// Indexed by resolution number, 0 to 5, so the order must match the loop in risoluzioni.
const char *const kRisoluzioniPCD[] = {"64 x 96",   "128 x 192",   "256 x 384",
                                       "512 x 768", "1024 x 1536", "2048 x 3072"};
} // namespace

OpenOpts::OpenOpts() : ui::Form(ui::FormKind::Dialog)
{
    impostaDialogo(*this, 2730, 3120);
    // Replaces the flags just set by impostaDialogo with the same ones less the close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *pannello = crea<QFrame>(this, QStringLiteral("SSPanel1"), 0, 0, 2715, 2475);
    pannello->setFrameShape(QFrame::Panel);
    pannello->setFrameShadow(QFrame::Raised);
    Frame1 = crea<QGroupBox>(pannello, QStringLiteral("Frame1"), 195, 135, 2265, 1380);
    const struct {
        int i, x, y;
        const char *t;
    } bit[] = {{0, 120, 240, nullptr},  {1, 120, 510, "&1 "},    {4, 120, 780, "&4 "},
               {8, 120, 1050, "&8 "},   {16, 1320, 510, "1&6 "}, {24, 1320, 780, "&24 "},
               {32, 1320, 1050, "&32 "}};
    for (const auto &b : bit) {
        // The first row has the frame's width to itself.
        auto *o = crea<QRadioButton>(Frame1, ui::arrayName(QStringLiteral("Bit"), b.i), b.x, b.y,
                                     b.i == 0     ? 2000
                                     : b.x == 120 ? 1150
                                                  : 900,
                                     255);
        // The file's own depth, or a depth in bits, in the program's language.
        o->setText(b.t ? QLatin1String(b.t) + testo(673) : testo(723));
        // The index is copied into the lambda, since the table is local to the constructor.
        connect(o, &QRadioButton::clicked, this, [this, i = b.i] { BIT_Click(i); });
    }
    PCDLabel = crea<QLabel>(pannello, QStringLiteral("PCDLabel"), 180, 1590, 2175, 225);
    PCDLabel->setText(testo(724));
    PCDResBox = crea<QComboBox>(pannello, QStringLiteral("PCDResBox"), 180, 1830, 2175, 315);
    PCDLabel->setBuddy(PCDResBox);
    // activated fires for the user's choices and not for setCurrentIndex, so InitTheForm passes on
    // the first resolution itself.
    connect(PCDResBox, &QComboBox::activated, this, [this](int i) {
        const QList<int> r = risoluzioni();
        if (lead_ && i >= 0 && i < r.size())
            lead_->setPCDRes(r[i]);
    });
    auto *pannello2 = crea<QFrame>(this, QStringLiteral("SSPanel2"), 0, 2490, 2715, 615);
    pannello2->setFrameShape(QFrame::Panel);
    pannello2->setFrameShadow(QFrame::Raised);
    OK = crea<QPushButton>(this, QStringLiteral("OK"), 120, 2610, 1230, 375);
    OK->setText(QStringLiteral("&OK"));
    Cancel = crea<QPushButton>(this, QStringLiteral("Cancel"), 1350, 2610, 1260, 375);
    Cancel->setShortcut(Qt::Key_Escape);
    // These three are hidden and act as storage: InitTheForm presets them and GetOptions reads
    // them back.
    PaintWhileLoad = crea<QCheckBox>(this, QStringLiteral("PaintWhileLoad"), 0, 0, 10, 10);
    LoadStampCheck = crea<QCheckBox>(this, QStringLiteral("LoadStampCheck"), 0, 0, 10, 10);
    PageNumberBox = crea<QLineEdit>(this, QStringLiteral("PageNumberBox"), 930, 4230, 500, 285);
    for (QWidget *w :
         {static_cast<QWidget *>(PaintWhileLoad), static_cast<QWidget *>(LoadStampCheck),
          static_cast<QWidget *>(PageNumberBox)})
        w->hide();
    connect(OK, &QPushButton::clicked, this, &OpenOpts::OK_Click);
    connect(Cancel, &QPushButton::clicked, this, &OpenOpts::Cancel_Click);
    connect(LoadStampCheck, &QCheckBox::clicked, this, &OpenOpts::LoadStampCheck_Click);
    lead_ = new image::ImageControl(this);
}

QRadioButton *OpenOpts::Bit(int i) const
{
    return control<QRadioButton>(QStringLiteral("Bit"), i);
}

void OpenOpts::Form_Load()
{
    setCaption(testo(157));
    Frame1->setTitle(testo(446));
    Cancel->setText(testo(273));
    centra(*this);
}

// Lists the available resolution numbers in ascending order; a row of the combo box is a position
// in this list. If 1, 2 and 4 are available, the third row reads "1024 x 1536" and stands for 4.
QList<int> OpenOpts::risoluzioni() const
{
    QList<int> r;
    for (int i = 0; i <= 5; ++i)
        if (lead_->IsPCDResAvailable(i))
            r << i;
    return r;
}

void OpenOpts::InitTheForm(const QString &file, bool paintWhileLoad)
{
    lead_->setEnableMethodErrors(false);
    // A file that cannot be examined counts as no Photo CD.
    formato_ = lead_->GetFileInfo(file, 1) == 0 ? lead_->InfoFormat() : 0;
    confirmed_ = false;
    PCDLabel->setEnabled(false);
    PCDResBox->setEnabled(false);
    PaintWhileLoad->setChecked(paintWhileLoad);
    PageNumberBox->setText(QStringLiteral("1"));
    Bit(0)->setChecked(true);
    bits_ = 0;
    LoadStampCheck->setChecked(false);
    PCDResBox->clear();
    // For other formats the resolution list stays empty and disabled.
    if (formato_ != 57)
        return;
    PCDLabel->setEnabled(true);
    PCDResBox->setEnabled(true);
    const QList<int> r = risoluzioni();
    for (int i : r)
        PCDResBox->addItem(QString::fromLatin1(kRisoluzioniPCD[i]));
    if (!r.isEmpty()) {
        PCDResBox->setCurrentIndex(0);
        lead_->setPCDRes(r.first());
    }
}

void OpenOpts::GetOptions(bool &confirmed, bool &paintWhileLoad, std::int16_t &bits,
                          std::int16_t &page, bool &loadStamp, std::int16_t &pcdRes) const
{
    confirmed = confirmed_;
    paintWhileLoad = PaintWhileLoad->isChecked();
    bits = bits_;
    int p = 1;
    // Text that gives no valid page, such as "0" or letters, counts as page 1.
    page = NumeroDigitato(PageNumberBox->text(), 1, 32767, p) ? std::int16_t(p) : 1;
    loadStamp = LoadStampCheck->isChecked();
    if (formato_ != 57) {
        pcdRes = 1;
        return;
    }
    const QList<int> r = risoluzioni();
    const int i = PCDResBox->currentIndex();
    if (i >= 0 && i < r.size())
        pcdRes = std::int16_t(r[i]);
}

void OpenOpts::OK_Click()
{
    confirmed_ = true;
    Hide();
}

void OpenOpts::Cancel_Click()
{
    Hide();
}

void OpenOpts::BIT_Click(int i)
{
    // 0 stands for the file's own depth.
    bits_ = std::int16_t(i);
}

// While the stamp is wanted, the depth is held at 0 and the other depths are disabled. bits_ is
// set alongside each setChecked because that call does not run BIT_Click.
void OpenOpts::LoadStampCheck_Click()
{
    const bool spuntata = LoadStampCheck->isChecked();
    if (spuntata) {
        // Saved before bits_ is zeroed: with 8 chosen, ticking keeps 8 here and clearing the box
        // brings it back.
        ricordati_ = bits_;
        Bit(0)->setChecked(true);
        bits_ = 0;
    } else {
        Bit(ricordati_)->setChecked(true);
        bits_ = ricordati_;
    }
    for (int i : {1, 4, 8, 16, 24, 32})
        Bit(i)->setEnabled(!spuntata);
}
