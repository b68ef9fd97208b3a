// FrmgsCartella: adds a folder (its code from counter "C", or typed with CmdManAut pressed) or
// renames one; a rename carries the new name into the keyword index of the folder's documents.
#pragma once

#include "catalogue/DialogoCatalogo.h"

class QFrame;

class FrmgsCartella : public DialogoCatalogo
{
    Q_OBJECT
public:
    FrmgsCartella();

    QFrame *PnlCodice = nullptr;
    QLineEdit *TxtRagSoc = nullptr;
    QPushButton *CmdManAut = nullptr;
    bool CodiceManuale = false;

    // Adding: `cdprop` and `descrizione` empty, `tipo` " "; changing: the row's values.
    bool Azione(const QString &Fase, const QString &cdprop, const QString &descrizione,
                const QString &tipo);
    void Imposta() override;
    void CmdManAut_Click(bool Value);
    void CmdOk_Click() override;

protected:
    void Form_Load() override;
    QVariantList valoriBox() const override;
    void mostraValori(const QVariantList &valori) override;
    bool valida() const override;
    QVariantList chiaveNuova(std::int32_t codice) const override;
    bool codiceDalContatore() const override { return !CodiceManuale; }
};
