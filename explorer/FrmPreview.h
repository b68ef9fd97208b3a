// FrmPreview: the floating preview, a small tool window above the others that shows one picture:
// a stored thumbnail drawn into Lead1, or page 1 of an image file reduced to fit 100 x 100
// pixels (MostraFile). It is shown, without taking the focus, when it is first used. It is 120
// pixels square, wider when its title needs it, up to a third of the screen.
#pragma once

#include "platform/ui/Forms.h"

class CellaMiniatura;

class FrmPreview : public ui::Form
{
    Q_OBJECT
public:
    FrmPreview();

    CellaMiniatura *Lead1 = nullptr;

    // Shows page 1 of the image file; an empty or blank path clears the picture. Failures are
    // silent and leave the picture hidden.
    void MostraFile(const QString &PercorsoFile);
    // The size and place MostraFile gives a page of `larghezza` x `altezza` pixels: the longer
    // side 100, no side below 1, halves rounded to even; left within 115, top within 101.
    static QRect Disposizione(int larghezza, int altezza);
    // The width the window takes for `titolo`: 120 pixels, or what the title needs.
    static int LarghezzaPerTitolo(const QString &titolo);

protected:
    void Form_Load() override;
    void changeEvent(QEvent *e) override;
};
