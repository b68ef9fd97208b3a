#pragma once
// A page's rows averaged straight down to a smaller size as they are decoded, for thumbnails: each
// output pixel is the exact mean of the page area it covers (a page pixel cut by its edge counts
// by the share inside), which is what a smooth scaling of the whole page gives, up to rounding.
// No full-size page is ever held: the memory is a few sums for each page column. The rows of an
// output row are summed down each page column (one addition a sample, which the compiler
// vectorises); the columns are weighed across only once per output row.

#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

namespace image
{

// The size of the thumbnail of a `width` x `height` page: `side` on its longer side, the other in
// proportion, rounded, and never below one pixel (a 5000 x 18 strip gives 100 x 1).
QSize thumbnailSize(int width, int height, int side);

class AreaReducer
{
public:
    // How a page row's bytes hold its pixels.
    enum class Samples {
        Grey, // one byte a pixel
        Rgb,  // red, green, blue
        Bgr,  // blue, green, red (BMP rows)
    };

    // A page of `width` x `height` averaged to `out` (no larger than the page on either side).
    AreaReducer(int width, int height, QSize out, Samples samples);

    // False when the sizes are not usable (nothing, or an output larger than the page).
    bool isValid() const { return valid_; }
    // Adds the next page row, `width` pixels. Rows past the page's last are ignored.
    void addRow(const uchar *row);
    // Every page row was added.
    bool complete() const { return valid_ && row_ == height_; }
    // The reduced page: Format_Grayscale8 for grey samples, else Format_RGB32; null until
    // complete().
    QImage result() const { return complete() ? out_ : QImage(); }

private:
    // The page columns an output column covers: [first, last], the first and the last weighed by
    // the share they put inside (in units of 1/out.width() of a page pixel), those between whole.
    struct Span {
        int first = 0, last = 0;
        std::uint32_t firstWeight = 0, lastWeight = 0;
    };
    void emitRow(int oy);

    bool valid_ = false;
    int width_ = 0, height_ = 0, channels_ = 1;
    bool bgr_ = false;
    int row_ = 0;
    QImage out_;
    std::vector<Span> columns_;
    // Down each page sample of the output row being filled: the rows wholly inside it (each
    // weighs the output's height in units), and the rows it shares with a neighbour, weighed.
    std::vector<std::uint32_t> whole_, shared_, nextShared_;
};

} // namespace image
