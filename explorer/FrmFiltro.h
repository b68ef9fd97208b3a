// FrmFiltro: the explorer's filter pop-up under the FILTRO button. It shows the five patterns and
// the storage unit and tells how it was closed: LastCommand "Query" for OK, "Annulla" otherwise.
#pragma once

#include "platform/ui/Forms.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class FrmFiltro : public ui::Form
{
    Q_OBJECT
public:
    FrmFiltro();

    QLineEdit *TxtCartella = nullptr;
    QLineEdit *TxtSottocartella = nullptr;
    QLineEdit *TxtTDocumento = nullptr;
    QLineEdit *TxtAutore = nullptr;
    QLineEdit *TxtTitolo = nullptr;
    QComboBox *LstDevice = nullptr; // item data: the unit code
    QPushButton *CmdQuery = nullptr;
    QPushButton *CmdResetta = nullptr;
    QPushButton *CmdAnnulla = nullptr;
    QString LastCommand = QStringLiteral("Annulla");

    void CmdQuery_Click();
    void CmdAnnulla_Click();
    void CmdResetta_Click();

protected:
    void Form_Load() override;

private:
    QLabel *etichette_[6] = {};
};
