// The small modal dialogs of the image commands: one whole number (GetValue), one entry of a list
// (GetFilter), two coupled values (Resize: a new size, or the thresholds of intensity detection),
// a colour resolution (ColorRes) and the open options (OpenOpts). Each use loads a fresh dialog,
// presets it, shows it modal, reads the answer and unloads it (OpenOpts stays loaded between
// openings that did not succeed). Typed values that a bar cannot hold, text that is no number
// included, leave the bar as it is and keep the dialog open on OK.
#pragma once

#include "platform/ui/Forms.h"

#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSlider;

namespace image
{
class ImageControl;
}

// A typed whole number: the text's nearest whole number (halves to even) when it lies within
// minimo..massimo and below 32000; nothing for an empty text or one that is no number.
bool NumeroDigitato(const QString &testo, int minimo, int massimo, int &valore);

class GetValue : public ui::Form
{
    Q_OBJECT
public:
    GetValue();

    QLabel *GetValueType = nullptr;
    QLineEdit *GetValueBox = nullptr;
    QSlider *GetValueBar = nullptr;
    QCheckBox *Resize_Horz = nullptr;
    QPushButton *OK = nullptr;
    QPushButton *Cancel = nullptr;

    void InitTheForm(const QString &title, const QString &unit, int maximum, int minimum, int start,
                     int largeStep, int smallStep, bool showBox);
    std::int16_t UserResult() const { return result_ ? -1 : 0; }
    std::int16_t GetAmount() const { return amount_; }
    std::int16_t GetResizeHorz() const;

    void OK_Click();
    void Cancel_Click();

protected:
    void Form_Activate() override;

private:
    void GetValueBar_Change();
    void GetValueBox_Change();
    bool result_ = false;
    std::int16_t amount_ = 0;
    bool guardiaBox_ = false, guardiaBarra_ = false;
};

class GetFilter : public ui::Form
{
    Q_OBJECT
public:
    GetFilter();

    QLabel *Label1 = nullptr;
    QListWidget *FilterBox = nullptr;
    QPushButton *OK = nullptr;
    QPushButton *Cancel = nullptr;

    // `entries` holds the entries separated by ";".
    void InitTheForm(const QString &title, const QString &entries);
    std::int16_t UserResult() const { return result_ ? -1 : 0; }
    std::int16_t GetAmount() const { return amount_; }

    void OK_Click();
    void Cancel_Click();

private:
    bool result_ = false;
    std::int16_t amount_ = 0;
};

// Mode 0: the new width and height of the active image (1 to 16384 across, proportions kept on
// request); mode 1: the low and high thresholds of intensity detection, 0 to 255.
class Resize : public ui::Form
{
    Q_OBJECT
public:
    Resize();

    QGroupBox *Frame1 = nullptr;
    QGroupBox *Frame2 = nullptr;
    QScrollBar *Value1Bar = nullptr;
    QScrollBar *Value2Bar = nullptr;
    QLineEdit *Value1Box = nullptr;
    QLineEdit *Value2Box = nullptr;
    QCheckBox *AspectRatioBox = nullptr;
    QCheckBox *ResampleBox = nullptr;
    QPushButton *OK = nullptr;
    QPushButton *Cancel = nullptr;

    // The image's size is read from the active image window (or set with Dimensioni first).
    void InitTheForm(int mode);
    void Dimensioni(int larghezza, int altezza);
    void GetResults(std::int16_t &confirmed, std::int16_t &value1, std::int16_t &value2,
                    std::int16_t &resample) const;

    void OK_Click();
    void Cancel_Click();
    void AspectRatioBox_Click();

protected:
    void Form_Activate() override;

private:
    void barra(int i);
    void casella(int i);
    void deriva(int i);
    bool result_ = false;
    int mode_ = 0;
    int w_ = 1, h_ = 1;
    bool guardiaBox_[2] = {false, false}, guardiaBarra_[2] = {false, false};
};

class ColorRes : public ui::Form
{
    Q_OBJECT
public:
    ColorRes();

    QGroupBox *BPP = nullptr;
    QGroupBox *PalOpts1 = nullptr;
    QGroupBox *PalOpts = nullptr;
    QGroupBox *DithMethod = nullptr;
    QPushButton *OK = nullptr;
    QPushButton *Cancel = nullptr;
    // The option arrays by their index ("Bits(8)", "Palette_5(2)", "Dithering(1)").
    QRadioButton *Bits(int i) const;
    QRadioButton *Palette_5(int i) const;
    QRadioButton *Dithering(int i) const;

    // Presets from an image: its depth and the format code of its file.
    void Prepara(int bitsImmagine, int formato);

    std::int16_t UserResult() const { return result_ ? -1 : 0; }
    std::int16_t GetBits() const;
    std::int32_t GetPalette() const;
    std::int32_t GetDither() const;

    void OK_Click();
    void Cancel_Click();
    void Bits_Click(int i);

protected:
    void Form_Load() override;

private:
    bool result_ = false;
};

class OpenOpts : public ui::Form
{
    Q_OBJECT
public:
    OpenOpts();

    QGroupBox *Frame1 = nullptr;
    QLabel *PCDLabel = nullptr;
    QComboBox *PCDResBox = nullptr;
    QPushButton *OK = nullptr;
    QPushButton *Cancel = nullptr;
    QCheckBox *PaintWhileLoad = nullptr;
    QCheckBox *LoadStampCheck = nullptr;
    QLineEdit *PageNumberBox = nullptr;
    QRadioButton *Bit(int i) const;

    void InitTheForm(const QString &file, bool paintWhileLoad);
    // confirmed, paint while loading, bits per pixel, page, load stamp, Photo CD resolution (left
    // as it was when no resolution matches).
    void GetOptions(bool &confirmed, bool &paintWhileLoad, std::int16_t &bits, std::int16_t &page,
                    bool &loadStamp, std::int16_t &pcdRes) const;

    void OK_Click();
    void Cancel_Click();
    void BIT_Click(int i);
    void LoadStampCheck_Click();

protected:
    void Form_Load() override;

private:
    QList<int> risoluzioni() const;
    image::ImageControl *lead_ = nullptr;
    bool confirmed_ = false;
    int formato_ = 0;
    std::int16_t bits_ = 0, ricordati_ = 0;
};
