#include "platform/scan/Scanner.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <QCoreApplication>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <pthread.h>

// The scanner backends read a page in a thread of their own and, at the end of every page (and on
// a cancel), stop that thread with pthread_cancel after making it cancellable at any instruction
// (PTHREAD_CANCEL_ASYNCHRONOUS). A thread stopped that way inside free() keeps its heap's lock, and
// its own exit then waits for that lock for ever while the scan waits to join it: the program
// hung now and then at the end of a page. Every thread of the program is therefore cancelled only
// at its cancellation points (the reading thread's writes and waits), where stopping it is safe:
// this definition stands in for the C library's, and the program exports it (the link option on
// vm_scan) so that the backends, loaded later, call it.
extern "C" int pthread_setcanceltype(int type, int *oldtype)
{
    Q_UNUSED(type);
    using SetCancelType = int (*)(int, int *);
    static const auto real =
        reinterpret_cast<SetCancelType>(dlsym(RTLD_NEXT, "pthread_setcanceltype"));
    return real ? real(PTHREAD_CANCEL_DEFERRED, oldtype) : ENOSYS;
}

namespace scan
{
namespace
{

// The scanner system starts once per process and stops at its end: stopping and starting it
// again loses the device list of some backends. Its configuration (SANE_CONFIG_DIR) is read when
// it starts.
bool g_started = false;

class SaneSession
{
public:
    SaneSession()
    {
        static const bool ok = [] {
            g_started = true;
            const bool good = sane_init(nullptr, nullptr) == SANE_STATUS_GOOD;
            if (good)
                std::atexit([] { sane_exit(); });
            return good;
        }();
        ok_ = ok;
    }
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

class Device
{
public:
    ~Device()
    {
        if (h_)
            sane_close(h_);
    }
    // Opens the named source, or the first one present.
    int open(const QString &name)
    {
        QByteArray dev = name.toUtf8();
        if (dev.isEmpty()) {
            const SANE_Device **list = nullptr;
            const SANE_Status st = sane_get_devices(&list, SANE_TRUE);
            if (st != SANE_STATUS_GOOD || !list || !list[0])
                return 20082;
            dev = list[0]->name;
        }
        const SANE_Status st = sane_open(dev.constData(), &h_);
        if (st != SANE_STATUS_GOOD) {
            h_ = nullptr;
            return st == SANE_STATUS_INVAL ? 20082 : errorOfStatus(st, 0);
        }
        return 0;
    }
    SANE_Handle handle() const { return h_; }

