// WizardScanner: the scanning wizard. Six pages set up a scan (the kind of document, the feeder,
// automatic or manual storage and the scan folder, the format of each colour depth with the JPEG
// quality, the scanner source and the comment request) and the last sums them up; Fine hides the
// wizard and runs the scan (WizardScannerScansione.cpp). The main window disables itself and shows
// the wizard modeless; the wizard enables it again when it unloads and hands the saved files and
// their comments to the explorer's batch archiving. The choices are kept in the settings section
// "Scanner".
//
// The wizard and its popup are tool windows above the others that are shown without taking the
// focus.
#pragma once

#include "intake/ControlloScanner.h"
#include "intake/frmWizardPopup.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/Forms.h"

#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;

class WizardScanner : public ui::Form
{
    Q_OBJECT
public:
    WizardScanner();

    // --- Settings (section Scanner) ---
    std::int32_t TipoScansione = 0;      // 0 single-page documents, 1 multi-page (DCX)
    bool TuttiFogli = false;             // single page: every sheet of the feeder, a file each
    bool ScannerAutomatico = true;       // multi-page: all pages in one acquisition
    std::int32_t ModoMemorizzazione = 0; // 0 manual (save dialog), 1 automatic names
    QString PercorsoScansioni;           // the scan folder of automatic storage
    std::int32_t Formato2Colori = 29, Formato16Colori = 1, Formato256Colori = 1,
                 Formato16MColori = 10;
    std::int32_t Qualita256Colori = 2, Qualita16MColori = 2;
    bool RichiestaCommento = true;
    bool DisattivaMessaggio = false;

    // --- Run state ---
    QStringList Nomifiles; // the saved files, in order (one empty entry before the first)
    QStringList Commenti;  // their comments
    std::int16_t NumeroDocumento = 1;
    std::int16_t ContaPagine = 0;
    QString FileTemporaneo; // the scratch file of a multi-page document
    QString NomeFileAutomatico;
    std::int32_t FormatoScelto = 0;
    std::int32_t QualitaScelta = 0;

    std::uint8_t PaginaCorrente = 0;

    // The hidden imaging control that acquires and saves, and the save dialog.
    intake::ControlloScanner *LEAD1 = nullptr;
    ui::CommonDialog Cd1;

    // --- Controls ---
    QList<QFrame *> Pannello;
    QPushButton *cmdHelp = nullptr;
    QPushButton *cmdAnnulla = nullptr;
    QPushButton *cmdIndietro = nullptr;
    QPushButton *cmdAvanti = nullptr;
    QPushButton *cmdFine = nullptr;
    QCheckBox *ChkDisattivaMessaggio = nullptr;
    QRadioButton *OptTipoDoc[2] = {};
    QCheckBox *ChkTuttiFogli = nullptr;
    QCheckBox *chkMultiAuto = nullptr;
    QRadioButton *optMemorizzazione[2] = {};
    QLabel *lblPercorso = nullptr;
    QPushButton *CmdPercorso = nullptr;
    QRadioButton *opt2col[5] = {};
    QRadioButton *Opt16col[3] = {};
    QRadioButton *Opt256Col[4] = {};
    QRadioButton *opt16MCol[4] = {};
    QSlider *sld256col = nullptr;
    QSlider *sld16Mcol = nullptr;
    QLabel *lblQualita256 = nullptr;
    QLabel *lblQualita16M = nullptr;
    QPushButton *cmdSorgente = nullptr;
    QCheckBox *chkRichiestaCommento = nullptr;
    QLabel *lblFormato = nullptr;
    QLabel *lblTipoPercorso = nullptr;
    QLabel *LblPercorso2 = nullptr;
    QFrame *Shape1[3] = {};

    // Handlers.
    void cmdAvanti_Click();
    void cmdIndietro_Click();
    void cmdFine_Click();
    void cmdAnnulla_Click();
    void cmdHelp_Click();
    void cmdSorgente_Click();
    void CmdPercorso_Click();
    void OptTipoDoc_Click(int Index);
    void optMemorizzazione_Click(int Index);
    void ChkTuttiFogli_Click();

    // The run (WizardScannerScansione.cpp).
    bool EseguiScansione();

    // The quality tooltip while a slider is dragged (nullptr when none is shown).
    frmWizardPopup *PopupQualita() const { return popupQualita_; }

protected:
    void Form_Load() override;
    void Form_Unload(int &Cancel) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    bool TrascinaSlider = false;
    QPointer<frmWizardPopup> popupQualita_;
    bool impostando_ = false;

    void ImpostaLingua();
    void LeggiImpostazioni();
    void MostraImpostazioni();
    void SalvaImpostazioni();
    void MostraPannello(int Direzione);
    bool ScegliPercorso();
    void MostraTooltip();
    void MuoviTooltip(QSlider *slider);
    void aggiornaPercorso();
    void aggiornaFormati();

    // The run's steps.
    bool AcquisisciTwain(bool Multi);
    void NomeAutomatico(bool Multi);
    void FiltroSalva(bool Multi, QString &filtro, int &indice) const;
    // The save dialog with the filters of the image in hand; the name, empty when cancelled.
    // The dialog's FilterIndex is left on the type the name's extension takes; a name whose
    // extension no type offered takes is refused (text 887) and the dialog shows again.
    QString nomeDaDialogo(bool Multi);
    void FormatoDaFiltro(int indice);
    bool AltroDocumento();
    void Lead1_TwainPage();
    void LEAD1_ProgressStatus(int percento);
    bool documento();
    bool registra(const QString &file, bool avvisoCommento);
    QString nomeCompletoAutomatico() const;
    int salvaPagina(const QString &file);
    bool salvaConRiprova(QString &file, bool automatico, bool &riprovaFatta);
    void mostraPopup();
    void chiudiPopup();
    bool interrotta_ = false; // the run ends (a page that cannot be saved, a refused retry)
};
