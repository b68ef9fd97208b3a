// The explorer as the journeys drive it: its tree, its list, its tool bar, drags from the list to
// the tree, and the few things most journeys do first (a folder, a batch of files).
#pragma once

#include "tests/journeys/Viaggio.h"

#include "access/Generiche.h"
#include "explorer/FrmExplorer.h"
#include "platform/scan/Scanner.h"
#include "platform/ui/CommonDialog.h"
#include "protocol/FrmNumerazione.h"
#include "search/FrmRicDoc.h"
#include "shell/FrmImpostazioni.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWindow>

namespace viaggi
{

class ViaggioExplorer : public Viaggio
{
protected:
    // SANE's test scanner, with `sorgenti` sources where given (else the backend's own number),
    // for this process: false when an earlier test of the process started the scanner system (it
    // reads its configuration once).
    bool scannerDiProva(int sorgenti = 0)
    {
        if (scan::scannerSystemStarted())
            return false;
        const QDir sane(percorso(QStringLiteral("sane")));
        sane.mkpath(QStringLiteral("."));
        QFile dll(sane.filePath(QStringLiteral("dll.conf")));
        dll.open(QIODevice::WriteOnly);
        dll.write("test\n");
        dll.close();
        if (sorgenti > 0) {
            QFile conf(sane.filePath(QStringLiteral("test.conf")));
            conf.open(QIODevice::WriteOnly);
            conf.write("number_of_devices " + QByteArray::number(sorgenti) + '\n');
            conf.close();
        }
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(sane.path()));
        return true;
    }
    static QVariant campo(const QString &sql, const QVariantList &p = {})
    {
        db::Recordset rs = MainDb::DbArchivio.OpenRecordset(sql, p, db::dbOpenSnapshot);
        return rs.EOF_() ? QVariant() : rs.value(0);
    }
    QStringList titoli() const
    {
        QStringList t;
        for (int i = 0; i < explorer_->ListView1->topLevelItemCount(); ++i)
            t << explorer_->ListView1->topLevelItem(i)->text(0);
        t.sort();
        return t;
    }
    QTreeWidgetItem *nodo(const QString &testo) const
    {
        for (QTreeWidgetItemIterator it(explorer_->TreeView1); *it; ++it)
            if ((*it)->text(0).trimmed() == testo)
                return *it;
        return nullptr;
    }
    QTreeWidgetItem *documento(const QString &titolo) const
    {
        for (int i = 0; i < explorer_->ListView1->topLevelItemCount(); ++i)
            if (explorer_->ListView1->topLevelItem(i)->text(0) == titolo)
                return explorer_->ListView1->topLevelItem(i);
        return nullptr;
    }
    void clicNodo(const QString &testo, Qt::MouseButton tasto = Qt::LeftButton)
    {
        QTreeWidgetItem *n = nodo(testo);
        ASSERT_NE(n, nullptr) << testo.toStdString();
        QTreeWidget *t = explorer_->TreeView1;
        t->scrollToItem(n);
        clic(t->viewport(), punto(t, n), tasto, QStringLiteral("node ") + testo);
    }
    // A click on a document in the details view.
    void clicDocumento(const QString &titolo)
    {
        QTreeWidgetItem *v = documento(titolo);
        ASSERT_NE(v, nullptr) << titolo.toStdString();
        QTreeWidget *l = explorer_->ListView1;
        clic(l->viewport(), punto(l, v), Qt::LeftButton, QStringLiteral("document ") + titolo);
    }
    // A double click on a document in the details view.
    void doppioClicDocumento(const QString &titolo)
    {
        QTreeWidgetItem *v = documento(titolo);
        ASSERT_NE(v, nullptr) << titolo.toStdString();
        QTreeWidget *l = explorer_->ListView1;
        doppioClic(l->viewport(), punto(l, v), QStringLiteral("double click on ") + titolo);
    }
    QAction *pulsanteExplorer(const char *chiave) const
    {
        return explorer_->Pulsante(QString::fromLatin1(chiave));
    }
    void premi(const char *chiave)
    {
        pulsante(explorer_->Toolbar1, pulsanteExplorer(chiave),
                 QStringLiteral("explorer button ") + QLatin1String(chiave));
    }

