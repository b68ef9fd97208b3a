/*
 * Lets the user pick the program's language from radio buttons or drawn flags, then applies and
 * stores it. Clicking a flag or a connected radio button only changes the selection and the state
 * of the accept button; nothing takes effect before cmdAccetta_Click. That handler reads the
 * checked radio button, turns it into a language number and closes the form. The accept button is
 * shared state: the option handlers enable it and give it a caption, while nonDisponibile disables
 * it.
 */
#include "shell/frmLingua.h"

#include "common/Lingua.h"
#include "common/MainApi.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"
#include "shell/ImmagineToolbar.h"

#include <QGroupBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

namespace
{

enum class Bandiera { Italia, Inghilterra, Francia, Germania, Spagna };

// The flags are drawn, 480 x 480 twips, as on a button of the size of an icon.
QPixmap bandiera(Bandiera b)
{
    const int lato = ui::toPixels(480);
    // The flag is two thirds as high as the square pixmap and centred in it, with transparent
    // bands above and below. A side of 30 gives a height of 20 and a top of 5.
    const int h = lato * 2 / 3;
    QPixmap p(lato, lato);
    p.fill(Qt::transparent);
    QPainter g(&p);
    const int top = (lato - h) / 2;
    const QRect r(0, top, lato, h);
    auto verticali = [&](QColor a, QColor b2, QColor c) {
        const int t = lato / 3;
        g.fillRect(QRect(0, top, t, h), a);
        // The middle band takes what the division leaves over, so no gap shows: a side of 32 gives
        // bands of 10, 12 and 10.
        g.fillRect(QRect(t, top, lato - 2 * t, h), b2);
        g.fillRect(QRect(lato - t, top, t, h), c);
    };
    switch (b) {
    case Bandiera::Italia:
        verticali(QColor(0, 146, 70), Qt::white, QColor(206, 43, 55));
        break;
    case Bandiera::Francia:
        verticali(QColor(0, 35, 149), Qt::white, QColor(237, 41, 57));
        break;
    case Bandiera::Germania:
        g.fillRect(QRect(0, top, lato, h / 3), Qt::black);
        // Here too the middle stripe absorbs the remainder: a height of 20 gives 6, 8 and 6.
        g.fillRect(QRect(0, top + h / 3, lato, h - 2 * (h / 3)), QColor(221, 0, 0));
        g.fillRect(QRect(0, top + h - h / 3, lato, h / 3), QColor(255, 206, 0));
        break;
    case Bandiera::Spagna:
        g.fillRect(r, QColor(170, 21, 27));
        g.fillRect(QRect(0, top + h / 4, lato, h / 2), QColor(241, 191, 0));
        break;
    case Bandiera::Inghilterra: {
        g.fillRect(r, QColor(1, 33, 105));
        // The thick diagonals end in the corners and would spill into the transparent bands
        // without this clip.
        g.setClipRect(r);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(QPen(Qt::white, h / 5.0));
        g.drawLine(r.topLeft(), r.bottomRight());
        g.drawLine(r.bottomLeft(), r.topRight());
        // Each red stroke goes over a wider white one, which leaves a white edge on both sides;
        // the upright cross below covers the diagonals in the same way.
        g.setPen(QPen(QColor(200, 16, 46), h / 15.0));
        g.drawLine(r.topLeft(), r.bottomRight());
        g.drawLine(r.bottomLeft(), r.topRight());
        // Smoothing serves only the diagonals; the upright bars are plain pixel rectangles.
        g.setRenderHint(QPainter::Antialiasing, false);
        g.fillRect(QRect(lato / 2 - h / 6, top, h / 3, h), Qt::white);
        g.fillRect(QRect(0, top + h / 2 - h / 6, lato, h / 3), Qt::white);
        g.fillRect(QRect(lato / 2 - h / 10, top, h / 5, h), QColor(200, 16, 46));
        g.fillRect(QRect(0, top + h / 2 - h / 10, lato, h / 5), QColor(200, 16, 46));
        break;
    }
    }
    g.setClipping(false);
    g.setPen(Qt::darkGray);
    g.setBrush(Qt::NoBrush);
    // A one-pixel outline is drawn one pixel wider and higher than its rectangle, so the rectangle
    // is reduced to keep the right and bottom edges inside the flag.
    g.drawRect(r.adjusted(0, 0, -1, -1));
    return p;
}

} // namespace

