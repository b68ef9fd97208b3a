// The burn list: every document of the pre-mastering list gets a path this computer can open,
// built from a prefix for its storage unit (a share's mount point, a folder this computer shares,
// a fixed disk's mount point); documents of CD and removable units, and of units that cannot be
// reached, are reported instead. The engine then runs on the list.
#include "mastering/CartellaTemporanea.h"
#include "mastering/Masterizzazione.h"

#include "access/MainApi.h"
#include "access/StatoAccesso.h"
#include "common/Errori.h"
#include "common/MainApi.h"
#include "common/Percorsi.h"
#include "common/UnitaRete.h"
#include "database/MainDb.h"
#include "mastering/Registro.h"
#include "platform/db/Transaction.h"
#include "platform/system/Volumes.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Screen.h"
#include "search/Attesa.h"
#include "search/Strade.h"

#include <QFile>
#include <QLabel>
#include <QMap>

#include <memory>
#include <stdexcept>

namespace
{

QString testo(int numero)
{
    return MainApi::Testo(numero);
}

namespace sys = velmora::system;

// The prefix table: a unit's identifier to the local folder that reaches it.
QMap<QString, QString> tabellaPrefissi()
{
    QMap<QString, QString> tabella;
    MainApi2::ElencoUnitaRete(tabella);
    const QStringList &unc = MainApi::CondivisioniUnc;
    const QStringList &locali = MainApi::CondivisioniLocali;
    for (qsizetype i = 0; i < qMin(unc.size(), locali.size()); ++i) {
        const QString chiave = unc.at(i).trimmed();
        if (!chiave.isEmpty() && !tabella.contains(chiave))
            tabella.insert(chiave, locali.at(i).trimmed());
    }
    for (const sys::Volume &v : sys::volumesOfType(sys::DriveFixed))
        if (!tabella.contains(v.mountPoint))
            tabella.insert(v.mountPoint, v.mountPoint);
    return tabella;
}

struct Riga {
    QString unita;
    QString percorso;
    std::int32_t codice = 0;
    std::int32_t cdunita = 0;
};

// The listed documents that have a document row and a unit row, one row each, by unit.
QList<Riga> documentiElencati()
{
    QList<Riga> righe;
    db::Recordset rs = MainDb::DbAppoggio.OpenRecordset(
        QStringLiteral("SELECT DISTINCT Tdevice.unita, Tdocumenti.path, Tdocumenti.coddocumento, "
                       "Tdocumenti.cdunita FROM EXPORT, Tdocumenti, Tdevice "
                       "WHERE EXPORT.coddocumento = Tdocumenti.coddocumento "
                       "AND Tdocumenti.cdunita = Tdevice.cdunita "
                       "ORDER BY Tdocumenti.cdunita, Tdocumenti.coddocumento"),
        QVariantList{}, db::dbOpenSnapshot);
    for (; !rs.EOF_(); rs.MoveNext())
        righe << Riga{rs.value(0).toString(), rs.value(1).toString(), rs.value(2).toInt(),
                      rs.value(3).toInt()};
    rs.Close();
    return righe;
}

// The status of a unit (0 listed, 1 CD or removable, 2 not reachable) and its prefix.
int statoUnita(const QString &identificativo, QMap<QString, QString> &tabella, QString &prefisso)
{
    const QString id = identificativo.trimmed();
    if (id == QLatin1String("CD") || id == QLatin1String("RE"))
        return 1;
    prefisso = tabella.value(id).trimmed();
    const bool fisso = sys::driveTypeOfUnit(id) == sys::DriveFixed;
    if (prefisso.isEmpty() && !fisso) {
        // A share not mounted is connected as document access does, without a message.
        if (!MainApi::ConnettiRete(id, false, &tabella))
            return 2;
        prefisso = tabella.value(id).trimmed();
        return prefisso.isEmpty() ? 2 : 0;
    }
    if (fisso) {
        for (const QString &v : std::as_const(tabella))
            if (v == id)
                prefisso = id;
        if (prefisso.isEmpty())
            return 2;
    }
    return 0;
}

void scrivi(QFile &file, const QString &riga)
{
    file.write((riga + QStringLiteral("\r\n")).toUtf8());
}

} // namespace

