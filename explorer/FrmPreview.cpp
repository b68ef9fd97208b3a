#include "explorer/FrmPreview.h"

#include "common/Errori.h"
#include "common/MainApi.h"
#include "explorer/Postit.h"
#include "explorer/Registro.h"
#include "platform/image/ImageControl.h"
#include "platform/ui/Screen.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <exception>

namespace
{

constexpr int kLato = 120; // the window's own size, in pixels

} // namespace

FrmPreview::FrmPreview() : ui::Form(ui::FormKind::Dialog)
{
    // A document of the archive, shown: it goes when the archive is closed.
    setRole(ui::FormRole::ArchiveRows);
    setObjectName(QStringLiteral("FrmPreview"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::CustomizeWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    Lead1 = new CellaMiniatura(this);
    Lead1->setObjectName(QStringLiteral("Lead1"));
}

void FrmPreview::Form_Load()
{
    setFixedSize(kLato, kLato);
    Lead1->setGeometry(0, 0, 105, 105);
    setCaption(MainApi::Testo(889));
    show();
}

QRect FrmPreview::Disposizione(int larghezza, int altezza)
{
    const double r = double(larghezza) / double(std::max(altezza, 1));
    int w = 100, h = 100;
    if (r >= 1)
        h = int(std::nearbyint(100.0 / r));
    else
        w = int(std::nearbyint(r * 100.0));
    w = std::max(w, 1);
    h = std::max(h, 1);
    return QRect((115 - w) / 2, (101 - h) / 2, w, h);
}

void FrmPreview::MostraFile(const QString &PercorsoFile)
{
    if (PercorsoFile.trimmed().isEmpty()) {
        Lead1->ImpostaImmagine(QImage());
        return;
    }
    ui::WaitCursor attesa;
    Lead1->hide();
    try {
        image::ImageControl controllo;
        if (controllo.Load(PercorsoFile, 0, 1, 1) != 0)
            return;
        const QImage pagina = controllo.Bitmap().image;
        if (pagina.isNull())
            return;
        const QRect posto = Disposizione(pagina.width(), pagina.height());
        Lead1->ImpostaImmagine(
            pagina.convertToFormat(QImage::Format_RGB32)
                .scaled(posto.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        Lead1->setGeometry(posto.translated((width() - kLato) / 2, 0));
        Lead1->show();
    } catch (const std::exception &e) {
        Errori::Registra(lcExplorer(), e, QStringLiteral("showing the preview"));
    }
}

int FrmPreview::LarghezzaPerTitolo(const QString &titolo)
{
    // A title bar's font is the bold one of the desktop; a margin on each side and the room of
    // a window frame's edges.
    QFont grassetto = QApplication::font();
    grassetto.setBold(true);
    const int serve = QFontMetrics(grassetto).horizontalAdvance(titolo) + 2 * 12;
    const QScreen *schermo = QApplication::primaryScreen();
    const int massimo = schermo ? schermo->availableGeometry().width() / 3 : 400;
    return std::clamp(serve, kLato, std::max(kLato, massimo));
}

void FrmPreview::changeEvent(QEvent *e)
{
    ui::Form::changeEvent(e);
    if (e->type() != QEvent::WindowTitleChange || !Lead1)
        return;
    // The window widens to show its whole title (a document's title can be long); the picture
    // stays in the middle.
    const int larghezza = LarghezzaPerTitolo(windowTitle());
    if (larghezza == width())
        return;
    Lead1->move(Lead1->x() - (width() - kLato) / 2 + (larghezza - kLato) / 2, Lead1->y());
    setFixedSize(larghezza, kLato);
}