frmLingua::frmLingua() : ui::Form(ui::FormKind::Dialog)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    using ui::toPixels;
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(0, 0, toPixels(4560), toPixels(1485));

    // The radio buttons all have Frame1 as parent, which makes them exclusive: checking one clears
    // the others. They get no text, as the flag beside each one is its label.
    auto opzione = [this](const char *nome, int x, int y) {
        auto *o = new QRadioButton(Frame1);
        o->setObjectName(QString::fromLatin1(nome));
        o->move(ui::toPixels(x), ui::toPixels(y));
        o->adjustSize();
        return o;
    };
    optItaliano = opzione("optItaliano", 90, 315);
    OptEnglish = opzione("OptEnglish", 975, 360);
    OptFrench = opzione("OptFrench", 1920, 360);
    OptDeutch = opzione("OptDeutch", 90, 960);
    OptSpan = opzione("OptSpan", 990, 945);
    QFont grassetto = optItaliano->font();
    grassetto.setBold(true);
    optItaliano->setFont(grassetto);
    OptEnglish->setFont(grassetto);
    // Form_Load relies on this default: its last branch checks no radio button itself.
    OptEnglish->setChecked(true);

    auto immagine = [this](const char *nome, int x, int y, Bandiera b) {
        auto *i = new ImmagineToolbar(Frame1);
        i->setObjectName(QString::fromLatin1(nome));
        i->setGeometry(ui::toPixels(x), ui::toPixels(y), ui::toPixels(480), ui::toPixels(480));
        i->setPicture(bandiera(b));
        i->setCursor(Qt::PointingHandCursor);
        return i;
    };
    Image1 = immagine("Image1", 360, 270, Bandiera::Italia);
    Image2 = immagine("Image2", 1275, 270, Bandiera::Inghilterra);
    Image3 = immagine("Image3", 2190, 255, Bandiera::Francia);
    Image4 = immagine("Image4", 375, 795, Bandiera::Germania);
    imgSpan = immagine("imgSpan", 1275, 780, Bandiera::Spagna);

    cmdAccetta = new QPushButton(QStringLiteral("Apply"), Frame1);
    cmdAccetta->setObjectName(QStringLiteral("cmdAccetta"));
    cmdAccetta->setFont(grassetto);
    cmdAccetta->setGeometry(toPixels(2760), toPixels(270), toPixels(1620), toPixels(990));
    // The form is exactly as large as Frame1, so the two sizes must change together.
    setFixedSize(toPixels(4560), toPixels(1485));

    connect(Image1, &ImmagineToolbar::Click, this, &frmLingua::Image1_Click);
    connect(Image2, &ImmagineToolbar::Click, this, &frmLingua::Image2_Click);
    connect(Image3, &ImmagineToolbar::Click, this, &frmLingua::Image3_Click);
    connect(Image4, &ImmagineToolbar::Click, this, &frmLingua::Image4_Click);
    connect(imgSpan, &ImmagineToolbar::Click, this, &frmLingua::imgSpan_Click);
    // The clicked signal comes from the user, not from setChecked. Code that checks a radio button
    // itself, such as Form_Load and the flag handlers, therefore has to call the matching handler
    // as well.
    connect(optItaliano, &QRadioButton::clicked, this, &frmLingua::optItaliano_Click);
    connect(OptEnglish, &QRadioButton::clicked, this, &frmLingua::OptEnglish_Click);
    connect(OptDeutch, &QRadioButton::clicked, this, &frmLingua::OptDeutch_Click);
    connect(cmdAccetta, &QPushButton::clicked, this, &frmLingua::cmdAccetta_Click);
}

void frmLingua::Form_Load()
{
    setCaption(ui::ProductName);
    move(ui::toPixels(2355), ui::toPixels(4260));
    // The dialog opens on the program's language, its button in that language.
    if (MainApi::BaseLingua == 0) {
        optItaliano->setChecked(true);
        optItaliano_Click();
    } else if (MainApi::BaseLingua == 15000) {
        OptDeutch->setChecked(true);
        OptDeutch_Click();
    } else {
        // Reached for every language number other than 0 and 15000.
        OptEnglish_Click();
    }
}

// Blocks the accept button and replaces its caption with a program text. The block lasts until a
// handler that enables the button runs, for example after a click on the Italian flag.
void frmLingua::nonDisponibile()
{
    cmdAccetta->setText(MainApi::Testo(820));
    cmdAccetta->setEnabled(false);
}

void frmLingua::Image1_Click()
{
    optItaliano->setChecked(true);
    optItaliano_Click();
    cmdAccetta->setEnabled(true);
}

void frmLingua::Image2_Click()
{
    OptEnglish->setChecked(true);
    OptEnglish_Click();
    cmdAccetta->setEnabled(true);
    cmdAccetta->setText(QStringLiteral("&Apply"));
}

void frmLingua::Image3_Click()
{
    OptFrench->setChecked(true);
    nonDisponibile();
}

void frmLingua::Image4_Click()
{
    OptDeutch->setChecked(true);
    OptDeutch_Click();
    nonDisponibile();
}

void frmLingua::imgSpan_Click()
{
    nonDisponibile();
}

void frmLingua::optItaliano_Click()
{
    // The caption is a literal in the language just picked, because the program's own language
    // does not change until the choice is accepted.
    cmdAccetta->setText(QStringLiteral("&Applica"));
    // Needed because an earlier choice may have left the button disabled through nonDisponibile.
    cmdAccetta->setEnabled(true);
}

void frmLingua::OptEnglish_Click()
{
    cmdAccetta->setText(QStringLiteral("&Apply"));
    cmdAccetta->setEnabled(true);
}

void frmLingua::OptDeutch_Click()
{
    cmdAccetta->setText(QStringLiteral("&Anwenden"));
    cmdAccetta->setEnabled(true);
}

// The language is set before it is stored, because the value written is read back from
// MainApi::BaseLingua and not taken from the local number.
void frmLingua::cmdAccetta_Click()
{
    // Starting from the current language means that it is kept if no radio button is checked.
    // Otherwise the numbers go up in steps of 5000, from 0 for Italian to 20000 for OptSpan.
    int lingua = MainApi::BaseLingua;
    if (optItaliano->isChecked())
        lingua = 0;
    else if (OptEnglish->isChecked())
        lingua = 5000;
    else if (OptFrench->isChecked())
        lingua = 10000;
    else if (OptDeutch->isChecked())
        lingua = 15000;
    else if (OptSpan->isChecked())
        lingua = 20000;
    // Windows opened from now on, and Qt's own dialogs, take the new language.
    common::setLanguage(lingua);
    // As the settings loader writes it: a blank before the number.
    registry::saveSetting(QStringLiteral("Opzioni"), QStringLiteral("Lingua"),
                          QStringLiteral(" ") + QString::number(MainApi::BaseLingua));
    Unload();
}
