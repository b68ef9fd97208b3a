/*
 * Finds a file's storage unit and its path there, and lets further files of the same folder reuse
 * the first one's result with only the name parts worked out again.
 */
#include "intake/EsameFile.h"

#include "access/MainApi.h"
#include "common/Percorsi.h"

#include <QFileInfo>

namespace intake
{

LuogoFile EsaminaFile(const QString &file)
{
    LuogoFile l;
    l.file = file;
    // This call fills the MainApi variables read below, so it comes first and they are copied
    // before another examination overwrites them.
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

LuogoFile EsameCartelle::esamina(const QString &file)
{
    const QFileInfo info(file);
    const QString cartella = info.path();
    const auto nota = cartelle_.constFind(cartella);
    if (nota == cartelle_.constEnd() || info.isSymLink()) {
        LuogoFile l = EsaminaFile(file);
        // Only a file examined whole, that lies straight in its folder, serves its neighbours.
        if (!info.isSymLink() && l.tipoDrive > 1 && l.percorsoRelativo.endsWith(l.nomeCompleto) &&
            l.nomeCompleto == info.fileName())
            cartelle_.insert(cartella, l);
        return l;
    }
    LuogoFile l = *nota;
    l.file = file;
    // With "docs/a.pdf" stored, chopping the 5 characters of "a.pdf" leaves "docs/", and the new
    // name gives "docs/b.txt". It must precede DividiPercorso, which replaces nomeCompleto.
    l.percorsoRelativo.chop(l.nomeCompleto.size());
    l.percorsoRelativo += info.fileName();
    // Discarded, since the stored directory already holds for the whole folder.
    QString directory;
    Generiche::DividiPercorso(l.percorsoRelativo, l.nome, l.estensione, l.cartella, directory,
                              l.nomeCompleto);
    return l;
}

} // namespace intake
