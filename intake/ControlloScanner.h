// The scanning side of an imaging control: a scanner source and the image the last page left in
// the control. With the multi-page switch on, an acquisition takes every page the source gives
// (a document feeder's sheets) and each page arrives through TwainPage with the page in the
// control; with it off, one page is in the control when the acquisition returns. Failures are the
// control's scanner error numbers (20080 the source's general failure, 20090 a cancel).
#pragma once

#include "platform/image/ImageControl.h"
#include "platform/scan/Scanner.h"

#include <QObject>

#include <functional>

namespace intake
{

// The image of a scanned page at its own depth (1, 8 or 24 bits per pixel).
image::ImageBitmap BitmapDaPagina(const scan::Page &pagina);

class ControlloScanner : public QObject
{
    Q_OBJECT
public:
    // The pages go into `destinazione` (another window's control), or into a control of its own.
    explicit ControlloScanner(QObject *parent = nullptr,
                              image::ImageControl *destinazione = nullptr);

    image::ImageControl &Controllo() { return *destinazione_; }
    scan::Scanner &Sorgente() { return scanner_; }

    bool MultiPagina = false; // the multi-page switch
    int TwainFlags = 1;       // 9 when several pages are expected, 1 for one

    // One acquisition from the chosen source (the one kept in the settings). 0 when it ended
    // normally (a feeder that runs empty after pages included), else the error number.
    int Acquisisci();

    // How the source is asked for pages: the scanner's own acquisition unless replaced (a
    // test makes the source fail at a given moment this way).
    std::function<int(scan::Scanner &, bool tutte)> Acquisizione;

Q_SIGNALS:
    void TwainPage();
    void ProgressStatus(int percento);

private:
    image::ImageControl controllo_;
    image::ImageControl *destinazione_;
    scan::Scanner scanner_;
};

} // namespace intake
