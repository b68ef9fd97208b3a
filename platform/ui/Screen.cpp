/*
 * Converts between twips and pixels at the primary screen's logical dpi, and turns mouse-pointer
 * constants into Qt cursors. Both conversions call twips() each time, so they follow the dpi of
 * the moment. The wait guard works in one of two modes, told apart by form_: null means an entry
 * on the application's override cursor stack, non-null means one form's pointer, and the
 * destructor undoes the same kind.
 */
#include "platform/ui/Screen.h"

#include "platform/ui/Forms.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace ui
{

double twipsPerPixelFor(double dpi)
{
    // A twip is 1/1440 inch, so 120 dpi gives 12. A zero or negative dpi gives the 96 dpi value,
    // which also keeps toPixels from dividing by zero.
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

double twips()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return twipsPerPixelFor(screen ? screen->logicalDotsPerInch() : 96.0);
}

int toPixels(int twipsValue)
{
    return int(std::lround(twipsValue / twips()));
}

int toTwips(int pixels)
{
    return int(std::lround(pixels * twips()));
}

Qt::CursorShape cursorShape(int mousePointer)
{
    switch (mousePointer) {
    case vbCrosshair:
        return Qt::CrossCursor;
    case vbIbeam:
        return Qt::IBeamCursor;
    case vbSizePointer:
    case vbSizeAll:
        return Qt::SizeAllCursor;
    case vbSizeNESW:
        return Qt::SizeBDiagCursor;
    case vbSizeNS:
        return Qt::SizeVerCursor;
    case vbSizeNWSE:
        return Qt::SizeFDiagCursor;
    case vbSizeWE:
        return Qt::SizeHorCursor;
    case vbUpArrow:
        return Qt::UpArrowCursor;
    case vbHourglass:
        return Qt::WaitCursor;
    case vbNoDrop:
        return Qt::ForbiddenCursor;
    case vbArrowHourglass:
        return Qt::BusyCursor;
    case vbArrowQuestion:
        return Qt::WhatsThisCursor;
    default:
        return Qt::ArrowCursor;
    }
}

void setMousePointer(QWidget *widget, int mousePointer)
{
    if (!widget)
        return;
    if (mousePointer == vbDefault)
        widget->unsetCursor();
    else
        widget->setCursor(cursorShape(mousePointer));
}

WaitCursor::WaitCursor(int mousePointer)
{
    // Qt stacks override cursors, so nested guards each take off their own entry, provided they
    // end in reverse order.
    QApplication::setOverrideCursor(QCursor(cursorShape(mousePointer)));
}

WaitCursor::WaitCursor(FormBase &form, int mousePointer)
    : form_(&form), previous_(form.MousePointer())
{
    form.setMousePointer(mousePointer);
}

WaitCursor::~WaitCursor()
{
    if (!form_) {
        QApplication::restoreOverrideCursor();
        return;
    }
    // The form may have been unloaded meanwhile; only a loaded form gets its pointer back.
    if (Forms::isLoaded(form_))
        form_->setMousePointer(previous_);
}

int DoEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Counted after the events have run, since a handler may load or unload forms.
    return int(Forms::loaded().size());
}

} // namespace ui
