/*
 * Lays out a fixed-size about box and starts an external system information program on request.
 * The constructor places the widgets and fits the button column to its captions; Form_Load then
 * fills in the texts and may make the form taller. That order matters, because the height of the
 * notice is measured at the width the constructor left it. Positions are given in twips and pass
 * through ui::toPixels.
 */
#include "shell/frmAbout.h"

#include "common/App.h"
#include "common/Folders.h"
#include "common/MainApi.h"
#include "common/TastiDialogo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

#include <QFileInfo>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>

#include <algorithm>

QString frmAbout::ProgrammaSysInfo = QStringLiteral("/usr/bin/hardinfo");

namespace
{

// Takes its position and size in twips. Word wrap is on by default here, which heightForWidth
// needs later for the notice; lblVersion turns it off again.
QLabel *etichetta(QWidget *parent, const char *nome, int x, int y, int w, int h)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(nome));
    l->setGeometry(ui::toPixels(x), ui::toPixels(y), ui::toPixels(w), ui::toPixels(h));
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

// The vertical position is in twips but the thickness is in pixels, so the separator stays 1 and 2
// pixels thick at every scale. The frame has no shape of its own: the filled background is what
// shows as the line.
QFrame *linea(QWidget *parent, const char *nome, int y, int spessore, QPalette::ColorRole colore)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(nome));
    f->setGeometry(ui::toPixels(90), ui::toPixels(y), ui::toPixels(5280 - 90), spessore);
    f->setAutoFillBackground(true);
    f->setBackgroundRole(colore);
    return f;
}

} // namespace

frmAbout::frmAbout() : ui::Form(ui::FormKind::Dialog)
{
    // CustomizeWindowHint drops the default title bar hints, so the window asks for a title but no
    // close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    using ui::toPixels;
    setFixedSize(toPixels(5415), toPixels(4200));

    picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    QPixmap icona(common::programFolder() + QStringLiteral("/icons/velmora.png"));
    // Without the icon file the pixmap is null and the label simply stays empty.
    if (!icona.isNull())
        picIcon->setPixmap(icona.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picIcon->move(toPixels(90), toPixels(60));
    picIcon->adjustSize();

    QFont grande = font();
    grande.setPointSizeF(9.75);
    lblTitle = etichetta(this, "lblTitle", 1110, 120, 3885, 570);
    lblTitle->setFont(grande);
    lblVersion = etichetta(this, "lblVersion", 1110, 750, 1965, 225);
    lblVersion->setFont(grande);
    lblVersion->setWordWrap(false);
    lblDescription = etichetta(this, "lblDescription", 1110, 1110, 4185, 1470);
    Line1_1 = linea(this, "Line1(1)", 2625, 1, QPalette::Mid);
    Line1_0 = linea(this, "Line1(0)", 2640, 2, QPalette::Light);
    lblDisclaimer = etichetta(this, "lblDisclaimer", 120, 2730, 4005, 1365);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdSysInfo = new QPushButton(MainApi::Testo(817), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    // The buttons keep their places at the right edge and grow leftwards when their captions
    // need it; the notice beside them gives way.
    const int larghezza =
        std::max({toPixels(1155), cmdOK->sizeHint().width(), cmdSysInfo->sizeHint().width()});
    // The right edge is fixed at 4200 + 1155 = 5355 twips, 60 inside the form's 5415. At the
    // minimum width of 1155 the left edge is at 4200; a wider caption moves it left.
    const int sinistra = toPixels(4200 + 1155) - larghezza;
    cmdOK->setGeometry(sinistra, toPixels(2700), larghezza, toPixels(345));
    cmdSysInfo->setGeometry(sinistra, toPixels(3060), larghezza, toPixels(345));
    // The notice starts at 120 twips and keeps a gap of 60 before the buttons. With the buttons at
    // 4200 there is room for 4020, so the full 4005 is used; only buttons wider than about 1170
    // make it narrower.
    lblDisclaimer->resize(std::min(toPixels(4005), sinistra - toPixels(120 + 60)),
                          lblDisclaimer->height());
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::CmdOk_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
    // OK is both the default and the cancel button.
    new TastiDialogo(this, cmdOK, cmdOK);
}

void frmAbout::Form_Load()
{
    setCaption(MainApi::Testo(892) + QLatin1Char(' ') + ui::ProductName);
    lblVersion->setText(
        QStringLiteral("Vers. %1.%2.%3").arg(App::Major()).arg(App::Minor()).arg(App::Revision()));
    lblTitle->setText(MainApi::Testo(703));
    lblDescription->setText(MainApi::Testo(818));
    // The notice states the licence: the program is free to copy, change and pass on.
    lblDisclaimer->setText(MainApi::Testo(896) + QStringLiteral("\n") + MainApi::Testo(897));
    // A longer notice (the Italian one) makes the box taller rather than lose its last lines.
    const int serve = lblDisclaimer->heightForWidth(lblDisclaimer->width());
    if (serve > lblDisclaimer->height()) {
        lblDisclaimer->resize(lblDisclaimer->width(), serve);
        // The fixed size has to be set again for the form to grow. The new height leaves 120 twips
        // under the notice, and the maximum keeps the form from ever shrinking.
        setFixedSize(width(),
                     std::max(height(), lblDisclaimer->geometry().bottom() + ui::toPixels(120)));
    }
}

void frmAbout::CmdOk_Click()
{
    Unload();
}

void frmAbout::cmdSysInfo_Click()
{
    StartSysInfo();
}

void frmAbout::StartSysInfo()
{
    // The program has one fixed place; nothing read from the settings decides what runs.
    const QFileInfo programma(ProgrammaSysInfo);
    // The program runs detached, so the box neither waits for it nor learns how it ends. A missing
    // file, one that cannot be executed and a failed start all lead to the same message.
    if (programma.isFile() && programma.isExecutable() &&
        QProcess::startDetached(programma.absoluteFilePath(), QStringList()))
        return;
    ui::MsgBox(MainApi::Testo(944), ui::vbInformation, ui::ProductName);
}
