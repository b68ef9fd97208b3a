// The main window: its controls, its menu tree, the texts of the current language, the help file,
// the start-up and the exit question. The commands are in MdiMainComandi.cpp (menu bar),
// MdiMainPopup.cpp (pop-up menus) and MdiMainToolbar.cpp (picture toolbar and page box).
#include "shell/MdiMain.h"

#include "common/App.h"
#include "common/Folders.h"
#include "common/Lingua.h"
#include "common/MainApi.h"
#include "common/Menu.h"
#include "platform/image/ImageView.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/QtDialogs.h"
#include "platform/ui/Screen.h"
#include "shell/ArchivioPredefinito.h"
#include "shell/FrmLogo.h"
#include "shell/ImmagineToolbar.h"
#include "shell/StradeProgramma.h"

#include "access/Generiche.h"
#include "common/Errori.h"
#include "database/ArchivioServer.h"
#include "database/EventiArchivio.h"
#include "database/MainDb.h"
#include "explorer/FrmExplorer.h"
#include "mastering/Generiche.h"
#include "mastering/Masterizzazione.h"
#include "protocol/ModDatiAgg.h"
#include "shell/Generiche.h"
#include "shell/GenericheArchivio.h"
#include "shell/Registro.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

namespace
{

// --- The menu tree ---

enum : unsigned {
    // Bits, so an entry can combine them: MenuViewNormal carries Spuntabile | Spuntata, 8 + 4 =
    // 12, and creaMenu tests them one by one.
    Nascosta = 1,     // invisible from the start
    Disabilitata = 2, // disabled from the start
    Spuntata = 4,     // carries its check mark from the start
    Spuntabile = 8,   // can carry a check mark
};

// One row of the menu tree, whose shape follows from the order of the rows: a row belongs to the
// nearest row above it that is one level lower, and becomes a sub-menu when the next row has a
// higher level. The level may rise by one step at a time, and a level 0 row needs at least one
// item under it, because creaMenu looks up the parent of a plain entry at livello - 1.
struct Voce {
    int livello;       // 0 a menu of the bar (or a pop-up menu), 1 its items, 2 a sub-menu's
    // Key of azioni_ and menu_, matched with its exact case by the command table, TraduciMenu and
    // AggiornaMenu; a repeated name would replace the earlier entry there.
    const char *nome;  // nullptr for a separator
    int id;            // the caption's string id, 0 for a fixed caption
    const char *testo; // the Italian caption (the fixed caption when id is 0)
    const char *tasti; // shortcut
    unsigned stato;
};

// clang-format off
const Voce kMenu[] = {
    {0, "MnuFile", 45, "&File", nullptr, 0},
    {1, "MnuExplorer", 26, "&Velmora Manager...", "F5", 0},
    {1, "MnuDocEsterno", 127, "A&rchiviazione Documenti...", nullptr, 0},
    {1, nullptr, 0, nullptr, nullptr, 0},
    {1, "MnuImposta", 56, "&Imposta Stampante...", nullptr, 0},
    {1, "MnuStampa", 102, "&Stampa", "Ctrl+S", 0},
    {1, nullptr, 0, nullptr, nullptr, 0},
    {1, "MnuEsci", 44, "&Esci", "Ctrl+Q", 0},
    {0, "PopUpDue", 1011, "Manager", nullptr, Nascosta},
    {1, "MnuNuovaCartella", 438, "Nuova Cartella", nullptr, 0},
    {1, "MnuNuovaSCartella", 440, "Nuova SottoCartella", nullptr, 0},
    {1, "MnuNuovoDocumento", 794, "Archivia documenti...", nullptr, 0},
    {1, "mnuScanExt", 162, "Archivia da scanner", nullptr, 0},
    {1, "mnuInternet", 881, "Archivia da Netsnare", nullptr, 0},
    {1, nullptr, 0, nullptr, nullptr, 0},
    {1, "mnuModCS", 70, "&Modifica", nullptr, 0},
    {1, "mnuEliminaCS", 43, "&Elimina", nullptr, 0},
    {0, "MnuScanner", 96, "&Scanner", nullptr, 0},
    {1, "mnuAcqNuova", 21, "&Acquisizione veloce...", nullptr, 0},
    {1, nullptr, 0, nullptr, nullptr, 0},
    {1, "mnuSorgente", 541, "S&eleziona sorgente...", nullptr, 0},
    {1, nullptr, 0, nullptr, nullptr, 0},
    {1, "MnuAcqScanner", 759, "Scansione monopagina...", nullptr, Nascosta},
    {1, "MnuAcqScanMulti", 760, "Scansione multipagina...", nullptr, Nascosta},
    {1, nullptr, 0, nullptr, nullptr, Nascosta},
    {1, "MnuSalvaImmagine", 92, "&Salva immagine", nullptr, 0},
    {1, nullptr, 0, nullptr, nullptr, Nascosta},
    {1, "MnuSelezPeriferica", 552, "Seleziona &Periferica", nullptr, Nascosta},
    {0, "MnuMelvaris", 543, "M&elvaris", nullptr, 0},
    {1, "MnuAcqLista", 27, "&Archiviazione stampe da Melvaris...", nullptr, 0},
    {1, "MnuLstVolumi", 405, "Lista acquisizioni effettuate", nullptr, Nascosta},
    {0, "MnuGsDocumenti", 84, "&Ricerca", nullptr, 0},
    {1, "MnuRicDocumenti", 85, "&Ricerca documenti...", "F6", 0},
    {1, nullptr, 0, nullptr, nullptr, 0},
    {1, "MnuvisTutti", 114, "&Visualizza tutti...", nullptr, 0},
    {1, nullptr, 0, nullptr, nullptr, 0},
    {1, "MnuHistory", 53, "&History dei documenti...", nullptr, 0},
    {0, "MnuImmagine", 54, "&Immagine", nullptr, Nascosta},
    {1, "MnuBarraStru", 28, "&Barra Strumenti", nullptr, Spuntabile},
    {1, "MnuImmagineUndo", 110, "&Undo Immagine", nullptr, Nascosta},
    {1, "MenuViewNormal", 437, "Normale", nullptr, Spuntabile | Spuntata},
    {1, "MenuViewZoom", 625, "Zoom", nullptr, Spuntabile},
    {1, "MnuLente", 404, "Lente", nullptr, Nascosta},
    {1, "MenuViewFit", 528, "Riproporziona l'immagine alla finestra", nullptr, Spuntabile},
    {1, "MenuViewStretch", 136, "Adatta l'immagine alla finestra", nullptr, Spuntabile},
    {1, "MenuViewSnap", 137, "Adatta la finestra all'immagine", nullptr, Spuntabile},
    {1, nullptr, 0, nullptr, nullptr, 0},
    {1, "ImageFlip", 47, "&Flip", nullptr, 0},
    {1, "ImageReverse", 48, "&Flip Orizzontale", nullptr, 0},
    {1, "Rotate", 540, "Ru&ota", nullptr, 0},
    {2, "Rotate90", 17, "&90°", nullptr, 0},
    {2, "Rotate180", 7, "&180°", nullptr, 0},
    {2, "Rotate270", 10, "&270°", nullptr, 0},
    {2, "RotateAny", 62, "&Libero", nullptr, 0},
    {1, "ImageShear", 101, "&Shear...", nullptr, 0},
    {1, "ImageDeskew", 40, "&Deskew", nullptr, 0},
    {1, nullptr, 0, nullptr, nullptr, 0},
    {1, "ImageResize", 518, "R&idimensiona", nullptr, 0},
    {1, "MnuOttimizza", 52, "&Ottimizza", nullptr, 0},
    {1, nullptr, 0, nullptr, nullptr, 0},
    {1, "ColorGrayscale", 95, "&Scala di Grigi", nullptr, 0},
    {1, "ColorResolution", 90, "&Risoluzione", nullptr, 0},
    {1, "ColorInvert", 71, "&Negativo", nullptr, 0},
    {1, "ColorBrightness", 65, "&Luminosità", nullptr, 0},
    {1, "ColorContrast", 35, "&Contrasto", nullptr, 0},
    {1, "ColorHue", 318, "H&ue...", nullptr, 0},
    {1, "ColorSaturation", 93, "&Saturazione", nullptr, 0},
    {1, "ColorStretchIntensity", 545, "S&tretch Intensity", nullptr, Nascosta},
    {1, "ColorGamma", 298, "Ga&mma", nullptr, 0},
    {1, "ColorDetect", 388, "Intensity &Detect...", nullptr, Nascosta | Disabilitata},
    {1, "ColorFill", 46, "&Fill...", nullptr, Nascosta},
    {1, "ColorSepMenu", 550, "Se&parate", nullptr, Nascosta},
    {2, "ColorSeparate(0)", 0, "&RGB", nullptr, 0},
    {2, "ColorSeparate(1)", 0, "CMY&K", nullptr, 0},
    {2, "ColorSeparate(2)", 0, "HS&V", nullptr, 0},
    {2, "ColorSeparate(3)", 0, "H&LS", nullptr, 0},
    {2, "ColorSeparate(4)", 0, "&CMY", nullptr, 0},
    {0, "MnuTabelle", 106, "&Tabelle", nullptr, 0},
    {1, "MnuCartelle", 300, "Gestione &Cartelle...", nullptr, 0},
    {1, "MnuSottoCartelle", 302, "Gestione &Sottocartelle...", nullptr, 0},
    {1, "MnuAutori", 299, "Gestione &Autori...", nullptr, 0},
    {1, "MnuTipodocumenti", 303, "Gestione &Tipo documenti...", nullptr, 0},
    {1, "MnuDevice", 301, "Gestione &Lista Device...", nullptr, 0},
    {0, "MnuMasterizzazione", 68, "&Premasterizzazione", nullptr, 0},
    {1, "MnuWizardMasterizzazione", 899, "Wizard di masterizzazione", nullptr, 0},
    {1, "MnuMostraM", 771, "Visualizzare documenti da masterizzare", nullptr, 0},
    {1, "MnuMostraMas", 772, "Visualizzare documenti masterizzati", nullptr, 0},
    {1, nullptr, 0, nullptr, nullptr, 0},
    {1, "MnuImporta", 344, "Importa documenti masterizzati", nullptr, 0},
    {1, "MnuAggiorna", 911, "Aggiorna documenti masterizzati", nullptr, 0},
    {1, nullptr, 0, nullptr, nullptr, 0},
    {1, "mnuEliminaMast", 736, "Elimina documenti masterizzati", nullptr, 0},
    {1, "MnuAnnullaFlag", 900, "Elimina flag masterizzati", nullptr, 0},
    {0, "MnuUtility", 112, "&Utility", nullptr, 0},
    {1, "MnuImpGenerali", 57, "&Impostazioni  generali", nullptr, 0},
    {1, "MnuImpVisualizzazione", 324, "I&mposta Visualizzazione", nullptr, 0},
    {1, "MnuSegnalibro", 97, "&Segnalibro", nullptr, 0},
    {1, nullptr, 0, nullptr, nullptr, 0},
    {1, "MnuProgressivi", 24, "&Allineamento progressivi", nullptr, 0},
    {1, "MnuVolumi", 901, "Eliminazione device vuoti", nullptr, 0},
    {1, "MnuRicDizionario", 86, "&Ricostruzione dizionario", nullptr, 0},
    {1, "MnuRicostruzione", 520, "Ri&costruzione Base Dati", nullptr, 0},
    {1, "MnuSpostaServer", 1060, "Sposta l'archivio su un server...", nullptr, 0},
    {1, nullptr, 0, nullptr, nullptr, 0},
    {1, "MnuRicIndFt", 770, "Ricostruzione indici FullText", nullptr, 0},
    {1, "MnuAzzIndFullText", 769, "Azzeramento indici FullText", nullptr, 0},
    {1, nullptr, 0, nullptr, nullptr, 0},
    {1, "MnuUpgrade", 1012, "Upgrade versione precedente", nullptr, 0},
    {1, "MnuAzzeraProtocolli", 902, "Azzeramento protocolli", nullptr, 0},
    {0, "MnuAzioni1", 416, "MnuAzioni1", nullptr, Nascosta},
    {1, "MnuCambiaNome", 192, "Cambia Nome", nullptr, 0},
    {1, "MnuTabella", 576, "Tabella", nullptr, 0},
    {1, "MnuTaglia", 578, "Taglia", nullptr, 0},
    {1, "MnuIncolla", 371, "Incolla", nullptr, Disabilitata},
    {0, "MnuPopUpMenu", 473, "PopUpMenu", nullptr, Nascosta},
    {1, "MnuZoomFactor", 281, "Fattore di zoom", nullptr, 0},
    {0, "MnuPopUpTre", 474, "PopUpTre", nullptr, Nascosta},
    {1, "MnuVariaDocumentoD", 372, "Info", nullptr, 0},
    {1, "MnuVisualizzaD", 898, "Apri / Modifica", nullptr, 0},
    {1, "mnuVeuver", 113, "&Visualizza", nullptr, 0},
    {1, "MnuStampaD", 573, "Stampa", nullptr, 0},
    {1, "mnuThumb", 1058, "Aggiorna Thumbnail", nullptr, 0},
    {1, "mnuMasterizza2", 743, "Selezione per premasterizzazione", nullptr, 0},
    {1, nullptr, 0, nullptr, nullptr, 0},
    {1, "mnuSelectall", 754, "Seleziona tutti", nullptr, 0},
    {1, nullptr, 0, nullptr, nullptr, 0},
    {1, "mnuSelectinverse", 755, "Selezione inversa", nullptr, 0},
    {1, "mnuCreacoll2", 925, "Crea collegamento", nullptr, Nascosta},
    {0, "mnuPopupQuattro", 0, "mnuPopupQuattro", nullptr, Nascosta},
    {1, "mnuEliminaM", 631, "Elimina", nullptr, 0},
    {0, "mnupopup5", 0, "mnupopup5", nullptr, Nascosta},
    {1, "mnuCreadatabase", 749, "Nuovo Database", nullptr, 0},
    {1, "mnuCreaDatabaseServer", 1067, "Nuovo Database su server", nullptr, 0},
    {1, "mnuUtenteDatabaseServer", 735, "Aggiungi un utente all'archivio su server...", nullptr, 0},
    {1, "mnuEliminaDatabase", 750, "Elimina Database", nullptr, 0},
    {1, "mnuCercaDatabase", 752, "Cerca Database", nullptr, 0},
    {1, "mnuImpDatabasecorr", 751, "Imposta Database corrente", nullptr, 0},
    {1, "mnuInfoDatabase", 753, "Info Database", nullptr, 0},
    {0, "mnuPopup6", 0, "mnuPopup6", nullptr, Nascosta},
    {1, "mnuCopy", 924, "Copia", nullptr, 0},
    {1, "mnuCut", 578, "Taglia", nullptr, 0},
    {1, "mnuPaste", 371, "Incolla", nullptr, 0},
    {0, "MnuPopUp7", 0, "MnuPopUp7", nullptr, Nascosta},
    {1, "MnuPu7Sposta", 923, "Sposta", nullptr, 0},
    {1, "mnuCopia", 924, "Copia", nullptr, 0},
    {1, "MnuPu7Collega", 925, "Crea collegamento", nullptr, 0},
    {1, nullptr, 0, nullptr, nullptr, 0},
    {1, "MnuPu7Annulla", 25, "&Annulla", nullptr, 0},
    {0, "mnuhelp", 5, "&?", nullptr, 0},
    {1, "mnuHelp2", 795, "&Guida in linea", nullptr, 0},
    {1, nullptr, 0, nullptr, nullptr, 0},
    {1, "mnuAbout", 796, "&Informazioni su Velmora", nullptr, 0},
    {0, "MnuPopup8", 0, "MnuPopup8", nullptr, Nascosta},
    {1, "mnuIcGrandi", 627, "Icone grandi", nullptr, 0},
    {1, "mnuIcPiccole", 628, "Icone piccole", nullptr, 0},
    {1, "mnuIcElenco", 629, "Elenco", nullptr, 0},
    {1, "mnuIcDettagli", 630, "Dettagli", nullptr, 0},
    {1, "mnuThumb2", 0, "Thumbnail", nullptr, 0},
};
// clang-format on

// The tooltips of the toolbar's frames 0 to 11 (12 and 13 have none).
const int kTooltip[12] = {160, 793, 162, 547, 524, 321, 551, 385, 538, 537, 369, 573};

// The toolbar's places, in twips.
const int kSinistraPulsante[14] = {30,   570,  1110, 1650, 2310, 2970, 3510,
                                   4050, 4710, 5250, 5910, 6450, 7110, 8220};
// The separators stand in the gaps between groups: button 3 ends at 1650 + 495 = 2145, the first
// separator is at 2220 and button 4 starts at 2310. The last one closes the row after button 13,
// which ends at 8715.
const int kSeparatori[6] = {2220, 2880, 4620, 5820, 7020, 8760};
constexpr int kAltezzaStriscia = 540;
constexpr int kLatoPulsante = 495;
constexpr int kTopPulsante = 60;

// The strip of the picture toolbar: a raised top edge and engraved separators between groups.
class StrisciaToolbar : public QWidget
{
public:
    explicit StrisciaToolbar(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The colours are read from the palette at each painting, so a change of theme needs
        // nothing more.
        QPainter p(this);
        const QColor scuro = palette().color(QPalette::Dark);
        const QColor chiaro = palette().color(QPalette::Light);
        const int w = width();
        p.setPen(scuro);
        p.drawLine(0, 0, w, 0);
        p.setPen(chiaro);
        p.drawLine(0, ui::toPixels(30), w, ui::toPixels(30));
        // A dark line with a light one 30 twips to its right reads as a groove.
        for (const int x : kSeparatori) {
            const int px = ui::toPixels(x);
            p.setPen(scuro);
            p.drawLine(px, ui::toPixels(60), px, ui::toPixels(550));
            p.setPen(chiaro);
            p.drawLine(px + ui::toPixels(30), ui::toPixels(60), px + ui::toPixels(30),
                       ui::toPixels(550));
        }
    }
};

QPixmap immagine(const QString &file)
{
    // A file that is missing or unreadable gives a null pixmap, not an error, and an
    // ImmagineToolbar shows that as nothing.
    return QPixmap(common::programFolder() + QStringLiteral("/icons/") + file);
}

} // namespace

