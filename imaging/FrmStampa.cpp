/*
 * Asks how to print the active image and starts the printing. The three options only change which
 * boxes are enabled; the choice is read in frmStampaOK_Click, which stores it as a word in
 * LEAD::ModoStampa before calling LEAD::StampaImmagine. For a custom size, frmstampaopzione_Click
 * must run first: it obtains the printable area and the image's proportions, which controlla then
 * uses to check one box and recompute the other. The boxes hold centimetres, while the printable
 * sides are kept in inches.
 */
#include "imaging/FrmStampa.h"

#include "common/Errori.h"
#include "common/MainApi.h"
#include "imaging/Controlli.h"
#include "imaging/LEAD.h"
#include "imaging/Viewer.h"
#include "platform/image/ImageControl.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace
{

using imaging::crea;
using ui::toPixels;

QLocale localeNumeri()
{
    // Without this option a large number would be written with thousands separators.
    QLocale l = QLocale::system();
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

} // namespace

FrmStampa::FrmStampa() : ui::Form(ui::FormKind::Dialog)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(toPixels(4800), toPixels(2520));
    QFont grassetto = font();
    grassetto.setBold(true);
    setFont(grassetto);
    auto *pannello = crea<QFrame>(this, "SSPanel1", 30, 0, 4755, 2055);
    pannello->setFrameShape(QFrame::Panel);
    pannello->setFrameShadow(QFrame::Raised);
    Frame1 = crea<QGroupBox>(this, "Frame1", 150, 90, 4515, 1815);
    frmstampaadatta = crea<QRadioButton>(Frame1, "frmstampaadatta", 240, 270, 4155, 255);
    frmstamparisoluzione = crea<QRadioButton>(Frame1, "frmstamparisoluzione", 240, 660, 4155, 255);
    frmstampaopzione = crea<QRadioButton>(Frame1, "frmstampaopzione", 240, 1050, 1800, 255);
    Label1 = crea<QLabel>(Frame1, "Label1", 2070, 1080, 1170, 255);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    frmStampalargh = crea<QLineEdit>(Frame1, "frmStampalargh", 3330, 1050, 900, 285);
    Label2 = crea<QLabel>(Frame1, "Label2", 2070, 1440, 1170, 255);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    frmStampaalt = crea<QLineEdit>(Frame1, "frmStampaalt", 3330, 1410, 900, 285);
    // The two size boxes take the form's bold font, with blue text.
    for (QLineEdit *box : {frmStampalargh, frmStampaalt}) {
        QPalette blu = box->palette();
        blu.setColor(QPalette::Text, Qt::blue);
        box->setPalette(blu);
        box->setFont(font());
    }
    frmStampaOK = crea<QPushButton>(this, "frmStampaOK", 2010, 2070, 915, 435);
    frmStampaOpzioni = crea<QPushButton>(this, "frmStampaOpzioni", 2940, 2070, 915, 435);
    frmStampaEsci = crea<QPushButton>(this, "frmStampaEsci", 3870, 2070, 915, 435);
    // Enter in a size box ends the editing and so checks the size; without auto default it does
    // not also press a button.
    for (QPushButton *b : {frmStampaOK, frmStampaOpzioni, frmStampaEsci})
        b->setAutoDefault(false);
    frmstampaadatta->setChecked(true);
    // Brings the boxes in line with the option just checked, which needs no size.
    caselle(false);
    connect(frmstampaadatta, &QRadioButton::clicked, this, &FrmStampa::frmstampaadatta_Click);
    connect(frmstamparisoluzione, &QRadioButton::clicked, this,
            &FrmStampa::frmstamparisoluzione_Click);
    connect(frmstampaopzione, &QRadioButton::clicked, this, &FrmStampa::frmstampaopzione_Click);
    // editingFinished comes on Enter as well as when the focus leaves, so both lead to the check.
    connect(frmStampaalt, &QLineEdit::editingFinished, this, &FrmStampa::frmStampaalt_LostFocus);
    connect(frmStampalargh, &QLineEdit::editingFinished, this,
            &FrmStampa::frmStampalargh_LostFocus);
    connect(frmStampaOpzioni, &QPushButton::clicked, this, &FrmStampa::frmStampaOpzioni_Click);
    connect(frmStampaOK, &QPushButton::clicked, this, &FrmStampa::frmStampaOK_Click);
    connect(frmStampaEsci, &QPushButton::clicked, this, &FrmStampa::frmStampaEsci_Click);
}

void FrmStampa::Form_Load()
{
    setCaption(MainApi::Testo(573));
    Frame1->setTitle(MainApi::Testo(446));
    frmstampaadatta->setText(MainApi::Testo(22));
    frmstamparisoluzione->setText(MainApi::Testo(111));
    frmstampaopzione->setText(MainApi::Testo(37));
    Label1->setText(MainApi::Testo(401));
    Label2->setText(MainApi::Testo(151));
    frmStampaOK->setText(MainApi::Testo(102));
    frmStampaOpzioni->setText(MainApi::Testo(75));
    frmStampaEsci->setText(MainApi::Testo(44));
}

QString FrmStampa::Centimetri(double cm)
{
    return localeNumeri().toString(cm, 'f', 2);
}

