/*
 * Gives DialogoCatalogo what it needs to add or rename a row of TAutori: table, key, field,
 * counter and message numbers. Azione passes the author's code as a one-value key, mostraValori
 * fills the boxes and valoriBox returns the typed name. CmdOk_Click tests the length of the name
 * before it calls InsVaria.
 */
#include "catalogue/FrmgsAutori.h"

#include "common/MainApi.h"
#include "common/Menu.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

FrmgsAutori::FrmgsAutori()
    : DialogoCatalogo({QStringLiteral("TAutori"),
                       {QStringLiteral("cdautore")},
                       {QStringLiteral("descrizione")},
                       QStringLiteral("A"),
                       ui::vbInformation,
                       502,
                       ui::vbInformation,
                       141,
                       QStringLiteral("SELECT coddocumento FROM Tdocumenti WHERE cdautore = ?"),
                       true})
{
    // The code is the row's key, so it is shown but cannot be typed over.
    TxtCodice->setReadOnly(true);
    TxtAutore = new QLineEdit(this);
    TxtAutore->setObjectName(QStringLiteral("TxtAutore"));
    TxtAutore->setMaxLength(40);
    disponi({LblCodice, TxtCodice, LblDescrizione, TxtAutore});
    resize(ui::toPixels(5400), ui::toPixels(2400));
}

void FrmgsAutori::Form_Load()
{
    DialogoCatalogo::Form_Load();
    LblCodice->setText(MainApi::Testo(214));
    LblDescrizione->setText(MainApi::Testo(425));
}

void FrmgsAutori::Form_Activate()
{
    Generiche::AggiornaMenu(QStringLiteral("D"), this);
}

bool FrmgsAutori::Azione(const QString &Fase, std::int32_t cdautore, const QString &descrizione)
{
    Q_UNUSED(descrizione);
    return DialogoCatalogo::Azione(Fase, {cdautore});
}

void FrmgsAutori::mostraValori(const QVariantList &valori)
{
    // An empty list means there is no row to show: the code box is cleared, and value(0) on the
    // empty list yields an empty name instead of failing.
    TxtCodice->setText(valori.isEmpty() ? QString() : chiave_.value(0).toString());
    TxtAutore->setText(valori.value(0).toString());
}

QVariantList FrmgsAutori::valoriBox() const
{
    // One value, matching the single field descrizione named in the constructor; the order of both
    // lists must agree.
    return {TxtAutore->text()};
}

bool FrmgsAutori::valida() const
{
    if (!TxtAutore->text().trimmed().isEmpty())
        return true;
    ui::MsgBox(MainApi::Testo(327), ui::vbOKOnly, ui::ProductName);
    return false;
}

void FrmgsAutori::CmdOk_Click()
{
    // No name is the required box left blank; a name this short is taken for a slip of the
    // keyboard. Either is said, and the boxes come back.
    if (TxtAutore->text().size() <= 3) {
        const bool vuoto = TxtAutore->text().trimmed().isEmpty();
        ui::MsgBox(MainApi::Testo(vuoto ? 327 : 396), ui::vbInformation, ui::ProductName);
        Imposta();
        cursoreNellaPrimaCasella();
        return;
    }
    // A failed save keeps the dialog open with what was typed.
    if (InsVaria())
        Unload();
}
