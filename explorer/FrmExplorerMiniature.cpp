// The explorer's thumbnail view: a grid of square cells over the list's place, one per document
// of the list, paged one row at a time by the scroll bar; the remaking of stored thumbnails; the
// cells' mouse. The list stays filled behind the panel and keeps the selection.
#include "explorer/FrmExplorer.h"

#include "access/MainApi.h"
#include "common/Errori.h"
#include "common/Generiche.h"
#include "common/MainApi.h"
#include "database/MainDb.h"
#include "database/Righe.h"
#include "explorer/Postit.h"
#include "explorer/Registro.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QTreeWidget>

#include <cmath>
#include <exception>
#include <utility>

namespace
{

// Disables a window and shows the hourglass while it lives; every way out, a failure included,
// gives the window back.
class FinestraOccupata
{
public:
    // The members are initialised before the body runs, so the hourglass is up before the window
    // is disabled. The pointer is used without a test and must not be null.
    explicit FinestraOccupata(QWidget *finestra) : finestra_(finestra), attesa_()
    {
        finestra_->setEnabled(false);
    }
    // Enables the window outright and does not remember its earlier state. Of two nested objects
    // on one window, the inner one's end already gives it back.
    ~FinestraOccupata() { finestra_->setEnabled(true); }
    FinestraOccupata(const FinestraOccupata &) = delete;
    FinestraOccupata &operator=(const FinestraOccupata &) = delete;

private:
    QWidget *finestra_;
    ui::WaitCursor attesa_;
};

} // namespace

CellaMiniatura *FrmExplorer::Cella(int indice) const
{
    // Cells are numbered from 1 while celle_ counts from 0. Index 0, a negative one or one past
    // the cells made so far gives nullptr, which the callers test for.
    return indice >= 1 && indice <= celle_.size() ? celle_.at(indice - 1) : nullptr;
}

void FrmExplorer::CalcolaGriglia(int &Righe, int &Colonne) const
{
    // One step of the grid is a thumbnail plus its gap. With 100 and 10 the step is 110, so a
    // panel 450 wide beside a bar of 20 holds 430 / 110 = 3 columns.
    const int s = int(Generiche::DimThumb) + int(Generiche::ThOffset);
    if (s <= 0) {
        Righe = Colonne = 1;
        return;
    }
    Righe = PctLd->height() / s;
    // The bar's width is taken off even while the bar is hidden, so the number of columns does not
    // change when ImpostaScroll shows or hides it.
    const int larghezza = PctLd->width() - VscLd->sizeHint().width();
    // A negative width is kept apart as -1, because the integer division could truncate it to 0,
    // which is raised to 1 below. With -1 the column loop of MostraThumbnail draws nothing and
    // ImpostaScroll hides the bar.
    Colonne = larghezza < 0 ? -1 : larghezza / s;
    // A panel smaller than one step still gets one row and one column, cut off at the edge, so
    // later divisions by the columns never meet a zero.
    if (Righe == 0)
        Righe = 1;
    if (Colonne == 0)
        Colonne = 1;
}

void FrmExplorer::DisegnaCella(CellaMiniatura *cella, QTreeWidgetItem *voce)
{
    // The item's icon position is kept on it by the list (UserRole + 3).
    const int posizione = voce->data(0, Qt::UserRole + 3).isValid()
                              ? voce->data(0, Qt::UserRole + 3).toInt()
                              : (VoceCollegata(voce) ? 21 : 1);
    // The cell is shown here only when the drawing reports success; otherwise its visibility stays
    // as it was.
    if (Postit::DisegnaThumbnail(CodiceVoce(voce), cella, false, true, posizione, voce->text(0),
                                 VoceCollegata(voce)))
        cella->show();
}

