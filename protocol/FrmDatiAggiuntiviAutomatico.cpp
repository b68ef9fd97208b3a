// Tab 1 of the register window: documents moved from the candidates (Lista) to the chosen ones
// (Lista2), then one run that deletes protocols or additional data, numbers the documents from a
// starting number and writes the same additional data into each.
#include "protocol/FrmDatiAggiuntivi.h"

#include "common/Errori.h"
#include "common/MainApi.h"
#include "database/MainDb.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"
#include "protocol/CaselleRegistro.h"
#include "protocol/FrmDatiAggiuntiviRighe.h"
#include "protocol/ModDatiAgg.h"
#include "protocol/Registro.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>

using namespace registro;

namespace
{

QString testo(int id)
{
    return MainApi::Testo(id);
}

const QString kTipoTrascinamento = QStringLiteral("application/x-velmora-registro");

// What the run does with a document's existing additional data.
enum class AltriDati { Nuovi, Sovrascrivi, Lascia };

// The most failed documents listed by name at the end of a run; the rest are counted.
constexpr int kFallimentiElencati = 30;

} // namespace

// --- Moving rows ---

void FrmDatiAggiuntivi::spostaRiga(QTreeWidget *da, int indice, QTreeWidget *a, int posizione)
{
    QTreeWidgetItem *riga = da->takeTopLevelItem(indice);
    if (!riga)
        return;
    riga->setSelected(false);
    a->insertTopLevelItem(std::clamp(posizione, 0, a->topLevelItemCount()), riga);
}

void FrmDatiAggiuntivi::AggiungiRimuoviTutti(QTreeWidget *ListaDa, QTreeWidget *ListaA)
{
    const int n = ListaDa->topLevelItemCount();
    for (int i = 0; i < n; ++i)
        spostaRiga(ListaDa, 0, ListaA, ListaA->topLevelItemCount());
}

void FrmDatiAggiuntivi::AggiungiRimuoviSelezionati(QTreeWidget *ListaDa, QTreeWidget *ListaA,
                                                   std::int32_t Posizione)
{
    if (ListaDa->topLevelItemCount() == 0)
        return;
    if (Posizione == -1)
        Posizione = ListaA->topLevelItemCount() + 1;
    for (int i = 0; i < ListaDa->topLevelItemCount();) {
        if (!ListaDa->topLevelItem(i)->isSelected()) {
            ++i;
            continue;
        }
        spostaRiga(ListaDa, i, ListaA, Posizione - 1);
        ++Posizione;
    }
}

void FrmDatiAggiuntivi::CmdAggiungi_Click()
{
    AggiungiRimuoviSelezionati(Lista, Lista2, -1);
}

void FrmDatiAggiuntivi::Command4_Click()
{
    AggiungiRimuoviTutti(Lista, Lista2);
}

void FrmDatiAggiuntivi::Command5_Click()
{
    AggiungiRimuoviSelezionati(Lista2, Lista, -1);
}

void FrmDatiAggiuntivi::Command6_Click()
{
    AggiungiRimuoviTutti(Lista2, Lista);
}

void FrmDatiAggiuntivi::Lista_DragDrop(const QPoint &Punto)
{
    evidenzia(nullptr);
    QTreeWidgetItem *sotto = Lista->itemAt(Punto);
    AggiungiRimuoviSelezionati(Lista2, Lista, sotto ? Lista->indexOfTopLevelItem(sotto) + 1 : -1);
}

void FrmDatiAggiuntivi::Lista2_DragDrop(const QPoint &Punto)
{
    evidenzia(nullptr);
    QTreeWidgetItem *sotto = Lista2->itemAt(Punto);
    AggiungiRimuoviSelezionati(Lista, Lista2, sotto ? Lista2->indexOfTopLevelItem(sotto) + 1 : -1);
}

void FrmDatiAggiuntivi::evidenzia(QTreeWidgetItem *riga)
{
    if (destinazione_ == riga)
        return;
    for (QTreeWidgetItem *r : {destinazione_, riga}) {
        if (!r)
            continue;
        QFont f = r->font(0);
        f.setUnderline(r == riga);
        r->setFont(0, f);
        r->setFont(1, f);
    }
    destinazione_ = riga;
}

