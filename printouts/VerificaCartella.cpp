// The folder check of a printout group: the record's folder code and name against Tnomi.
#include "printouts/MainApi2.h"

#include "common/Errori.h"
#include "common/MainApi.h"
#include "database/MainDb.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "printouts/FrmInput.h"
#include "printouts/FrmTOpz.h"
#include "printouts/Registro.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include <optional>

namespace
{

// One row of Tnomi; the members stand in the order of the columns both SELECTs ask for, because
// Trova fills them by position.
struct Cartella {
    QString codice, tipo, nome;
};

// Gives the first row the query finds. An empty result covers both no row and an engine error,
// which goes to the log and not to the user.
std::optional<Cartella> Trova(const QString &sql, const QVariantList &parametri)
{
    try {
        db::Recordset rs = MainDb::DbArchivio.OpenRecordset(sql, parametri, db::dbOpenSnapshot);
        if (!rs.EOF_())
            return Cartella{rs.value(0).toString(), rs.value(1).toString(), rs.value(2).toString()};
    } catch (const std::exception &e) {
        Errori::Registra(lcStampe(), e, QStringLiteral("looking up the folder"));
    }
    return std::nullopt;
}

// Names compare as the 40-character texts they are stored in: trailing blanks do not count.
bool StessoNome(QString a, QString b)
{
    // Both texts are local copies, so trimming leaves the caller's names as they were: "Posta  "
    // equals "posta", while a leading blank still makes a difference.
    while (a.endsWith(QLatin1Char(' ')))
        a.chop(1);
    while (b.endsWith(QLatin1Char(' ')))
        b.chop(1);
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Writes one statement in a short transaction of its own, so the change never rides on a
// record's transaction. False after the engine's message when `avviso` is given (a beep, then
// `avviso` and the engine's description).
bool Scrivi(const QString &sql, const QVariantList &parametri, const QString &avviso = {})
{
    try {
        db::Transaction t(MainDb::SpazioLavoro);
        MainDb::DbArchivio.Execute(sql, parametri, db::dbFailOnError);
        // Reached only when Execute has not thrown; dbFailOnError makes an engine failure arrive
        // as an exception.
        t.commit();
        return true;
    } catch (const std::exception &e) {
        // A null `avviso`, the default, means the caller wants no message, only the result.
        if (avviso.isNull())
            return false;
        // Only an exception for which ErroreDao gives a text is shown; any other one just ends in
        // false.
        if (const std::optional<QString> primo = MainDb::ErroreDao(e)) {
            QApplication::beep();
            Errori::Mostra(avviso + QStringLiteral(": ") + *primo, db::errorInfo(e).number,
                           ui::vbExclamation, ui::ProductName);
        }
        return false;
    }
}

} // namespace

namespace MainApi2
{

// Brings a record's folder into line with Tnomi, asking the user when the two disagree. True means
// the three arguments now hold the folder to use, and they may have been changed; false means the
// record is to be skipped.
bool VerificaCartella(QString &codice, QString &descrizione, QString &tipo)
{
    const auto perCodice =
        Trova(QStringLiteral("SELECT cdprop, tipo, descrizione FROM Tnomi WHERE cdprop = ? AND "
                             "tipo = ?"),
              {codice, tipo});
    if (perCodice && StessoNome(perCodice->nome, descrizione))
        return true;
    // The name is sought under any code and type, cut to the 40 characters it is stored with.
    const auto perNome =
        Trova(QStringLiteral("SELECT cdprop, tipo, descrizione FROM Tnomi WHERE descrizione = ?"),
              {descrizione.left(40)});
    // Neither the code nor the name is known: the folder is added without asking, with type M, and
    // `tipo` follows so that the caller refers to the new row.
    if (!perCodice && !perNome) {
        Scrivi(QStringLiteral("INSERT INTO Tnomi (cdprop, tipo, descrizione) VALUES (?, 'M', ?)"),
               {codice, descrizione.left(40)});
        tipo = QStringLiteral("M");
        return true;
    }

    // The three cases: 1 code with another name and the name elsewhere, 2 code with another
    // name only, 3 the name only.
    const int caso = perCodice ? (perNome ? 1 : 2) : 3;
    const QString testo = FrmTOpz::Situazione(caso, codice, descrizione);
    QStringList voci;
    QString codiceNuovo, nomeNuovo;
    bool codiceBloccato = false, nomeBloccato = false;
    if (caso == 1) {
        // The row order matters: the answer is read back by row number. Row 0 keeps the record's
        // code with its stored name, row 1 takes the code that already has the record's name.
        voci = {codice + QLatin1Char('-') + perCodice->nome,
                perNome->codice + QLatin1Char('-') + descrizione};
    } else if (caso == 2) {
        // Say Tnomi has 12-Posta and the record says 12-Ricevute: row 0 takes the name Posta for
        // the record, row 1 renames the folder to Ricevute in Tnomi.
        voci = {codice + QLatin1Char('-') + perCodice->nome,
                codice + QLatin1Char('-') + descrizione};
        nomeNuovo = descrizione;
        nomeBloccato = true;
    } else {
        // The code is unknown here, so the only row offers the existing folder of that name.
        voci = {perNome->codice + QLatin1Char('-') + descrizione};
        codiceNuovo = codice;
        codiceBloccato = true;
    }

    // Repeats only when the user asks for a new folder and then leaves the input form without OK;
    // the question is then put again from the start.
    for (;;) {
        auto *domanda = ui::Forms::instance<FrmTOpz>();
        domanda->LblSit->setText(testo);
        domanda->FrmStory->clear();
        domanda->FrmStory->addItems(voci);
        domanda->FrmStory->setCurrentRow(0);
        domanda->Show(ui::vbModal);
        // A form closed by its window button is no longer loaded, so its fields are not read and
        // the answer counts as a skip.
        const QString scelta =
            ui::Forms::isLoaded(domanda) ? domanda->LastCommand : QStringLiteral("SALTA");
        const bool seconda = ui::Forms::isLoaded(domanda) && domanda->FrmStory->currentRow() == 1;
        if (scelta == QLatin1String("OK")) {
            ui::Forms::unload(domanda);
            if (caso == 1 && seconda) {
                codice = perNome->codice;
                tipo = perNome->tipo;
            } else if (caso == 2 && seconda) {
                // The rename comes before success is reported: when it fails, the user has seen
                // the warning and the record is skipped.
                if (!Scrivi(QStringLiteral("UPDATE Tnomi SET descrizione = ? WHERE cdprop = ? "
                                           "AND tipo = ?"),
                            {descrizione.left(40), codice, tipo},
                            QStringLiteral("Problemi durante aggiornamento cartella; I documenti "
                                           "con questa cartella verranno saltati !")))
                    return false;
            } else if (caso == 3) {
                codice = perNome->codice;
                tipo = perNome->tipo;
            } else {
                // Left for row 0 of cases 1 and 2, where perCodice is set; code and type stay as
                // they came.
                descrizione = perCodice->nome;
            }
            return true;
        }
        if (scelta != QLatin1String("NUOVO")) {
            ui::Forms::unload(domanda);
            return false;
        }
        auto *nuova = ui::Forms::instance<FrmInput>();
        nuova->TxtCodice->setText(codiceNuovo);
        // The part that is already free in Tnomi is filled in and locked, the code in case 3 and
        // the name in case 2; in case 1 both are typed.
        nuova->TxtCodice->setReadOnly(codiceBloccato);
        nuova->TxtDescrizione->setPlainText(nomeNuovo);
        nuova->TxtDescrizione->setReadOnly(nomeBloccato);
        nuova->Show(ui::vbModal);
        const bool fatto = ui::Forms::isLoaded(nuova) && nuova->LastCommand == QLatin1String("OK");
        if (fatto) {
            // Read before the form is unloaded; `tipo` keeps the value it came with.
            codice = nuova->TxtCodice->text();
            descrizione = nuova->TxtDescrizione->toPlainText();
        }
        ui::Forms::unload(nuova);
        ui::Forms::unload(domanda);
        if (fatto)
            return true;
    }
}

} // namespace MainApi2
