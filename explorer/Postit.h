// Postit: the thumbnail store. One small image per scanned document in the thumbnail table
// Immagini (linked into the work database): CODICE the document code (a linked copy uses its
// parent's row), IMMAGINE the encoded image followed by one byte 0, DESCRIZIONE the title.
// Thumbnails are page 1 of the document's file scaled so that its longer side is 100 pixels and
// no side is below one pixel; they are stored as PNG. A stored value that does not decode (one
// written by another imaging library) counts as no thumbnail, and the remake command replaces it.
//
// CellaMiniatura is what a thumbnail is drawn into: a grid cell of the explorer, the floating
// preview's picture, the protocol window's picture. Its Tag is the drawn document's code as text.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QString>

#include <cstdint>

class CellaMiniatura : public QLabel
{
    Q_OBJECT
public:
    explicit CellaMiniatura(QWidget *parent = nullptr, int indice = 0);

    int Index = 0;   // the position in the explorer's cell array Ld
    QString Tag;     // the drawn document's code, empty when cleared
    QImage Immagine; // what is drawn

    void ImpostaImmagine(const QImage &immagine);
    // No image, no tag, no tooltip, hidden.
    void Pulisci();

Q_SIGNALS:
    void premuto(int indice, Qt::MouseButton tasto);
    void rilasciato(int indice, Qt::MouseButton tasto);
    void doppioClic(int indice);
    void trascinato(int indice);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
};

namespace Postit
{

// The thumbnail of a page: scaled so that its longer side is `lato` (never a side below one
// pixel: a 5000 x 18 strip gives 100 x 1).
QImage Riduci(const QImage &pagina, int lato = 100);
// The image drawn into a square cell of `lato` pixels: the thumbnail centred on white, scaled
// down when its longer side exceeds the cell and drawn at its own size otherwise.
QImage ImmagineCella(const QImage &miniatura, int lato);
// The picture of an icon position (1 to 40 documents, +20 a linked copy; 9 the archive, 10 a
// folder, 12 a subfolder) as the explorer's lists and cells show it.
QIcon Icona(int posizione);

// A thumbnail as the store keeps it, made from a page decoded at any size: the PNG of Riduci
// followed by the byte 0; empty when the page is null or cannot be encoded.
QByteArray DatiThumbnail(const QImage &pagina);
// Makes the thumbnail of page 1 of `Percorso` and stores it under `Codice` (an existing row is
// updated; an empty title keeps the stored one). False on any failure, with no message and the
// table as it was.
bool SalvaThumbnail(const QString &Percorso, std::int32_t Codice, const QString &Descrizione);
// Deletes the thumbnail of `Codice`; true also when there was none.
bool EliminaThumbnail(std::int32_t Codice);
// The parent document of a linked copy, 0 when `Codice` is no copy. Errors reach the caller.
std::int32_t DocumentoPadre(std::int32_t Codice);
// The stored thumbnail of `Codice` (null when none or undecodable). Errors reach the caller.
QImage LeggiThumbnail(std::int32_t Codice);
// Draws the stored thumbnail of `Codice` (its parent's with `Collegamento`) into `Controllo`:
// with `Anteprima` at its own size, centred in the control's parent; with `Cella` into a square
// cell of Generiche::DimThumb pixels. Without a stored thumbnail the type icon `Icona` is drawn
// in a cell; with `Icona` 0 nothing is drawn and the result is false. The control's Tag becomes
// the code as passed, its tooltip `Descrizione` (cells and icons). A control that already shows
// the code is not drawn again while the active window's ThumbOn is off. Errors reach the caller.
bool DisegnaThumbnail(std::int32_t Codice, CellaMiniatura *Controllo, bool Anteprima, bool Cella,
                      int Icona, const QString &Descrizione, bool Collegamento);

} // namespace Postit