namespace Praxo
{

bool PreparaMasterizzazione(const QString &Destinazione)
{
    QFile lista(Master::FileDati(Master::kExportTxt));
    QFile rapporto(Master::FileDati(Master::kErrorTxt));
    bool segnalato = false;
    {
        auto attesa = std::make_unique<ui::WaitCursor>();
        Attesa *box = ui::Forms::instance<Attesa>();
        box->LblDescrizione->setText(testo(523));
        box->Show();
        ui::DoEvents();
        auto chiudiBox = [] {
            if (Attesa *b = ui::Forms::loadedInstance<Attesa>())
                ui::Forms::unload(b);
        };
        QList<Riga> righe;
        QMap<QString, QString> tabella;
        try {
            tabella = tabellaPrefissi();
            if (!lista.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw std::runtime_error(lista.errorString().toStdString());
            righe = documentiElencati();
        } catch (const std::exception &e) {
            attesa.reset();
            lista.close();
            chiudiBox();
            Errori::Mostra(e, QString(), ui::vbOKOnly, ui::ProductName);
            return false;
        }
        if (righe.isEmpty()) {
            attesa.reset();
            chiudiBox();
            lista.close();
            ui::MsgBox(testo(420), ui::vbInformation, ui::ProductName);
            return false;
        }
        chiudiBox();
        ui::DoEvents();
        std::unique_ptr<Ricerca::Avanzamento> avanzamento;
        try {
            avanzamento = Ricerca::strade().ApriAvanzamento(testo(476));
        } catch (const std::exception &) {
            // Without the progress window the list is made all the same.
        }
        ui::DoEvents();
        // From here a step that fails is passed over: a line that cannot be written is lost.
        rapporto.open(QIODevice::WriteOnly | QIODevice::Truncate);
        std::int32_t unitaCorrente = 0;
        int stato = 0;
        QString prefisso;
        for (qsizetype i = 0; i < righe.size(); ++i) {
            const Riga &r = righe.at(i);
            if (i == 0 || r.cdunita != unitaCorrente) {
                unitaCorrente = r.cdunita;
                prefisso.clear();
                stato = statoUnita(r.unita, tabella, prefisso);
            }
            if (avanzamento)
                avanzamento->Valore(int((i + 1) * 100 / righe.size()));
            Attesa::LasciaScorrere();
            Master::FermaSeAnnullata(avanzamento.get());
            if (stato == 0) {
                const QString riga = Master::RigaExportScritta(r.codice, prefisso, r.percorso);
                if (!riga.isEmpty()) {
                    scrivi(lista, riga);
                    continue;
                }
            }
            // A path with a line break is never written to the list, where it would make two
            // lines, and the report shows it on one.
            const QString percorso = Generiche::PercorsoVisibile(r.percorso).trimmed();
            if (stato == 0)
                scrivi(rapporto, testo(765) + QLatin1Char(' ') + r.unita.trimmed() + percorso);
            else if (stato == 1)
                scrivi(rapporto, testo(733) + QLatin1Char(' ') + r.unita.trimmed() +
                                     QLatin1Char(' ') + percorso);
            else
                scrivi(rapporto, testo(533) + QLatin1Char(' ') + r.unita.trimmed() + percorso);
            segnalato = true;
        }
        avanzamento.reset();
        lista.close();
        rapporto.close();
    }
    if (segnalato) {
        if (ui::MsgBox(testo(719) + QStringLiteral("\r\n") + testo(720),
                       ui::vbExclamation + ui::vbYesNo, ui::ProductName) == ui::vbYes) {
            try {
                Accesso::strade().ShellExecute(rapporto.fileName(), QStringLiteral("OPEN"));
            } catch (const std::exception &e) {
                Errori::Registra(lcMaster(), e, QStringLiteral("opening the report"));
            }
            if (ui::MsgBox(testo(719) + QStringLiteral("\r\n") + testo(560),
                           ui::vbQuestion + ui::vbYesNo, ui::ProductName) != ui::vbYes)
                return false;
        }
    }
    // A volume list left by an earlier run is never read as this run's.
    QFile::remove(Master::FileVolumi());
    int codice = 0;
    if (!Master::EseguiEAttendi(Master::ProgrammaMotore(), {lista.fileName(), Destinazione}, 1,
                                testo(476), &codice)) {
        if (codice != Master::kAnnullato)
            ui::MsgBox(testo(1021), ui::vbExclamation, ui::ProductName);
        return false;
    }
    return true;
}

} // namespace Praxo
