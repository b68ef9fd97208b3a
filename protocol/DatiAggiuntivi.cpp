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
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace
{
// The code in a list key ("D" and the code): read straight when the rest is at most nine digits,
// as the program writes its keys; anything else as QString::toInt reads it (0 when it is none).
std::int32_t codiceChiave(const QString &chiave)
{
    const qsizetype n = chiave.size();
    if (n >= 2 && n <= 10) {
        std::int32_t codice = 0;
        for (qsizetype i = 1; i < n; ++i) {
            const char16_t c = chiave.at(i).unicode();
            if (c < u'0' || c > u'9')
                return QStringView(chiave).mid(1).toInt();
            codice = codice * 10 + std::int32_t(c - u'0');
        }
        return codice;
    }
    return QStringView(chiave).mid(1).toInt();
}
} // namespace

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
        // to write beside each row. The table is made from a query: its one column is declared
        // INT (a Long to every reader) without the width and type checks a table defined
        // column by column carries, which the archive's tables need and codes this function
        // writes itself, each a 32-bit number, do not; those checks were most of the cost of
        // every row written.
        appo.Execute(QStringLiteral("CREATE TABLE %1 AS SELECT CAST(NULL AS INTEGER) AS "
                                    "coddocumento WHERE 1 = 0")
                         .arg(tabella),
                     db::dbFailOnError);
        if (Lista) {
            std::vector<std::int32_t> scelti;
            // The rows straight from the list's root: no look-up of the list's model per row.
            const QTreeWidgetItem *radice = Lista->invisibleRootItem();
            const int voci = radice->childCount();
            for (int i = 0; i < voci; ++i) {
                const QTreeWidgetItem *voce = radice->child(i);
                if (voce->isSelected())
                    scelti.push_back(codiceChiave(voce->data(0, Qt::UserRole).toString()));
            }
            // The explorer's rows come in their codes' order as a rule: then nothing is sorted.
            if (!std::is_sorted(scelti.begin(), scelti.end()))
                std::sort(scelti.begin(), scelti.end());
            scelti.erase(std::unique(scelti.begin(), scelti.end()), scelti.end());
            // The selection's rows in one transaction, a few hundred to a statement: one write of
            // the table, and a statement made for every few hundred rows rather than each one.
            constexpr std::size_t kPerIstruzione = 500;
            db::Transaction transazione(MainDb::SpazioLavoro);
            const QString inserisci =
                QStringLiteral("INSERT INTO %1 (coddocumento) VALUES (?)").arg(tabella);
            QVariantList parte;
            parte.reserve(qsizetype(std::min(scelti.size(), kPerIstruzione)));
            for (std::size_t da = 0; da < scelti.size(); da += kPerIstruzione) {
                const std::size_t a = std::min(scelti.size(), da + kPerIstruzione);
                parte.clear();
                for (std::size_t i = da; i < a; ++i)
                    parte.append(QVariant(scelti[i]));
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
