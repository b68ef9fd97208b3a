// Opening the register window on the documents chosen in a list.
#include "common/Errori.h"
#include "common/MainApi.h"
#include "database/MainDb.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "protocol/FrmDatiAggiuntivi.h"
#include "protocol/ModDatiAgg.h"
#include "search/ModQuery.h"

#include <QTreeWidget>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

namespace ModDatiAgg
{

void ApriDatiAggiuntivi(const QTreeWidget *Lista, const QString &TipoCartella,
                        const QString &Cartella, std::int32_t SottoCartella)
{
    try {
        auto contatori = std::make_unique<ContatoriProtocollo>();
        // The selection table is numbered with the search's result tables.
        if (ModQuery::ContatoreTemp == 32767)
            throw std::overflow_error("Overflow");
        ++ModQuery::ContatoreTemp;
        const QString tabella = QStringLiteral("Temp%1").arg(ModQuery::ContatoreTemp);
        db::Database appo = MainDb::DbAppoggio;
        // The selection's codes, each once, go in ascending order: the table's row order is then
        // the codes' order, so the lists read it through without a sort and without a key index
        // to write beside each row.
        appo.Execute(QStringLiteral("CREATE TABLE %1 (coddocumento LONG NOT NULL)").arg(tabella),
                     db::dbFailOnError);
        if (Lista) {
            std::vector<std::int32_t> scelti;
            for (int i = 0; i < Lista->topLevelItemCount(); ++i) {
                const QTreeWidgetItem *voce = Lista->topLevelItem(i);
                if (voce->isSelected()) {
                    const QString chiave = voce->data(0, Qt::UserRole).toString();
                    scelti.push_back(QStringView(chiave).mid(1).toInt());
                }
            }
            std::sort(scelti.begin(), scelti.end());
            scelti.erase(std::unique(scelti.begin(), scelti.end()), scelti.end());
            QVariantList codici;
            codici.reserve(qsizetype(scelti.size()));
            for (std::int32_t c : scelti)
                codici << c;
            // The selection's rows in one transaction, a few hundred to a statement: one write of
            // the table, and a statement made for every few hundred rows rather than each one.
            constexpr qsizetype kPerIstruzione = 500;
            db::Transaction transazione(MainDb::SpazioLavoro);
            const QString inserisci =
                QStringLiteral("INSERT INTO %1 (coddocumento) VALUES (?)").arg(tabella);
            for (qsizetype da = 0; da < codici.size(); da += kPerIstruzione) {
                const QVariantList parte = codici.mid(da, kPerIstruzione);
                appo.Execute(inserisci + QStringLiteral(",(?)").repeated(parte.size() - 1), parte,
                             db::dbFailOnError);
            }
            transazione.commit();
        }
        auto *finestra = ui::Forms::instance<FrmDatiAggiuntivi>();
        finestra->NomeTemp = tabella;
        finestra->Cartella = Cartella.trimmed();
        finestra->TipoCartella = TipoCartella;
        finestra->SottoCartella = SottoCartella;
        finestra->Contatori = std::move(contatori);
        finestra->Show();
        finestra->SetFocus();
    } catch (const std::exception &e) {
        // The counters opened for this opening are closed again before the message.
        Errori::Mostra(e, QString(), ui::vbOKOnly);
    }
}

} // namespace ModDatiAgg
