// Twips, mouse pointers, the wait-cursor guard and DoEvents.
#pragma once

#include "platform/ui/Constants.h"

#include <Qt>

class QWidget;

namespace ui
{

class FormBase;

// Twips per pixel of the screen: 15 at 96 dpi, scaled by the screen's logical dpi (12 at 120).
double twips();
// The same for a given logical dpi.
double twipsPerPixelFor(double dpi);
// Conversions, rounded to the nearest whole pixel or twip.
int toPixels(int twipsValue);
int toTwips(int pixels);

// The Qt cursor of a mouse-pointer constant (vbHourglass -> Qt::WaitCursor ...); vbDefault and
// unknown values give Qt::ArrowCursor.
Qt::CursorShape cursorShape(int mousePointer);
// Sets a widget's pointer: vbDefault takes the parent's pointer again.
void setMousePointer(QWidget *widget, int mousePointer);

// Shows the hourglass (or another pointer) while it lives, and puts back the pointer that was
// there before on every way out, a thrown exception included. Without a form it sets the
// pointer of the whole program; with a form, that form's MousePointer.
class WaitCursor
{
public:
    explicit WaitCursor(int mousePointer = vbHourglass);
    explicit WaitCursor(FormBase &form, int mousePointer = vbHourglass);
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    FormBase *form_ = nullptr;
    int previous_ = vbDefault;
};

// Lets pending window events run. Returns the number of loaded forms.
int DoEvents();

} // namespace ui
