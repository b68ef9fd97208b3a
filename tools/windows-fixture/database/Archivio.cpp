#include "platform/ui/Dialogs.h"

// Once it asked: ui::MsgBox("Compact?", ui::vbYesNo)
/* and ui::InputBox("Name") too */
bool Compatta()
{
    return ui::MsgBox("Compact?", ui::vbYesNo) == ui::vbYes;
}
