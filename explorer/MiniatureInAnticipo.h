// Thumbnails made ahead for a batch: while the batch writes the rows of one file, a few threads
// already decode the next files' pages and make their thumbnails, so that the thumbnail store
// (SalvaThumbnail) finds each one ready. Only the decode moves: the store still writes every
// thumbnail itself, in the batch's order and inside the batch's transactions, so the rows, the
// bytes and what a killed program leaves behind are those of a batch that makes them one by one.
//
// The threads take the pages decoded without the imaging library (image::loadReducedQuick: JPEG,
// TIFF, PNG, BMP and GIF pages of the usual kinds); any other page, a page whose decode failed,
// one no thread reached yet and a file that changed after its decode are made by the store
// itself, as without threads. At most twice as many pages as threads are decoded or kept ahead
// of the file in hand.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace Postit
{

class MiniatureInAnticipo
{
public:
    // Starts `fili` threads (at most 4) over `files`, in their order. While it lives, it is the
    // one SalvaThumbnail asks (an inner one hides an outer one until it ends).
    MiniatureInAnticipo(const QStringList &files, int fili);
    // Drops the pages not started and waits for those under way.
    ~MiniatureInAnticipo();
    MiniatureInAnticipo(const MiniatureInAnticipo &) = delete;
    MiniatureInAnticipo &operator=(const MiniatureInAnticipo &) = delete;

    // The threads for this machine: one for each core, at most 4; none on a single core.
    static int FiliDellaMacchina();
    // The one SalvaThumbnail asks; null when no batch made one.
    static MiniatureInAnticipo *Attivo();

    // The batch has file `indice` in hand: the pages before it are dropped, and the pages from it
    // on are queued up to the limit.
    void Avanza(int indice);
    // The stored form (Postit::DatiThumbnail) of the thumbnail of `file`, a file from the one in
    // hand on, waiting while a thread makes it or a free thread is about to. Nothing when the
    // caller must make it itself: the file is not queued, every thread is at another page (it is
    // then no longer made ahead), its decode failed, or the file changed since it was read.
    std::optional<QByteArray> Prendi(const QString &file);
    // The thumbnails Prendi gave so far.
    int Anticipate() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace Postit
