// The bookmark entry: a short text under which the current document is filed.
#include "catalogue/Generiche.h"
#include "common/Generiche.h"

#include "common/Errori.h"
#include "common/MainApi.h"
#include "database/MainDb.h"
#include "platform/ui/Dialogs.h"

#include <exception>

namespace Generiche
{

bool AggiungiSegnalibro(const QString &Testo)
{
    if (CodDocumentoCorrente == 0) {
        ui::MsgBox(MainApi::Testo(418), ui::vbInformation, ui::ProductName);
        return false;
    }
    try {
        // The text is bound as it was typed: quotes, commas and leading blanks are stored.
        MainDb::DbArchivio.Execute(
            QStringLiteral("INSERT INTO bookm (bookm, coddocumento) VALUES (?, ?)"),
            QVariantList{Testo, CodDocumentoCorrente}, db::dbFailOnError);
        return true;
    } catch (const db::Error &e) {
        if (e.Number() == db::err::DuplicateKey)
            Errori::Mostra(MainApi::Testo(190), e.Number(), ui::vbInformation, ui::ProductName);
        return false;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace Generiche
