/*
 * Adds or renames one folder, a row keyed by cdprop and tipo together. The constructor hands
 * DialogoCatalogo the table, key and text columns, and the overrides supply the box values, the
 * check and the key of a new row. CodiceManuale ties them together: CmdManAut_Click sets it,
 * chiaveNuova chooses the key by it, and codiceDalContatore tells the base whether the counter is
 * used. Azione must come first, since it clears that flag and passes on the key.
 */
#include "catalogue/FrmgsCartella.h"

#include "common/MainApi.h"
#include "platform/db/Error.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

FrmgsCartella::FrmgsCartella()
    : DialogoCatalogo({QStringLiteral("Tnomi"),
                       {QStringLiteral("cdprop"), QStringLiteral("tipo")},
                       {QStringLiteral("descrizione")},
                       QStringLiteral("C"),
                       ui::vbOKOnly,
                       503,
                       ui::vbQuestion,
                       141,
                       QStringLiteral("SELECT coddocumento FROM Tdocumenti WHERE cdprop = ? "
                                      "AND tipoprop = ?"),
                       true})
{
    PnlCodice = new QFrame(this);
    PnlCodice->setObjectName(QStringLiteral("PnlCodice"));
    PnlCodice->setFrameShape(QFrame::StyledPanel);
    auto *codice = new QHBoxLayout(PnlCodice);
    // The base's code label and box move into the panel, so that enabling or disabling PnlCodice
    // acts on both at once.
    LblCodice->setParent(PnlCodice);
    TxtCodice->setParent(PnlCodice);
    codice->addWidget(LblCodice);
    codice->addWidget(TxtCodice, 1);
    CmdManAut = new QPushButton(this);
    CmdManAut->setObjectName(QStringLiteral("CmdManAut"));
    CmdManAut->setCheckable(true);
    CmdManAut->setAutoDefault(false);
    CmdManAut->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    auto *sopra = new QWidget(this);
    auto *riga = new QHBoxLayout(sopra);
    riga->setContentsMargins(0, 0, 0, 0);
    riga->addWidget(PnlCodice, 1);
    riga->addWidget(CmdManAut);
    TxtRagSoc = new QLineEdit(this);
    TxtRagSoc->setObjectName(QStringLiteral("TxtRagSoc"));
    TxtRagSoc->setMaxLength(40);
    disponi({sopra, LblDescrizione, TxtRagSoc});
    resize(ui::toPixels(5400), ui::toPixels(2200));
    connect(CmdManAut, &QPushButton::toggled, this, &FrmgsCartella::CmdManAut_Click);
}

void FrmgsCartella::Form_Load()
{
    DialogoCatalogo::Form_Load();
    LblCodice->setText(MainApi::Testo(214));
    LblDescrizione->setText(MainApi::Testo(239));
    CmdManAut->hide();
}

bool FrmgsCartella::Azione(const QString &Fase, const QString &cdprop, const QString &descrizione,
                           const QString &tipo)
{
    Q_UNUSED(descrizione);
    CodiceManuale = false;
    return DialogoCatalogo::Azione(Fase, {cdprop, tipo});
}

void FrmgsCartella::Imposta()
{
    PnlCodice->setEnabled(false);
    const bool aggiunta = Fase != QLatin1String("V");
    CmdManAut->setVisible(aggiunta);
    if (aggiunta) {
        // With signals blocked, setChecked does not run CmdManAut_Click, which would clear
        // TxtCodice; CodiceManuale is therefore reset by hand to match the raised button.
        const QSignalBlocker fermo(CmdManAut);
        CmdManAut->setChecked(false);
        CodiceManuale = false;
    }
    DialogoCatalogo::Imposta();
}

void FrmgsCartella::mostraValori(const QVariantList &valori)
{
    // An empty list means there is no row to show, so the code stays blank; otherwise it is the
    // first part of the key, cdprop.
    TxtCodice->setText(valori.isEmpty() ? QString() : chiave_.value(0).toString());
    TxtRagSoc->setText(valori.value(0).toString());
}

QVariantList FrmgsCartella::valoriBox() const
{
    return {TxtRagSoc->text()};
}

bool FrmgsCartella::valida() const
{
    if (!TxtRagSoc->text().trimmed().isEmpty())
        return true;
    ui::MsgBox(MainApi::Testo(326), ui::vbOKOnly, ui::ProductName);
    return false;
}

// The tipo keeps typed and counted codes apart: counter value 1 gives {"1", "F"}, while a typed 1
// gives {"1", "M"}, and both rows can exist.
QVariantList FrmgsCartella::chiaveNuova(std::int32_t codice) const
{
    if (CodiceManuale) {
        // A typed code left blank is refused as the engine refuses a required field: nothing
        // is stored and the dialog keeps what was typed.
        if (TxtCodice->text().trimmed().isEmpty())
            db::raise(db::err::RequiredField, QStringLiteral("cdprop"));
        return {TxtCodice->text(), QStringLiteral("M")};
    }
    return {QString::number(codice), QStringLiteral("F")};
}

void FrmgsCartella::CmdManAut_Click(bool Value)
{
    CodiceManuale = Value;
    PnlCodice->setEnabled(CodiceManuale);
    // Cleared in both directions, so a typed code does not linger in the disabled box once the
    // counter is chosen again.
    TxtCodice->clear();
}

void FrmgsCartella::CmdOk_Click()
{
    // A failed save leaves the dialog open and announces no change.
    if (!InsVaria())
        return;
    Catalogo::CatalogoCambiato();
    Unload();
}
