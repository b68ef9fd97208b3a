// frmSavePicture: the save options dialog. The user picks one of 24 file formats, its flavour,
// the bits per pixel and, for the LEAD and JPEG formats, the quality factor; the dialog turns the
// choice into the imaging control's format code, bits and quality. It writes nothing itself: the
// image save command and the multi-page scan editor save with what GetOptions reports.
#pragma once

#include "platform/ui/Forms.h"

#include <QMap>
#include <QVariant>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

class frmSavePicture : public ui::Form
{
    Q_OBJECT
public:
    frmSavePicture();

    QFrame *SSPanel1 = nullptr;
    QGroupBox *Frame1 = nullptr;
    QComboBox *Format = nullptr;
    QComboBox *Flavors = nullptr;
    QGroupBox *Frame2 = nullptr;
    QRadioButton *Bit(int bits) const { return bit_.value(bits); }
    QGroupBox *QfactorFrame = nullptr;
    QComboBox *PredefQ = nullptr;
    QLineEdit *CustomQBox = nullptr;
    QSlider *CustomQbar = nullptr;
    QPushButton *OK = nullptr;
    QPushButton *Cancel = nullptr;
    QCheckBox *SaveStampCheck = nullptr;
    QCheckBox *MultipageCheck = nullptr;
    QLabel *FlavorsLabel = nullptr;
    QLabel *Label1 = nullptr;

    // The choice: go True when OK was accepted; saveIndex the format's position (-1 for a typed
    // text that names none, formatCode then left as given); quality 0 outside LEAD and JPEG.
    void GetOptions(bool &go, std::int16_t &saveIndex, std::int16_t &formatCode, std::int16_t &bits,
                    std::int16_t &quality, bool &multiPage, bool &stamp) const;
    void InitTheForm(std::int16_t saveIndex, bool multiPage);
    // Selects the format and flavour that give `formatCode`; a code of no entry changes nothing.
    void Reimposta(int formatCode);

    // The dialog as the multi-page scan editor asks it: preset on `formato`, Cancel offered only
    // when `annullabile`; the answer is the list confirmed, format code, bits, quality and the
    // multi-page flag. The dialog is unloaded afterwards.
    static QVariant Chiedi(int formato, bool annullabile);

    void Format_Click();
    void OK_Click();
    void Cancel_Click();

protected:
    void Form_Load() override;

private:
    void BIT_Click(int bits);
    void PredefQ_Click();
    void CustomQBox_Change();
    void CustomQBar_Change();
    void ImpostaFlavors(int posizione);
    void ImpostaBit(int posizione);
    void ImpostaQualita(int posizione);
    void scegliBit(int bits);
    int posizione() const;
    // The box's number, when it is a whole number.
    bool numeroQualita(int &valore) const;

    QMap<int, QRadioButton *> bit_;
    bool confermato_ = false;
    std::int16_t bits_ = 24;
    bool multiPage_ = false;
    bool eco_ = false; // a write of the box or the slider by the other: not passed back
};
