/*
 * Removes archived documents one at a time and turns a stored file into a new, plain document.
 * EliminaDocumenti first tries out the full-text engine, then goes through the codes, reporting
 * progress and reading the stop request between documents. CopiaFile reaches the stored file, has
 * CopiaInChiaro write the plain copy and archives that copy; a failure before the archiving gives
 * 0. Both set Generiche::CodDocumentoCorrente, which the explorer window reads too: a delete run
 * clears it, a copy sets it to the source document.
 */
#include "explorer/Cancellazione.h"

#include "access/MainApi.h"
#include "common/Generiche.h"
#include "common/MainApi.h"
#include "database/CartellaPrivata.h"
#include "database/DbFullTextCatalog.h"
#include "database/MainDb.h"
#include "platform/crypt/Velmora32.h"
#include "platform/fulltext/MotoreFullText.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QFileInfo>

namespace explorer
{

int ChiediCancellazioneFile(const QStringList &chiavi)
{
    // The shortcut needs exactly one key: {"L5"} answers no at once, while {"L5", "L9"} still
    // asks. In the box the second button is the default, so a hasty Enter keeps the file.
    if (chiavi.size() == 1 && chiavi.first().startsWith(QLatin1Char('L')))
        return ui::vbNo;
    return ui::MsgBox(MainApi::Testo(557),
                      ui::vbYesNoCancel + ui::vbExclamation + ui::vbDefaultButton2,
                      ui::ProductName);
}

EsitoEliminazione
EliminaDocumenti(const QList<std::int32_t> &codici, bool cancellaFile,
                 const std::function<bool()> &richiestaStop,
                 const std::function<void(std::int32_t, std::int32_t)> &avanzamento)
{
    using velmora::fulltext::MotoreFullText;
    EsitoEliminazione esito;
    Generiche::CodDocumentoCorrente = 0;
    if (codici.isEmpty())
        return esito;
    {
        // The engine must be able to take entries out before any document goes.
        MotoreFullText motore;
        // An empty motivo means the trial passed. The index is opened only to prove that it can
        // be, closed at once, and the engine is released before the message or the first deletion.
        QString motivo;
        if (MainDb::IndiceFullTextAssente) {
            motivo = QStringLiteral("velmora32.in1");
        } else {
            motore.Collega(MainDb::CatalogoFullText());
            if (!motore.Disponibile() || !motore.ApriIndice(MainDb::PathIndiceFullText))
                motivo = motore.lastMessage().isEmpty() ? MainDb::PathIndiceFullText
                                                        : motore.lastMessage();
            else
                motore.ChiudiIndice();
        }
        motore.Rilascia();
        if (!motivo.isEmpty()) {
            esito.motoreAssente = true;
            ui::MsgBox(MainDb::ProblemaCancellazione(motivo, MainDb::PathIndiceFullText),
                       ui::vbInformation, ui::ProductName);
            return esito;
        }
    }
    const std::int32_t n = std::int32_t(codici.size());
    for (std::int32_t d = 0; d < n; ++d) {
        // A fresh copy for each document, so a change made to it during one deletion cannot reach
        // the next.
        bool file = cancellaFile;
        if (MainDb::EliminaDocumento(codici.at(d), file, true)) {
            // A failed deletion does not end the run: if the second of three fails, avanzamento
            // gets (1, 3) and (3, 3), and eliminati holds two codes.
            esito.eliminati.append(codici.at(d));
            if (avanzamento)
                avanzamento(d + 1, n);
        }
        if (richiestaStop && richiestaStop() &&
            ui::MsgBox(MainApi::Testo(784), ui::vbYesNo + ui::vbQuestion, ui::ProductName) ==
                ui::vbYes) {
            esito.interrotto = true;
            break;
        }
    }
    db::DBEngine::Idle(db::dbFreeLocks);
    return esito;
}

bool CopiaInChiaro(const QString &origine, const QString &destinazione)
{
    QStringList temporanei;
    auto pulisci = [&] {
        for (const QString &t : std::as_const(temporanei))
            QFile::remove(t);
    };
    QString corrente = origine;
    try {
        const QString base = MainDb::CartellaPrivata() + QStringLiteral("/$$$$chiaro-");
        if (Velmora32::IsZipped(corrente) == 1) {
            QString tmp = base + QString::number(temporanei.size()) + QStringLiteral(".tmp");
            QFile::remove(tmp);
            // Listed before it is written, so that pulisci also removes a half-written file.
            temporanei << tmp;
            if (!MainApi::DecomprimiFile(corrente, tmp).isEmpty()) {
                pulisci();
                return false;
            }
            corrente = tmp;
        }
        // This tests the result of the step above: a file both compressed and encrypted passes
        // through chiaro-0 and then chiaro-1.
        if (Velmora32::IsEncoded(corrente) == 1) {
            QString tmp = base + QString::number(temporanei.size()) + QStringLiteral(".tmp");
            QFile::remove(tmp);
            temporanei << tmp;
            if (!MainApi::DecrittografaFile(corrente, tmp)) {
                pulisci();
                return false;
            }
            corrente = tmp;
        }
    } catch (const std::exception &) {
        pulisci();
        return false;
    }
    // QFile's copy and rename do not overwrite, hence the removals. Copying to .part first keeps
    // an existing destination intact if the copy fails.
    const QString nuovo = destinazione + QStringLiteral(".part");
    QFile::remove(nuovo);
    bool ok = QFile::copy(corrente, nuovo);
    if (ok) {
        QFile::remove(destinazione);
        ok = QFile::rename(nuovo, destinazione);
    }
    if (!ok)
        QFile::remove(nuovo);
    pulisci();
    return ok;
}

std::int32_t CopiaFile(std::int32_t codice, const QString &fileCopia,
                       const Destinazione &destinazione)
{
    Generiche::CodDocumentoCorrente = codice;
    if (fileCopia.trimmed().isEmpty())
        return 0;
    QString percorso;
    std::int32_t cod = codice;
    if (!MainApi::AccediDocumento(cod, QStringLiteral("C"), &percorso) || percorso.isEmpty())
        return 0;
    if (MainApi::ControllaFile(percorso, true) != 0)
        return 0;
    if (!CopiaInChiaro(percorso, fileCopia))
        return 0;
    const EsitoLotto lotto = InserimentoDoc({fileCopia}, destinazione);
    return lotto.codici.value(0);
}

} // namespace explorer
