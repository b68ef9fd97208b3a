/*
 * Brings scanned pages into an image control as bitmaps. A page signalled by the scanner is
 * converted and stored first, and TwainPage follows only in multi-page mode, so a listener finds
 * the page in the control until the next one replaces it. Progress from the scanner and from the
 * control leaves through one signal.
 */
#include "intake/ControlloScanner.h"

#include "imaging/LEAD.h"

namespace intake
{

image::ImageBitmap BitmapDaPagina(const scan::Page &p)
{
    const auto *dati = reinterpret_cast<const uchar *>(p.data.constData());
    // The product is computed in qsizetype so that large pages do not overflow. A buffer that is
    // too short would make QImage read past its end.
    if (p.width <= 0 || p.height <= 0 || p.data.size() < qsizetype(p.bytesPerLine) * p.height)
        return {};
    // A QImage built over `dati` only borrows the page's bytes, so each branch ends in a copy or
    // conversion that owns its pixels.
    QImage img;
    int bits = p.bits;
    if (p.bits == 1) {
        // A set bit is white: the palette black, white.
        img = QImage(dati, p.width, p.height, p.bytesPerLine, QImage::Format_Mono).copy();
        img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    } else if (p.bits == 8) {
        img = QImage(dati, p.width, p.height, p.bytesPerLine, QImage::Format_Indexed8).copy();
        QList<QRgb> grigi;
        for (int i = 0; i < 256; ++i)
            grigi << qRgb(i, i, i);
        img.setColorTable(grigi);
    } else {
        img = QImage(dati, p.width, p.height, p.bytesPerLine, QImage::Format_RGB888)
                  .convertToFormat(QImage::Format_RGB32);
        bits = 24;
    }
    if (p.xdpi > 0) {
        // Dots per inch become dots per metre, rounded: 300 / 0.0254 + 0.5 is 11811.5, stored as
        // 11811.
        img.setDotsPerMeterX(int(p.xdpi / 0.0254 + 0.5));
        img.setDotsPerMeterY(int(p.ydpi / 0.0254 + 0.5));
    }
    return image::ImageBitmap{img, bits};
}

ControlloScanner::ControlloScanner(QObject *parent, image::ImageControl *destinazione)
    : QObject(parent), destinazione_(destinazione ? destinazione : &controllo_)
{
    controllo_.setEnableMethodErrors(false);
    connect(&scanner_, &scan::Scanner::PageAcquired, this, [this](const scan::Page &p) {
        destinazione_->SetBitmap(BitmapDaPagina(p));
        if (MultiPagina)
            Q_EMIT TwainPage();
    });
    connect(&scanner_, &scan::Scanner::Progress, this,
            [this](int percento) { Q_EMIT ProgressStatus(percento); });
    connect(destinazione_, &image::ImageControl::ProgressStatus, this,
            [this](int percento) { Q_EMIT ProgressStatus(percento); });
}

int ControlloScanner::Acquisisci()
{
    scanner_.setSource(LEAD::SorgenteScanner());
    // Both settings are needed to ask for all pages; MultiPagina with TwainFlags 1 requests one.
    const bool tutte = MultiPagina && TwainFlags == 9;
    return Acquisizione ? Acquisizione(scanner_, tutte) : scanner_.acquire(tutte);
}

} // namespace intake
