// MdiMain: the program's main window, an MDI frame, and the first object the program creates: its
// load handler runs the whole start-up (splash, settings, texts, help file, the archive, the
// explorer). It carries the menu tree with the pop-up menus of its child windows, the picture
// toolbar with the page box, the image status bar, the status bar, the shared common dialog and
// the hidden imaging control. Every command of the menus, the toolbar and the pop-up menus is one
// member function named after its item (MnuCartelle_Click ...).
//
// Menus are QActions whose objectName is the item's name ("MnuFile", "mnuAbout",
// "ColorSeparate(2)"); a menu that holds items also has its QMenu under the same name. Child
// windows reach them with Menu(name) and pop a pop-up menu up with PopupMenu(name).
//
// Operations that a command passes to the active child window go through the window's command
// interfaces (common/Comandi.h) or, for the explorer's own commands, its class; a window that
// lacks them is left alone. The main window offers itself to the child windows as
// FinestraPrincipale (common/Menu.h) and states its own menu state through StatoMenu.
#pragma once

#include "common/Menu.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/Forms.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <cstdint>

class ImmagineToolbar;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QStatusBar;
class QWidget;

namespace image
{
class ImageView;
}

class MdiMain : public ui::MdiForm, public FinestraPrincipale, public StatoMenu
{
    Q_OBJECT
public:
    MdiMain();

    // --- Controls ---

    // The picture toolbar strip and its fourteen buttons: frames (Toolbar1, they take the mouse)
    // over icons (Toolbar0), indexes 0 to 13; the page box beside the page buttons.
    QWidget *Picture1 = nullptr;
    QList<ImmagineToolbar *> Toolbar1;
    QList<ImmagineToolbar *> Toolbar0;
    QLineEdit *TextPagina = nullptr;
    // The image lists of the toolbar, indexed from 1 (ImageToolbar0(i + 1) is button i's icon):
    // icons at rest, icons under the mouse, and the two frames (1 raised, 2 pressed).
    QPixmap ImageToolbar0(int i) const;
    QPixmap ImageToolbar1(int i) const;
    QPixmap ImageToolbar2(int i) const;
    // The image status bar (hidden unless the setting asks for it) and its fields.
    QWidget *BarraStato = nullptr;
    QLabel *StatFileName = nullptr;
    QLabel *StatWidthHeight = nullptr;
    QLabel *StatBPP = nullptr;
    QLabel *StatZoom = nullptr;
    QLabel *StatSize = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    // The common dialog shared by every window.
    ui::CommonDialog COMMDLG;
    // The hidden imaging control that serves scanning, page counts and thumbnails.
    image::ImageView *LEAD1 = nullptr;

    // A menu item by name (for a menu that holds items, its entry in the bar or its parent);
    // nullptr when there is none.
    QAction *Menu(const QString &nome) const override;
    // The menu of a menu item that holds items (a pop-up menu), nullptr for a plain item.
    QMenu *Sottomenu(const QString &nome) const;
    // Pops the pop-up menu up at the mouse and returns when it has closed (its command has run).
    void PopupMenu(const QString &nome) override;
    // The page buttons 12 and 13 and the page box.
    void ControlliPagina(bool attivi) override;
    QString TestoPagina() const override;
    void ImpostaTestoPagina(const QString &testo) override;
    // "D" disables the archive menus (MnuFile, MnuMasterizzazione, MnuMelvaris, MnuGsDocumenti,
    // MnuTabelle, MnuImposta) and the Utility commands that need an open archive; any other mode
    // enables them. PopUpDue is hidden either way.
    void ImpostaMenu(FinestraPrincipale &principale, const QString &Modo) override;

    // --- Texts and help ---

    // The caption, the toolbar tooltips and every menu caption in the current language; hides
    // MnuUpgrade and MnuOttimizza for good.
    void TraduciMenu();
    // The program-wide help file of the current language (App::HelpFile).
    void ImpostaHelp();

    // Switches the archive menus by whether an archive is open (after it was opened again).
    void MenuArchivio();

    // --- File menu ---
    void MnuExplorer_Click();
    void MnuDocEsterno_Click();
    void MnuImposta_Click();
    void MnuStampa_Click();
    void MnuEsci_Click();
    // --- Scanner menu ---
    void mnuAcqNuova_Click();
    void mnuSorgente_Click();
    void MnuAcqScanner_Click();
    void MnuAcqScanMulti_Click();
    void MnuSalvaImmagine_Click();
    void MnuBarraStru_Click();
    // --- Printouts menu ---
    void MnuAcqLista_Click();
    // --- Search menu ---
    void MnuRicDocumenti_Click();
    void MnuvisTutti_Click();
    void MnuHistory_Click();
    // --- Image menu ---
    void MnuOttimizza_Click();
    // Opening the image menu: the window-to-image entry and the view check marks.
    void MnuImmagine_Click();
    // --- Tables menu ---
    void MnuCartelle_Click();
    void MnuSottoCartelle_Click();
    void MnuAutori_Click();
    void MnuTipodocumenti_Click();
    void MnuDevice_Click();
    // --- Mastering menu ---
    void MnuWizardMasterizzazione_Click();
    void MnuMostraM_Click();
    void MnuMostraMas_Click();
    void MnuImporta_Click();
    void MnuAggiorna_Click();
    void mnuEliminaMast_Click();
    void MnuAnnullaFlag_Click();
    // --- Utility menu ---
    void MnuImpGenerali_Click();
    void MnuImpVisualizzazione_Click();
    void MnuSegnalibro_Click();
    void MnuProgressivi_Click();
    void MnuVolumi_Click();
    void MnuRicDizionario_Click();
    void MnuRicostruzione_Click();
    void MnuSpostaServer_Click();
    void MnuRicIndFt_Click();
    void MnuAzzIndFullText_Click();
    void MnuUpgrade_Click();
    void MnuAzzeraProtocolli_Click();
    // --- Help menu ---
    void mnuHelp2_Click();
    void mnuAbout_Click();

