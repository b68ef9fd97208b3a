// The pre-mastering list EXPORT: adding the documents under a node of a result tree, and taking
// them out again from the tree that shows the list.
#include "mastering/CartellaTemporanea.h"
#include "mastering/Master.h"
#include "mastering/Praxo.h"

#include "common/Errori.h"
#include "common/Folders.h"
#include "common/Generiche.h"
#include "common/MainApi.h"
#include "common/MainDbOpzioni.h"
#include "database/MainDb.h"
#include "database/Righe.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Screen.h"
#include "printouts/frmBigFoot.h"
#include "search/FrmQueryTv.h"

#include <QDir>
#include <QFile>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>
#include <stdexcept>

namespace
{

QString testo(int numero)
{
    return MainApi::Testo(numero);
}

// The result tree of the main window's active child window.
FrmQueryTv *alberoAttivo()
{
    ui::MdiForm *principale = ui::Forms::mainForm();
    auto *albero = dynamic_cast<FrmQueryTv *>(principale ? principale->ActiveForm() : nullptr);
    if (!albero || !albero->Tree)
        throw std::runtime_error(testo(445).toStdString());
    return albero;
}

// The tree's nodes in the order it was filled: each group followed by everything under it.
QList<QTreeWidgetItem *> nodiInOrdine(QTreeWidget *tree)
{
    QList<QTreeWidgetItem *> nodi;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        nodi.append(*it);
    return nodi;
}

// The document codes under the node `chiave` of `albero`: the node's own code for a document
// node; from the root every document node; from a group, every document node that follows it up
// to the next group of its own level or above (a document sorts under any group after "D").
// `trovato` tells whether the node is in the tree.
QList<std::int32_t> documentiSotto(FrmQueryTv *albero, const QString &chiave)
{
    const QList<QTreeWidgetItem *> nodi = nodiInOrdine(albero->Tree);
    qsizetype indice = -1;
    for (qsizetype i = 0; i < nodi.size(); ++i) {
        if (FrmQueryTv::Chiave(nodi[i]) == chiave) {
            indice = i;
            break;
        }
    }
    if (indice < 0 || chiave.isEmpty())
        throw std::runtime_error(testo(445).toStdString());
    const QChar livello = chiave.at(0);
    if (livello == QLatin1Char('D'))
        return {chiave.mid(1).toInt()};
    QList<std::int32_t> codici;
    for (qsizetype i = indice + 1; i < nodi.size(); ++i) {
        const QString k = FrmQueryTv::Chiave(nodi[i]);
        const QChar primo = k.isEmpty() ? QChar() : k.at(0);
        const bool documento = primo == QLatin1Char('D');
        const bool sotto = livello == QLatin1Char('R') || primo > livello;
        if (documento)
            codici.append(k.mid(1).toInt());
        else if (!sotto)
            break;
    }
    return codici;
}

void togliMasterizzati()
{
    MainDb::DbAppoggio.Execute(
        QStringLiteral("DELETE FROM EXPORT WHERE coddocumento IN (SELECT coddocumento FROM "
                       "Tdocumenti WHERE masterizzato = 'M')"));
}

} // namespace

namespace Master
{

void AggiungiAllaLista(const QList<std::int32_t> &codici,
                       const std::function<void(const QString &titolo)> &rifiutato)
{
    for (const std::int32_t codice : codici) {
        QString provenienza;
        if (MainDb::DocumentoCollegato(codice, provenienza)) {
            if (rifiutato) {
                const std::optional<MainDb::DatiDocumento> documento = MainDb::Documento(codice);
                rifiutato(documento ? documento->titolo.trimmed() : QString());
            }
            continue;
        }
        // A document already in the list is not added twice.
        db::Transaction transazione(MainDb::SpazioLavoro);
        db::Recordset presente = MainDb::DbAppoggio.OpenRecordset(
            QStringLiteral("SELECT COUNT(*) FROM EXPORT WHERE coddocumento = ?"),
            QVariantList{codice}, db::dbOpenSnapshot);
        const bool gia = presente.value(0).toInt() > 0;
        presente.Close();
        if (!gia)
            MainDb::DbAppoggio.Execute(
                QStringLiteral("INSERT INTO EXPORT (coddocumento) VALUES (?)"),
                QVariantList{codice}, db::dbFailOnError);
        transazione.commit();
    }
}

void AggiungiDaMasterizzare()
{
    if (Generiche::FaseMasterizzazioneAperta) {
        ui::MsgBox(testo(809), ui::vbInformation, ui::ProductName);
        return;
    }
    const QString percorso = CartellaTemporanea() + QStringLiteral("/Premasterizzati");
    QFile rifiuti(percorso);
    bool rifiutato = false;
    {
        ui::WaitCursor attesa;
        try {
            if (!rifiuti.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw std::runtime_error(rifiuti.errorString().toStdString());
            AggiungiAllaLista(
                documentiSotto(alberoAttivo(), Generiche::NodoRisultatoCorrente),
                [&](const QString &titolo) {
                    rifiuti.write((titolo + QLatin1Char(' ') + testo(1050) + QStringLiteral("\r\n"))
                                      .toUtf8());
                    rifiutato = true;
                });
        } catch (const std::exception &e) {
            rifiuti.close();
            ui::WaitCursor normale(ui::vbDefault);
            Errori::Mostra(e, QString(), ui::vbExclamation, ui::ProductName);
            return;
        }
    }
    rifiuti.close();
    if (rifiutato &&
        ui::MsgBox(testo(720), ui::vbQuestion + ui::vbYesNo, ui::ProductName) == ui::vbYes)
        frmBigFoot::MostraLog(percorso);
    // Every way of adding ends by taking burnt documents off the list.
    try {
        togliMasterizzati();
    } catch (const std::exception &e) {
        Errori::Mostra(e, QString(), ui::vbExclamation, ui::ProductName);
    }
}

} // namespace Master

namespace Praxo
{

void RimuoviDaMasterizzare()
{
    try {
        std::unique_ptr<ui::WaitCursor> attesa = std::make_unique<ui::WaitCursor>();
        FrmQueryTv *albero = alberoAttivo();
        const QString chiave = Generiche::NodoRisultatoCorrente;
        QTreeWidgetItem *nodo = albero->Nodo(chiave);
        if (!nodo)
            throw std::runtime_error(testo(445).toStdString());
        const bool radice = chiave == QLatin1String("ROOT");
        if (radice) {
            attesa.reset();
            if (ui::MsgBox(testo(560), ui::vbQuestion + ui::vbYesNo, ui::ProductName) != ui::vbYes)
                return;
            attesa = std::make_unique<ui::WaitCursor>();
            db::Transaction transazione(MainDb::SpazioLavoro);
            MainDb::DbAppoggio.Execute(QStringLiteral("DELETE FROM EXPORT"), db::dbFailOnError);
            transazione.commit();
        } else {
            for (const std::int32_t codice : documentiSotto(albero, chiave)) {
                db::Transaction transazione(MainDb::SpazioLavoro);
                MainDb::DbAppoggio.Execute(
                    QStringLiteral("DELETE FROM EXPORT WHERE coddocumento = ?"),
                    QVariantList{codice}, db::dbFailOnError);
                transazione.commit();
            }
        }
        delete nodo; // with everything under it
        if (radice)
            albero->Tree->setEnabled(false);
    } catch (const std::exception &e) {
        Errori::Mostra(e, QString::number(Errori::Descrivi(e).numero) + QStringLiteral(": "),
                       ui::vbExclamation, ui::ProductName);
    }
}

} // namespace Praxo
