// frmWizardPopup: a small window above the others that never takes the focus. While a scan runs
// it shows the settings in force, the document and page being scanned and the percentage of the
// page being saved; a second instance, reduced to its title bar, names the JPEG quality while a
// quality slider of the wizard is dragged. Its place and size are kept in twips and handed to the
// window system at 15 twips a pixel, whatever the screen's own ratio.
#pragma once

#include "platform/ui/Forms.h"

class QLabel;

class frmWizardPopup : public ui::Form
{
    Q_OBJECT
public:
    frmWizardPopup();

    QLabel *Label2 = nullptr;
    QLabel *LblPercent = nullptr;
    QLabel *lblRiepilogo1 = nullptr;
    QLabel *lblRiepilogo3 = nullptr;
    QLabel *lblRiepilogo4 = nullptr;
    QLabel *lblPagine = nullptr;
    QLabel *lbPagine2 = nullptr;

    // Place and size in twips (the window's own, as set by the program).
    int Sinistra = 0, Alto = 330, Larghezza = 2685, Altezza = 2640;

    // Above every window that is not topmost, at Sinistra, Alto, Larghezza, Altezza counted at
    // 15 twips a pixel; shown without taking the focus.
    void StayOnTop();
    // Shows the scans' folder in its summary box: a path longer than the box gives way in its
    // middle, and the whole path stays in the tooltip.
    void MostraPercorso(const QString &percorso);

protected:
    void Form_Load() override;
};
