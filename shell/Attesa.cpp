/*
 * Draws an hourglass in a small dialog and redraws it one step further at each timer tick. The
 * timer starts with the show event and stops with the hide event; the step is kept across a hide,
 * so the next showing goes on from there.
 */
#include "shell/Attesa.h"

#include "platform/ui/Screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

Attesa::Attesa() : ui::Form(ui::FormKind::Dialog)
{
    // CustomizeWindowHint drops the default title bar buttons, leaving a caption without a close
    // button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(32, 32);
    LblDescrizione = new QLabel(this);
    LblDescrizione->setObjectName(QStringLiteral("LblDescrizione"));
    LblDescrizione->setWordWrap(true);
    auto *riga = new QHBoxLayout(this);
    riga->addWidget(Image1);
    riga->addWidget(LblDescrizione, 1);
    setMinimumWidth(ui::toPixels(4500));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(250);
    connect(Timer1, &QTimer::timeout, this, &Attesa::Timer1_Timer);
    // Draws step 0 now, so the picture is there before the first tick.
    disegna();
}

void Attesa::showEvent(QShowEvent *e)
{
    ui::Form::showEvent(e);
    Timer1->start();
}

void Attesa::hideEvent(QHideEvent *e)
{
    Timer1->stop();
    ui::Form::hideEvent(e);
}

void Attesa::Timer1_Timer()
{
    fase_ = (fase_ + 1) % 8;
    disegna();
}

void Attesa::disegna()
{
    // An hourglass whose sand runs down in eight steps.
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QPolygonF alto({QPointF(8, 4), QPointF(24, 4), QPointF(16, 16)});
    const QPolygonF basso({QPointF(16, 16), QPointF(24, 28), QPointF(8, 28)});
    g.setPen(QPen(palette().color(QPalette::WindowText), 1.5));
    g.setBrush(Qt::NoBrush);
    g.drawPolygon(alto);
    g.drawPolygon(basso);
    // Step 0 gives 1.0 and step 7 gives 0.0; dividing by 7.0 keeps the fractions an integer
    // division would lose.
    const double sopra = 1.0 - fase_ / 7.0; // sand left above
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(200, 150, 40));
    const double hs = 12 * sopra;
    if (hs > 0)
        g.drawPolygon(QPolygonF({QPointF(16 - hs * 8 / 12, 16 - hs),
                                 QPointF(16 + hs * 8 / 12, 16 - hs), QPointF(16, 16)}));
    const double hb = 12 * (1.0 - sopra);
    if (hb > 0) {
        const double y = 28 - hb;
        // Half the glass's width at height y: at step 7 hb is 12, y is 16 and w is 0, so the sand
        // fills the lower triangle.
        const double w = 8 * (y - 16) / 12;
        g.drawPolygon(
            QPolygonF({QPointF(8, 28), QPointF(24, 28), QPointF(16 + w, y), QPointF(16 - w, y)}));
    }
    Image1->setPixmap(p);
}