bool FrmDatiAggiuntivi::trascinamento(QTreeWidget *lista, QEvent *evento)
{
    switch (evento->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent *>(evento)->button() == Qt::LeftButton)
            InTrascinamento = true;
        return false;
    case QEvent::MouseMove: {
        const auto *m = static_cast<QMouseEvent *>(evento);
        QTreeWidgetItem *scelta = lista->currentItem();
        const bool parte = (m->buttons() & Qt::LeftButton) && InTrascinamento &&
                           lista->topLevelItemCount() > 0 && scelta && scelta->isSelected();
        // One press starts one drag at most.
        InTrascinamento = false;
        if (parte) {
            auto *drag = new QDrag(lista);
            auto *dati = new QMimeData;
            dati->setData(kTipoTrascinamento, lista->objectName().toLatin1());
            drag->setMimeData(dati);
            drag->exec(Qt::MoveAction);
            return true;
        }
        return false;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *d = static_cast<QDragMoveEvent *>(evento);
        if (!d->mimeData()->hasFormat(kTipoTrascinamento))
            return false;
        evidenzia(lista->itemAt(d->position().toPoint()));
        d->acceptProposedAction();
        return true;
    }
    case QEvent::DragLeave:
        evidenzia(nullptr);
        return false;
    case QEvent::Drop: {
        auto *d = static_cast<QDropEvent *>(evento);
        if (!d->mimeData()->hasFormat(kTipoTrascinamento))
            return false;
        // The drop target alone decides the direction.
        try {
            if (lista == Lista2)
                Lista2_DragDrop(d->position().toPoint());
            else
                Lista_DragDrop(d->position().toPoint());
        } catch (const std::exception &e) {
            Errori::Registra(lcProtocollo(), e, QStringLiteral("dropping documents"));
        } catch (...) {
            // Nothing may leave the event filter; a throw of no known kind has nothing to log.
        }
        d->acceptProposedAction();
        return true;
    }
    default:
        return false;
    }
}

// --- Options ---

void FrmDatiAggiuntivi::abilitaOk()
{
    CmdOk->setEnabled(ChkValorizza->isChecked() || ChkAltri->isChecked() ||
                      ChkElimina->isChecked() || ChkEliminaAltri->isChecked());
}

void FrmDatiAggiuntivi::ChkValorizza_Click()
{
    const bool scelto = ChkValorizza->isChecked();
    if (scelto) {
        std::int32_t numero = 0;
        bool aggiorna = false;
        ModDatiAgg::ProssimoProtocollo(ModDatiAgg::AnnoProtocollo, numero, TipoCartella, Cartella,
                                       SottoCartella, ModDatiAgg::SerieProtocollo, aggiorna);
        MskProtocollo->setText(QString::number(numero));
        MskAnno1->setText(QString::number(ModDatiAgg::AnnoProtocollo));
        TxtSerie2->setText(ModDatiAgg::SerieProtocollo);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{MskProtocollo, TxtSerie2, MskAnno1})
        w->setEnabled(scelto);
    abilitaOk();
}

void FrmDatiAggiuntivi::abilitaAltriDati(bool abilita)
{
    for (QWidget *w : std::initializer_list<QWidget *>{MSkRicevutoIl, Label13, TxtEmesso, Label10,
                                                       MskDtEmessoIl, Label14, TxtRicevuto, Label12,
                                                       DocUbicazione1_TB, Label19})
        w->setEnabled(abilita);
}

void FrmDatiAggiuntivi::ChkAltri_Click()
{
    if (ChkAltri->isChecked()) {
        ChkEliminaAltri->setChecked(false);
        abilitaAltriDati(true);
        MSkRicevutoIl->setFocus();
    } else {
        abilitaAltriDati(false);
    }
    abilitaOk();
}

void FrmDatiAggiuntivi::ChkElimina_Click()
{
    abilitaOk();
}

void FrmDatiAggiuntivi::ChkEliminaAltri_Click()
{
    if (ChkEliminaAltri->isChecked())
        ChkAltri->setChecked(false);
    abilitaOk();
}

void FrmDatiAggiuntivi::CmdOk_Click()
{
    ui::WaitCursor attesa(*this);
    Aggiorna();
}

void FrmDatiAggiuntivi::Command8_Click()
{
    Contatori.reset();
    Unload();
}

// --- The run ---