void FrmExplorer::MostraThumbnail()
{
    const Lavoro lavoro(*this);
    // Pending events run before the tests below, so a change of active window or of ThumbOn that
    // is still queued is taken into account.
    ui::DoEvents();
    ui::MdiForm *principale = ui::Forms::mainForm();
    if (principale && principale->ActiveForm() != this)
        return;
    if (!ThumbOn)
        return;
    int n = 0;
    // The number of cells the last drawing used. It is needed at the end to empty those that this
    // drawing does not reach.
    const int prima = NumeroLead;
    try {
        // The events let through in the loop must not bring the user's input to this window. The
        // object lives inside the try, so the window is enabled again before the catch shows its
        // message.
        FinestraOccupata occupata(this);
        AbilitaPulsanti(false);
        int R = 0, C = 0;
        CalcolaGriglia(R, C);
        const int dim = Generiche::DimThumb, gap = Generiche::ThOffset;
        const int voci = ListView1->topLevelItemCount();
        // A snapshot of the load counter. Once it differs, voci and the item positions belong to a
        // list that is gone, and the loop must not go on using them.
        const std::uint64_t questo = caricamento_;
        for (int i = 0; i < R && n < voci; ++i) {
            for (int j = 0; j < C && n < voci; ++j) {
                ++n;
                // Cells are made on demand and reused by later drawings. As n grows by one at a
                // time, at most one cell is missing here, and after the append position n - 1
                // exists.
                if (n > celle_.size()) {
                    auto *cella = new CellaMiniatura(PctLd, n);
                    connect(cella, &CellaMiniatura::premuto, this,
                            [this](int k, Qt::MouseButton t) { Ld_MouseDown(k, t); });
                    connect(cella, &CellaMiniatura::rilasciato, this,
                            [this](int k, Qt::MouseButton t) { Ld_MouseUp(k, t); });
                    connect(cella, &CellaMiniatura::doppioClic, this,
                            [this](int k) { Ld_DblClick(k); });
                    // Only a move with the right button held starts the drag. The flag is lowered
                    // first, so the moves that follow cannot start a second one.
                    connect(cella, &CellaMiniatura::trascinato, this, [this](int k) {
                        if (Generiche::TastoDestroPremuto) {
                            Generiche::TastoDestroPremuto = false;
                            tastoPremuto_ = 2;
                            Q_UNUSED(k);
                            IniziaTrascinamento();
                        }
                    });
                    celle_.append(cella);
                }
                CellaMiniatura *cella = celle_.at(n - 1);
                // Every cell has a gap on its left and above it. With dim 100 and gap 10, the
                // third column (j = 2) starts at 3 * 10 + 2 * 100 = 230.
                cella->setGeometry((j + 1) * gap + j * dim, (i + 1) * gap + i * dim, dim, dim);
                DisegnaCella(cella, ListView1->topLevelItem(n - 1));
                ui::DoEvents();
                // The list was reloaded meanwhile: that loading draws its own grid.
                if (caricamento_ != questo || !ThumbOn)
                    return;
            }
        }
    } catch (const std::exception &e) {
        // The larger count is kept because the old cells beyond n have not been emptied. If 12
        // were in use and the fifth fails, 12 remains, and the scrolling and the next drawing
        // still reach them all.
        NumeroLead = std::max(n, prima);
        Errori::Mostra(QString::fromUtf8(e.what()), Errori::Descrivi(e).numero, ui::vbExclamation,
                       QStringLiteral("Velmora"));
        return;
    }
    // Empties what is left of a longer earlier grid: with 12 cells before and 7 now, cells 8 to
    // 12.
    for (int k = n + 1; k <= prima && k <= celle_.size(); ++k)
        celle_.at(k - 1)->Pulisci();
    NumeroLead = n;
    ImpostaScroll();
}

void FrmExplorer::ImpostaScroll()
{
    int R = 0, C = 0;
    CalcolaGriglia(R, C);
    const int N = ListView1->topLevelItemCount();
    int m = 0;
    if (C > 0) {
        // The rows beyond the first page, rounded up, plus 1 (0 or less for a short list).
        const int resto = N - R * C;
        // The bar's value is the first row shown, from 1. With 3 rows of 4, 20 items leave 8, so 8
        // / 4 + 1 = 3; 21 items leave 9, so 2 + 2 = 4. Ten items leave -2, and floor gives -1 + 2
        // = 1, no bar. Plain integer division would truncate to 0 and give 2, a bar for a list
        // that fits.
        m = resto % C == 0 ? resto / C + 1 : int(std::floor(double(resto) / C)) + 2;
    }
    // Setting the range and the value can signal a change; while this is false VscLd_Change
    // ignores it and does not redraw the cells.
    ScorrimentoAttivo = false;
    VscLd->setMinimum(1);
    VscLd->setMaximum(std::max(m, 1));
    // Back to the first row, which is what MostraThumbnail has just drawn.
    VscLd->setValue(1);
    VscLd->setPageStep(std::max(R, 1));
    VscLd->setSingleStep(1);
    VscLd->setVisible(m >= 2);
    if (m >= 2)
        VscLd->raise();
    ScorrimentoAttivo = true;
}

