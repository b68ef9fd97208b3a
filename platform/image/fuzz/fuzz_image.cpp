// Feeds arbitrary bytes to the imaging control as an archived file would reach it: the file
// information of its pages, then loading up to three of them, each also made into a thumbnail;
// and the first page decoded at a reduced size as the thumbnail made at archiving reads it.

#include "platform/image/ImageControl.h"
#include "platform/image/JpegReduced.h"
#include "platform/image/TiffCodec.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static image::ImageControl *ctl = [] {
        auto *c = new image::ImageControl;
        c->setEnableMethodErrors(false);
        return c;
    }();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Each page loaded is also made into a thumbnail as the thumbnail store does, and then read
    // whole (a large JPEG page is decoded whole only then).
    auto load = [](const QByteArray &b, int page) {
        if (ctl->LoadMemory(b, 0, page) != 0)
            return;
        const double r = double(ctl->BitmapWidth()) / ctl->BitmapHeight();
        image::ImageControl thumb;
        thumb.setEnableMethodErrors(false);
        thumb.LoadMemory(b, 0, page);
        thumb.Size(r > 1 ? 100 : 100 * r, r > 1 ? 100 / r : 100, 1);
        QByteArray mem;
        const bool bilevel = thumb.BitmapBits() <= 1;
        thumb.SaveMemory(mem, bilevel ? 26 : 5, bilevel ? 1 : 24, -4);
        ctl->Bitmap();
    };
    image::decodeTiffThumbnail(bytes, 100);
    for (int d : {1, 8})
        image::decodeJpegThumbnail(data, size, d);
    if (ctl->GetMemoryInfo(bytes, 32000) == 0) {
        const int pages = std::min(ctl->InfoTotalPages(), 3);
        for (int p = 1; p <= pages; ++p)
            load(bytes, p);
    } else {
        load(bytes, 1);
    }
    return 0;
}
