#include "search/Attesa.h"

#include "common/MainApi.h"
#include "platform/ui/Screen.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <utility>
#include <vector>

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

bool daTrattenere(QEvent::Type tipo)
{
    switch (tipo) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

// One living TrattieniInput: the windows on show when it began, whose input it keeps, and the
// window let through.
struct Guardia {
    QPointer<QWidget> eccetto;
    std::vector<QPointer<QWidget>> trattenute;

    // The window a control's input belongs to. A menu is a window of its own, shown only while it
    // is open: its entries, and the key bindings of its commands (F5, Ctrl+S ...), belong to the
    // window whose menu bar or control holds it.
    static QWidget *finestraDi(QWidget *w)
    {
        QWidget *finestra = w->window();
        while (finestra->windowType() == Qt::Popup && finestra->parentWidget())
            finestra = finestra->parentWidget()->window();
        return finestra;
    }

    // Whether `w` is `eccetto` or a control inside it.
    bool lascia(const QWidget *w) const
    {
        for (; eccetto && w; w = w->parentWidget())
            if (w == eccetto)
                return true;
        return false;
    }

    bool finestraTrattenuta(const QWidget *finestra) const
    {
        for (const QPointer<QWidget> &w : trattenute)
            if (w && w == finestra)
                return true;
        return false;
    }

    // Whether this guard lets input addressed to `destinatario` through: to `eccetto`, a control
    // in it, or the window holding it (which hands it on to the control it is for).
    bool lasciaPassare(QObject *destinatario) const
    {
        if (!eccetto)
            return false;
        for (QObject *o = destinatario; o; o = o->parent()) {
            if (o->isWidgetType())
                return lascia(static_cast<QWidget *>(o));
            if (o->isWindowType())
                return eccetto->window()->windowHandle() == static_cast<QWindow *>(o);
        }
        return false;
    }

    // Whether this guard keeps input addressed to `destinatario`. The window system's input
    // reaches the application addressed to a top-level window first, and Qt then hands it to the
    // control it is for, where it comes here again: a window that holds `eccetto` lets its input
    // through to be looked at there. A window opened since the guard began (a question, a
    // refusal, a message) takes its own input.
    bool trattiene(QObject *destinatario) const
    {
        for (QObject *o = destinatario; o; o = o->parent()) {
            if (o->isWidgetType()) {
                if (lascia(static_cast<QWidget *>(o)))
                    return false;
                return finestraTrattenuta(finestraDi(static_cast<QWidget *>(o)));
            }
            if (o->isWindowType()) {
                auto *finestra = static_cast<QWindow *>(o);
                if (eccetto && eccetto->window()->windowHandle() == finestra)
                    return false;
                for (const QPointer<QWidget> &w : trattenute)
                    if (w && w->windowHandle() == finestra)
                        return true;
                // A native window inside another belongs to that one; a window of its own was
                // opened since.
                if (!finestra->parent())
                    return false;
            }
        }
        // Neither a control's nor a window's.
        return true;
    }
};

// The application's filter that keeps clicks and keys while a long step runs.
class Trattenuti : public QObject
{
public:
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> eventi;
    // One a living guard, the latest last.
    std::vector<Guardia> guardie;

    // Held when a living guard keeps it and none lets it through: the window a guard lets
    // through (its step's progress window) gets its input whatever the guards around it keep.
    bool trattenuto(QObject *destinatario) const
    {
        for (const Guardia &g : guardie)
            if (g.lasciaPassare(destinatario))
                return false;
        for (const Guardia &g : guardie)
            if (g.trattiene(destinatario))
                return true;
        return false;
    }

    bool eventFilter(QObject *destinatario, QEvent *e) override
    {
        if (!daTrattenere(e->type()) || !trattenuto(destinatario))
            return false;
        eventi.emplace_back(destinatario, std::unique_ptr<QEvent>(e->clone()));
        // Taken: no parent window gets it as well.
        e->accept();
        return true;
    }

    // Hands back, in their order, the events that no living guard keeps any more.
    void restituisci()
    {
        auto eventi = std::move(this->eventi);
        this->eventi.clear();
        for (auto &[destinatario, evento] : eventi) {
            if (!destinatario)
                continue;
            if (!guardie.empty() && trattenuto(destinatario))
                this->eventi.emplace_back(destinatario, std::move(evento));
            else
                QCoreApplication::postEvent(destinatario, evento.release());
        }
    }
};

Trattenuti *gTrattenuti = nullptr;

} // namespace

Attesa::TrattieniInput::TrattieniInput(QWidget *eccetto)
{
    if (!gTrattenuti)
        gTrattenuti = new Trattenuti;
    Guardia g;
    g.eccetto = eccetto;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            g.trattenute.emplace_back(w);
    gTrattenuti->guardie.push_back(std::move(g));
    if (gTrattenuti->guardie.size() == 1 && QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(gTrattenuti);
}

Attesa::TrattieniInput::~TrattieniInput()
{
    gTrattenuti->guardie.pop_back();
    if (gTrattenuti->guardie.empty() && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(gTrattenuti);
    gTrattenuti->restituisci();
}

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

void Attesa::LasciaScorrere(QWidget *eccetto)
{
    TrattieniInput trattieni(eccetto);
    if (!eccetto) {
        // Input from the window system waits in its queue; what was posted or sent to a window
        // is kept until the step ends.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    // Input is read, so the window let through gets its own; the rest is kept.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
