// The file, network and unit checks: the existence test with its texts, mounting a share, and
// the examination of a path's storage unit.
#include "access/MainApi.h"

#include "common/Errori.h"
#include "common/MainApi.h"
#include "common/Percorsi.h"
#include "common/StatoModuli.h"
#include "platform/crypt/Velmora32.h"
#include "platform/system/ShareMount.h"
#include "platform/system/SystemErrors.h"
#include "platform/system/Volumes.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

#include <exception>

namespace MainApi
{

// Results of the last LeggiInfoUnita call, shared by the whole program. The next call overwrites
// them, so a caller that needs them longer must copy them.
QString PercorsoEsaminato, UnitaCorrente, EtichettaVolume, DescrizioneVolume, PercorsoRelativo,
    TipoUnitaEsaminata, DescrizioneTipoUnita, NomeFileEsaminato, EstensioneEsaminata,
    CartellaEsaminata, DirectoryEsaminata, FileEsaminato;
// CondivisioniLocali and CondivisioniUnc are parallel: the local folder at index i is shared under
// the network name at index i. Code that adds or removes an entry must do so in both.
QStringList UnitaCdRom, UnitaRimovibili, CondivisioniLocali, CondivisioniUnc;
QString NomeComputer;

namespace
{

const bool azzerato = StatoModuli::registra([] {
    for (QString *s : {&PercorsoEsaminato, &UnitaCorrente, &EtichettaVolume, &DescrizioneVolume,
                       &PercorsoRelativo, &TipoUnitaEsaminata, &DescrizioneTipoUnita,
                       &NomeFileEsaminato, &EstensioneEsaminata, &CartellaEsaminata,
                       &DirectoryEsaminata, &FileEsaminato, &NomeComputer})
        s->clear();
    for (QStringList *l : {&UnitaCdRom, &UnitaRimovibili, &CondivisioniLocali, &CondivisioniUnc})
        l->clear();
});

// The text of an existence-test code: a string-table id, or a fixed English text.
struct TestoCodice {
    int codice;
    int id;
    // When set, this text wins and id is not used; such rows carry id 0.
    const char *fisso;
};

// Codes may share a text, as 2 and 3 do with 285. A code added to the reconnection or not-found
// sets of document access needs a row here, or its failure shows no message.
const TestoCodice kTestiCodici[] = {
    {1, 297, nullptr},
    {2, 285, nullptr},
    {3, 285, nullptr},
    {4, 597, nullptr},
    {5, 131, nullptr},
    {8, 415, nullptr},
    {9, 189, nullptr},
    {10, 152, nullptr},
    {11, 292, nullptr},
    {12, 132, nullptr},
    {15, 607, nullptr},
    {18, 431, nullptr},
    {19, 243, nullptr},
    {20, 604, nullptr},
    {23, 221, nullptr},
    {24, 412, nullptr},
    {27, 555, nullptr},
    {29, 0, "Write fault !"},
    {30, 0, "Read Fault!"},
    {31, 0, "General failure !"},
    {32, 258, nullptr},
    {33, 272, nullptr},
    {34, 0, "Wrong disk"},
    {35, 0, "File control block unavailable !"},
    {36, 0, "Sharing buffer exceeded !"},
    {50, 606, nullptr},
    {51, 608, nullptr},
    {53, 389, nullptr},
    {54, 0, "Network busy !"},
    {55, 328, nullptr},
    {57, 270, nullptr},
    {59, 259, nullptr},
    {60, 138, nullptr},
    {64, 427, nullptr},
    {65, 130, nullptr},
    {66, 586, nullptr},
    {67, 428, nullptr},
};

// An unlisted code gives an empty string, which ControllaFile takes as nothing to show. For
// example, 53 gives string 389 and 29 gives the fixed write-fault text.
QString testoCodice(int codice)
{
    for (const TestoCodice &t : kTestiCodici)
        if (t.codice == codice)
            return t.fisso ? QString::fromLatin1(t.fisso) : Testo(t.id);
    return QString();
}

// Whether `percorso` lies in the folder `cartella`, by whole components.
bool dentroCartella(const QString &percorso, const QString &cartella)
{
    if (cartella.isEmpty())
        return false;
    // The root needs its own case: adding a slash to it would make the prefix "//", which ordinary
    // absolute paths do not start with.
    if (cartella == QLatin1String("/"))
        return percorso.startsWith(QLatin1Char('/'));
    // The added slash keeps the match on whole names: "/srv/dati" holds "/srv/dati/a.txt" but not
    // "/srv/dati2/a.txt".
    return percorso == cartella || percorso.startsWith(cartella + QLatin1Char('/'));
}

} // namespace

// Mostra decides only whether a message appears; the code is returned either way, and 0 means that
// the test found no error.
int ControllaFile(const QString &Percorso, bool Mostra)
{
    const int codice = velmora::system::fileStatusCode(Percorso);
    if (codice != 0 && Mostra) {
        const QString testo = testoCodice(codice);
        if (!testo.isEmpty())
            ui::MsgBox(testo, ui::vbExclamation, ui::ProductName);
    }
    return codice;
}

QString TestoControlloFile(int Codice)
{
    return testoCodice(Codice);
}

// Returns true only when the mount reports 0. A local unit returns false with no message, which
// document access takes as a reason to relocate.
bool ConnettiRete(const QString &PercorsoUnc, bool Mostra, QMap<QString, QString> *Connessioni)
{
    const QString unc = PercorsoUnc.trimmed();
    // Only a network name can be connected; a local unit has nothing to connect.
    if (!velmora::system::isNetworkName(unc))
        return false;
    const int codice = velmora::system::mountShare(unc);
    if (codice == 0) {
        // An entry already in the map is kept. For "//srv/dati", dropping the two slashes and
        // splitting gives "srv" and "dati", from which the mount folder is built; value() gives an
        // empty string for a missing part.
        if (Connessioni && !Connessioni->contains(unc)) {
            const QStringList parti = unc.mid(2).split(QLatin1Char('/'), Qt::SkipEmptyParts);
            Connessioni->insert(unc,
                                velmora::system::gvfsShareFolder(parti.value(0), parti.value(1)));
        }
        return true;
    }
    if (Mostra) {
        // Only 5, 67 and 1200 have a message; any other failure is silent even with Mostra set.
        const int id = codice == 5 ? 131 : codice == 1200 ? 602 : codice == 67 ? 603 : 0;
        if (id != 0)
            ui::MsgBox(Testo(id), ui::vbExclamation, ui::ProductName);
    }
    return false;
}

// The result depends on MostraSuForm: without it, the numeric drive code; with it, the path, or an
// empty string when the code is -1 or 1. An exception gives the path in both cases. The details of
// the unit are left in the module's shared variables.
QVariant LeggiInfoUnita(const QString &Percorso, bool MostraSuForm, bool CercaCondivisione)
{
    try {
        PercorsoEsaminato = Percorso;
        for (QString *s :
             {&UnitaCorrente, &EtichettaVolume, &DescrizioneVolume, &PercorsoRelativo,
              &DescrizioneTipoUnita, &NomeFileEsaminato, &CartellaEsaminata, &EstensioneEsaminata})
            s->clear();
        QString descrizione;
        const int codice = Velmora32::GetExtendedFileInfo(Percorso, UnitaCorrente, EtichettaVolume,
                                                          descrizione, PercorsoRelativo);
        UnitaCorrente = UnitaCorrente.trimmed();
        EtichettaVolume = EtichettaVolume.trimmed();
        PercorsoRelativo = PercorsoRelativo.trimmed();
        Generiche::DividiPercorso(PercorsoRelativo, NomeFileEsaminato, EstensioneEsaminata,
                                  CartellaEsaminata, DirectoryEsaminata, FileEsaminato);
        MainApi2::TipoUnita(codice, DescrizioneTipoUnita, TipoUnitaEsaminata);
        // For removable media the type itself stands in for the unit, so UnitaCorrente becomes
        // "CD" or "RE" instead of a mount point.
        if (TipoUnitaEsaminata == QLatin1String("CD") || TipoUnitaEsaminata == QLatin1String("RE"))
            UnitaCorrente = TipoUnitaEsaminata;
        // Replaces a local unit with its network name. This must run before the FI type is blanked
        // further down, or the test would never hold.
        if (TipoUnitaEsaminata == QLatin1String("FI") && CercaCondivisione) {
            // A whole shared unit, else the shared folder that holds the path.
            int trovata = CondivisioniLocali.indexOf(UnitaCorrente);
            if (trovata < 0) {
                for (int i = 0; i < CondivisioniLocali.size() && trovata < 0; ++i) {
                    const QString cartella = CondivisioniLocali.at(i);
                    if (!dentroCartella(Percorso, cartella))
                        continue;
                    trovata = i;
                    // The shared folder's path inside its unit goes from the front, whole.
                    const QString unita =
                        UnitaCorrente == QLatin1String("/") ? QString() : UnitaCorrente;
                    // For unit "/mnt/disk" and shared folder "/mnt/disk/share/pub", mid(10) gives
                    // "share/pub". The root counts as empty, since its slash is already the
                    // separator: "/srv/dati" gives mid(1), "srv/dati".
                    Generiche::TogliPrefissoUnita(PercorsoRelativo, DirectoryEsaminata,
                                                  cartella.mid(unita.size() + 1));
                }
            }
            if (trovata >= 0) {
                // value() gives an empty string, not an invalid access, if the list of network
                // names is shorter than the local one.
                UnitaCorrente = CondivisioniUnc.value(trovata).trimmed();
                const int dueP = EtichettaVolume.indexOf(QLatin1Char(':'));
                // Only the part before the first colon is kept, so "DATI:1" becomes "DATI".
                if (dueP >= 0)
                    EtichettaVolume = EtichettaVolume.left(dueP);
            }
        }
        // Fixed and network units are published with a blank type, the case in which document
        // access works out the type afresh from the unit; DescrizioneTipoUnita keeps its text.
        if (TipoUnitaEsaminata == QLatin1String("FI") || TipoUnitaEsaminata == QLatin1String("NE"))
            TipoUnitaEsaminata.clear();
        if (!MostraSuForm)
            return codice;

        ui::MdiForm *principale = ui::Forms::mainForm();
        ui::FormBase *attiva = principale ? principale->ActiveForm() : nullptr;
        QWidget *unita = attiva ? attiva->control(QStringLiteral("LblDsUnita")) : nullptr;
        QWidget *label = attiva ? attiva->control(QStringLiteral("LblDsLabel")) : nullptr;
        QWidget *tipo = attiva ? attiva->control(QStringLiteral("LblDsTipoDrv")) : nullptr;
        // All three labels must exist before one is written, so a window is never half filled. The
        // handler below shows this error and returns the path.
        if (!unita || !label || !tipo)
            throw std::runtime_error("The active window has no unit labels.");
        unita->setProperty("text", UnitaCorrente);
        label->setProperty("text", EtichettaVolume);
        tipo->setProperty("text", DescrizioneTipoUnita);
        if (codice == -1 || codice == 1) {
            ui::MsgBox(Testo(365), ui::vbOKOnly, ui::ProductName);
            return QString();
        }
        return Percorso;
    } catch (const std::exception &e) {
        Errori::Mostra(QString::fromUtf8(e.what()), Errori::Descrivi(e).numero, ui::vbExclamation,
                       ui::ProductName);
        return Percorso;
    }
}

} // namespace MainApi

namespace MainApi2
{

// Translates a drive code into a description and a two-letter type. A code outside 2 to 6 leaves
// both outputs as the caller passed them.
void TipoUnita(int TipoDrive, QString &Descrizione, QString &Codice)
{
    static const struct {
        int tipo;
        const char *descrizione;
        const char *codice;
    } kTipi[] = {{2, "Removable", "RE"},
                 {3, "Fix", "FI"},
                 {4, "Remote", "NE"},
                 {5, "CD ROM", "CD"},
                 {6, "RAM DISK", "RD"}};
    for (const auto &t : kTipi) {
        if (t.tipo == TipoDrive) {
            Descrizione = QString::fromLatin1(t.descrizione);
            Codice = QString::fromLatin1(t.codice);
        }
    }
}

} // namespace MainApi2