    // --- Pop-up menus of the child windows ---
    void PopUpDue_Click();
    void MnuNuovaCartella_Click();
    void MnuNuovaSCartella_Click();
    void MnuNuovoDocumento_Click();
    void mnuScanExt_Click();
    void mnuInternet_Click();
    void mnuModCS_Click();
    void mnuEliminaCS_Click();
    void MnuVariaDocumentoD_Click();
    void MnuVisualizzaD_Click();
    void mnuVeuver_Click();
    void MnuStampaD_Click();
    void mnuThumb_Click();
    void mnuMasterizza2_Click();
    void mnuSelectall_Click();
    void mnuSelectinverse_Click();
    void mnuCreacoll2_Click();
    void MnuPu7Sposta_Click();
    void mnuCopia_Click();
    void MnuPu7Collega_Click();
    void MnuPu7Annulla_Click();
    void mnuIcGrandi_Click();
    void mnuIcPiccole_Click();
    void mnuIcElenco_Click();
    void mnuIcDettagli_Click();
    void mnuThumb2_Click();
    void mnuEliminaM_Click();
    void mnuCopy_Click();
    void mnuCut_Click();
    void mnuPaste_Click();
    void mnuCreaDatabase_Click();
    void mnuCreaDatabaseServer_Click();
    void mnuUtenteDatabaseServer_Click();
    void mnuEliminaDatabase_Click();
    void mnucercadatabase_Click();
    void mnuImpDatabasecorr_Click();
    void mnuInfoDatabase_Click();

    // --- Picture toolbar and page box ---
    void Toolbar1_Click(int Index);
    void Toolbar1_MouseMove(int Index);
    // A character typed into the page box; KeyAscii becomes 0 when it is discarded.
    void TextPagina_KeyPress(int &KeyAscii);
    // Whether the main window takes input: off while the scanning wizard works (its menus,
    // toolbar and child windows stop answering), on again when the wizard closes.
    void Abilita(bool abilitata) override;
    void MostraBarraStato(bool visibile) override;

    // Keeps each toolbar button's state in step with the menu item it stands for, and each icon
    // with its frame (greyed while the button is disabled).
    void SeguiVociPulsanti();

    // The toolbar's commands of its own.
    void AvviaNetsnare();
    void InserisciSegnalibro();

protected:
    void MDIForm_Load() override;
    void MDIForm_Activate() override;
    void MDIForm_QueryUnload(int &Cancel, int UnloadMode) override;
    void MDIForm_Unload(int &Cancel) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void creaMenu();
    // Subscribes the main window and the subsystems to the archive's events.
    void seguiArchivio();
    void creaToolbar();
    void creaBarreStato();
    void collegaComandi();
    // The image menu's view and image commands, the lens entries and the separation entries.
    void collegaMenuImmagine();
    // The looks of a toolbar button.
    void aRiposo(int i);
    void sottoMouse(int i);
    void premuto(int i);
    void selezionato(int i);
    // The active child window as a window offering `T`, nullptr when it does not.
    template <class T> T *finestraAttiva() const { return dynamic_cast<T *>(ActiveForm()); }
    // Shows the scanning wizard with the main window's input off.
    void mostraScanner();
    // Lists every document with the result mode `modo` for the time of the command.
    void mostraTuttiConModo(std::int16_t modo);
    // Opens a catalogue list window for management (no calling window, no filter).
    template <class T> void apriTabella(int top, int left, const QString &ordinamento);

    QHash<QString, QAction *> azioni_;
    QHash<QString, QMenu *> menu_;
    // The program closes once the mastering run has returned: it was asked to close while the run
    // waited for an outside program.
    bool chiudiDopoCorsa_ = false;
    // A command reached while a mastering run is under way with no input to hold (a screen
    // reader's press on a menu entry or a tool bar button) is refused in a box that waits for
    // nothing: the run goes on under it, its Cancel takes a click, the program's end ends it. One
    // box at a time.
    void rifiutaDuranteCorsa();
    QPointer<QWidget> rifiuto_;
    QList<QPixmap> immaginiRiposo_;
    QList<QPixmap> immaginiEvidenziate_;
    QList<QPixmap> cornici_;
};
