// The main window's menus and toolbar as they follow the active window, and the registry of open
// image windows and text viewers.
#include "shell/GenericheMenu.h"

#include "imaging/Viewer.h"
#include "imaging/frmToolbar.h"
#include "platform/ui/Forms.h"
#include "shell/FinestraNumerata.h"
#include "shell/Generiche.h"
#include "shell/ImmagineToolbar.h"
#include "shell/MdiMain.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

namespace Generiche
{

QString CriterioFullText;
// Holds plain pointers and owns nothing: an entry has to be removed before its window is
// destroyed.
QMap<QString, ui::FormBase *> FinestreAperte;
std::int32_t ContatoreViewer = 0;
std::int32_t ContatoreTesti = 0;

namespace
{

// The menus that need an open archive.
const char *const kMenuArchivio[] = {"MnuFile",        "MnuMasterizzazione", "MnuMelvaris",
                                     "MnuGsDocumenti", "MnuTabelle",         "MnuImposta"};
// The Utility commands that need an open archive; the settings form (with the list of archives)
// and the result-view options stay usable without one.
const char *const kUtilityArchivio[] = {
    "MnuSegnalibro", "MnuProgressivi",    "MnuVolumi",  "MnuRicDizionario",   "MnuRicostruzione",
    "MnuRicIndFt",   "MnuAzzIndFullText", "MnuUpgrade", "MnuAzzeraProtocolli"};

// A name that the menu tree lacks is ignored, here and in the two helpers below.
void imposta(MdiMain *main, const char *nome, bool abilitato)
{
    if (QAction *a = main->Menu(QString::fromLatin1(nome)))
        a->setEnabled(abilitato);
}

void mostra(MdiMain *main, const char *nome, bool visibile)
{
    if (QAction *a = main->Menu(QString::fromLatin1(nome)))
        a->setVisible(visibile);
}

// Setting the mark in code does not emit triggered, so the view commands do not run from here.
void spunta(MdiMain *main, const char *nome, bool spuntata)
{
    if (QAction *a = main->Menu(QString::fromLatin1(nome)))
        a->setChecked(spuntata);
}

// The page buttons and the page box of the picture toolbar.
void controlliPagina(MdiMain *main, bool attivi)
{
    // The frames are disabled but not hidden, and a disabled ImmagineToolbar reports no click; the
    // icons beneath and the page box disappear.
    main->Toolbar1[12]->setEnabled(attivi);
    main->Toolbar1[13]->setEnabled(attivi);
    main->Toolbar0[12]->setVisible(attivi);
    main->Toolbar0[13]->setVisible(attivi);
    main->TextPagina->setVisible(attivi);
}

// Takes the check marks from the window passed in, but the tool palette and the page box from the
// window that is active in the main window; when that one is no image window, both parts are
// skipped.
void attivaViewer(MdiMain *main, Viewer *finestra)
{
    spunta(main, "MenuViewNormal", finestra->ViewNormal);
    spunta(main, "MenuViewSnap", finestra->ViewSnap);
    spunta(main, "MenuViewStretch", finestra->ViewStretch);
    spunta(main, "MenuViewZoom", finestra->ViewZoom);
    spunta(main, "MenuViewFit", finestra->ViewFit);
    mostra(main, "MnuImmagine", true);
    // Off first, and on again below for more than one page, so going from a multi-page image to a
    // single page leaves no page controls behind.
    controlliPagina(main, false);

    auto *attiva = dynamic_cast<Viewer *>(main->ActiveForm());
    QAction *barra = main->Menu(QStringLiteral("MnuBarraStru"));
    if (attiva && barra && barra->isChecked()) {
        if (frmToolbar *palette = ui::Forms::loadedInstance<frmToolbar>()) {
            palette->PremiPulsante(attiva->ButtonKeyLf);
            palette->txtViewFactor->setText(QString::number(attiva->ViewFactor));
            frmToolbar::Colora(palette->Shape1, attiva->CrcColor);
            frmToolbar::Colora(palette->Shape2, attiva->BrcColor);
        }
        // Runs whether or not the palette is loaded, as long as MnuBarraStru is checked.
        attiva->SetFocus();
    }
    if (attiva && attiva->MultiPage > 1) {
        controlliPagina(main, true);
        main->TextPagina->setText(QString::number(attiva->CurPagina).trimmed());
    }
}

} // namespace

void AggiornaMenu(const QString &Modo, ui::FormBase *Finestra)
{
    // No main window, or one of another class, gives null.
    auto *main = dynamic_cast<MdiMain *>(ui::Forms::mainForm());
    if (!main || !Finestra)
        return;
    // Compared in upper case, so a class name MdiMain matches "MDIMAIN".
    const QString nome = Finestra->Name().toUpper();
    // For the main window and the image windows every mode but "D" switches on, so "V" acts as "A"
    // there.
    const bool disattiva = Modo == QLatin1String("D");

    if (nome == QLatin1String("MDIMAIN")) {
        for (const char *m : kMenuArchivio)
            imposta(main, m, !disattiva);
        for (const char *m : kUtilityArchivio)
            imposta(main, m, !disattiva);
        mostra(main, "PopUpDue", false);
    } else if (nome == QLatin1String("VIEWER")) {
        if (disattiva) {
            mostra(main, "MnuImmagine", false);
            controlliPagina(main, false);
        } else if (auto *viewer = dynamic_cast<Viewer *>(Finestra)) {
            attivaViewer(main, viewer);
        }
        mostra(main, "PopUpDue", false);
    } else if (nome == QLatin1String("FRMEXPLORER")) {
        mostra(main, "MnuImmagine", false);
        mostra(main, "PopUpDue", Modo == QLatin1String("A"));
    } else {
        mostra(main, "MnuImmagine", false);
        mostra(main, "PopUpDue", false);
    }
}

void AggiungiFinestra(ui::FormBase *Finestra)
{
    if (!Finestra)
        return;
    const QString nome = Finestra->Name().toUpper();
    // The count goes up before it is used: the first image window is P1, and if it closes the next
    // is still P2. The letter keeps the two series apart.
    QString chiave;
    if (nome == QLatin1String("VIEWER"))
        chiave = QStringLiteral("P") + QString::number(++ContatoreViewer);
    else if (nome == QLatin1String("FRMBIGFOOT"))
        chiave = QStringLiteral("T") + QString::number(++ContatoreTesti);
    else
        return;
    FinestreAperte.insert(chiave, Finestra);
    // The window is told its key, the value RimuoviFinestra needs to find the entry.
    if (auto *numerata = dynamic_cast<FinestraNumerata *>(Finestra))
        numerata->numero = chiave;
}

void RimuoviFinestra(const QString &Chiave)
{
    // The window itself is neither closed nor deleted.
    FinestreAperte.remove(Chiave);
}

void NascondiMenuProduttore()
{
    if (auto *main = dynamic_cast<MdiMain *>(ui::Forms::mainForm()))
        mostra(main, "MnuMelvaris", false);
}

} // namespace Generiche
