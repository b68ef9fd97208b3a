// FrmLogo: the splash window shown while the program starts: the picture, the progress bar PG1,
// the subtitle and, at the very first start, a notice that the start takes a while, in the
// program's language (the stored one, or the desktop's at a first start).
#pragma once

#include "platform/ui/Forms.h"

class QLabel;
class QProgressBar;

class FrmLogo : public ui::Form
{
    Q_OBJECT
public:
    FrmLogo();

    QLabel *Image1 = nullptr;
    QProgressBar *PG1 = nullptr;
    QLabel *lblPrimaVolta = nullptr;
    QLabel *lblNome = nullptr;

    // Sets the progress bar of the loaded splash; nothing when the splash is not loaded.
    static void Avanzamento(int valore);

protected:
    void Form_Load() override;
};
