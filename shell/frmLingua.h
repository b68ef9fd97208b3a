// frmLingua: chooses the language of the program's texts by flag or option and stores it in
// Opzioni\Lingua; the new language shows in the windows opened afterwards (Qt's own dialogs
// included) and fully at the next start. It opens on the program's language. The Italian and
// English offsets have texts; French, German and Spanish cannot be applied from their flags.
#pragma once

#include "platform/ui/Forms.h"

class ImmagineToolbar;
class QGroupBox;
class QPushButton;
class QRadioButton;

class frmLingua : public ui::Form
{
    Q_OBJECT
public:
    frmLingua();

    QGroupBox *Frame1 = nullptr;
    QRadioButton *optItaliano = nullptr;
    QRadioButton *OptEnglish = nullptr;
    QRadioButton *OptFrench = nullptr;
    QRadioButton *OptDeutch = nullptr;
    QRadioButton *OptSpan = nullptr;
    ImmagineToolbar *Image1 = nullptr;  // Italian flag
    ImmagineToolbar *Image2 = nullptr;  // English
    ImmagineToolbar *Image3 = nullptr;  // French
    ImmagineToolbar *Image4 = nullptr;  // German
    ImmagineToolbar *imgSpan = nullptr; // Spanish
    QPushButton *cmdAccetta = nullptr;

    void Image1_Click();
    void Image2_Click();
    void Image3_Click();
    void Image4_Click();
    void imgSpan_Click();
    void optItaliano_Click();
    void OptEnglish_Click();
    void OptDeutch_Click();
    void cmdAccetta_Click();

protected:
    void Form_Load() override;

private:
    void nonDisponibile();
};
