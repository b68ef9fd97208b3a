// Feeds arbitrary bytes to the imaging control as an archived file would reach it: the file
// information of its pages, then loading up to three of them.

#include "platform/image/ImageControl.h"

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
    if (ctl->GetMemoryInfo(bytes, 32000) == 0) {
        const int pages = std::min(ctl->InfoTotalPages(), 3);
        for (int p = 1; p <= pages; ++p)
            ctl->LoadMemory(bytes, 0, p);
    } else {
        ctl->LoadMemory(bytes);
    }
    return 0;
}
