#include "database/Riprova.h"

#include "common/MainApi.h"
#include "platform/ui/Dialogs.h"

namespace Generiche
{

bool RiprovaSeBloccato(int NumeroErrore)
{
    if (NumeroErrore != 3186 && NumeroErrore != 3197 && NumeroErrore != 3260)
        return false;
    const QString text = MainApi::Testo(694) + QString::number(NumeroErrore) + QLatin1Char(')');
    return ui::MsgBox(text, ui::vbYesNo) == ui::vbYes;
}

} // namespace Generiche
