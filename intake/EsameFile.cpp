#include "intake/EsameFile.h"

#include "access/MainApi.h"

namespace intake
{

LuogoFile EsaminaFile(const QString &file)
{
    LuogoFile l;
    l.file = file;
    l.tipoDrive = MainApi::LeggiInfoUnita(file, false).toInt();
    l.unita = MainApi::UnitaCorrente;
    l.etichetta = MainApi::EtichettaVolume;
    l.tipoUnita = MainApi::TipoUnitaEsaminata;
    l.percorsoRelativo = MainApi::PercorsoRelativo;
    l.directory = MainApi::DirectoryEsaminata;
    l.nomeCompleto = MainApi::FileEsaminato;
    l.nome = MainApi::NomeFileEsaminato;
    l.estensione = MainApi::EstensioneEsaminata;
    l.cartella = MainApi::CartellaEsaminata;
    l.descrizioneTipo = MainApi::DescrizioneTipoUnita;
    return l;
}

} // namespace intake
