/*
 * Lists the document types of TTipodoc through ElencoCatalogo and adds the rules for changing and
 * deleting them. Both actions take the numeric tipodocumento of the current row as key and turn
 * away codes below 1000 before any dialog or delete starts.
 */
#include "catalogue/FrmTipoDoc.h"

#include "catalogue/FrmgsTipoDoc.h"
#include "common/MainApi.h"
#include "platform/ui/Dialogs.h"

FrmTipoDoc::FrmTipoDoc()
    : ElencoCatalogo(
          {310,
           QStringLiteral("Select shdescrizione,applicazione,descrizione,tipodocumento From "
                          "TTipodoc "),
           {{237, 1500, QStringLiteral("shdescrizione")},
            {155, 1500, QStringLiteral("applicazione")},
            {238, 4000, QStringLiteral("descrizione")}},
           {{463, QStringLiteral("shdescrizione"), false},
            {654, QStringLiteral("applicazione"), false}},
           {QStringLiteral("shdescrizione"), QStringLiteral("applicazione"),
            QStringLiteral("Descrizione")},
           QStringLiteral("shdescrizione"),
           QStringLiteral("DOCUMENTO"),
           true,
           false,
           false,
           true,
           7755,
           3915})
{
}

// Maps the current order to a text number, ignoring case and outer blanks: "Descrizione" gives 653
// and "applicazione" 654. Anything else, including shdescrizione and a blank order, gives 655.
int FrmTipoDoc::TestoOrdinamento() const
{
    const QString ordine = Ordinamento.trimmed();
    if (ordine.compare(QLatin1String("descrizione"), Qt::CaseInsensitive) == 0)
        return 653;
    if (ordine.compare(QLatin1String("applicazione"), Qt::CaseInsensitive) == 0)
        return 654;
    return 655;
}

void FrmTipoDoc::GestisciRecord(const QString &Fase)
{
    const bool aggiunta = Fase == QLatin1String("A");
    const std::int32_t codice = Campo(QStringLiteral("tipodocumento")).toInt();
    if (!aggiunta && RigaCorrente() < 0)
        return;
    // Types below 1000 are fixed: 999 gets message 614, 1000 can be changed. An add skips the
    // test, since codice then says nothing about the new type.
    if (!aggiunta && codice < 1000) {
        ui::MsgBox(MainApi::Testo(614), ui::vbOKOnly, ui::ProductName);
        return;
    }
    FrmgsTipoDoc *dialogo = ui::Forms::instance<FrmgsTipoDoc>();
    dialogo->setCaption(MainApi::Testo(aggiunta ? 647 : 662));
    const bool pronto =
        dialogo->Azione(Fase, codice, Campo(QStringLiteral("shdescrizione")).toString());
    // The one-column key identifies the row being changed; its field list and value list must stay
    // in the same order.
    ModificaConDialogo(dialogo, pronto, Fase, {QStringLiteral("tipodocumento")}, {codice});
}

void FrmTipoDoc::CmdCancella_Click()
{
    if (RigaCorrente() < 0)
        return;
    const std::int32_t codice = Campo(QStringLiteral("tipodocumento")).toInt();
    // Same limit as in GestisciRecord, with its own message; a missing code reads as 0 and is
    // refused too.
    if (codice < 1000) {
        ui::MsgBox(MainApi::Testo(588), ui::vbOKOnly, ui::ProductName);
        return;
    }
    // The lookup finds documents still filed under this type.
    CancellaRiga({{QStringLiteral("SELECT 1 FROM Tdocumenti WHERE tipodocumento = ? LIMIT 1"),
                   {codice},
                   196,
                   false,
                   true}},
                 ui::vbQuestion, QStringLiteral("DELETE FROM Ttipodoc WHERE tipodocumento = ?"),
                 {codice}, 195);
}
