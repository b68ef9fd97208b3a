// Stand-ins of the protocol register until its own window is built: the register window shows
// its caption only.
#include "protocol/FrmDatiAggiuntivi.h"

#include "common/Generiche.h"
#include "common/MainApi.h"
#include "platform/ui/Screen.h"
#include "protocol/ModDatiAgg.h"

FrmDatiAggiuntivi::FrmDatiAggiuntivi() : FinestraSegnaposto(ui::FormKind::MdiChild)
{
    resize(ui::toPixels(8950), ui::toPixels(5700));
}

FrmDatiAggiuntivi::~FrmDatiAggiuntivi() = default;

void FrmDatiAggiuntivi::Form_Load()
{
    ThumbOn = Generiche::ThumbnailAttivi;
    setCaption(MainApi::Testo(890));
    FinestraSegnaposto::Form_Load();
    Move(0, 0, 8950, 5700);
}

void FrmDatiAggiuntivi::Form_Unload(int &)
{
    Contatori.reset();
}