    int find(const char *name) const
    {
        for (int i = 1;; ++i) {
            const SANE_Option_Descriptor *d = sane_get_option_descriptor(h_, i);
            if (!d)
                return -1;
            if (d->name && std::strcmp(d->name, name) == 0)
                return SANE_OPTION_IS_ACTIVE(d->cap) ? i : -1;
        }
    }
    bool setString(const char *name, const QList<QByteArray> &wanted)
    {
        const int i = find(name);
        if (i < 0)
            return false;
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(h_, i);
        if (d->type != SANE_TYPE_STRING || d->constraint_type != SANE_CONSTRAINT_STRING_LIST)
            return false;
        for (const QByteArray &w : wanted)
            for (const SANE_String_Const *s = d->constraint.string_list; s && *s; ++s)
                if (QByteArray(*s).contains(w)) {
                    QByteArray v(*s);
                    v.resize(std::max<qsizetype>(v.size() + 1, d->size));
                    return sane_control_option(h_, i, SANE_ACTION_SET_VALUE, v.data(), nullptr) ==
                           SANE_STATUS_GOOD;
                }
        return false;
    }
    bool setNumber(const char *name, double value)
    {
        const int i = find(name);
        if (i < 0)
            return false;
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(h_, i);
        if (d->size < int(sizeof(SANE_Word)))
            return false;
        SANE_Word w;
        if (d->type == SANE_TYPE_FIXED)
            w = SANE_FIX(value);
        else if (d->type == SANE_TYPE_INT)
            w = SANE_Word(std::lround(value));
        else
            return false;
        if (d->size > int(sizeof(SANE_Word))) {
            QVector<SANE_Word> all(d->size / int(sizeof(SANE_Word)), w);
            return sane_control_option(h_, i, SANE_ACTION_SET_VALUE, all.data(), nullptr) ==
                   SANE_STATUS_GOOD;
        }
        return sane_control_option(h_, i, SANE_ACTION_SET_VALUE, &w, nullptr) == SANE_STATUS_GOOD;
    }

private:
    SANE_Handle h_ = nullptr;
};

} // namespace

bool scannerSystemStarted()
{
    return g_started;
}

int errorOfStatus(int status, int pagesSoFar)
{
    switch (SANE_Status(status)) {
    case SANE_STATUS_GOOD:
        return 0;
    case SANE_STATUS_CANCELLED:
        return 20090;
    case SANE_STATUS_NO_DOCS:
        return pagesSoFar > 0 ? 0 : 20080;
    case SANE_STATUS_UNSUPPORTED:
        return 20085;
    case SANE_STATUS_DEVICE_BUSY:
        return 20083;
    case SANE_STATUS_INVAL:
        return 20087;
    case SANE_STATUS_NO_MEM:
        return 20081;
    case SANE_STATUS_IO_ERROR:
    case SANE_STATUS_ACCESS_DENIED:
        return 20084;
    default:
        return 20080; // jammed, cover open, end of file out of turn and the like
    }
}

Scanner::Scanner(QObject *parent) : QObject(parent) {}

int Scanner::sources(QList<Source> &out)
{
    out.clear();
    SaneSession s;
    if (!s.ok())
        return 20079;
    const SANE_Device **list = nullptr;
    if (sane_get_devices(&list, SANE_TRUE) != SANE_STATUS_GOOD)
        return 20079;
    for (int i = 0; list && list[i]; ++i)
        out.append({QString::fromUtf8(list[i]->name), QString::fromUtf8(list[i]->vendor),
                    QString::fromUtf8(list[i]->model), QString::fromUtf8(list[i]->type)});
    return 0;
}

int Scanner::verify()
{
    SaneSession s;
    if (!s.ok())
        return 20079;
    Device d;
    if (const int code = d.open(source_))
        return code;
    SANE_Parameters p;
    const SANE_Status st = sane_get_parameters(d.handle(), &p);
    return st == SANE_STATUS_GOOD ? 0 : errorOfStatus(st, 0);
}

int Scanner::acquire(bool allPages)
{
    cancelled_ = false;
    pages_ = 0;
    SaneSession s;
    if (!s.ok())
        return 20079;
    Device d;
    if (const int code = d.open(source_))
        return code;
    // Settings: what the source does not offer is left as it is.
    switch (mode_) {
    case ColorMode::Lineart:
        if (!d.setString(SANE_NAME_SCAN_MODE,
                         {SANE_VALUE_SCAN_MODE_LINEART, "Lineart", "Binary"})) {
            d.setString(SANE_NAME_SCAN_MODE, {SANE_VALUE_SCAN_MODE_GRAY, "Gray", "Grey"});
            d.setNumber(SANE_NAME_BIT_DEPTH, 1);
        }
        break;
    case ColorMode::Gray:
        d.setString(SANE_NAME_SCAN_MODE, {SANE_VALUE_SCAN_MODE_GRAY, "Gray", "Grey"});
        d.setNumber(SANE_NAME_BIT_DEPTH, 8);
        break;
    case ColorMode::Color:
        d.setString(SANE_NAME_SCAN_MODE, {SANE_VALUE_SCAN_MODE_COLOR, "Color", "Colour"});
        d.setNumber(SANE_NAME_BIT_DEPTH, 8);
        break;
    }
    if (dpi_ > 0)
        d.setNumber(SANE_NAME_SCAN_RESOLUTION, dpi_);
    if (!area_.isEmpty()) {
        d.setNumber(SANE_NAME_SCAN_TL_X, area_.left());
        d.setNumber(SANE_NAME_SCAN_TL_Y, area_.top());
        d.setNumber(SANE_NAME_SCAN_BR_X, area_.right());
        d.setNumber(SANE_NAME_SCAN_BR_Y, area_.bottom());
    }
    if (allPages)
        d.setString(SANE_NAME_SCAN_SOURCE,
                    {"Automatic Document Feeder", "ADF", "Feeder", "Automatic"});

    int code = 0;
    for (;;) {
        SANE_Status st = sane_start(d.handle());
        if (st != SANE_STATUS_GOOD) {
            code = errorOfStatus(st, pages_);
            break;
        }
        // One page: a single frame, or red, green and blue frames one after another.
        Page page;
        QByteArray planes[3];
        SANE_Parameters p{};
        bool last = false;
        while (!last) {
            st = sane_get_parameters(d.handle(), &p);
            if (st != SANE_STATUS_GOOD)
                break;
            QByteArray frame;
            const qint64 expected = p.lines > 0 ? qint64(p.lines) * p.bytes_per_line : 0;
            QByteArray buf(64 * 1024, 0);
            for (;;) {
                if (cancelled_)
                    sane_cancel(d.handle());
                SANE_Int n = 0;
                st = sane_read(d.handle(), reinterpret_cast<SANE_Byte *>(buf.data()),
                               SANE_Int(buf.size()), &n);
                if (st != SANE_STATUS_GOOD)
                    break;
                frame.append(buf.constData(), n);
                if (expected > 0)
                    Q_EMIT Progress(int(std::min<qint64>(100, frame.size() * 100 / expected)));
            }
            if (st != SANE_STATUS_EOF)
                break;
            if (cancelled_) {
                // Stopped while the last data came in: the page is dropped.
                st = SANE_STATUS_CANCELLED;
                break;
            }
            st = SANE_STATUS_GOOD;
            last = p.last_frame;
            const int lines = p.bytes_per_line > 0 ? int(frame.size() / p.bytes_per_line) : 0;
            page.width = p.pixels_per_line;
            page.height = lines;
            if (p.format == SANE_FRAME_RED)
                planes[0] = frame;
            else if (p.format == SANE_FRAME_GREEN)
                planes[1] = frame;
            else if (p.format == SANE_FRAME_BLUE)
                planes[2] = frame;
            else
                planes[0] = frame;
            if (p.format == SANE_FRAME_GRAY || p.format == SANE_FRAME_RGB)
                last = true;
        }
        if (st != SANE_STATUS_GOOD) {
            code = cancelled_ ? 20090 : errorOfStatus(st, pages_);
            break;
        }
        // Into the page's form.
        const int w = page.width, h = page.height, depth = p.depth;
        if (w <= 0 || h <= 0) {
            code = 20080;
            break;
        }
        const int bpl = p.bytes_per_line;
        if (p.format == SANE_FRAME_GRAY && depth == 1) {
            page.bits = 1;
            page.bytesPerLine = bpl;
            page.data = planes[0];
            for (char &c : page.data)
                c = char(~uchar(c)); // SANE's set bit is black
        } else if (p.format == SANE_FRAME_GRAY) {
            page.bits = 8;
            page.bytesPerLine = w;
            page.data.resize(qsizetype(w) * h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const uchar *row =
                        reinterpret_cast<const uchar *>(planes[0].constData()) + qsizetype(y) * bpl;
                    uchar v = depth == 16 ? uchar(reinterpret_cast<const quint16 *>(row)[x] >> 8)
                                          : row[x];
                    page.data[qsizetype(y) * w + x] = char(v);
                }
        } else {
            page.bits = 24;
            page.bytesPerLine = w * 3;
            page.data.resize(qsizetype(w) * 3 * h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < 3; ++c) {
                        const QByteArray &src = p.format == SANE_FRAME_RGB ? planes[0] : planes[c];
                        const uchar *row =
                            reinterpret_cast<const uchar *>(src.constData()) + qsizetype(y) * bpl;
                        uchar v;
                        const int idx = p.format == SANE_FRAME_RGB ? x * 3 + c : x;
                        if (qsizetype(y) * bpl + bpl > src.size())
                            v = 255;
                        else if (depth == 16)
                            v = uchar(reinterpret_cast<const quint16 *>(row)[idx] >> 8);
                        else if (depth == 1)
                            v = ((row[idx >> 3] >> (7 - (idx & 7))) & 1) ? 0 : 255;
                        else
                            v = row[idx];
                        page.data[qsizetype(y) * w * 3 + x * 3 + c] = char(v);
                    }
        }
        page.xdpi = page.ydpi = dpi_;
        ++pages_;
        Q_EMIT PageAcquired(page);
        if (!allPages || (transferCount_ > 0 && pages_ >= transferCount_))
            break;
        if (cancelled_) {
            code = 20090;
            break;
        }
    }
    sane_cancel(d.handle());
    return code;
}

} // namespace scan
