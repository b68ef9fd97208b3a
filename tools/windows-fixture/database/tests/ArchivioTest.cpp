/*
 * Shows one OK-only message box through the ui layer, ignoring its answer.
 */
#include "platform/ui/Dialogs.h"

void Rispondi()
{
    ui::MsgBox("Scripted", ui::vbOKOnly);
}
