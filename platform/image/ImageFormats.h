#pragma once
// What the imaging control knows about file formats: recognising a file by its first bytes (and,
// for the few formats without a signature, by its extension), the page count and the page's
// header facts read without decoding, and the control's file-format codes.

#include <QByteArray>
#include <QList>
#include <QString>

namespace image
{

// The containers we decode. Anything else is refused before the imaging library sees it.
enum class Container {
    Unknown,
    PCX,
    DCX,
    TIFF,
    JPEG,
    BMP,
    OS2BMP,
    GIF,
    PNG,
    TGA,
    SUN,
    PSD,
    PICT,
    CALS,
    MAC,
    WPG,
    PCD
};

// Recognises a file from its bytes; `fileName` serves only the formats without a signature
// (TGA, PICT, MacPaint, Photo CD).
Container sniff(const QByteArray &data, const QString &fileName = QString());
// The imaging library's coder name for a container.
const char *coderName(Container c);

// Facts of one page read from the file's header: enough for the file information without
// decoding the pixels. `known` is false when the header could not tell (the caller then asks the
// imaging library).
struct PageHeader {
    bool known = false;
    int width = 0;
    int height = 0;
    int bits = 0;       // bits per pixel as stored: 1, 4, 8, 16, 24 or 32
    int formatCode = 0; // the control's format code of this page
    double xdpi = 0, ydpi = 0;
    int samples = 0;    // JPEG: colour components of the frame
    int sampleBits = 0; // JPEG: bits of each sample
};

// Number of pages of a file (1 for single-image formats, 0 when the data is not readable).
int pageCount(Container c, const QByteArray &data);
// Header facts of page `index` (0-based).
PageHeader pageHeader(Container c, const QByteArray &data, int index);
// The format code of a container when the header gave none.
int defaultFormatCode(Container c);

// Byte offsets of the pages of a DCX file (empty when it is not one).
QList<quint32> dcxOffsets(const QByteArray &data);

// --- Saving ---------------------------------------------------------------------------------
// How a save format code is written.
enum class Writer {
    None,   // no coder: the save fails with "Invalid file format"
    Pcx,    // our own PCX/DCX writer
    Magick, // the imaging library
    Tiff,   // our own TIFF writer (TiffCodec.h)
    Cals,   // our own CALS writer (TiffCodec.h)
};

struct SaveFormat {
    int code = 0;
    Writer writer = Writer::None;
    const char *coder = nullptr;    // imaging-library coder
    int compression = 0;            // Magick::CompressionType (Magick), COMPRESSION_* (Tiff)
    bool twoD = false;              // group 3 with two-dimensional coding
    bool jpeg = false;              // JPEG coding: 8-bit pages are written grey
    const char *sampling = nullptr; // JPEG sampling factor
    int subH = 1, subV = 1;         // the same as numbers
    bool quality = false;           // takes a quality factor
    bool multiPage = false;         // can append pages
    QList<int> bits;                // bits per pixel accepted
};

// The save format of a code; writer None for codes we have no coder for.
SaveFormat saveFormat(int code);
// The JPEG quality (1..100) of a quality factor: 2 is the best, 255 the smallest file; the
// presets -1 to -9 run from near-lossless to maximum compression. Returns 0 for a factor out of
// range.
int jpegQuality(int factor);

} // namespace image
