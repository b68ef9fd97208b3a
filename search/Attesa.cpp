#include "search/Attesa.h"

#include "common/MainApi.h"
#include "platform/ui/Screen.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

namespace
{

// Frame `n` (0 to 3) of the hourglass: its sand runs down in four steps.
QPixmap clessidra(int n, const QColor &linea)
{
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QPolygonF alto({QPointF(8, 4), QPointF(24, 4), QPointF(16, 16)});
    const QPolygonF basso({QPointF(16, 16), QPointF(24, 28), QPointF(8, 28)});
    g.setPen(QPen(linea, 1.5));
    g.setBrush(Qt::NoBrush);
    g.drawPolygon(alto);
    g.drawPolygon(basso);
    const double sopra = 1.0 - n / 3.0; // sand left above
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(200, 150, 40));
    const double hs = 12 * sopra;
    if (hs > 0)
        g.drawPolygon(QPolygonF({QPointF(16 - hs * 8 / 12, 16 - hs),
                                 QPointF(16 + hs * 8 / 12, 16 - hs), QPointF(16, 16)}));
    const double hb = 12 * (1.0 - sopra);
    if (hb > 0) {
        const double y = 28 - hb;
        const double w = 8 * (y - 16) / 12;
        g.drawPolygon(
            QPolygonF({QPointF(8, 28), QPointF(24, 28), QPointF(16 + w, y), QPointF(16 - w, y)}));
    }
    return p;
}

} // namespace

Attesa::Attesa() : ui::Form(ui::FormKind::Dialog)
{
    setObjectName(QStringLiteral("Attesa"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setCaption(QStringLiteral("Ricerca"));
    setFixedSize(ui::toPixels(5400), ui::toPixels(600));
    auto immagine = [this](const char *nome) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(nome));
        l->setGeometry(ui::toPixels(240), ui::toPixels(60), ui::toPixels(480), ui::toPixels(480));
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    Pic = immagine("Pic");
    QLabel **fotogrammi[] = {&Picture4, &Picture5, &Picture6, &Picture7};
    const char *nomi[] = {"Picture4", "Picture5", "Picture6", "Picture7"};
    for (int i = 0; i < 4; ++i) {
        *fotogrammi[i] = immagine(nomi[i]);
        (*fotogrammi[i])->setPixmap(clessidra(i, palette().color(QPalette::WindowText)));
        (*fotogrammi[i])->hide();
    }
    Pic->setPixmap(Picture4->pixmap());
    LblDescrizione = new QLabel(this);
    LblDescrizione->setObjectName(QStringLiteral("LblDescrizione"));
    LblDescrizione->setWordWrap(true);
    LblDescrizione->setGeometry(ui::toPixels(960), ui::toPixels(120), ui::toPixels(4335),
                                ui::toPixels(405));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(250);
    connect(Timer1, &QTimer::timeout, this, &Attesa::Timer1_Timer);
}

void Attesa::Form_Load()
{
    Timer1->start();
    setCaption(MainApi::Testo(521));
}

void Attesa::Form_Unload(int &)
{
    Timer1->stop();
}

void Attesa::Timer1_Timer()
{
    fotogramma_ = std::int16_t(fotogramma_ % 4 + 1);
    QLabel *fotogrammi[] = {Picture4, Picture5, Picture6, Picture7};
    Pic->setPixmap(fotogrammi[fotogramma_ - 1]->pixmap());
}

void Attesa::LasciaScorrere()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
