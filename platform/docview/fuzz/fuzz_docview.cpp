// Feeds arbitrary bytes to the viewer layer as a file would reach it: written under a name of each
// kind the view shows (PDF, TIFF, plain text), opened as a source, its pages measured, the first
// drawn small, its text read and the place of characters across the text asked for, and the links
// of the first pages.

#include "platform/docview/DocSource.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

// fontconfig keeps its font cache for the life of the process: the leak check at exit would
// report it after every run, so that library's blocks are not counted as leaks.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    return 0;
}

namespace
{

void exercise(const QString &path)
{
    std::unique_ptr<docview::Source> source = docview::openSource(path);
    if (!source)
        return;
    const int pages = source->pageCount();
    for (int i = 0; i < std::min(pages, 3); ++i) {
        const QSizeF size = source->pageSize(i);
        (void)size;
        source->links(i);
    }
    if (pages > 0) {
        const QSizeF size = source->pageSize(0);
        // Drawn small, as a thumbnail would be, so a page of any declared size stays cheap.
        const double longest = std::max(size.width(), size.height());
        if (longest > 0 && longest < 1e6)
            source->render(0, std::min(1.0, 64.0 / longest));
    }
    const QString &text = source->text();
    int page = 0;
    QRectF rect;
    const qsizetype n = text.size();
    for (qsizetype offset : {qsizetype(0), n / 3, n / 2, n - 1, n, n + 1})
        source->place(offset, page, rect);
    for (qsizetype offset = 0; offset < std::min<qsizetype>(n, 200); ++offset)
        source->place(offset, page, rect);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // The first byte picks the kind, so the corpus grows per kind; the rest is the file.
    static const char *const names[] = {"fuzz.pdf", "fuzz.tif", "fuzz.txt"};
    const char *name = names[size > 0 ? data[0] % 3 : 0];
    const QString path = dir.filePath(QString::fromLatin1(name));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(bytes.mid(size > 0 ? 1 : 0));
    }
    exercise(path);
    return 0;
}