// Builds the window in the order its parts depend on each other: the menu tree before
// collegaComandi, which looks its actions up by name, and the toolbar strip before creaBarreStato,
// which puts it into the layout. The button icons are set, the texts translated and the archive
// opened later, in MDIForm_Load.
MdiMain::MdiMain()
{
    // The frame holds the other windows, nothing of the archive's: never in the way.
    setRole(ui::FormRole::Tool);
    setObjectName(QStringLiteral("MdiMain"));
    setWindowTitle(ui::ProductName);
    const QString icon = common::programFolder() + QStringLiteral("/icons/velmora.png");
    if (QFile::exists(icon))
        setWindowIcon(QIcon(icon));
    // The frame starts maximised; without a window manager to maximise it, it still covers the
    // screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(Qt::WindowMaximized);

    creaMenu();
    creaToolbar();
    creaBarreStato();
    collegaComandi();
    SeguiVociPulsanti();

    LEAD1 = new image::ImageView(this);
    LEAD1->setObjectName(QStringLiteral("LEAD1"));
    // Starts hidden and outside the layout; as a child it is deleted with the window.
    LEAD1->hide();
    seguiArchivio();
}

// Ties the menus to the archive's events, so they follow an archive opened or closed after the
// start-up as well. Passing this as the context ends the connections when the window is destroyed,
// so no lambda runs on a dead window.
void MdiMain::seguiArchivio()
{
    // What each subsystem keeps of the archive just opened.
    ModDatiAgg::SeguiArchivio();
    Generiche::SeguiFaseMasterizzazione();
    // The archive menus follow the archive; the full-text rebuild follows its index.
    EventiArchivio &eventi = EventiArchivio::istanza();
    // Both events call the same method, which looks at the database itself and does not rely on
    // which event arrived.
    connect(&eventi, &EventiArchivio::archivioAperto, this, [this] { MenuArchivio(); });
    connect(&eventi, &EventiArchivio::archivioChiuso, this, [this] { MenuArchivio(); });
    // Acts on visibility alone; whether the entry is enabled follows the archive through
    // AggiornaMenu, so the two do not overwrite each other.
    connect(&eventi, &EventiArchivio::fullTextDisponibile, this, [this](bool disponibile) {
        if (QAction *voce = Menu(QStringLiteral("MnuRicIndFt")))
            voce->setVisible(disponibile);
    });
}

