#pragma once
// The imaging control: one image with its bits per pixel as loaded, the pages and formats of
// image files, the colour and geometry operations, the selection band, the clipboard and the
// display rectangles that its view (ImageView) paints with. Members carry the control's own
// names. Every method returns 0 or an error code of ImageErrors.h; while the method-error switch
// (EnableMethodErrors, on by default) is on, a failure is raised as ImageError instead.
//
// Colours passed to the control are QColors; colorFromRgbLong() reads the 0x00BBGGRR colours that
// settings and forms keep. Rectangles and the selection band are in pixels of the control.
// Rotation and shear angles are hundredths of a degree, clockwise.

#include "platform/image/ImageBitmap.h"

#include <QColor>
#include <QObject>
#include <QRectF>
#include <atomic>
#include <memory>

class QPainter;

namespace image
{

// A 0x00BBGGRR colour as QColor.
QColor colorFromRgbLong(quint32 bgr);

class ImageControl : public QObject
{
    Q_OBJECT

public:
    explicit ImageControl(QObject *parent = nullptr);
    ~ImageControl() override;

    // --- Method-error switch and progress
    // ---------------------------------------------------------
    bool EnableMethodErrors() const { return methodErrors_; }
    void setEnableMethodErrors(bool on) { methodErrors_ = on; }
    // While on, long operations raise ProgressStatus; switching it off inside the handler stops the
    // running operation, which then fails with ErrUserAbort and leaves the image as it was.
    bool EnableProgressEvent() const { return progressOn_; }
    void setEnableProgressEvent(bool on);

    // --- Files
    // ------------------------------------------------------------------------------------ Loads
    // page `page` (from 1) of a file; bits 0 keeps the page's own depth, else the image is
    // converted to 1, 4, 8, 16, 24 or 32 bits. `pages` is the number of pages to load (1).
    int Load(const QString &file, int bits = 0, int page = 1, int pages = 1);
    // The same from bytes in memory (a thumbnail, the undo copy).
    int LoadMemory(const QByteArray &data, int bits = 0, int page = 1, int pages = 1);
    // Describes page `page` of a file in the Info members; a page beyond the last describes the
    // last page, so InfoPage then holds the number of pages.
    int GetFileInfo(const QString &file, int page = 1);
    int GetMemoryInfo(const QByteArray &data, int page = 1);
    // Writes the image in the format of `format` (the control's format codes), at `bits` (0: the
    // image's own) with the quality factor (JPEG: 2 best to 255 smallest; -1 to -9 presets). With
    // `append`, TIFF formats add a page and PCX (code 1) writes a multi-page DCX file.
    int Save(const QString &file, int format, int bits, int quality, bool append = false);
    // The same into memory; with `append` the page is added to the file that `out` holds (a new
    // file when it is empty). `out` is left as it was on failure.
    int SaveMemory(QByteArray &out, int format, int bits, int quality, bool append = false);

    int InfoFormat() const { return info_.format; }
    int InfoWidth() const { return info_.width; }
    int InfoHeight() const { return info_.height; }
    int InfoBits() const { return info_.bits; }
    int InfoPage() const { return info_.page; }
    int InfoTotalPages() const { return info_.totalPages; }
    qint64 InfoSizeDisk() const { return info_.sizeDisk; }
    qint64 InfoSizeMem() const { return info_.sizeMem; }
    double InfoXRes() const { return info_.xres; }
    double InfoYRes() const { return info_.yres; }
    // Photo CD: the resolution to load (0..5) and whether the last file described offers one.
    int PCDRes() const { return pcdRes_; }
    void setPCDRes(int res) { pcdRes_ = res; }
    bool IsPCDResAvailable(int res) const { return info_.format == 57 && res >= 0 && res <= 4; }

