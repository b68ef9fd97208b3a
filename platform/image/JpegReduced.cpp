#include "platform/image/JpegReduced.h"

#include <QBuffer>
#include <QImageReader>
#include <QSysInfo>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jpeglib.h>

namespace image
{

ImageBitmap decodeJpegReduced(const QByteArray &data, int width, int height, int denominator)
{
    if (width <= 0 || height <= 0 || denominator < 1)
        return {};
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer, "jpeg");
    // The pixels as stored, as the imaging library gives them (no turning by the file's
    // orientation tag).
    reader.setAutoTransform(false);
    reader.setScaledSize(
        QSize((width + denominator - 1) / denominator, (height + denominator - 1) / denominator));
    const QImage img = reader.read();
    if (img.isNull())
        return {};
    ImageBitmap b;
    if (img.format() == QImage::Format_Grayscale8) {
        QImage idx(img.size(), QImage::Format_Indexed8);
        if (idx.isNull())
            return {};
        QList<QRgb> greys;
        for (int i = 0; i < 256; ++i)
            greys.append(qRgb(i, i, i));
        idx.setColorTable(greys);
        for (int y = 0; y < img.height(); ++y)
            memcpy(idx.scanLine(y), img.constScanLine(y), size_t(img.width()));
        idx.setDotsPerMeterX(img.dotsPerMeterX());
        idx.setDotsPerMeterY(img.dotsPerMeterY());
        b.image = idx;
        b.bits = 8;
    } else {
        b.image = img.convertToFormat(QImage::Format_RGB32);
        b.bits = 24;
    }
    return b.image.isNull() ? ImageBitmap() : b;
}

namespace
{

// Pages larger than the imaging control loads are left to it (it refuses them).
constexpr quint64 kMaxThumbnailPixels = 160ULL * 1000 * 1000;
constexpr long kMaxThumbnailMemory = 256L << 20;

// The JPEG library reports a fatal error by calling error_exit, which must not return: it jumps
// back to the decode, which gives up.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf back;
};

[[noreturn]] void jpegFail(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegError *>(cinfo->err)->back, 1);
}

void jpegQuiet(j_common_ptr, int) {}

// Everything the decode touches after setjmp lives here, on the heap, so a jump back leaves
// nothing in a register-held local.
struct JpegDecode {
    jpeg_decompress_struct cinfo{};
    JpegError err{};
    QImage image;
    bool created = false;
    ~JpegDecode()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
};

} // namespace

QImage decodeJpegThumbnail(const uchar *data, size_t size, int denominator, const uchar *tables,
                           size_t tablesSize, JpegColour colour)
{
    if (!data || size < 4 ||
        (denominator != 1 && denominator != 2 && denominator != 4 && denominator != 8))
        return QImage();
    auto job = std::make_unique<JpegDecode>();
    JpegDecode *const d = job.get();
    d->cinfo.err = jpeg_std_error(&d->err.mgr);
    d->err.mgr.error_exit = jpegFail;
    d->err.mgr.emit_message = jpegQuiet;
    if (setjmp(d->err.back))
        return QImage();
    jpeg_create_decompress(&d->cinfo);
    d->created = true;
    if (tables && tablesSize > 0) {
        jpeg_mem_src(&d->cinfo, tables, static_cast<unsigned long>(tablesSize));
        if (jpeg_read_header(&d->cinfo, FALSE) != JPEG_HEADER_TABLES_ONLY)
            return QImage();
    }
    jpeg_mem_src(&d->cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&d->cinfo, TRUE) != JPEG_HEADER_OK)
        return QImage();
    jpeg_decompress_struct &ci = d->cinfo;
    if (ci.data_precision != 8 || (ci.num_components != 1 && ci.num_components != 3) ||
        quint64(ci.image_width) * ci.image_height > kMaxThumbnailPixels)
        return QImage();
    // A progressive page keeps all its coefficients until the last scan: a damaged or hostile
    // header must not make that unbounded.
    ci.mem->max_memory_to_use = kMaxThumbnailMemory;
    switch (colour) {
    case JpegColour::AsMarked:
        break;
    case JpegColour::Grey:
        ci.jpeg_color_space = JCS_GRAYSCALE;
        break;
    case JpegColour::YCbCr:
        ci.jpeg_color_space = JCS_YCbCr;
        break;
    case JpegColour::Rgb:
        ci.jpeg_color_space = JCS_RGB;
        break;
    }
    const bool grey = ci.num_components == 1;
    if (grey != (ci.jpeg_color_space == JCS_GRAYSCALE))
        return QImage();
    // Written straight into the image's rows: QImage's RGB32 is blue, green, red, then the byte
    // the library fills with 0xff, in memory on a little-endian machine.
    ci.out_color_space =
        grey ? JCS_GRAYSCALE
             : (QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB);
    ci.scale_num = 1;
    ci.scale_denom = static_cast<unsigned int>(denominator);
    ci.dct_method = JDCT_IFAST;
    ci.do_fancy_upsampling = FALSE;
    ci.do_block_smoothing = FALSE;
    jpeg_calc_output_dimensions(&ci);
    if (ci.output_width == 0 || ci.output_height == 0 || ci.output_width > 32767 ||
        ci.output_height > 32767)
        return QImage();
    d->image = QImage(int(ci.output_width), int(ci.output_height),
                      grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (d->image.isNull())
        return QImage();
    jpeg_start_decompress(&ci);
    // As many rows at a call as the library makes at once (two with merged upsampling).
    JSAMPROW rows[16];
    const int batch = std::clamp(ci.rec_outbuf_height, 1, 16);
    while (ci.output_scanline < ci.output_height) {
        const int first = int(ci.output_scanline);
        const int n = std::min(batch, int(ci.output_height) - first);
        for (int i = 0; i < n; ++i)
            rows[i] = d->image.scanLine(first + i);
        if (jpeg_read_scanlines(&ci, rows, JDIMENSION(n)) == 0)
            return QImage();
    }
    jpeg_finish_decompress(&ci);
    return std::move(d->image);
}

} // namespace image