bool FrmStampa::LeggiCentimetri(const QLineEdit *box, double &cm)
{
    bool ok = false;
    cm = localeNumeri().toDouble(box->text().trimmed(), &ok);
    // QLocale also reads words such as "nan" and "inf" as numbers. A NaN would slip through the
    // comparisons in controlla, since each of them would be false.
    return ok && std::isfinite(cm);
}

void FrmStampa::caselle(bool attive)
{
    for (QWidget *w :
         std::initializer_list<QWidget *>{Label1, Label2, frmStampalargh, frmStampaalt})
        w->setEnabled(attive);
}

void FrmStampa::frmstampaadatta_Click()
{
    caselle(false);
}

void FrmStampa::frmstamparisoluzione_Click()
{
    caselle(false);
}

void FrmStampa::frmstampaopzione_Click()
{
    caselle(true);
    Viewer *v = LEAD::FinestraAttiva();
    // Without an image there are no proportions to work from, so the boxes are left as they are.
    if (!v || !v->immagine().HasBitmap())
        return;
    LEAD::AreaStampabile(PrintPaperWidth, PrintPaperHeight);
    const double w = v->immagine().BitmapWidth(), h = v->immagine().BitmapHeight();
    FactorImage = float(w / h);
    // The largest whole enlargement at 300 pixels an inch that fits the printable side; the other
    // box is derived from the first box's two decimals.
    double letto = 0;
    // The longer side leads and the other follows from it; a square image takes the height branch.
    if (FactorImage > 1) {
        // With 8 printable inches and an image of 1000 x 800 pixels, n is floor(2400 / 1000) = 2
        // and the width 2.54 * 1000 * 2 / 300, shown as 16.93. The height is then 16.93 / 1.25,
        // shown as 13.54.
        const double n = std::floor(PrintPaperWidth * 300 / w);
        frmStampalargh->setText(Centimetri(2.54 * w * n / 300));
        LeggiCentimetri(frmStampalargh, letto);
        frmStampaalt->setText(Centimetri(letto / FactorImage));
    } else {
        const double n = std::floor(PrintPaperHeight * 300 / h);
        frmStampaalt->setText(Centimetri(2.54 * h * n / 300));
        LeggiCentimetri(frmStampaalt, letto);
        frmStampalargh->setText(Centimetri(letto * FactorImage));
    }
}

// Checks one box and, if its size is accepted, rewrites the other. The result is false only when
// the size was refused and the message shown.
bool FrmStampa::controlla(QLineEdit *box, bool altezza)
{
    // The message box takes the focus from the field, which can signal the end of editing again;
    // the flag stops a second message. A disabled box is not in use, so its content does not
    // matter.
    if (controllando_ || !box->isEnabled())
        return true;
    double v = 0;
    const bool numero = LeggiCentimetri(box, v);
    const float limite = altezza ? PrintPaperHeight : PrintPaperWidth;
    // The limit itself is refused: with 8 inches, 20.32 cm gives 8 and fails, while 20.30 cm gives
    // about 7.99 and passes. The cast to float makes both sides of the comparison equally precise.
    if (!numero || v <= 0 || float(v / 2.54) >= limite) {
        controllando_ = true;
        ui::MsgBox(MainApi::Testo(242), ui::vbOKOnly, ui::ProductName);
        // The focus moves back while the flag is still set, because the other box may lose it here
        // and would then start a check of its own.
        box->setFocus();
        controllando_ = false;
        return false;
    }
    // The factor is 0 until the custom option has measured an image, and dividing by it would be
    // meaningless. With 1.5, a height of 10 gives a width of 15.00. setText does not emit
    // editingFinished, so the two boxes cannot keep triggering each other.
    if (FactorImage > 0) {
        if (altezza)
            frmStampalargh->setText(Centimetri(v * FactorImage));
        else
            frmStampaalt->setText(Centimetri(v / FactorImage));
    }
    return true;
}

bool FrmStampa::frmStampaalt_LostFocus()
{
    return controlla(frmStampaalt, true);
}

bool FrmStampa::frmStampalargh_LostFocus()
{
    return controlla(frmStampalargh, false);
}

void FrmStampa::frmStampaOpzioni_Click()
{
    ui::CommonDialog stampante;
    stampante.Flags = ui::cdlPDNoPageNums | ui::cdlPDNoSelection;
    stampante.Copies = 1;
    try {
        stampante.ShowPrinter();
    } catch (const ui::VbError &e) {
        // A cancel arrives here as an error with its own number and is no cause for a message.
        if (e.Number != ui::cdlCancel)
            Errori::Mostra(QStringLiteral("Error: '") + e.Description, e.Number, ui::vbOKOnly,
                           ui::ProductName);
    }
}

void FrmStampa::frmStampaOK_Click()
{
    // The buttons share one parent and so exclude each other, which leaves the custom option for
    // the last branch.
    if (frmstampaadatta->isChecked())
        LEAD::ModoStampa = QStringLiteral("ADATTA");
    else if (frmstamparisoluzione->isChecked())
        LEAD::ModoStampa = QStringLiteral("RISOLUZIONE");
    else
        LEAD::ModoStampa = QStringLiteral("CUSTOM");
    // Keeps the wait cursor until the method returns. The window stays open afterwards, so the
    // image can be printed again with another option.
    ui::WaitCursor attesa;
    LEAD::StampaImmagine();
}

void FrmStampa::frmStampaEsci_Click()
{
    Unload();
}
