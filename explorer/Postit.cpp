/*
 * Makes, stores and draws the small pictures of documents. DatiThumbnail scales a page with Riduci
 * and encodes it, SalvaThumbnail writes the result into Immagini, and DisegnaThumbnail reads it
 * back through LeggiThumbnail and puts it, or an icon, into a CellaMiniatura. The cell passes
 * mouse events on as signals that carry its Index. Saving and deleting turn a std::exception into
 * false, while reading and drawing let it reach the caller.
 */
#include "explorer/Postit.h"

#include "common/Generiche.h"
#include "common/Icone.h"
#include "database/MainDb.h"
#include "explorer/FrmExplorer.h"
#include "explorer/MiniatureInAnticipo.h"
#include "platform/image/Reduced.h"
#include "platform/ui/Forms.h"

#include <QApplication>
#include <QBuffer>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

CellaMiniatura::CellaMiniatura(QWidget *parent, int indice) : QLabel(parent), Index(indice)
{
    setObjectName(QStringLiteral("Ld"));
    setAlignment(Qt::AlignCenter);
    setProperty("Index", indice);
}

void CellaMiniatura::ImpostaImmagine(const QImage &immagine)
{
    // Immagine and the pixmap change together here; a direct setPixmap would leave Immagine out of
    // step with the screen.
    Immagine = immagine;
    setPixmap(immagine.isNull() ? QPixmap() : QPixmap::fromImage(immagine));
}

void CellaMiniatura::Pulisci()
{
    ImpostaImmagine(QImage());
    Tag.clear();
    setToolTip(QString());
    hide();
}

void CellaMiniatura::mousePressEvent(QMouseEvent *e)
{
    // QLabel's own handler is not called, so the event stays accepted and does not travel on to
    // the parent widget.
    Q_EMIT premuto(Index, e->button());
}

void CellaMiniatura::mouseReleaseEvent(QMouseEvent *e)
{
    Q_EMIT rilasciato(Index, e->button());
}

void CellaMiniatura::mouseDoubleClickEvent(QMouseEvent *)
{
    Q_EMIT doppioClic(Index);
}

void CellaMiniatura::mouseMoveEvent(QMouseEvent *e)
{
    // In a move event button() is empty, so the held buttons are asked. The signal comes with each
    // such move, without a minimum distance.
    if (e->buttons() & Qt::RightButton)
        Q_EMIT trascinato(Index);
}

