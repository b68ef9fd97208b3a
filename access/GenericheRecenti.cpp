// The recently opened documents: eleven slots in memory, most recent first, section MRU in the
// settings; the history window reads them.
#include "access/Generiche.h"
#include "common/Generiche.h"

#include "access/MainApi.h"
#include "database/Righe.h"
#include "platform/db/Dao.h"
#include "platform/registry/Registry.h"

#include <QListWidget>

#include <algorithm>
#include <exception>

namespace Generiche
{

namespace
{

// Puts a code in front, taking it out of the slot where it stood; the oldest drops out.
void inserisci(std::int32_t codice)
{
    auto &slots = DocumentiRecenti;
    auto dove = std::find(slots.begin(), slots.end(), codice);
    if (dove == slots.end())
        dove = slots.end() - 1;
    std::move_backward(slots.begin(), dove, dove + 1);
    slots[0] = codice;
}

void elenca(QListWidget *lista)
{
    if (!lista)
        return;
    for (int i = 0; i < int(DocumentiRecenti.size()); ++i) {
        const std::optional<MainDb::DatiDocumento> documento =
            MainDb::Documento(DocumentiRecenti[i]);
        if (!documento)
            continue;
        auto *riga = new QListWidgetItem(documento->titolo);
        riga->setData(Qt::UserRole, i);
        lista->addItem(riga);
    }
}

} // namespace

void GestisciMru(const QString &Operazione, std::int32_t CodDocumento, QListWidget *Lista)
{
    const QString section = QStringLiteral("MRU");
    const int last = int(DocumentiRecenti.size()) - 1;
    try {
        if (Operazione == QLatin1String("I")) {
            if (CodDocumento != 0)
                inserisci(CodDocumento);
        } else if (Operazione == QLatin1String("V")) {
            elenca(Lista);
        } else if (Operazione == QLatin1String("L")) {
            for (int i = 0; i <= last; ++i) {
                const QString name = QString::number(i);
                if (!registry::settingExists(section, name))
                    return;
                bool ok = false;
                const std::int32_t code = registry::getSetting(section, name).trimmed().toInt(&ok);
                if (!ok)
                    return;
                DocumentiRecenti[i] = code;
            }
        } else if (Operazione == QLatin1String("M")) {
            for (int i = 0; i <= last; ++i) {
                if (!registry::saveSetting(section, QString::number(i),
                                           QString::number(DocumentiRecenti[i])))
                    return;
            }
        }
    } catch (const std::exception &) {
        // The operation stops at its first error; what it did so far stays.
    }
}

namespace
{
void accediDaHistory(int indice, const QString &azione)
{
    if (indice >= 0 && indice < int(DocumentiRecenti.size()))
        MainApi::AccediDocumento(DocumentiRecenti[indice], azione);
    db::DBEngine::Idle(db::dbFreeLocks);
}
} // namespace

void VisualizzaDaHistory(int Indice)
{
    accediDaHistory(Indice, QStringLiteral("W"));
}

void StampaDaHistory(int Indice)
{
    accediDaHistory(Indice, QStringLiteral("S"));
}

} // namespace Generiche