// --- Controls ---

void MdiMain::creaMenu()
{
    // The latest menu opened at levels 0, 1 and 2; a row is added to the one a level above its
    // own. "Rotate" at level 1 goes into slot 1 and takes Rotate90 to RotateAny, and the level 1
    // row ImageShear after them goes back to slot 0, MnuImmagine.
    QMenu *aperti[3] = {nullptr, nullptr, nullptr};
    const int n = int(std::size(kMenu));
    for (int i = 0; i < n; ++i) {
        const Voce &v = kMenu[i];
        // A row has items when the next row lies deeper; the bounds test comes first because the
        // last row has no next one.
        const bool haVoci = i + 1 < n && kMenu[i + 1].livello > v.livello;
        QAction *azione = nullptr;
        if (!v.nome) {
            // Separators have no name and cannot be looked up later, but they still pass through
            // the flags below: two in MnuScanner are Nascosta.
            azione = aperti[v.livello - 1]->addSeparator();
        } else if (haVoci) {
            // Pop-up menus are level 0 rows too, so they sit in the menu bar with Nascosta set,
            // and PopupMenu opens them at the pointer by name.
            QWidget *genitore = v.livello == 0 ? static_cast<QWidget *>(menuBar())
                                               : static_cast<QWidget *>(aperti[v.livello - 1]);
            auto *menu = new QMenu(QString::fromUtf8(v.testo), genitore);
            menu->setObjectName(QString::fromLatin1(v.nome));
            if (v.livello == 0)
                menuBar()->addMenu(menu);
            else
                aperti[v.livello - 1]->addMenu(menu);
            aperti[v.livello] = menu;
            // The menu's own action goes into azioni_ as the items do, so Menu() can be used to
            // hide or disable a whole menu; menu_ keeps the QMenu, for its title and for opening
            // it.
            azione = menu->menuAction();
            menu_.insert(menu->objectName(), menu);
        } else {
            azione = aperti[v.livello - 1]->addAction(QString::fromUtf8(v.testo));
        }
        if (v.nome) {
            azione->setObjectName(QString::fromLatin1(v.nome));
            azioni_.insert(azione->objectName(), azione);
        }
        if (v.tasti)
            azione->setShortcut(QKeySequence(QString::fromLatin1(v.tasti)));
        // A check mark needs a checkable action, so Spuntata alone is enough to make it one, and
        // this comes before the mark is set.
        if (v.stato & (Spuntabile | Spuntata))
            azione->setCheckable(true);
        if (v.stato & Spuntata)
            azione->setChecked(true);
        if (v.stato & Disabilitata)
            azione->setEnabled(false);
        if (v.stato & Nascosta)
            azione->setVisible(false);
    }
}