    // The mouse pressed on item `v` of a tree or list view, moved past the drag distance and
    // released: what starts a drag there. The offscreen platform ends every drag at once.
    static void premiEMuovi(QTreeWidget *t, QTreeWidgetItem *v)
    {
        const QPoint da = punto(t, v);
        QTest::mousePress(t->viewport(), Qt::LeftButton, {}, da);
        QMouseEvent mossa(QEvent::MouseMove, da + QPoint(30, 30),
                          t->viewport()->mapToGlobal(da + QPoint(30, 30)), Qt::NoButton,
                          Qt::LeftButton, {});
        QApplication::sendEvent(t->viewport(), &mossa);
        QTest::mouseRelease(t->viewport(), Qt::LeftButton, {}, da + QPoint(30, 30));
    }

    // What a drag carries, dropped on the explorer's node `n` as the window system delivers a
    // drop (such a drop names no source window).
    void lascia(const QMimeData &dati, QTreeWidgetItem *n)
    {
        explorer_->TreeView1->scrollToItem(n);
        const QPoint a = punto(explorer_->TreeView1, n);
        QWidget *albero = explorer_->TreeView1->viewport();
        const Qt::DropActions azioni = Qt::MoveAction | Qt::CopyAction | Qt::LinkAction;
        QDragEnterEvent entra(a, azioni, &dati, Qt::LeftButton, {});
        QApplication::sendEvent(albero, &entra);
        QDragMoveEvent muovi(a, azioni, &dati, Qt::LeftButton, {});
        QApplication::sendEvent(albero, &muovi);
        QDropEvent rilascio(a, azioni, &dati, Qt::LeftButton, {});
        QApplication::sendEvent(albero, &rilascio);
    }

    // Drags a document of the details view onto a node of the tree: the mouse starts the
    // explorer's drag, then the drop on the node is delivered with the documents the explorer
    // put on the drag; the explorer takes it for a drop from another window.
    void trascina(const QString &titolo, const QString &verso)
    {
        QTreeWidgetItem *v = documento(titolo);
        QTreeWidgetItem *n = nodo(verso);
        ASSERT_TRUE(v && n) << titolo.toStdString() << " -> " << verso.toStdString();
        passo(QStringLiteral("drag %1 to %2").arg(titolo, verso), [&] {
            premiEMuovi(explorer_->ListView1, v);
            QMimeData dati;
            QByteArray codici;
            for (const std::int32_t c : explorer_->DocumentiSelezionati())
                codici += QByteArray::number(c) + ' ';
            dati.setData(QStringLiteral("application/x-velmora-documenti"), codici.trimmed());
            lascia(dati, n);
            QTest::qWait(20);
        });
    }

    // The protocol register switched on in the settings form (opened by `apri`, the menu entry
    // or the tool bar button): the whole archive numbered, automatically, in 2024. `altro` sets
    // more on the form before OK.
    void registroAcceso(const std::function<void()> &apri,
                        const std::function<void(FrmImpostazioni &)> &altro = {})
    {
        apri();
        auto *f = forma<FrmImpostazioni>();
        ASSERT_NE(f, nullptr);
        passo("register on", [&] {
            f->TabOpzioni->setCurrentIndex(6);
            if (!f->ChkAttivaProtocollo->isChecked())
                f->ChkAttivaProtocollo->click();
            f->OptNumera[0]->click();
            if (!f->ChkAutoProtocollo->isChecked())
                f->ChkAutoProtocollo->click();
            f->MskAnno->setText(QStringLiteral("2024"));
            if (altro)
                altro(*f);
        });
        clicca(f->CmdOk, QStringLiteral("settings OK"));
        EXPECT_EQ(forma<FrmImpostazioni>(), nullptr);
    }

    // The file the last viewer window of Vistoro shows, once the viewer answers.
    static QString fileNelVisore()
    {
        if (Generiche::NumVisoriDocumento < 1)
            return QString();
        auto &v = Generiche::VisoriDocumento[Generiche::NumVisoriDocumento];
        QString nome;
        return v && v->getFileName(nome) ? nome : QString();
    }

