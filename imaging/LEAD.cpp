#include "imaging/LEAD.h"

#include "common/MainDbOpzioni.h"
#include "common/Menu.h"
#include "common/StatoModuli.h"

namespace LEAD
{

bool MostraBarraStato = false;
bool OpzioniApertura = false;

namespace
{
const bool registrato = StatoModuli::registra([] { MostraBarraStato = OpzioniApertura = false; });
} // namespace

void AggiornaBarraStato()
{
    FinestraPrincipale *principale = finestraPrincipale();
    if (!principale)
        return;
    principale->MostraBarraStato(MostraBarraStato);
    principale->AbilitaMenu(QStringLiteral("MnuImmagineUndo"), MainDb::UndoImmagine);
}

} // namespace LEAD
