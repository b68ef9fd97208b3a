// FrmStampa: the print dialog of an image window. The image is printed on one page of the
// program's printer at the top-left corner of the printable area, fitted to it, at the printer's
// resolution, or at a custom size in centimetres (written and read with the system's decimal
// separator).
#pragma once

#include "platform/ui/Forms.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class FrmStampa : public ui::Form
{
    Q_OBJECT
public:
    FrmStampa();

    // The printable height and width in inches, and the image's width over its height; set by
    // the custom option.
    float PrintPaperHeight = 0;
    float PrintPaperWidth = 0;
    float FactorImage = 0;

    QGroupBox *Frame1 = nullptr;
    QRadioButton *frmstampaadatta = nullptr;
    QRadioButton *frmstamparisoluzione = nullptr;
    QRadioButton *frmstampaopzione = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *frmStampalargh = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *frmStampaalt = nullptr;
    QPushButton *frmStampaOK = nullptr;
    QPushButton *frmStampaOpzioni = nullptr;
    QPushButton *frmStampaEsci = nullptr;

    void frmstampaadatta_Click();
    void frmstamparisoluzione_Click();
    void frmstampaopzione_Click();
    // A box checked as it loses the focus: a size past the sheet, or of 0 or less, is refused
    // (RS242) and the focus goes back; otherwise the other box follows the image's proportions.
    bool frmStampaalt_LostFocus();
    bool frmStampalargh_LostFocus();
    void frmStampaOpzioni_Click();
    void frmStampaOK_Click();
    void frmStampaEsci_Click();

    // A size in centimetres as the boxes show it, and a box read back (false: no number).
    static QString Centimetri(double cm);
    static bool LeggiCentimetri(const QLineEdit *box, double &cm);

protected:
    void Form_Load() override;

private:
    void caselle(bool attive);
    bool controlla(QLineEdit *box, bool altezza);
    bool controllando_ = false;
};