void FrmExplorer::VscLd_Change()
{
    if (!ScorrimentoAttivo)
        return;
    int R = 0, C = 0;
    CalcolaGriglia(R, C);
    const int v = VscLd->value();
    const int N = ListView1->topLevelItemCount();
    try {
        for (int i = 1; i <= NumeroLead && i <= celle_.size(); ++i) {
            CellaMiniatura *cella = celle_.at(i - 1);
            // The cells stay in place and only their contents change. With 4 columns and the bar
            // at 3, cell 1 shows item 1 + 2 * 4 = 9.
            const int k = i + (v - 1) * C;
            if (k <= N) {
                DisegnaCella(cella, ListView1->topLevelItem(k - 1));
                // Shown whatever the drawing reported, unlike in MostraThumbnail, where
                // DisegnaCella alone decides.
                cella->show();
            } else {
                // On the last page the final row may be incomplete; the cells past the end of the
                // list are emptied.
                cella->Pulisci();
            }
        }
    } catch (const std::exception &e) {
        Errori::Mostra(QString::fromUtf8(e.what()), Errori::Descrivi(e).numero, ui::vbExclamation,
                       QStringLiteral("Velmora"));
    }
}

void FrmExplorer::PulisciThumbnail()
{
    // Goes over all the cells made, not just the NumeroLead in use. They are emptied and kept for
    // the next drawing, and with the count at 0 VscLd_Change has nothing to redraw.
    for (CellaMiniatura *cella : std::as_const(celle_))
        cella->Pulisci();
    NumeroLead = 0;
    VscLd->hide();
}

void FrmExplorer::SelezionaElemento(int Indice)
{
    // Indice counts from 1. One outside the list leaves nothing selected, and topLevelItem then
    // returns null below.
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        ListView1->topLevelItem(i)->setSelected(i + 1 == Indice);
    // NoUpdate moves the current item without touching the selection just made.
    if (QTreeWidgetItem *voce = ListView1->topLevelItem(Indice - 1))
        ListView1->setCurrentItem(voce, 0, QItemSelectionModel::NoUpdate);
}

void FrmExplorer::AbilitaPulsanti(bool Abilita)
{
    for (const char *chiave :
         {"ELIMINA", "INDEXDOC", "DELINDEX", "PREVIEW", "DATIAGGIUNTIVI", "FIND", "FindSucc"})
        if (QAction *pulsante = Pulsante(QLatin1String(chiave)))
            pulsante->setEnabled(Abilita);
}

void FrmExplorer::Ld_MouseDown(int Index, Qt::MouseButton tasto)
{
    CellaMiniatura *cella = Cella(Index);
    if (!cella)
        return;
    // This is the cell's place in the grid, not the item's in the list; AggiornaThumb later finds
    // the cell by it.
    UltimaCella = Index;
    Generiche::CodDocumentoCorrente = FrmExplorer::VbNumero(cella->Tag);
    int R = 0, C = 0;
    CalcolaGriglia(R, C);
    // The same mapping as in VscLd_Change: with 4 columns and the bar at 3, cell 2 selects item
    // 10.
    SelezionaElemento((VscLd->value() - 1) * C + Index);
    Generiche::UltimoTastoMouse = tasto == Qt::RightButton ? 2 : 1;
    // Raised here for the right button, then lowered either by the start of a drag or by the
    // release in Ld_MouseUp.
    Generiche::TastoDestroPremuto = tasto == Qt::RightButton;
}

void FrmExplorer::Ld_MouseUp(int, Qt::MouseButton tasto)
{
    // Lowered before the button is looked at, so that any release ends a right drag that has not
    // begun.
    Generiche::TastoDestroPremuto = false;
    if (tasto != Qt::RightButton)
        return;
    FinestraPrincipale *principale = finestraPrincipale();
    if (!principale)
        return;
    for (const char *voce : {"MnuVisualizzaD", "mnuVeuver", "mnuThumb"})
        principale->MostraMenu(QLatin1String(voce), true);
    for (const char *voce : {"MnuVariaDocumentoD", "MnuStampaD", "mnuMasterizza2", "mnuSelectall",
                             "mnuSelectinverse", "mnusepdoc", "mnusepdoc2", "mnuCreacoll2"})
        principale->MostraMenu(QLatin1String(voce), false);
    principale->PopupMenu(QStringLiteral("MnuPopUpTre"));
}

void FrmExplorer::Ld_DblClick(int Index)
{
    CellaMiniatura *cella = Cella(Index);
    if (!cella)
        return;
    std::int32_t codice = FrmExplorer::VbNumero(cella->Tag);
    try {
        MainApi::AccediDocumento(codice, QStringLiteral("W"));
    } catch (const std::exception &e) {
        Errori::Registra(lcExplorer(), e, QStringLiteral("opening the document"));
    }
}

