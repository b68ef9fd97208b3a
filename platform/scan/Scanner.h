#pragma once
// The scanner source over SANE: the sources present, the one chosen (kept by device name), the
// check that it answers, and the acquisition of one page or of every page of a feeder with a page
// event per page. Failures come back as the imaging control's scanner error numbers
// (20079 to 20090; a cancel is 20090; a feeder that runs empty after pages ends the run).

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

namespace scan
{

struct Source {
    QString name; // the device name, by which a source is chosen and remembered
    QString vendor, model, type;
};

enum class ColorMode { Lineart, Gray, Color };

// One acquired page. Rows top to bottom, `bytesPerLine` apart. 1 bit: eight pixels a byte, the
// first in the highest bit, a set bit white (so a black-and-white palette of black, white fits);
// 8 bits: grey; 24 bits: red, green, blue.
struct Page {
    int width = 0, height = 0, bits = 0, bytesPerLine = 0;
    QByteArray data;
    double xdpi = 0, ydpi = 0;
};

class Scanner : public QObject
{
    Q_OBJECT

public:
    explicit Scanner(QObject *parent = nullptr);

    // The sources present. Returns 0, or 20079 when the scanner system cannot start.
    static int sources(QList<Source> &out);

    // The chosen source; empty means the first one present.
    QString source() const { return source_; }
    void setSource(const QString &name) { source_ = name; }

    // Whether the chosen source answers: it is opened and its settings read. 0 or an error code
    // (20082 when there is no source).
    int verify();

    int resolution() const { return dpi_; }
    void setResolution(int dpi) { dpi_ = dpi; }
    ColorMode colorMode() const { return mode_; }
    void setColorMode(ColorMode m) { mode_ = m; }
    // The area to scan in millimetres from the top-left corner; an empty rectangle scans it all.
    QRectF area() const { return area_; }
    void setArea(const QRectF &mm) { area_ = mm; }

    // The most pages one acquisition of every page takes (the source's transfer count); 0 or
    // less takes all the feeder holds.
    int transferCount() const { return transferCount_; }
    void setTransferCount(int pages) { transferCount_ = pages; }

    // Acquires one page, or with `allPages` every page of the document feeder (one PageAcquired per
    // page). Returns 0 when the pages came (also when the feeder ran empty after some), 20090 when
    // cancelled, or another error code.
    int acquire(bool allPages);
    // Stops the acquisition in progress (from a PageAcquired or Progress handler).
    void cancel() { cancelled_ = true; }
    int pagesAcquired() const { return pages_; }

Q_SIGNALS:
    void PageAcquired(const scan::Page &page);
    void Progress(int percent);

private:
    QString source_;
    int dpi_ = 0;
    ColorMode mode_ = ColorMode::Color;
    QRectF area_;
    bool cancelled_ = false;
    int pages_ = 0;
    int transferCount_ = 0;
};

// Whether the scanner system was started in this process (its configuration is then fixed).
bool scannerSystemStarted();
// The scanner error number of a SANE status (0 for success).
int errorOfStatus(int saneStatus, int pagesSoFar);

} // namespace scan
