// The explorer as the journeys drive it: its tree, its list, its tool bar, drags from the list to
// the tree, and the few things most journeys do first (a folder, a batch of files).
#pragma once

#include "tests/journeys/Viaggio.h"

#include "explorer/FrmExplorer.h"
#include "protocol/FrmNumerazione.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QMouseEvent>
#include <QWindow>

namespace viaggi
{

class ViaggioExplorer : public Viaggio
{
protected:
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
        clic(t->viewport(), t->visualItemRect(n).center(), tasto, QStringLiteral("node ") + testo);
    }
    // A click on a document in the details view.
    void clicDocumento(const QString &titolo)
    {
        QTreeWidgetItem *v = documento(titolo);
        ASSERT_NE(v, nullptr) << titolo.toStdString();
        QTreeWidget *l = explorer_->ListView1;
        clic(l->viewport(), l->visualItemRect(v).center(), Qt::LeftButton,
             QStringLiteral("document ") + titolo);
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

    // Drags a document of the details view with `tasto` onto a node of the tree, as the mouse
    // does: press on the document, move past the drag distance, move over the node, release.
    void trascina(const QString &titolo, const QString &verso, Qt::MouseButton tasto)
    {
        QTreeWidgetItem *v = documento(titolo);
        QTreeWidgetItem *n = nodo(verso);
        ASSERT_TRUE(v && n) << titolo.toStdString() << " -> " << verso.toStdString();
        QTreeWidget *l = explorer_->ListView1;
        QTreeWidget *t = explorer_->TreeView1;
        const QPoint da = l->visualItemRect(v).center();
        QWindow *finestra = main_->windowHandle();
        ASSERT_NE(finestra, nullptr);
        const QPoint a = t->viewport()->mapTo(main_, t->visualItemRect(n).center());
        passo(QStringLiteral("drag %1 to %2").arg(titolo, verso), [&] {
            QTest::mousePress(l->viewport(), tasto, {}, da);
            // Once the drag runs, the mouse goes over the node and is released there.
            QTimer::singleShot(50, finestra, [finestra, a, tasto] {
                QTest::mouseMove(finestra, a);
                QTimer::singleShot(50, finestra, [finestra, a, tasto] {
                    QTest::mouseMove(finestra, a + QPoint(1, 0));
                    QTest::mouseRelease(finestra, tasto, {}, a + QPoint(1, 0));
                });
            });
            QMouseEvent mossa(QEvent::MouseMove, da + QPoint(30, 30),
                              l->viewport()->mapToGlobal(da + QPoint(30, 30)), Qt::NoButton,
                              tasto, {});
            QApplication::sendEvent(l->viewport(), &mossa);
            QTest::qWait(50);
        });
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
        clic(t->viewport(), t->visualItemRect(t->topLevelItem(0)).center(), Qt::LeftButton,
             QStringLiteral("root"));
        script().answerInput(nome);
        scegli("MnuNuovaCartella");
        clic(t->viewport(), t->visualItemRect(t->topLevelItem(0)).center(), Qt::RightButton,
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
        // The first batch: the files' owner is a new author, which the program offers to make,
        // and their unit is new.
        if (!unita.isEmpty())
            script().answerMsgBox(ui::vbYes).answerInput(unita);
        if (protocollo)
            modale<FrmNumerazione>("FrmNumerazione", [](FrmNumerazione &n) { n.CmdConferma->click(); });
        premi("NUOVO");
        script().verify();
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
