// FrmCartelle: the catalogue list of folders, for management and as a picker. It opens the
// subfolder window on its current folder and passes a subfolder chosen there on to its caller.
#pragma once

#include "catalogue/ElencoCatalogo.h"

class FrmCartelle : public ElencoCatalogo, public RitornoScelta
{
    Q_OBJECT
public:
    FrmCartelle();

    QPushButton *cmdSottoCart = nullptr;

    // The subfolder window's answer: "SOTTOCARTELLA" with a non-blank text goes on to this
    // window's caller, and the window closes; anything else, or no caller, changes nothing.
    void Ritorno(const QString &Testo, const QString &Argomento,
                 const QVariant &Codice = QVariant()) override;
    void cmdSottoCart_Click();

protected:
    void Form_Load() override;
    void GestisciRecord(const QString &Fase) override;
    void CmdCancella_Click() override;
};