    // --- The image
    // ---------------------------------------------------------------------------------- A copy of
    // the image (null when there is none). Assigning one copies it; a null one frees.
    ImageBitmap Bitmap() const
    {
        materialize();
        return bitmap_;
    }
    void SetBitmap(const ImageBitmap &b);
    bool HasBitmap() const { return !bitmap_.isNull(); }
    int BitmapWidth() const { return deferred_ ? deferred_.size.width() : bitmap_.width(); }
    int BitmapHeight() const { return deferred_ ? deferred_.size.height() : bitmap_.height(); }
    int BitmapBits() const { return bitmap_.isNull() ? 0 : bitmap_.bits; }
    // Palette entry i of a 1-, 4- or 8-bit image (black outside the palette).
    QColor BitmapPalette(int i) const;
    void SetBitmapPalette(int i, const QColor &c);
    int CreateBitmap(int width, int height, int bits);
    // Plane i of the last ColorSeparate (null when there is none).
    ImageBitmap ColorPlanes(int i) const
    {
        return i >= 0 && i < planes_.size() ? planes_[i] : ImageBitmap();
    }

    // --- Display rectangles and options (painted by ImageView)
    // --------------------------------------
    void SetDstRect(double left, double top, double width, double height);
    void SetDstClipRect(double left, double top, double width, double height);
    void SetSrcRect(double left, double top, double width, double height);
    void SetSrcClipRect(double left, double top, double width, double height);
    QRectF DstRect() const { return dst_; }
    QRectF DstClipRect() const { return dstClip_; }
    QRectF SrcRect() const { return src_; }
    QRectF SrcClipRect() const { return srcClip_; }
    double DstLeft() const { return dst_.left(); }
    double DstTop() const { return dst_.top(); }
    double DstWidth() const { return dst_.width(); }
    double DstHeight() const { return dst_.height(); }
    double SrcLeft() const { return src_.left(); }
    double SrcTop() const { return src_.top(); }
    double SrcWidth() const { return src_.width(); }
    double SrcHeight() const { return src_.height(); }
    // 1 twips, 3 pixels; the rectangles and the band stay in pixels whatever the mode.
    int ScaleMode() const { return scaleMode_; }
    void setScaleMode(int m) { scaleMode_ = m; }
    bool AutoRepaint() const { return autoRepaint_; }
    void setAutoRepaint(bool on);
    bool AutoScroll() const { return autoScroll_; }
    void setAutoScroll(bool on);
    bool BackErase() const { return backErase_; }
    void setBackErase(bool on) { backErase_ = on; }
    bool PaintWhileLoad() const { return paintWhileLoad_; }
    void setPaintWhileLoad(bool on) { paintWhileLoad_ = on; }
    // 0 ordered, 1 error diffusion (screens that need dithering).
    int PaintDither() const { return paintDither_; }
    void setPaintDither(int v);
    // 0 automatic palette, other values fixed.
    int PaintPalette() const { return paintPalette_; }
    void setPaintPalette(int v);
    // One-bit images shown reduced: 0 normal, 1 favour black, 2 scale to grey.
    int BitonalScaling() const { return bitonalScaling_; }
    void setBitonalScaling(int v);
    void ForceRepaint();

    // --- Processing
    // ---------------------------------------------------------------------------------
    int Rotate(int hundredths, bool resize, const QColor &fill = Qt::white);
    int Shear(int hundredths, bool horizontal, const QColor &fill = Qt::white);
    // Width and height are rounded to whole pixels (halves to even); flags 0 plain, 1 resample.
    int Size(double width, double height, int flags = 0);
    int Flip();
    int Reverse();
    int Deskew();
    int Grayscale(int bits = 8);
    int Invert();
    // bits 1, 4, 8, 16, 24, 32; paletteFlags PaletteFixed/Optimized/Identity (8 bits or fewer) or
    // the byte order (more); dither one of Dither; colors the palette size (0: 2^bits).
    int ColorRes(int bits, int paletteFlags, int dither, double colors = 0);
    int Hue(int degrees);
    int Saturation(int change);
    int Contrast(int change);
    int Intensity(int change);
    int GammaCorrect(int gamma);
    int StretchIntensity();
    int IntensityDetect(int low, int high);
    // 0 RGB, 1 CMYK, 2 HSV, 3 HLS, 4 CMY; the planes are then in ColorPlanes().
    int ColorSeparate(int mode);
    int Fill(const QColor &color);

    // --- Drawing on the image
    // ----------------------------------------------------------------------- A painter on the
    // image (null without one); the drawing goes into the image, at its own depth, on
    // ReleaseBitmapDC.
    QPainter *GetBitmapDC();
    int ReleaseBitmapDC();

