// The mastering wizard, installed in the program folder as WIZARD.EXE: asks what to write
// (volume folders, ISO images into a folder, or discs), where (a folder or mounted writable
// medium, or an optical drive), the volume size (CD 700 MB, DVD 4.7 GB) and what the archive does
// afterwards (mode 0, 1 or 2), and leaves the answers in passa.log of the data root. Cancel leaves
// no passa.log. Next stays disabled on the destination page until a destination is given.
#pragma once

#include "mastering/scambio/FileScambio.h"

#include "platform/ui/Forms.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

class FrmWizardMaster : public ui::Form
{
    Q_OBJECT
public:
    FrmWizardMaster();

    QStackedWidget *Pagine = nullptr;
    QLabel *LblTitolo = nullptr;
    // Page 1: what to write.
    QRadioButton *OptCartelle = nullptr;
    QRadioButton *OptImmagini = nullptr;
    QRadioButton *OptDischi = nullptr;
    // Page 2: where.
    QLabel *LblDestinazione = nullptr;
    QLineEdit *TxtDestinazione = nullptr;
    QPushButton *CmdSfoglia = nullptr;
    QComboBox *CboUnita = nullptr;
    // Page 3: the volume size.
    QRadioButton *OptCD = nullptr;
    QRadioButton *OptDVD = nullptr;
    // Page 4: what follows.
    QRadioButton *OptModo0 = nullptr;
    QRadioButton *OptModo1 = nullptr;
    QRadioButton *OptModo2 = nullptr;
    QPushButton *CmdIndietro = nullptr;
    QPushButton *CmdAvanti = nullptr;
    QPushButton *CmdFine = nullptr;
    QPushButton *CmdAnnulla = nullptr;

    // The page on show, 0 to 3.
    int Pagina() const;
    void MostraPagina(int pagina);
    // The answers as chosen now.
    Master::Passa Risposte() const;
    // Where the answers go: passa.log in the data root.
    static QString FilePassa();
    // The optical drives of this computer (/dev/sr<n>); tests may set their own list.
    static QStringList UnitaOttiche();
    static void ImpostaUnitaOttiche(const QStringList &unita);

    void CmdIndietro_Click();
    void CmdAvanti_Click();
    void CmdFine_Click();
    void CmdAnnulla_Click();
    void CmdSfoglia_Click();

protected:
    void Form_Load() override;

private:
    void aggiorna();
    bool destinazioneValida();
    bool inMessaggio_ = false; // a message about the destination is showing
};
