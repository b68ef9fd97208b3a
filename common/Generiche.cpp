/*
 * Defines the shared module variables and registers one function that returns them all to these
 * starting values. The zeros in ThOffset, DimThumb and ModoRisultati stand until other code
 * assigns the working values.
 */
#include "common/Generiche.h"

#include "common/StatoModuli.h"

namespace Generiche
{

bool Reindicizza = false;
bool AutoThumb = false;
std::uint8_t ThOffset = 0;
std::uint8_t DimThumb = 0;
bool IndicizzaChiavi = false;
std::int16_t ModoRisultati = 0;
bool FaseMasterizzazioneAperta = false;
QString CriterioFullText;
std::int32_t CodDocumentoCorrente = 0;
bool ThumbnailAttivi = false;
bool TastoDestroPremuto = false;
std::uint8_t UltimoTastoMouse = 0;
QString NodoRisultatoCorrente;
int AttesaAutomazione = 0;
std::array<std::int32_t, 11> DocumentiRecenti{};

namespace
{
// A variable added above needs a line here too, or it would keep its old value through a reset.
const bool registrato = StatoModuli::registra([] {
    Reindicizza = AutoThumb = false;
    ThOffset = DimThumb = 0;
    IndicizzaChiavi = false;
    ModoRisultati = 0;
    FaseMasterizzazioneAperta = false;
    CriterioFullText.clear();
    CodDocumentoCorrente = 0;
    ThumbnailAttivi = false;
    TastoDestroPremuto = false;
    UltimoTastoMouse = 0;
    NodoRisultatoCorrente.clear();
    AttesaAutomazione = 0;
    DocumentiRecenti.fill(0);
});
} // namespace

} // namespace Generiche
