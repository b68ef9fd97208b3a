// FrmgsTipoDoc: adds document types (codes from counter "T", 1000 and up; the dialog stays open
// for the next one) or changes one; a new short description is carried into the keyword index
// of the type's documents.
#pragma once

#include "catalogue/DialogoCatalogo.h"

class FrmgsTipoDoc : public DialogoCatalogo
{
    Q_OBJECT
public:
    FrmgsTipoDoc();

    QLabel *LblShDescr = nullptr;
    QLabel *LblApplicazione = nullptr;
    QLineEdit *TxtShDescrizione = nullptr;
    QLineEdit *TxtApplicazione = nullptr;
    QLineEdit *TxtDescrizione = nullptr;

    // Changing: the row's code; adding: the values are not used.
    bool Azione(const QString &Fase, std::int32_t tipodocumento, const QString &shdescrizione);
    void CmdOk_Click() override;

protected:
    void Form_Load() override;
    QVariantList valoriBox() const override;
    void mostraValori(const QVariantList &valori) override;
    bool valida() const override;
    QVariantList chiaveNuova(std::int32_t codice) const override { return {codice}; }
};