namespace Postit
{

QImage Riduci(const QImage &pagina, int lato)
{
    if (pagina.isNull() || pagina.width() <= 0 || pagina.height() <= 0)
        return QImage();
    const double r = double(pagina.width()) / double(pagina.height());
    int w = lato;
    int h = lato;
    if (r > 1)
        h = int(std::lround(lato / r));
    else
        w = int(std::lround(lato * r));
    // For 5000 x 18 and lato 100 the height is 100 / 277.8 = 0.36, rounded to 0 and lifted to 1
    // here. lato must be at least 1, or std::clamp gets crossed bounds.
    w = std::clamp(w, 1, lato);
    h = std::clamp(h, 1, lato);
    const QImage rgb = pagina.convertToFormat(QImage::Format_RGB32);
    return rgb.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage ImmagineCella(const QImage &miniatura, int lato)
{
    lato = std::max(lato, 1);
    QImage cella(lato, lato, QImage::Format_RGB32);
    cella.fill(Qt::white);
    if (miniatura.isNull())
        return cella;
    QImage disegno = miniatura;
    // Riduci would also enlarge, so it is called only for a picture larger than the cell. A 100 x
    // 50 thumbnail in a cell of 80 becomes 80 x 40 at (0, 20); in a cell of 120 it keeps its size
    // and lands at (10, 35).
    if (std::max(miniatura.width(), miniatura.height()) > lato)
        disegno = Riduci(miniatura, lato);
    QPainter p(&cella);
    p.drawImage((lato - disegno.width()) / 2, (lato - disegno.height()) / 2, disegno);
    return cella;
}

QIcon Icona(int posizione)
{
    return Icone::Piccola(posizione);
}

QByteArray DatiThumbnail(const QImage &pagina)
{
    const QImage miniatura = Riduci(pagina);
    if (miniatura.isNull())
        return QByteArray();
    QByteArray dati;
    QBuffer buffer(&dati);
    buffer.open(QIODevice::WriteOnly);
    if (!miniatura.save(&buffer, "PNG"))
        return QByteArray();
    // LeggiThumbnail cuts the last byte off without looking at it, so the two must change
    // together.
    dati.append('\0');
    return dati;
}

bool SalvaThumbnail(const QString &Percorso, std::int32_t Codice, const QString &Descrizione)
{
    try {
        // Made ahead by the batch's threads when it could; otherwise the page decoded here at a
        // reduced size where its format allows, then scaled.
        std::optional<QByteArray> pronti;
        if (MiniatureInAnticipo *anticipo = MiniatureInAnticipo::Attivo())
            pronti = anticipo->Prendi(Percorso);
        // A result handed over by Prendi is used even when it is empty: the call then fails below,
        // before the table is touched, and the page is not decoded a second time.
        const QByteArray dati = pronti ? *pronti : DatiThumbnail(image::loadReduced(Percorso, 100));
        if (dati.isEmpty())
            return false;
        db::Recordset esiste = MainDb::DbAppoggio.OpenRecordset(
            QStringLiteral("SELECT CODICE FROM Immagini WHERE CODICE = ?"), QVariantList{Codice},
            db::dbOpenSnapshot);
        if (!esiste.EOF_()) {
            if (Descrizione.isEmpty())
                MainDb::DbAppoggio.Execute(
                    QStringLiteral("UPDATE Immagini SET IMMAGINE = ? WHERE CODICE = ?"),
                    QVariantList{dati, Codice}, db::dbFailOnError);
            else
                MainDb::DbAppoggio.Execute(
                    QStringLiteral(
                        "UPDATE Immagini SET IMMAGINE = ?, DESCRIZIONE = ? WHERE CODICE = ?"),
                    QVariantList{dati, Descrizione, Codice}, db::dbFailOnError);
        } else {
            MainDb::DbAppoggio.Execute(
                QStringLiteral(
                    "INSERT INTO Immagini (CODICE, IMMAGINE, DESCRIZIONE) VALUES (?, ?, ?)"),
                QVariantList{Codice, dati, Descrizione}, db::dbFailOnError);
        }
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool EliminaThumbnail(std::int32_t Codice)
{
    try {
        MainDb::DbAppoggio.Execute(QStringLiteral("DELETE FROM Immagini WHERE CODICE = ?"),
                                   QVariantList{Codice}, db::dbFailOnError);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

std::int32_t DocumentoPadre(std::int32_t Codice)
{
    db::Recordset rs = MainDb::DbAppoggio.OpenRecordset(
        QStringLiteral("SELECT cdpadre FROM TLink WHERE cdfiglio = ?"), QVariantList{Codice},
        db::dbOpenSnapshot);
    return rs.EOF_() ? 0 : rs.value(0).toInt();
}

QImage LeggiThumbnail(std::int32_t Codice)
{
    db::Recordset rs = MainDb::DbAppoggio.OpenRecordset(
        QStringLiteral("SELECT IMMAGINE FROM Immagini WHERE CODICE = ?"), QVariantList{Codice},
        db::dbOpenSnapshot);
    if (rs.EOF_())
        return QImage();
    QByteArray dati = rs.value(0).toByteArray();
    if (dati.isEmpty())
        return QImage();
    dati.chop(1); // the closing byte 0
    QImage immagine;
    // The result of loading is not needed: bytes that do not decode leave the image null, which
    // callers treat like a missing row.
    immagine.loadFromData(dati);
    return immagine;
}

namespace
{

bool thumbOnAttivo()
{
    ui::MdiForm *principale = ui::Forms::mainForm();
    ui::FormBase *attiva = principale ? principale->ActiveForm() : nullptr;
    if (auto *explorer = dynamic_cast<FrmExplorer *>(attiva))
        return explorer->ThumbOn;
    // Windows other than the explorer offer ThumbOn as a Qt property; where it is not set, the
    // invalid variant reads as false.
    if (attiva && attiva->widget())
        return attiva->widget()->property("ThumbOn").toBool();
    return false;
}

} // namespace

bool DisegnaThumbnail(std::int32_t Codice, CellaMiniatura *Controllo, bool Anteprima, bool Cella,
                      int Icona, const QString &Descrizione, bool Collegamento)
{
    // Taken before Codice may become the parent's code: for copy 12 of document 7, row 7 is read
    // but the Tag becomes "12".
    const QString tag = QString::number(Codice);
    if (Collegamento)
        Codice = DocumentoPadre(Codice);
    if (!thumbOnAttivo() && Controllo->Tag == QString::number(Codice))
        return true;
    const QImage miniatura = LeggiThumbnail(Codice);
    const int lato = std::max<int>(Generiche::DimThumb, 1);
    if (miniatura.isNull()) {
        if (Icona == 0)
            return false;
        QImage cella(lato, lato, QImage::Format_RGB32);
        cella.fill(Controllo->palette().color(QPalette::Window));
        QPainter p(&cella);
        const int o = (lato - 32) / 2;
        // The qualifier is needed because the parameter Icona hides the function of the same name.
        p.drawPixmap(o, o, Postit::Icona(Icona).pixmap(32, 32));
        // Ends the drawing before the image is handed to the control.
        p.end();
        Controllo->ImpostaImmagine(cella);
        Controllo->Tag = tag;
        Controllo->setToolTip(Descrizione);
        return true;
    }
    // The control stays hidden while picture, size and position change, so no half-changed state
    // shows. The preview alone leaves Tag and tooltip as they were; only the cell branch below
    // sets them.
    if (Anteprima) {
        Controllo->hide();
        Controllo->ImpostaImmagine(miniatura);
        Controllo->resize(miniatura.size());
        if (QWidget *contenitore = Controllo->parentWidget())
            Controllo->move((contenitore->width() - miniatura.width()) / 2,
                            (contenitore->height() - miniatura.height()) / 2);
        Controllo->show();
    }
    if (Cella) {
        Controllo->ImpostaImmagine(ImmagineCella(miniatura, lato));
        Controllo->Tag = tag;
        Controllo->setToolTip(Descrizione);
    }
    return true;
}

} // namespace Postit