void MdiMain::creaToolbar()
{
    for (int i = 0; i < 14; ++i) {
        // Two digits with a leading zero: button 3 uses Toolbar03.png at rest and Toolbar03h.png
        // when highlighted.
        const QString nn = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        immaginiRiposo_ << immagine(QStringLiteral("Toolbar%1.png").arg(nn));
        immaginiEvidenziate_ << immagine(QStringLiteral("Toolbar%1h.png").arg(nn));
    }
    // The order matters to ImageToolbar2: 1 is the raised frame, 2 the pressed one.
    cornici_ << immagine(QStringLiteral("FrameRaised.png"))
             << immagine(QStringLiteral("FramePressed.png"));

    Picture1 = new StrisciaToolbar(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFixedHeight(ui::toPixels(kAltezzaStriscia));
    const int lato = ui::toPixels(kLatoPulsante);
    for (int i = 0; i < 14; ++i) {
        auto *icona = new ImmagineToolbar(Picture1);
        icona->setObjectName(ui::arrayName(QStringLiteral("Toolbar0"), i));
        icona->setGeometry(ui::toPixels(kSinistraPulsante[i]), ui::toPixels(kTopPulsante), lato,
                           lato);
        // The icon takes no mouse events, so clicks and moves are reported once, by the frame.
        icona->setAttribute(Qt::WA_TransparentForMouseEvents);
        Toolbar0 << icona;
    }
    // A second pass, since a frame copies the place of its icon, which has to exist by then, and
    // must lie above it; raise() puts it on top of the stack.
    for (int i = 0; i < 14; ++i) {
        auto *cornice = new ImmagineToolbar(Picture1);
        cornice->setObjectName(ui::arrayName(QStringLiteral("Toolbar1"), i));
        cornice->setGeometry(Toolbar0[i]->geometry());
        cornice->raise();
        // The index is captured by value, so the slot still gets its own button's number after the
        // loop has ended.
        connect(cornice, &ImmagineToolbar::Click, this, [this, i] { Toolbar1_Click(i); });
        connect(cornice, &ImmagineToolbar::MouseMove, this, [this, i] { Toolbar1_MouseMove(i); });
        Toolbar1 << cornice;
    }
    // The page buttons wait for a multi-page image.
    Toolbar1[12]->setEnabled(false);
    Toolbar1[13]->setEnabled(false);
    Toolbar0[12]->hide();
    Toolbar0[13]->hide();

    TextPagina = new QLineEdit(Picture1);
    TextPagina->setObjectName(QStringLiteral("TextPagina"));
    TextPagina->setGeometry(ui::toPixels(7650), ui::toPixels(150), ui::toPixels(465),
                            ui::toPixels(285));
    TextPagina->setAlignment(Qt::AlignRight);
    // At most three characters, so 999 is the highest page that can be typed.
    TextPagina->setMaxLength(3);
    TextPagina->hide();
    // Sends the box's key presses through eventFilter, which passes them to TextPagina_KeyPress
    // before the box sees them.
    TextPagina->installEventFilter(this);
}

void MdiMain::creaBarreStato()
{
    BarraStato = new QWidget(this);
    BarraStato->setObjectName(QStringLiteral("BarraStato"));
    auto *riga = new QHBoxLayout(BarraStato);
    riga->setContentsMargins(2, 1, 2, 1);
    // Makes one sunken field of the image status bar. The stretches add up to 8, so the file name
    // takes about half of the width and the other four about an eighth each.
    auto campo = [this, riga](const char *nome, int stretch) {
        auto *l = new QLabel(BarraStato);
        l->setObjectName(QString::fromLatin1(nome));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        riga->addWidget(l, stretch);
        return l;
    };
    StatFileName = campo("StatFileName", 4);
    StatWidthHeight = campo("StatWidthHeight", 1);
    StatBPP = campo("StatBPP", 1);
    StatZoom = campo("StatZoom", 1);
    StatSize = campo("StatSize", 1);
    BarraStato->hide();

    // The MDI area between the toolbar strip above and the image status bar below.
    QMdiArea *area = mdiArea();
    // Releases the MDI area from the central place without deleting it; otherwise setCentralWidget
    // below would delete it along with everything it holds.
    takeCentralWidget();
    auto *host = new QWidget(this);
    host->setObjectName(QStringLiteral("MdiHost"));
    auto *colonna = new QVBoxLayout(host);
    colonna->setContentsMargins(0, 0, 0, 0);
    colonna->setSpacing(0);
    colonna->addWidget(Picture1);
    colonna->addWidget(area, 1);
    colonna->addWidget(BarraStato);
    setCentralWidget(host);

    // Not the same bar as BarraStato: this is QMainWindow's own, below the central widget, and the
    // call creates it if there is none yet.
    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
}

void MdiMain::collegaComandi()
{
    using Comando = void (MdiMain::*)();
    // A new command needs a row in kMenu and one here, with the menu name spelled the same in
    // both. The handler's name may differ, as with "mnuCreadatabase" and mnuCreaDatabase_Click.
    static const std::pair<const char *, Comando> comandi[] = {
        {"MnuExplorer", &MdiMain::MnuExplorer_Click},
        {"MnuDocEsterno", &MdiMain::MnuDocEsterno_Click},
        {"MnuImposta", &MdiMain::MnuImposta_Click},
        {"MnuStampa", &MdiMain::MnuStampa_Click},
        {"MnuEsci", &MdiMain::MnuEsci_Click},
        {"mnuAcqNuova", &MdiMain::mnuAcqNuova_Click},
        {"mnuSorgente", &MdiMain::mnuSorgente_Click},
        {"MnuAcqScanner", &MdiMain::MnuAcqScanner_Click},
        {"MnuAcqScanMulti", &MdiMain::MnuAcqScanMulti_Click},
        {"MnuSalvaImmagine", &MdiMain::MnuSalvaImmagine_Click},
        {"MnuAcqLista", &MdiMain::MnuAcqLista_Click},
        {"MnuRicDocumenti", &MdiMain::MnuRicDocumenti_Click},
        {"MnuvisTutti", &MdiMain::MnuvisTutti_Click},
        {"MnuHistory", &MdiMain::MnuHistory_Click},
        {"MnuOttimizza", &MdiMain::MnuOttimizza_Click},
        {"MnuBarraStru", &MdiMain::MnuBarraStru_Click},
        {"MnuCartelle", &MdiMain::MnuCartelle_Click},
        {"MnuSottoCartelle", &MdiMain::MnuSottoCartelle_Click},
        {"MnuAutori", &MdiMain::MnuAutori_Click},
        {"MnuTipodocumenti", &MdiMain::MnuTipodocumenti_Click},
        {"MnuDevice", &MdiMain::MnuDevice_Click},
        {"MnuWizardMasterizzazione", &MdiMain::MnuWizardMasterizzazione_Click},
        {"MnuMostraM", &MdiMain::MnuMostraM_Click},
        {"MnuMostraMas", &MdiMain::MnuMostraMas_Click},
        {"MnuImporta", &MdiMain::MnuImporta_Click},
        {"MnuAggiorna", &MdiMain::MnuAggiorna_Click},
        {"mnuEliminaMast", &MdiMain::mnuEliminaMast_Click},
        {"MnuAnnullaFlag", &MdiMain::MnuAnnullaFlag_Click},
        {"MnuImpGenerali", &MdiMain::MnuImpGenerali_Click},
        {"MnuImpVisualizzazione", &MdiMain::MnuImpVisualizzazione_Click},
        {"MnuSegnalibro", &MdiMain::MnuSegnalibro_Click},
        {"MnuProgressivi", &MdiMain::MnuProgressivi_Click},
        {"MnuVolumi", &MdiMain::MnuVolumi_Click},
        {"MnuRicDizionario", &MdiMain::MnuRicDizionario_Click},
        {"MnuRicostruzione", &MdiMain::MnuRicostruzione_Click},
        {"MnuSpostaServer", &MdiMain::MnuSpostaServer_Click},
        {"MnuRicIndFt", &MdiMain::MnuRicIndFt_Click},
        {"MnuAzzIndFullText", &MdiMain::MnuAzzIndFullText_Click},
        {"MnuUpgrade", &MdiMain::MnuUpgrade_Click},
        {"MnuAzzeraProtocolli", &MdiMain::MnuAzzeraProtocolli_Click},
        {"mnuHelp2", &MdiMain::mnuHelp2_Click},
        {"mnuAbout", &MdiMain::mnuAbout_Click},
        {"MnuNuovaCartella", &MdiMain::MnuNuovaCartella_Click},
        {"MnuNuovaSCartella", &MdiMain::MnuNuovaSCartella_Click},
        {"MnuNuovoDocumento", &MdiMain::MnuNuovoDocumento_Click},
        {"mnuScanExt", &MdiMain::mnuScanExt_Click},
        {"mnuInternet", &MdiMain::mnuInternet_Click},
        {"mnuModCS", &MdiMain::mnuModCS_Click},
        {"mnuEliminaCS", &MdiMain::mnuEliminaCS_Click},
        {"MnuVariaDocumentoD", &MdiMain::MnuVariaDocumentoD_Click},
        {"MnuVisualizzaD", &MdiMain::MnuVisualizzaD_Click},
        {"mnuVeuver", &MdiMain::mnuVeuver_Click},
        {"MnuStampaD", &MdiMain::MnuStampaD_Click},
        {"mnuThumb", &MdiMain::mnuThumb_Click},
        {"mnuMasterizza2", &MdiMain::mnuMasterizza2_Click},
        {"mnuSelectall", &MdiMain::mnuSelectall_Click},
        {"mnuSelectinverse", &MdiMain::mnuSelectinverse_Click},
        {"mnuCreacoll2", &MdiMain::mnuCreacoll2_Click},
        {"MnuPu7Sposta", &MdiMain::MnuPu7Sposta_Click},
        {"mnuCopia", &MdiMain::mnuCopia_Click},
        {"MnuPu7Collega", &MdiMain::MnuPu7Collega_Click},
        {"MnuPu7Annulla", &MdiMain::MnuPu7Annulla_Click},
        {"mnuIcGrandi", &MdiMain::mnuIcGrandi_Click},
        {"mnuIcPiccole", &MdiMain::mnuIcPiccole_Click},
        {"mnuIcElenco", &MdiMain::mnuIcElenco_Click},
        {"mnuIcDettagli", &MdiMain::mnuIcDettagli_Click},
        {"mnuThumb2", &MdiMain::mnuThumb2_Click},
        {"mnuEliminaM", &MdiMain::mnuEliminaM_Click},
        {"mnuCopy", &MdiMain::mnuCopy_Click},
        {"mnuCut", &MdiMain::mnuCut_Click},
        {"mnuPaste", &MdiMain::mnuPaste_Click},
        {"mnuCreadatabase", &MdiMain::mnuCreaDatabase_Click},
        {"mnuCreaDatabaseServer", &MdiMain::mnuCreaDatabaseServer_Click},
        {"mnuUtenteDatabaseServer", &MdiMain::mnuUtenteDatabaseServer_Click},
        {"mnuEliminaDatabase", &MdiMain::mnuEliminaDatabase_Click},
        {"mnuCercaDatabase", &MdiMain::mnucercadatabase_Click},
        {"mnuImpDatabasecorr", &MdiMain::mnuImpDatabasecorr_Click},
        {"mnuInfoDatabase", &MdiMain::mnuInfoDatabase_Click},
    };
    for (const auto &[nome, comando] : comandi) {
        QAction *voce = Menu(QString::fromLatin1(nome));
        // Catches a misspelled name in debug builds; in release builds Q_ASSERT is empty and
        // connect would get a null action.
        Q_ASSERT(voce);
        // Copies the member pointer under a new name, because C++17 does not let a lambda capture
        // a structured binding.
        connect(voce, &QAction::triggered, this, [this, c = comando] {
            // Tested when the command is chosen, not when it is connected: while a mastering run
            // is under way the commands in the table, MnuEsci included, are answered with the
            // notice. Closing the window takes another way, through MDIForm_QueryUnload, which
            // cancels the run.
            if (Master::CorsaInCorso()) {
                rifiutaDuranteCorsa();
                return;
            }
            (this->*c)();
        });
    }
    // Opening a menu does not emit triggered; aboutToShow fires before the items appear, in time
    // for a handler to adjust them.
    connect(Sottomenu(QStringLiteral("PopUpDue")), &QMenu::aboutToShow, this,
            &MdiMain::PopUpDue_Click);
    collegaMenuImmagine();
}

// Answers a command refused during a mastering run. The box is not modal and show() returns at
// once, so the run goes on behind it and the caller gets control back immediately.
void MdiMain::rifiutaDuranteCorsa()
{
    // One box at a time: a second refused command brings the open one forward instead of stacking
    // another.
    if (rifiuto_) {
        rifiuto_->raise();
        rifiuto_->activateWindow();
        return;
    }
    // Laid out as every message box of the program is.
    QMessageBox *box =
        ui::makeMessageBox({MainApi::Testo(217), ui::vbInformation, ui::ProductName, {}, 0}, this)
            .release();
    box->setObjectName(QStringLiteral("RifiutoDuranteCorsa"));
    // The box was released from its smart pointer, so closing it is what frees it; rifiuto_ has to
    // be null again by then, since the test above dereferences it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    rifiuto_ = box;
    box->show();
}

// Counts from 1: ImageToolbar0(1) is Toolbar00.png. A number outside 1 to 14 gives a null pixmap
// through value(), not an index error.
QPixmap MdiMain::ImageToolbar0(int i) const
{
    return immaginiRiposo_.value(i - 1);
}

QPixmap MdiMain::ImageToolbar1(int i) const
{
    return immaginiEvidenziate_.value(i - 1);
}

QPixmap MdiMain::ImageToolbar2(int i) const
{
    return cornici_.value(i - 1);
}

// Finds a menu entry, or the action of a whole menu, by its exact name; null for an unknown one.
// TraduciMenu uses the result unchecked because the names it asks for are all in kMenu.
QAction *MdiMain::Menu(const QString &nome) const
{
    return azioni_.value(nome, nullptr);
}

// Finds rows that have items; for a plain entry the result is null, which is how TraduciMenu tells
// the two apart.
QMenu *MdiMain::Sottomenu(const QString &nome) const
{
    return menu_.value(nome, nullptr);
}

// exec() runs its own event loop, so this call blocks until the user picks an entry or dismisses
// the menu; an unknown name does nothing.
void MdiMain::PopupMenu(const QString &nome)
{
    if (QMenu *menu = Sottomenu(nome))
        menu->exec(QCursor::pos());
}

// Makes the same changes as controlliPagina in GenericheMenu.cpp; the two have to stay alike,
// since either may be the last to set the page controls.
void MdiMain::ControlliPagina(bool attivi)
{
    Toolbar1[12]->setEnabled(attivi);
    Toolbar1[13]->setEnabled(attivi);
    Toolbar0[12]->setVisible(attivi);
    Toolbar0[13]->setVisible(attivi);
    TextPagina->setVisible(attivi);
}

QString MdiMain::TestoPagina() const
{
    return TextPagina->text();
}

void MdiMain::ImpostaTestoPagina(const QString &testo)
{
    TextPagina->setText(testo);
}

// Works through the FinestraPrincipale interface it is given and touches no member of this window.
void MdiMain::ImpostaMenu(FinestraPrincipale &principale, const QString &Modo)
{
    // The menus that need an open archive.
    static const char *const menuArchivio[] = {"MnuFile",     "MnuMasterizzazione",
                                               "MnuMelvaris", "MnuGsDocumenti",
                                               "MnuTabelle",  "MnuImposta"};
    // The Utility commands that need an open archive; the settings form (with the list of
    // archives) and the result-view options stay usable without one.
    static const char *const utilityArchivio[] = {
        "MnuSegnalibro",    "MnuProgressivi",     "MnuVolumi",   "MnuRicDizionario",
        "MnuRicostruzione", "MnuSpostaServer",    "MnuRicIndFt", "MnuAzzIndFullText",
        "MnuUpgrade",       "MnuAzzeraProtocolli"};
    // Any mode but "D" counts as an open archive.
    const bool attiva = Modo != QLatin1String("D");
    for (const char *m : menuArchivio)
        principale.AbilitaMenu(QString::fromLatin1(m), attiva);
    for (const char *m : utilityArchivio)
        principale.AbilitaMenu(QString::fromLatin1(m), attiva);
    principale.MostraMenu(QStringLiteral("PopUpDue"), false);
}

// --- Texts and help ---

void MdiMain::TraduciMenu()
{
    for (int i = 0; i < 12; ++i)
        Toolbar1[i]->setToolTip(MainApi::Testo(kTooltip[i]));
    setWindowTitle(MainApi::Testo(161));
    // Walks the same table that built the menus, so the actions are found by name and a second
    // call simply replaces the captions; rows with id 0 keep the fixed text given by creaMenu.
    for (const Voce &v : kMenu) {
        if (!v.nome || v.id == 0)
            continue;
        const QString testo = MainApi::Testo(v.id);
        // A row with items gets its text through the QMenu's title, which its action in the bar
        // follows.
        if (QMenu *menu = Sottomenu(QString::fromLatin1(v.nome)))
            menu->setTitle(testo);
        else
            Menu(QString::fromLatin1(v.nome))->setText(testo);
    }
    // Both entries stay in the tree with their captions, but are taken out of sight here each time
    // the texts are set.
    Menu(QStringLiteral("MnuUpgrade"))->setVisible(false);
    Menu(QStringLiteral("MnuOttimizza"))->setVisible(false);
}

void MdiMain::ImpostaHelp()
{
    QString file;
    // BaseLingua moves in steps of 5000, with one help file for each language.
    switch (MainApi::BaseLingua) {
    case 0:
        file = QStringLiteral("VELMOIT.HLP");
        break;
    case 5000:
        file = QStringLiteral("VELMOUS.HLP");
        break;
    case 10000:
        file = QStringLiteral("VELMOFR.HLP");
        break;
    case 15000:
        file = QStringLiteral("VELMOTE.HLP");
        break;
    case 20000:
        file = QStringLiteral("VELMOSP.HLP");
        break;
    // Leaves the name empty; HelpFile then becomes the program folder alone.
    default:
        break;
    }
    App::HelpFile = file.isEmpty() ? common::programFolder()
                                   : common::programFolder() + QLatin1Char('/') + file;
}

// --- Start-up, activation, the end ---

void MdiMain::MDIForm_Load()
{
    // An empty value is taken as a first start: it decides below whether the splash shows its
    // notice.
    const QString primaVolta =
        registry::getSetting(QStringLiteral("Opzioni"), QStringLiteral("Rel."), QString());
    // The splash already speaks the program's language; the loader reads it again below.
    common::setLanguage(common::storedLanguage());

    FrmLogo *logo = ui::Forms::instance<FrmLogo>();
    // Range and value are set before Show, so the bar stands at 10 from its first painting.
    // ApriArchivio later moves it from 50 to 80, between the 30 and the 90 set here.
    logo->PG1->setRange(0, 100);
    logo->PG1->setValue(10);
    logo->Show();
    if (primaVolta.isEmpty()) {
        logo->lblPrimaVolta->setText(MainApi::Testo(939));
        logo->lblPrimaVolta->show();
    }
    // The start-up runs on without going back to the event loop, so the splash might stay
    // unpainted if events were not let through here.
    ui::DoEvents();

    // Every road between the subsystems is in place before the archive opens, and the check
    // that reaches only the servers this user accepted.
    StradeProgramma::Installa();
    MainDb::AttivaControlloServer();
    // Also settles the language, so the captions and the help file name, which depend on it, are
    // set afterwards.
    Generiche::CaricaImpostazioni();
    FrmLogo::Avanzamento(20);
    for (int i = 0; i < Toolbar0.size(); ++i)
        Toolbar0[i]->setPicture(ImageToolbar0(i + 1));
    TraduciMenu();
    FrmLogo::Avanzamento(30);
    ImpostaHelp();

    // A new user starts on an empty archive in the default folder.
    shell::PreparaArchivioPredefinito();
    // Returns early when the archive cannot be opened; the start-up goes on all the same, with the
    // archive menus off.
    Generiche::ApriArchivio(true);
    // States the menus again from what the database is now, whether the opening succeeded or not.
    MenuArchivio();

    // Loaded here but shown after the main window, so the loading happens while the splash is
    // still up.
    FrmExplorer *explorer = ui::Forms::instance<FrmExplorer>();
    // The program opened this one: it closes with the archive while it runs nothing of its own.
    explorer->ApertoDallAvvio();
    FrmLogo::Avanzamento(90);
    ui::DoEvents();

    // Results show in a grid at start: button 8 is the selected one of the pair.
    selezionato(8);

    // The main window appears before the splash goes, so there is no moment without a window on
    // the screen; the explorer comes last and takes the focus.
    Show();
    ui::Forms::unload<FrmLogo>();
    explorer->Show();
    explorer->SetFocus();
}

// Asks the database itself whether an archive is open and passes this window, so that AggiornaMenu
// takes its main-window branch. It runs at the start-up and at both archive events; a call without
// a change in between just repeats the same settings.
void MdiMain::MenuArchivio()
{
    Generiche::AggiornaMenu(
        MainDb::DbArchivio.isNothing() ? QStringLiteral("D") : QStringLiteral("A"), this);
}

void MdiMain::MDIForm_Activate()
{
    // The active child window states its menus again ("V": the main window came back to it).
    ui::FormBase *attiva = ActiveForm();
    // The cast gives null when no child is active or when the active one does not implement
    // StatoMenu; the menus then stay as they are.
    if (dynamic_cast<StatoMenu *>(attiva))
        Generiche::AggiornaMenu(QStringLiteral("V"), attiva);
}

void MdiMain::MDIForm_QueryUnload(int &Cancel, int UnloadMode)
{
    // The desktop session ending closes the program as the exit command does, without asking.
    if (UnloadMode != ui::vbAppWindows) {
        // Asked before any child window unloads, so No leaves every window as it was, and a run
        // waiting for an outside program goes on.
        const int risposta =
            ui::MsgBox(MainApi::Testo(657), ui::vbQuestion + ui::vbYesNo + ui::vbDefaultButton1,
                       ui::ProductName);
        // Anything other than Yes keeps the program open, and the test for a run below is not
        // reached, so a run is not cancelled.
        if (risposta != ui::vbYes) {
            Cancel = 1;
            return;
        }
    }
    // While a mastering run is under way, at any of its stages, closing is the run's Cancel: the
    // outside program awaited is ended with everything it runs (asked, then killed), the stage
    // the program works on itself stops at its next resting point, what the stage wrote is
    // removed, and the program closes once the run has returned (MnuWizardMasterizzazione_Click),
    // never halfway through a stage nor leaving an outside program behind.
    if (Master::CorsaInCorso()) {
        // Set before the cancel is requested, so the flag already stands when the run returns.
        chiudiDopoCorsa_ = true;
        Master::AnnullaCorsa();
        // This close is refused even when the session is ending: the window has to live until the
        // run has returned.
        Cancel = 1;
    }
}

void MdiMain::MDIForm_Unload(int &Cancel)
{
    // The unload has already been refused and the program goes on, so nothing is saved or ended
    // yet.
    if (Cancel != 0)
        return;
    // A failure to save the list is logged and goes no further, so that TerminaProgramma is still
    // reached.
    try {
        Generiche::GestisciMru(QStringLiteral("M"), 0);
    } catch (const std::exception &e) {
        Errori::Registra(lcShell(), e, QStringLiteral("saving the recent documents"));
    }
    MainDb::TerminaProgramma();
}

bool MdiMain::eventFilter(QObject *watched, QEvent *event)
{
    // Turns key presses in the page box into character codes for TextPagina_KeyPress: Return and
    // Enter give 13, Backspace 8, and "7" gives 55. Delete is excluded by its key, because Qt may
    // give it a text of its own that would pass for a typed character.
    if (watched == TextPagina && event->type() == QEvent::KeyPress) {
        auto *tasto = static_cast<QKeyEvent *>(event);
        int keyAscii = 0;
        if (tasto->key() == Qt::Key_Return || tasto->key() == Qt::Key_Enter)
            keyAscii = 13;
        else if (tasto->key() == Qt::Key_Backspace)
            keyAscii = 8;
        else if (tasto->key() != Qt::Key_Delete && !tasto->text().isEmpty())
            keyAscii = tasto->text().at(0).unicode();
        else
            return false; // keys that type no character (arrows, Delete) move as usual
        TextPagina_KeyPress(keyAscii);
        // True ends the key here, false lets the box handle the event. A code that is 0 after the
        // handler goes no further, nor does Return; with 55 left as it is, the box types the 7
        // from the original event, so a different non-zero code would not change what is typed.
        return keyAscii == 0 || keyAscii == 13;
    }
    return ui::MdiForm::eventFilter(watched, event);
}