void FrmExplorer::PctLd_MouseUp(Qt::MouseButton tasto)
{
    SetFocus();
    if (tasto == Qt::RightButton)
        if (FinestraPrincipale *principale = finestraPrincipale())
            principale->PopupMenu(QStringLiteral("MnuPopup8"));
}

void FrmExplorer::AggiornaThumb()
{
    const Lavoro lavoro(*this);
    Cancella = false;
    // A document that is not found gives an empty text, which matches neither of the origins
    // tested below.
    auto provenienza = [](std::int32_t codice) {
        const std::optional<MainDb::DatiDocumento> documento = MainDb::Documento(codice);
        return documento ? documento->provenienza.trimmed() : QString();
    };
    // With the thumbnails shown, only the last cell pressed is remade; otherwise the selected
    // items of the list are, one after the other.
    if (ThumbOn) {
        ui::WaitCursor attesa;
        CellaMiniatura *cella = Cella(UltimaCella);
        if (Generiche::CodDocumentoCorrente == 0 || !cella)
            return;
        try {
            std::int32_t codice = FrmExplorer::VbNumero(cella->Tag);
            QString percorso;
            if (!MainApi::AccediDocumento(codice, QStringLiteral("C"), &percorso))
                return;
            const QString titolo = cella->toolTip();
            const QString p = provenienza(codice);
            if (p == QLatin1String("SCANN")) {
                Postit::SalvaThumbnail(percorso, codice, titolo);
                // The code was read from the Tag at the start, so it can be emptied before the
                // cell is drawn again.
                cella->Tag.clear();
                Postit::DisegnaThumbnail(codice, cella, false, true, 0, titolo, false);
            } else if (p == QLatin1String("LSCAN")) {
                // A thumbnail of this origin is made from the parent's file and stored under the
                // parent's code, while the cell is redrawn with its own. The call below overwrites
                // percorso with the parent's path.
                std::int32_t padre = Postit::DocumentoPadre(codice);
                if (MainApi::AccediDocumento(padre, QStringLiteral("C"), &percorso)) {
                    Postit::SalvaThumbnail(percorso, padre, QString());
                    cella->Tag.clear();
                    Postit::DisegnaThumbnail(codice, cella, false, true, 0, titolo, true);
                }
            }
        } catch (const std::exception &e) {
            Errori::Mostra(QString::fromUtf8(e.what()), Errori::Descrivi(e).numero,
                           ui::vbExclamation, QStringLiteral("Velmora"));
        }
        return;
    }
    int selezionati = 0;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        selezionati += ListView1->topLevelItem(i)->isSelected() ? 1 : 0;
    // At least 1, because a QProgressBar whose minimum and maximum are both 0 turns into a busy
    // indicator.
    Progresso->setMaximum(std::max(selezionati, 1));
    Progresso->setValue(0);
    if (selezionati == 0)
        return;
    {
        ui::WaitCursor attesa;
        int fatti = 0;
        for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
            QTreeWidgetItem *voce = ListView1->topLevelItem(i);
            if (!voce->isSelected())
                continue;
            // Skipped items count as well. The limit holds the value within the bar if the
            // selection grows while events run.
            Progresso->setValue(std::min(++fatti, Progresso->maximum()));
            std::int32_t codice = CodiceVoce(voce);
            QString percorso;
            try {
                // The order matters: linked items drop out before any access, and percorso is
                // filled before it is needed. A skipped item, or one that fails, stays selected.
                if (VoceCollegata(voce) ||
                    !MainApi::AccediDocumento(codice, QStringLiteral("C"), &percorso) ||
                    provenienza(codice) != QLatin1String("SCANN"))
                    continue;
            } catch (const std::exception &) {
                continue;
            }
            // Here a stop request can set Cancella. It is read after the saving, so the document
            // in hand is finished first.
            ui::DoEvents();
            Pannello1->setText(MainApi::Testo(935));
            Postit::SalvaThumbnail(percorso, codice, voce->text(0));
            if (Cancella) {
                Pannello1->setText(QStringLiteral(" "));
                break;
            }
            // Losing the selection marks an item as done; those still selected at the end were not
            // remade, apart from the one at which a stop came.
            voce->setSelected(false);
        }
    }
    Progresso->setValue(0);
    Pannello1->setText(QStringLiteral(" "));
}
