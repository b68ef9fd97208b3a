/*
 * Sets up the shared catalogue list for the Tautori table and supplies what is particular to
 * authors: adding and changing through FrmgsAutori, and deleting. Changing and deleting take the
 * author code from the current row and turn away code 0 with a message. The base class does the
 * rest: ModificaConDialogo shows the dialog and reads the list again, CancellaRiga checks, asks
 * and deletes.
 */
#include "catalogue/FrmAutori.h"

#include "catalogue/FrmgsAutori.h"
#include "common/MainApi.h"
#include "platform/ui/Dialogs.h"

#include <QLabel>

// Filled by position in Modello's order, so the four flags are Gestione, OkConDoppioClic,
// OkPredefinito and PaginazioneInFondo.
FrmAutori::FrmAutori()
    : ElencoCatalogo(
          {305,
           QStringLiteral("Select descrizione, cdautore From Tautori "),
           {{425, 5000, QStringLiteral("descrizione")}, {210, 1600, QStringLiteral("cdautore")}},
           {{463, QStringLiteral("descrizione"), false}, {462, QStringLiteral("cdautore"), true}},
           {QStringLiteral("descrizione"), QStringLiteral("cdautore")},
           QStringLiteral("descrizione"),
           QStringLiteral("AUTORE"),
           true,
           false,
           true,
           false,
           8085,
           4005})
{
    // Form_Load finds the label under this new name, so both places must change together.
    findChild<QLabel *>(QStringLiteral("PnlOrdinamento"))
        ->setObjectName(QStringLiteral("SSPanel3"));
}

void FrmAutori::Form_Load()
{
    ElencoCatalogo::Form_Load();
    findChild<QLabel *>(QStringLiteral("SSPanel3"))->setText(MainApi::Testo(452));
}

void FrmAutori::GestisciRecord(const QString &Fase)
{
    const bool aggiunta = Fase == QLatin1String("A");
    if (!aggiunta && RigaCorrente() < 0)
        return;
    // With no current row Campo is invalid and toInt gives 0; an add may carry that, since its key
    // goes unused.
    const std::int32_t codice = Campo(QStringLiteral("cdautore")).toInt();
    if (!aggiunta && codice == 0) {
        ui::MsgBox(MainApi::Testo(613), ui::vbInformation, ui::ProductName);
        return;
    }
    FrmgsAutori *dialogo = ui::Forms::instance<FrmgsAutori>();
    dialogo->setCaption(MainApi::Testo(aggiunta ? 183 : 661));
    const bool pronto =
        dialogo->Azione(Fase, aggiunta ? 0 : codice,
                        aggiunta ? QString() : Campo(QStringLiteral("descrizione")).toString());
    ModificaConDialogo(dialogo, pronto, Fase, {QStringLiteral("cdautore")}, {codice});
}

void FrmAutori::CmdCancella_Click()
{
    if (RigaCorrente() < 0)
        return;
    const std::int32_t codice = Campo(QStringLiteral("cdautore")).toInt();
    if (codice == 0) {
        ui::MsgBox(MainApi::Testo(187), ui::vbInformation, ui::ProductName);
        return;
    }
    // The question carries no icon when documents bear higher author codes.
    bool alti = false;
    try {
        alti = Catalogo::Esiste(
            QStringLiteral("SELECT 1 FROM Tdocumenti WHERE cdautore > ? LIMIT 1"), {codice});
    } catch (const std::exception &) {
        // A look-up that fails counts as none: the question then carries its icon.
    }
    // Example for author 7: a document with code 7 refuses the delete with text 196 and makes the
    // previous row current; documents only under code 9 leave the question without an icon.
    CancellaRiga({{QStringLiteral("SELECT 1 FROM Tdocumenti WHERE cdautore = ? LIMIT 1"),
                   {codice},
                   196,
                   false,
                   true}},
                 alti ? 0 : ui::vbQuestion,
                 QStringLiteral("DELETE FROM TAutori WHERE cdautore = ?"), {codice}, 195);
}
