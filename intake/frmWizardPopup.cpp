/*
 * Builds a small titled window of labels and places it from four twip fields. The constructor lays
 * the labels out once at fixed positions, and loading works out the left edge from the screen
 * width and fills in the first texts. StayOnTop reads the fields afresh, so a caller changes them
 * first and then calls it.
 */
#include "intake/frmWizardPopup.h"

#include "common/MainApi.h"
#include "platform/ui/Screen.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace
{

constexpr int kTwipsFissi = 15;

// Adding half the divisor rounds twips from 0 up to the nearest pixel: 22 gives 29 / 15 = 1, 23
// gives 30 / 15 = 2.
int px(int twips)
{
    return (twips + kTwipsFissi / 2) / kTwipsFissi;
}

} // namespace

frmWizardPopup::frmWizardPopup() : ui::Form(ui::FormKind::Window)
{
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto etichetta = [this](const char *nome, int x, int y, int w, int h) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(nome));
        l->setGeometry(px(x), px(y), px(w), px(h));
        return l;
    };
    Label2 = etichetta("Label2", 45, 45, 2160, 255);
    LblPercent = etichetta("LblPercent", 2160, 45, 480, 255);
    LblPercent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblRiepilogo1 = etichetta("lblRiepilogo1", 45, 360, 2595, 315);
    lblRiepilogo3 = etichetta("lblRiepilogo3", 45, 720, 2595, 315);
    lblRiepilogo4 = etichetta("lblRiepilogo4", 45, 1080, 2595, 315);
    for (QLabel *l : {lblRiepilogo1, lblRiepilogo3, lblRiepilogo4})
        l->setFrameShape(QFrame::Box);
    lblPagine = etichetta("lblPagine", 45, 1560, 2595, 315);
    lbPagine2 = etichetta("lbPagine2", 45, 1920, 2595, 315);
    QPalette rosso = lblPagine->palette();
    rosso.setColor(QPalette::WindowText, QColor(255, 0, 0));
    lblPagine->setPalette(rosso);
    // The label keeps its own copy of the palette, so changing this one leaves lblPagine bright
    // red.
    rosso.setColor(QPalette::WindowText, QColor(128, 0, 0));
    lbPagine2->setPalette(rosso);
    for (QLabel *l : {lblPagine, lbPagine2})
        l->setAlignment(Qt::AlignCenter);
}

void frmWizardPopup::Form_Load()
{
    // Flush with the right edge of the screen (the screen's width in its own twips).
    const QScreen *schermo = QGuiApplication::primaryScreen();
    const int larghezzaSchermo =
        schermo ? int(schermo->geometry().width() * ui::twips() + 0.5) : Larghezza;
    // Loading overwrites any earlier Sinistra and Alto. At 15 twips a pixel, a 1920 pixel screen
    // gives 28800 - 2685 = 26115, pixel 1741.
    Sinistra = larghezzaSchermo - Larghezza;
    Alto = 330;
    setCaption(MainApi::Testo(162));
    Label2->setText(MainApi::Testo(964));
    setGeometry(px(Sinistra), px(Alto), px(Larghezza), px(Altezza));
}

void frmWizardPopup::StayOnTop()
{
    // A negative Altezza becomes height 0.
    setGeometry(px(Sinistra), px(Alto), px(Larghezza), std::max(0, px(Altezza)));
    if (!isVisible())
        show();
    raise();
}

void frmWizardPopup::MostraPercorso(const QString &percorso)
{
    // The cut fits the box's present width and font, and isn't redone if either changes later.
    lblRiepilogo4->setText(lblRiepilogo4->fontMetrics().elidedText(
        percorso, Qt::ElideMiddle, lblRiepilogo4->contentsRect().width() - 4));
    lblRiepilogo4->setToolTip(percorso);
}
