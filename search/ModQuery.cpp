#include "search/ModQuery.h"

#include "common/Generiche.h"
#include "common/MainApi.h"
#include "database/MainDb.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Screen.h"
#include "search/FrmGrid.h"

#include <exception>

namespace ModQuery
{

std::int32_t ContaRecord(const QString &Sorgente)
{
    try {
        const QString s = Sorgente.trimmed();
        QString sql;
        if (s.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
            sql = QStringLiteral("SELECT COUNT(*) FROM (") + s + QLatin1Char(')');
        else
            sql = QStringLiteral("SELECT COUNT(*) FROM \"") +
                  QString(s).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        db::Recordset rs = MainDb::DbAppoggio.OpenRecordset(sql, db::dbOpenSnapshot);
        return rs.value(0).toInt();
    } catch (const std::exception &) {
        return 0;
    }
}

void MostraTutti()
{
    std::int32_t quanti = 0;
    {
        ui::WaitCursor attesa;
        switch (Generiche::ModoRisultati) {
        case 3:
            quanti = ContaRecord(QStringLiteral("EXPORT"));
            break;
        case 4:
            quanti = ContaRecord(
                QStringLiteral("SELECT coddocumento FROM Tdocumenti WHERE masterizzato = 'M'"));
            break;
        default:
            quanti = ContaRecord(QStringLiteral("Tdocumenti"));
            break;
        }
    }
    if (quanti <= 0) {
        ui::MsgBox(MainApi::Testo(435), ui::vbExclamation, ui::ProductName);
        return;
    }
    // The result window without its result table, until the document search fills it.
    FrmGrid *griglia = ui::Forms::create<FrmGrid>();
    griglia->Show();
}

} // namespace ModQuery
