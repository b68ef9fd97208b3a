#include "explorer/FrmPreview.h"

#include "common/MainApi.h"
#include "explorer/Postit.h"
#include "platform/image/ImageControl.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>
#include <exception>

FrmPreview::FrmPreview() : ui::Form(ui::FormKind::Dialog)
{
    setObjectName(QStringLiteral("FrmPreview"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::CustomizeWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    Lead1 = new CellaMiniatura(this);
    Lead1->setObjectName(QStringLiteral("Lead1"));
}

void FrmPreview::Form_Load()
{
    setFixedSize(120, 120);
    setCaption(MainApi::Testo(889));
    Lead1->setGeometry(0, 0, 105, 105);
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
        Lead1->setGeometry(posto);
        Lead1->show();
    } catch (const std::exception &) {
    }
}
