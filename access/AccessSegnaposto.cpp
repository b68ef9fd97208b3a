// Stand-ins of document access until its own issue builds it.
#include "access/MainApi.h"

#include "common/MainApi.h"
#include "platform/system/SystemErrors.h"
#include "platform/system/Volumes.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

#include <QFileInfo>
#include <QLabel>

#include <optional>

namespace MainApi
{

bool AccediDocumento(std::int32_t &, const QString &, QString *)
{
    return false;
}

int ControllaFile(const QString &Percorso, bool)
{
    return velmora::system::fileExistenceCode(Percorso);
}

bool PreparaCopiaLettura(QString &, const QString &, const QString &, const QString &)
{
    return true;
}

QString PercorsoEsaminato, UnitaCorrente, EtichettaVolume, DescrizioneVolume, TipoUnitaEsaminata,
    DescrizioneTipoUnita, PercorsoRelativo;

QVariant LeggiInfoUnita(const QString &Percorso, bool MostraSuForm, bool)
{
    namespace vs = velmora::system;
    PercorsoEsaminato = Percorso;
    const auto dove = QFileInfo(Percorso).isAbsolute() ? vs::locate(Percorso)
                                                       : std::optional<vs::Location>();
    const int tipo = dove ? dove->volume.driveType : vs::DriveNoRootDir;
    if (dove) {
        const bool mobile = tipo == vs::DriveCdRom || tipo == vs::DriveRemovable;
        UnitaCorrente = mobile ? QString::fromLatin1(tipo == vs::DriveCdRom ? "CD" : "RE")
                               : dove->volume.unit;
        EtichettaVolume = dove->volume.label;
        DescrizioneVolume = QStringLiteral(" ");
        TipoUnitaEsaminata = mobile ? UnitaCorrente : QString();
        DescrizioneTipoUnita = QString::number(tipo);
        PercorsoRelativo = QLatin1Char('/') + dove->relativePath;
    }
    if (!MostraSuForm)
        return tipo;
    if (tipo < vs::DriveRemovable) {
        ui::MsgBox(MainApi::Testo(365));
        return QString();
    }
    const QList<ui::FormBase *> finestre = ui::Forms::loaded();
    for (auto i = finestre.rbegin(); i != finestre.rend(); ++i) {
        if (auto *unita = (*i)->control<QLabel>(QStringLiteral("LblDsUnita"))) {
            unita->setText(UnitaCorrente);
            if (auto *l = (*i)->control<QLabel>(QStringLiteral("LblDsTipoDrv")))
                l->setText(DescrizioneTipoUnita);
            if (auto *l = (*i)->control<QLabel>(QStringLiteral("LblDsLabel")))
                l->setText(EtichettaVolume);
            break;
        }
    }
    return Percorso;
}

} // namespace MainApi