    // --- Selection band, clipboard, combining, printing
    // ----------------------------------------------
    bool RubberBandVisible() const { return bandVisible_; }
    void setRubberBandVisible(bool on);
    void SetRubberBandRect(double left, double top, double width, double height);
    double RubberBandLeft() const { return band_.left(); }
    double RubberBandTop() const { return band_.top(); }
    double RubberBandWidth() const { return band_.width(); }
    double RubberBandHeight() const { return band_.height(); }
    // Puts the image on the clipboard (with its depth and palette for our own programs).
    int Copy(int flags = 11);
    // flags 0 takes the clipboard's image; 16384 only asks: non-zero when there is one.
    int Paste(int flags = 0);
    int Combine(double left, double top, double width, double height, const ImageBitmap &src,
                double srcLeft, double srcTop, int flags);
    // Draws the whole image into the rectangle on a painter (a printer, a preview).
    int Render(QPainter *painter, double left, double top, double width, double height);

Q_SIGNALS:
    void ProgressStatus(int percent);
    // The image or the rectangles changed.
    void Change();
    // The view should repaint now.
    void RepaintRequested();

private:
    struct Info {
        int format = 0, width = 0, height = 0, bits = 0, page = 0, totalPages = 0;
        qint64 sizeDisk = 0, sizeMem = 0;
        double xres = 0, yres = 0;
    };

    // A large JPEG page is held as its coded bytes and a decode at an eighth of its size, which
    // the JPEG library makes within its inverse transform (the whole stream is still decoded, so a
    // damaged file fails on loading as before). The page is decoded at full size the first time
    // its pixels are needed; until then the reduced decode is the image, and shrinking the page
    // to that size or less (a thumbnail: Load, Size, SaveMemory) starts from it.
    struct Deferred {
        QByteArray data; // the file's bytes
        QSize size;      // the page's own size
        int storedBits = 0;
        explicit operator bool() const { return !data.isEmpty(); }
    };
    // Decodes a deferred page at full size; 0 or an error code (the image is then gone).
    int materialize() const;

    int fail(int code);
    int done(int code) { return code ? fail(code) : 0; }
    bool reportProgress(int percent);
    Progress progress();
    void beginOp();
    void endOp();
    // Runs an operation on a copy of the image and swaps it in on success.
    // With `fromReduced` a deferred page is worked on through its reduced decode.
    int apply(const std::function<ImageBitmap(const Progress &)> &op, bool fromReduced = false);
    void setImage(const ImageBitmap &b);
    void setImage(const ImageBitmap &b, const Deferred &deferred);
    void changed();
    int loadData(const QByteArray &data, const QString &name, int bits, int page);
    int infoData(const QByteArray &data, const QString &name, int page);
    // Encodes the page; a TIFF page is added after the pages of `tiffFile` when it is not empty.
    int encode(const ImageBitmap &b, int format, int bits, int quality, const QByteArray &tiffFile,
               QByteArray &out);
    int prepareForSave(int &format, int &bits, ImageBitmap &b);
    // The whole file of a save: the page encoded, added to `old` with `append`. 0 or a code.
    int encodeFile(int format, int bits, int quality, bool append, const QByteArray &old,
                   const QString &name, QByteArray &out);

    // Mutable: reading the image of a deferred page decodes it.
    mutable ImageBitmap bitmap_;
    mutable Deferred deferred_;
    QList<ImageBitmap> planes_;
    Info info_;
    int pcdRes_ = 3;
    bool methodErrors_ = true;
    std::atomic<bool> progressOn_{false};
    std::atomic<bool> stopRequested_{false};
    bool opActive_ = false;
    int lastPercent_ = -1;
    QRectF dst_, dstClip_, src_, srcClip_;
    int scaleMode_ = 3;
    bool autoRepaint_ = true, autoScroll_ = true, backErase_ = true, paintWhileLoad_ = false;
    int paintDither_ = 0, paintPalette_ = 0, bitonalScaling_ = 0;
    bool bandVisible_ = false;
    QRectF band_;
    std::unique_ptr<QPainter> dc_;
    QImage dcImage_;
};

} // namespace image