    // The explorer as the start-up left it.
    FrmExplorer *explorer()
    {
        if (!explorer_)
            explorer_ = forma<FrmExplorer>();
        return explorer_;
    }

    // A folder made from the pop-up of the tree's root.
    void nuovaCartella(const QString &nome)
    {
        QTreeWidget *t = explorer_->TreeView1;
        clic(t->viewport(), punto(t, t->topLevelItem(0)), Qt::LeftButton, QStringLiteral("root"));
        script().answerInput(nome);
        scegli("MnuNuovaCartella");
        clic(t->viewport(), punto(t, t->topLevelItem(0)), Qt::RightButton,
             QStringLiteral("root, pop-up"));
        scelto("MnuNuovaCartella");
        script().verify();
        EXPECT_NE(nodo(nome), nullptr) << nome.toStdString();
    }

    // Files archived into a folder by the explorer's archive button: its confirmation, the file
    // dialog, the new unit's name when `unita` is given. `protocollo`: the register asks for the
    // starting number, confirmed as proposed.
    void archivia(const QString &cartella, const QStringList &file, const QString &unita,
                  bool protocollo = false)
    {
        clicNodo(cartella);
        script().answerMsgBox(ui::vbOK).answerOpen(file);
        if (protocollo)
            modale<FrmNumerazione>("FrmNumerazione",
                                   [](FrmNumerazione &n) { n.CmdConferma->click(); });
        // The first batch: the files' owner is a new author, which the program offers to make,
        // and their unit is new.
        if (!unita.isEmpty())
            domandePrimoArchivio(file.value(0), unita);
        premi("NUOVO");
        script().verify();
    }

    // The search dialog from the Search menu on its tab `scheda`, cleared, filled by `riempi`,
    // then Search; the result window it opened (the active one), nullptr when none came.
    ui::FormBase *cerca(int scheda, const std::function<void(FrmRicDoc &)> &riempi)
    {
        modale<FrmRicDoc>("FrmRicDoc", [scheda, riempi](FrmRicDoc &r) {
            r.CmdAzzera->click();
            r.SSTab1->setCurrentIndex(scheda);
            riempi(r);
            r.CmdOk->click();
        });
        ui::FormBase *prima = main_->ActiveForm();
        menu("MnuRicDocumenti");
        script().verify();
        ui::FormBase *dopo = main_->ActiveForm();
        EXPECT_NE(dopo, prima) << "no new result window";
        return dopo == prima ? nullptr : dopo;
    }
    // The documents of the folder `cartella`, searched from the first tab.
    ui::FormBase *cercaCartella(const QString &cartella)
    {
        return cerca(0, [cartella](FrmRicDoc &r) { r.TxtCartella->setText(cartella); });
    }

    // A workstation with no printer set up: the program's printer names nowhere to print.
    static void nessunaStampante()
    {
        QPrinter &stampante = ui::printer();
        stampante.setOutputFormat(QPrinter::PdfFormat);
        stampante.setOutputFileName(QString());
    }
    // File > Print with no printer set up (the print window of the active one, if any, answered
    // beforehand): the program says there is none and offers the print dialog; the user takes it
    // and chooses the PDF file `pdf`, which is printed into at once.
    void stampaSenzaStampante(const QString &pdf)
    {
        script().answerMsgBox(ui::vbYes).answerPrinterToFile(pdf);
        menu("MnuStampa");
        script().verify();
        const qsizetype n = script().shown().size();
        ASSERT_GE(n, 2);
        EXPECT_EQ(script().shown().at(n - 2).text, testo(80) + QStringLiteral("\n\n") + testo(88));
        EXPECT_EQ(script().last().kind, velmora::test::DialogKind::Printer);
        EXPECT_GT(QFileInfo(pdf).size(), 0);
    }

    // The details view, so that each document is one row.
    void dettagli()
    {
        if (explorer_->ModoCorrente() != VistaDettagli)
            premi("DETAIL");
    }

    FrmExplorer *explorer_ = nullptr;
};

} // namespace viaggi
