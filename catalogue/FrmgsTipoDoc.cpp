/*
 * Adds document types or changes one, on rows keyed by a single number that the user sees but
 * cannot type. The constructor names three text columns, and mostraValori and valoriBox fill and
 * read the boxes in that same order. CmdOk_Click saves through InsVaria, which also runs when
 * adding, but unloads only in phase "V".
 */
#include "catalogue/FrmgsTipoDoc.h"

#include "common/MainApi.h"
#include "platform/db/Dao.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

FrmgsTipoDoc::FrmgsTipoDoc()
    : DialogoCatalogo(
          {QStringLiteral("Ttipodoc"),
           {QStringLiteral("tipodocumento")},
           {QStringLiteral("shdescrizione"), QStringLiteral("applicazione"),
            QStringLiteral("descrizione")},
           QStringLiteral("T"),
           ui::vbExclamation,
           504,
           ui::vbExclamation,
           140,
           QStringLiteral("SELECT coddocumento FROM Tdocumenti WHERE tipodocumento = ?"),
           false})
{
    // The code is displayed only: chiaveNuova takes it from the number it is given, so the box is
    // read-only and painted in the window's colour.
    TxtCodice->setReadOnly(true);
    QPalette grigio = TxtCodice->palette();
    grigio.setColor(QPalette::Base, palette().color(QPalette::Window));
    TxtCodice->setPalette(grigio);
    auto casella = [this](const char *nome, int lunghezza) {
        auto *t = new QLineEdit(this);
        t->setObjectName(QString::fromLatin1(nome));
        t->setMaxLength(lunghezza);
        return t;
    };
    TxtShDescrizione = casella("TxtShDescrizione", 10);
    TxtApplicazione = casella("TxtApplicazione", 15);
    TxtDescrizione = casella("TxtDescrizione", 40);
    LblShDescr = new QLabel(this);
    LblShDescr->setObjectName(QStringLiteral("LblShDescr"));
    LblApplicazione = new QLabel(this);
    LblApplicazione->setObjectName(QStringLiteral("LblApplicazione"));
    disponi({LblCodice, TxtCodice, LblShDescr, TxtShDescrizione, LblApplicazione, TxtApplicazione,
             LblDescrizione, TxtDescrizione});
    resize(ui::toPixels(5400), ui::toPixels(3600));
}

void FrmgsTipoDoc::Form_Load()
{
    DialogoCatalogo::Form_Load();
    LblCodice->setText(MainApi::Testo(210));
    LblShDescr->setText(MainApi::Testo(235));
    LblApplicazione->setText(MainApi::Testo(155));
    LblDescrizione->setText(MainApi::Testo(238));
}

bool FrmgsTipoDoc::Azione(const QString &Fase, std::int32_t tipodocumento,
                          const QString &shdescrizione)
{
    Q_UNUSED(shdescrizione);
    return DialogoCatalogo::Azione(Fase, {tipodocumento});
}

void FrmgsTipoDoc::mostraValori(const QVariantList &valori)
{
    // The positions follow the column list given to the constructor: 0 shdescrizione, 1
    // applicazione, 2 descrizione. With no row, value() yields an invalid QVariant and the boxes
    // become empty.
    TxtCodice->setText(valori.isEmpty() ? QString() : chiave_.value(0).toString());
    TxtShDescrizione->setText(valori.value(0).toString());
    TxtApplicazione->setText(valori.value(1).toString());
    TxtDescrizione->setText(valori.value(2).toString());
}

QVariantList FrmgsTipoDoc::valoriBox() const
{
    // Same order as the constructor's columns; swapping two entries would store a text in the
    // wrong column.
    return {TxtShDescrizione->text(), TxtApplicazione->text(), TxtDescrizione->text()};
}

bool FrmgsTipoDoc::valida() const
{
    // Only the short description is required; blanks alone count as empty.
    if (!TxtShDescrizione->text().trimmed().isEmpty())
        return true;
    ui::MsgBox(MainApi::Testo(325), ui::vbOKOnly, ui::ProductName);
    return false;
}

void FrmgsTipoDoc::CmdOk_Click()
{
    // Adding leaves the dialog open, emptied, for the next type.
    if (InsVaria() && Fase == QLatin1String("V")) {
        Unload();
        db::DBEngine::Idle(db::dbFreeLocks);
    }
}
