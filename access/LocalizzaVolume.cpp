// The volume search: finds the unit that holds a CD or removable volume now, asking the user
// (FrmSelUnita) when no unit of the kind holds the file.
#include "access/FrmSelUnita.h"
#include "access/MainApi.h"
#include "access/StatoAccesso.h"

#include "common/StatoModuli.h"
#include "platform/system/Volumes.h"
#include "platform/ui/Forms.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include <algorithm>

namespace MainApi2
{
UltimaUnita UltimaUnitaPerTipo;
} // namespace MainApi2

namespace
{

const bool azzerato = StatoModuli::registra([] { MainApi2::UltimaUnitaPerTipo = {}; });

namespace sys = velmora::system;

// The units of a kind: those the survey listed, then those mounted since.
QStringList unitaDelTipo(bool cd)
{
    QStringList elenco;
    for (const QString &u : cd ? MainApi::UnitaCdRom : MainApi::UnitaRimovibili)
        elenco << u.trimmed();
    QStringList nuove;
    for (const sys::Volume &v : sys::volumesOfType(cd ? sys::DriveCdRom : sys::DriveRemovable))
        if (!elenco.contains(v.mountPoint))
            nuove << v.mountPoint;
    std::sort(nuove.begin(), nuove.end());
    return elenco + nuove;
}

// The remote name of a network mount, with the subfolder it mounts.
QString nomeRemoto(const sys::Volume &v)
{
    return v.pathInUnit.isEmpty() ? v.unit : v.unit + QLatin1Char('/') + v.pathInUnit;
}

} // namespace

namespace Generiche
{

bool LocalizzaVolume(QString &Unita, const QString &PathDocumento, const QString &TipoDevice,
                     const QString &Titolo, const QString &Descrizione)
{
    const bool cd = TipoDevice == QLatin1String("CD");
    if (cd || TipoDevice == QLatin1String("RE")) {
        QString &ultima = cd ? MainApi2::UltimaUnitaPerTipo.CD : MainApi2::UltimaUnitaPerTipo.RE;
        auto contiene = [&](const QString &unita) {
            return MainApi::ControllaFile(sys::joinUnitPath(unita, PathDocumento), false) == 0;
        };
        if (!ultima.trimmed().isEmpty() && contiene(ultima.trimmed())) {
            Unita = ultima.trimmed();
            return true;
        }
        for (const QString &unita : unitaDelTipo(cd)) {
            if (contiene(unita)) {
                Unita = unita;
                ultima = unita;
                return true;
            }
        }
    }
    return Accesso::strade().SelezionaUnita(Unita, PathDocumento, TipoDevice, Titolo, Descrizione);
}

bool SelezionaUnita(QString &Unita, const QString &PathDocumento, const QString &TipoDevice,
                    const QString &Titolo, const QString &Descrizione)
{
    const bool cd = TipoDevice == QLatin1String("CD");
    const QStringList locali =
        cd || TipoDevice == QLatin1String("RE") ? unitaDelTipo(cd) : QStringList();
    FrmSelUnita *f = ui::Forms::instance<FrmSelUnita>();
    f->setCaption(f->Caption() + QStringLiteral(": ") + Descrizione);
    f->LstLocale->clear();
    f->LstLocale->addItems(locali);
    f->LstLocale->setCurrentIndex(locali.isEmpty() ? -1 : 0);
    f->OptUnita[0]->setEnabled(!locali.isEmpty());
    f->LstRete->clear();
    for (const sys::Volume &v : sys::volumesOfType(sys::DriveRemote))
        f->LstRete->addItem(v.mountPoint + QStringLiteral("  ") + nomeRemoto(v), v.mountPoint);
    f->LstRete->setCurrentIndex(f->LstRete->count() > 0 ? 0 : -1);
    f->OptUnita_Click(f->OptUnita[0]->isEnabled() ? 0 : 1);
    f->LblTitolo->setText(Titolo);
    f->Show(ui::vbModal);

    bool esito = false;
    if (f->LastCommand == QLatin1String("OK")) {
        if (f->OptUnita[0]->isChecked()) {
            // A local unit is used as chosen; the access tests the file on it.
            Unita = f->LstLocale->currentText().trimmed();
            esito = !Unita.isEmpty();
        } else if (f->LstRete->currentIndex() >= 0) {
            Unita = f->LstRete->currentData().toString().trimmed();
            esito = MainApi::ControllaFile(sys::joinUnitPath(Unita, PathDocumento), true) == 0;
        }
    }
    ui::Forms::unload(f);
    return esito;
}

} // namespace Generiche
