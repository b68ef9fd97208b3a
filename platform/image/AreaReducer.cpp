#include "platform/image/AreaReducer.h"

#include <algorithm>
#include <cmath>

namespace image
{

QSize thumbnailSize(int width, int height, int side)
{
    if (width <= 0 || height <= 0 || side <= 0)
        return QSize();
    const double r = double(width) / double(height);
    int w = side, h = side;
    if (r > 1)
        h = int(std::lround(side / r));
    else
        w = int(std::lround(side * r));
    return QSize(std::clamp(w, 1, side), std::clamp(h, 1, side));
}

// Positions are counted in units that divide both a page pixel and an output pixel: page column
// x covers [x * ow, (x + 1) * ow), output column ox covers [ox * W, (ox + 1) * W) (W the page's
// width, ow the output's); rows likewise. An output pixel then weighs W * H units in all.
AreaReducer::AreaReducer(int width, int height, QSize out, Samples samples)
    : width_(width), height_(height), channels_(samples == Samples::Grey ? 1 : 3),
      bgr_(samples == Samples::Bgr)
{
    // A page sample's sums stay within 32 bits: at most 255 for each unit of the page's height.
    if (width <= 0 || height <= 0 || height > (1 << 22) || out.width() <= 0 || out.height() <= 0 ||
        out.width() > width || out.height() > height)
        return;
    out_ = QImage(out, samples == Samples::Grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (out_.isNull())
        return;
    const qint64 w = width, ow = out.width();
    columns_.resize(size_t(ow));
    for (qint64 ox = 0; ox < ow; ++ox) {
        Span &s = columns_[size_t(ox)];
        const qint64 start = ox * w, end = start + w;
        s.first = int(start / ow);
        s.last = int((end - 1) / ow);
        s.firstWeight = std::uint32_t(std::min((s.first + 1) * ow, end) - start);
        s.lastWeight = std::uint32_t(end - s.last * ow);
    }
    const size_t n = size_t(width) * size_t(channels_);
    whole_.assign(n, 0);
    shared_.assign(n, 0);
    nextShared_.assign(n, 0);
    valid_ = true;
}

void AreaReducer::addRow(const uchar *row)
{
    if (!valid_ || row_ >= height_)
        return;
    const qint64 h = height_, oh = out_.height(), y = row_;
    const qint64 oy = y * oh / h;
    const qint64 start = y * oh, end = start + oh, rowEnd = (oy + 1) * h;
    const std::uint32_t here = std::uint32_t(std::min(end, rowEnd) - start),
                        after = std::uint32_t(oh) - here;
    const size_t n = whole_.size();
    std::uint32_t *const whole = whole_.data();
    if (here == std::uint32_t(oh)) {
        for (size_t i = 0; i < n; ++i)
            whole[i] += row[i];
    } else {
        std::uint32_t *const shared = shared_.data(), *const next = nextShared_.data();
        for (size_t i = 0; i < n; ++i) {
            shared[i] += here * row[i];
            next[i] += after * row[i];
        }
    }
    ++row_;
    if (end >= rowEnd)
        emitRow(int(oy));
}

void AreaReducer::emitRow(int oy)
{
    // Each page sample's share of the output row, in units: whole rows weigh the output's height.
    const std::uint32_t oh = std::uint32_t(out_.height());
    for (size_t i = 0; i < whole_.size(); ++i)
        whole_[i] = whole_[i] * oh + shared_[i];
    const std::uint64_t ow = std::uint64_t(out_.width());
    const std::uint64_t total = std::uint64_t(width_) * std::uint64_t(height_);
    const int ch = channels_;
    auto across = [&](const Span &s, int c) {
        const std::uint32_t *v = whole_.data() + c;
        std::uint64_t sum = std::uint64_t(s.firstWeight) * v[size_t(s.first) * ch];
        if (s.last > s.first) {
            std::uint64_t between = 0;
            for (int x = s.first + 1; x < s.last; ++x)
                between += v[size_t(x) * ch];
            sum += ow * between + std::uint64_t(s.lastWeight) * v[size_t(s.last) * ch];
        }
        return int((sum + total / 2) / total);
    };
    uchar *o = out_.scanLine(oy);
    if (ch == 1) {
        for (size_t ox = 0; ox < columns_.size(); ++ox)
            o[ox] = uchar(across(columns_[ox], 0));
    } else {
        QRgb *p = reinterpret_cast<QRgb *>(o);
        const int r = bgr_ ? 2 : 0, b = bgr_ ? 0 : 2;
        for (size_t ox = 0; ox < columns_.size(); ++ox) {
            const Span &s = columns_[ox];
            p[ox] = qRgb(across(s, r), across(s, 1), across(s, b));
        }
    }
    std::fill(whole_.begin(), whole_.end(), 0);
    shared_.swap(nextShared_);
    std::fill(nextShared_.begin(), nextShared_.end(), 0);
}

} // namespace image
