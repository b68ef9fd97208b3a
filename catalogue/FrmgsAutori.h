// FrmgsAutori: adds an author (code from counter "A") or renames one; a rename carries the new
// name into the keyword index of the author's documents. Names of three characters or fewer are
// not saved: a message says why and the boxes come back as prepared.
#pragma once

#include "catalogue/DialogoCatalogo.h"

class FrmgsAutori : public DialogoCatalogo
{
    Q_OBJECT
public:
    FrmgsAutori();

    QLineEdit *TxtAutore = nullptr;

    // Adding: 0 and ""; changing: the row's code and name.
    bool Azione(const QString &Fase, std::int32_t cdautore, const QString &descrizione);
    void CmdOk_Click() override;

protected:
    void Form_Load() override;
    void Form_Activate() override;
    QVariantList valoriBox() const override;
    void mostraValori(const QVariantList &valori) override;
    bool valida() const override;
    QVariantList chiaveNuova(std::int32_t codice) const override { return {codice}; }
};