void FrmDatiAggiuntivi::Aggiorna()
{
    // One run at a time: the window takes no input while it goes.
    if (inCorso_)
        return;
    inCorso_ = true;
    setEnabled(false);
    struct Fine {
        FrmDatiAggiuntivi *f;
        ~Fine()
        {
            f->setEnabled(true);
            f->inCorso_ = false;
        }
    } fine{this};

    const QString serie =
        ModDatiAgg::SerieProtocollo.isEmpty() ? QStringLiteral(" ") : ModDatiAgg::SerieProtocollo;
    const int anno = ModDatiAgg::AnnoProtocollo;

    // 1. The starting number: not below the next number of the scope.
    std::int32_t iniziale = 0;
    if (ChkValorizza->isChecked()) {
        std::int32_t proposta = 0;
        bool aggiorna = false;
        ModDatiAgg::ProssimoProtocollo(anno, proposta, TipoCartella, Cartella, SottoCartella, serie,
                                       aggiorna);
        const std::int32_t scelto = numeroIniziale(MskProtocollo->text());
        if (scelto < proposta) {
            ui::MsgBox(testo(1037) + QStringLiteral("\r\n") + testo(1038), ui::vbInformation,
                       ui::ProductName);
            ChkValorizza->setChecked(false);
        } else {
            iniziale = scelto;
        }
    }
    const bool numera = ChkValorizza->isChecked();
    const bool elimina = ChkElimina->isChecked();
    const bool eliminaAltri = ChkEliminaAltri->isChecked();
    const bool altri = ChkAltri->isChecked();

    const int n = Lista2->topLevelItemCount();
    if (n == 0) {
        ui::MsgBox(testo(863), ui::vbInformation, ui::ProductName);
        return;
    }

    // 2. The questions, all before anything changes: which existing additional data are
    // overwritten (mode 0 yes, 1 yes to all, 2 no, 3 no to all).
    QList<AltriDati> sceltaAltri(n, AltriDati::Nuovi);
    if (altri) {
        int modo = 2;
        bool chiedi = true;
        for (int i = 0; i < n; ++i) {
            const std::int32_t c = codiceRiga(Lista2->topLevelItem(i));
            bool esiste = false;
            try {
                esiste = primoValore(QStringLiteral("SELECT COUNT(*) FROM Dati_Aggiuntivi WHERE "
                                                    "Coddocumento = ?"),
                                     {c})
                             .toInt() > 0;
            } catch (const std::exception &e) {
                Errori::Registra(lcProtocollo(), e, QStringLiteral("counting the additional data"));
            }
            if (!esiste)
                continue;
            if (chiedi) {
                QString titolo;
                try {
                    titolo = primoValore(QStringLiteral("SELECT titolo FROM Tdocumenti WHERE "
                                                        "coddocumento = ?"),
                                         {c})
                                 .toString()
                                 .trimmed();
                } catch (const std::exception &e) {
                    Errori::Registra(lcProtocollo(), e,
                                     QStringLiteral("reading the document's title"));
                }
                const QString domanda = titolo + QLatin1Char(':') + testo(1042);
                modo = ui::AskCustom(QStringLiteral("FrmDialogScegli"), ui::ProductName, domanda,
                                     [&domanda] {
                                         return QVariant(ModDatiAgg::strade().DomandaSenzaAnnulla(
                                             ui::ProductName, domanda));
                                     })
                           .toInt();
                ui::DoEvents();
                // Yes and no ask again at the next document; the "all" answers do not.
                chiedi = modo == 0 || modo == 2;
            }
            sceltaAltri[i] = modo == 0 || modo == 1 ? AltriDati::Sovrascrivi : AltriDati::Lascia;
        }
    }

    // 3. One outer transaction; a step that fails undoes its document alone: a document with
    // more than one write has a transaction of its own, and a single write undoes itself. The
    // rows show the outcome once the whole run is committed.
    struct Esito {
        QTreeWidgetItem *riga;
        bool cancellato = false;
        std::int32_t numero = 0;
    };
    QList<Esito> esiti;
    QStringList falliti;
    int nonElencati = 0;
    std::int32_t richiesto = iniziale;
    const QString datiUbicazione =
        DocUbicazione1_TB->text().isEmpty() ? QStringLiteral(" ") : DocUbicazione1_TB->text();
    const QString mittente = TxtEmesso->text().isEmpty() ? QStringLiteral(" ") : TxtEmesso->text();
    const QString destinatario =
        TxtRicevuto->text().isEmpty() ? QStringLiteral(" ") : TxtRicevuto->text();
    const QString emesso = MskDtEmessoIl->DataAAAAMMGG();
    const QString ricevuto = MSkRicevutoIl->DataAAAAMMGG();
    const auto numerazioneFallita = [] { return std::runtime_error(testo(492).toStdString()); };
    try {
        db::Transaction esterna(MainDb::SpazioLavoro);
        db::Database appo = MainDb::DbAppoggio;
        // Every number of the run comes from the one counter of the window's place, which this
        // program holds with other writers denied. Its last number is read once; each document
        // takes the next one as its entry is written, and the counter is raised to the last
        // number given at the end, inside this transaction, so a rollback gives every number
        // back. A document undone gives its number to the next one.
        std::int64_t ultimo = 0;
        bool contatoreLetto = false;
        if (numera) {
            std::int32_t proposta = 0;
            bool aggiorna = false;
            contatoreLetto = ModDatiAgg::ProssimoProtocollo(anno, proposta, TipoCartella, Cartella,
                                                            SottoCartella, serie, aggiorna);
            ultimo = std::int64_t(proposta) - 1;
        }
        const std::int64_t ultimoLetto = ultimo;
        // The documents whose entry is numbered 0, which counts as no protocol: numbering
        // replaces that entry. Read once, inside the run's transaction; the run writes no such
        // entry, and a document undone keeps its own.
        QSet<std::int32_t> conZero;
        if (numera && !elimina) {
            db::Recordset rs = appo.OpenRecordset(
                QStringLiteral("SELECT Coddocumento FROM Protocolli WHERE Protocollo = 0"),
                QVariantList{}, db::dbOpenSnapshot);
            for (; !rs.EOF_(); rs.MoveNext())
                conZero.insert(rs.value(0).toInt());
        }
        for (int i = 0; i < n; ++i) {
            QTreeWidgetItem *riga = Lista2->topLevelItem(i);
            const std::int32_t c = codiceRiga(riga);
            const QVariantList codice{c};
            const bool scriveAltri = altri && sceltaAltri.at(i) != AltriDati::Lascia;
            const int scritture = int(elimina) + int(eliminaAltri) +
                                  (numera ? (conZero.contains(c) ? 2 : 1) : 0) + int(scriveAltri);
            Esito esito{riga};
            try {
                std::optional<db::Transaction> documento;
                if (scritture > 1)
                    documento.emplace(MainDb::SpazioLavoro);
                if (elimina) {
                    appo.Execute(QStringLiteral("DELETE FROM Protocolli WHERE Coddocumento = ?"),
                                 codice, db::dbFailOnError);
                    esito.cancellato = true;
                }
                if (eliminaAltri)
                    appo.Execute(
                        QStringLiteral("DELETE FROM Dati_Aggiuntivi WHERE Coddocumento = ?"),
                        codice, db::dbFailOnError);
                if (numera) {
                    if (!contatoreLetto)
                        throw numerazioneFallita();
                    std::int32_t numero = richiesto;
                    if (richiesto != 0 && richiesto <= ultimo) {
                        // The counter passed the confirmed start meanwhile: the number is
                        // tested as the numbering routine tests it, the counter stays.
                        bool aggiorna = true;
                        if (!ModDatiAgg::ProssimoProtocollo(anno, numero, TipoCartella, Cartella,
                                                            SottoCartella, serie, aggiorna))
                            throw numerazioneFallita();
                    } else {
                        const std::int64_t prossimo = richiesto > ultimo ? richiesto : ultimo + 1;
                        if (prossimo > std::numeric_limits<std::int32_t>::max())
                            throw numerazioneFallita();
                        numero = std::int32_t(prossimo);
                    }
                    if (conZero.contains(c))
                        appo.Execute(QStringLiteral("DELETE FROM Protocolli WHERE Coddocumento = "
                                                    "? AND Protocollo = 0"),
                                     codice, db::dbFailOnError);
                    appo.Execute(QStringLiteral("INSERT INTO Protocolli (Protocollo, Anno, Serie, "
                                                "CodDocumento) VALUES (?, ?, ?, ?)"),
                                 {numero, anno, serie, c}, db::dbFailOnError);
                    esito.numero = numero;
                }
                if (scriveAltri) {
                    const QVariantList valori{c,
                                              datiUbicazione,
                                              emesso,
                                              ricevuto,
                                              mittente,
                                              destinatario,
                                              QStringLiteral(" "),
                                              QStringLiteral("000000000 ")};
                    if (sceltaAltri.at(i) == AltriDati::Nuovi)
                        appo.Execute(QStringLiteral("INSERT INTO Dati_Aggiuntivi (Coddocumento, "
                                                    "Ubicazione_Documento, Data_Emissione, "
                                                    "Data_ricezione, Mittente, Destinatario, "
                                                    "Nota, Numero_Documento) VALUES (?, ?, ?, ?, "
                                                    "?, ?, ?, ?)"),
                                     valori, db::dbFailOnError);
                    else
                        appo.Execute(QStringLiteral("UPDATE Dati_Aggiuntivi SET Coddocumento = ?, "
                                                    "Ubicazione_Documento = ?, Data_Emissione = "
                                                    "?, Data_ricezione = ?, Mittente = ?, "
                                                    "Destinatario = ?, Nota = ?, "
                                                    "Numero_Documento = ? WHERE Coddocumento = ?"),
                                     valori + codice, db::dbFailOnError);
                }
                if (documento)
                    documento->commit();
                esiti << esito;
                // The confirmed starting number went to this document; the next ones follow
                // the counter.
                if (esito.numero != 0) {
                    richiesto = 0;
                    ultimo = std::max<std::int64_t>(ultimo, esito.numero);
                }
            } catch (const std::exception &e) {
                if (falliti.size() < kFallimentiElencati)
                    falliti << riga->text(0) + QStringLiteral(": ") + db::errorInfo(e).description;
                else
                    ++nonElencati;
            }
        }
        if (ultimo > ultimoLetto) {
            // Above the counter's last number, the claim raises the counter to it.
            std::int32_t numero = std::int32_t(ultimo);
            bool aggiorna = true;
            if (!ModDatiAgg::ProssimoProtocollo(anno, numero, TipoCartella, Cartella, SottoCartella,
                                                serie, aggiorna))
                throw numerazioneFallita();
        }
        esterna.commit();
    } catch (const std::exception &e) {
        Errori::Mostra(e, testo(1035) + QStringLiteral("\r\n"), ui::vbExclamation, ui::ProductName);
        return;
    }

    // The rows take their new texts and pictures with the list's model quiet; the list is then
    // told once of every row.
    if (!esiti.isEmpty()) {
        QAbstractItemModel *modello = Lista2->model();
        {
            const QSignalBlocker quieto(modello);
            // The run's form of a protocol: 2001-A/0000000042.
            const QString prefisso = QString::number(anno).rightJustified(4, QLatin1Char('0')) +
                                     QLatin1Char('-') + serie + QLatin1Char('/');
            for (const Esito &e : std::as_const(esiti)) {
                if (e.cancellato) {
                    e.riga->setText(1, QString());
                    impostaImmagine(e.riga, SenzaProtocollo);
                }
                if (e.numero != 0) {
                    e.riga->setText(1, prefisso + QString::number(e.numero).rightJustified(
                                                      10, QLatin1Char('0')));
                    impostaImmagine(e.riga, Protocollato);
                }
            }
        }
        Q_EMIT modello->dataChanged(
            modello->index(0, 0),
            modello->index(modello->rowCount() - 1, modello->columnCount() - 1));
    }
    if (!falliti.isEmpty()) {
        QString elenco =
            testo(1035) + QStringLiteral("\r\n\r\n") + falliti.join(QStringLiteral("\r\n"));
        if (nonElencati > 0)
            elenco += QStringLiteral("\r\n(+%1)").arg(nonElencati);
        ui::MsgBox(elenco, ui::vbExclamation, ui::ProductName);
    }

    // 4. The options are cleared (their rules disable the boxes and OK); the lists stay.
    ChkAltri->setChecked(false);
    ChkValorizza->setChecked(false);
    ChkElimina->setChecked(false);
    ChkEliminaAltri->setChecked(false);
}
