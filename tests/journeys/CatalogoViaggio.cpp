// The catalogue through the Tables menu's windows and their edit dialogs: a folder with two
// subfolders, two authors, a document type; then a document archived into a subfolder brings
// its storage unit into the unit list, and a bookmark is kept on it.
#include "tests/journeys/Viaggio.h"

#include "catalogue/FrmAutori.h"
#include "catalogue/FrmBookMark.h"
#include "catalogue/FrmCartelle.h"
#include "catalogue/FrmDevice.h"
#include "catalogue/FrmSCartella.h"
#include "catalogue/FrmTBookM.h"
#include "catalogue/FrmTipoDoc.h"
#include "catalogue/FrmgsAutori.h"
#include "catalogue/FrmgsCartella.h"
#include "catalogue/FrmgsTipoDoc.h"
#include "explorer/FrmExplorer.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QWindow>

using namespace viaggi;

namespace
{

class Tabelle : public Viaggio
{
protected:
    // Every cell of a list window's grid.
    static QStringList righe(ui::FormBase &f)
    {
        QStringList r;
        if (auto *g = f.widget()->findChild<QTableView *>(QStringLiteral("DbNominativi")))
            for (int i = 0; i < g->model()->rowCount(); ++i)
                for (int c = 0; c < g->model()->columnCount(); ++c)
                    r << g->model()->index(i, c).data().toString().trimmed();
        return r;
    }
    static int conta(const QString &sql)
    {
        db::Recordset rs = MainDb::DbArchivio.OpenRecordset(sql, {}, db::dbOpenSnapshot);
        return rs.value(0).toInt();
    }
    // Clicks the row of a list window's grid that shows `testo`.
    static void scegliRiga(ui::FormBase &f, const QString &testo)
    {
        auto *g = f.widget()->findChild<QTableView *>(QStringLiteral("DbNominativi"));
        ASSERT_NE(g, nullptr);
        for (int i = 0; i < g->model()->rowCount(); ++i)
            for (int c = 0; c < g->model()->columnCount(); ++c)
                if (g->model()->index(i, c).data().toString().trimmed() == testo) {
                    const QRect r = g->visualRect(g->model()->index(i, c));
                    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
                    return;
                }
        ADD_FAILURE() << "no row " << testo.toStdString();
    }
    static QTreeWidgetItem *trova(QTreeWidget *t, const QString &testo)
    {
        for (QTreeWidgetItemIterator it(t); *it; ++it)
            if ((*it)->text(0).trimmed() == testo)
                return *it;
        return nullptr;
    }
};

} // namespace

TEST_P(Tabelle, FoldersSubfoldersAuthorsTypesUnitsAndABookmark)
{
    avvia();
    ASSERT_NE(main_, nullptr);

    // --- A folder, through the folder list and its edit dialog; then two subfolders through
    // the subfolder window the list opens on it.
    QStringList cartelle;
    modale<FrmCartelle>("FrmCartelle", [&](FrmCartelle &l) {
        modale<FrmgsCartella>("FrmgsCartella", [&](FrmgsCartella &d) {
            d.TxtRagSoc->setText(QStringLiteral("Fatture"));
            d.CmdOk->click();
        });
        l.CmdAggiungi->click();
        cartelle = righe(l);
        scegliRiga(l, QStringLiteral("Fatture"));
        modale<FrmSCartella>("FrmSCartella", [&](FrmSCartella &s) {
            QTreeWidgetItem *f = trova(s.TreeView1, QStringLiteral("Fatture"));
            ASSERT_NE(f, nullptr);
            s.TreeView1->setCurrentItem(f);
            script().answerInput(QStringLiteral("2023"));
            s.CmdAggiungi->click();
            s.TreeView1->setCurrentItem(f);
            script().answerInput(QStringLiteral("2024"));
            s.CmdAggiungi->click();
            EXPECT_EQ(f->childCount(), 2);
            s.CmdAnnulla->click();
        });
        l.cmdSottoCart->click();
        l.CmdAnnulla->click();
    });
    menu("MnuCartelle");
    script().verify();
    EXPECT_TRUE(cartelle.contains(QStringLiteral("Fatture"))) << cartelle.join(u',').toStdString();
    EXPECT_EQ(
        conta(QStringLiteral("SELECT COUNT(*) FROM Tnomi WHERE TRIM(descrizione) = 'Fatture'")), 1);
    EXPECT_EQ(conta(QStringLiteral(
                  "SELECT COUNT(*) FROM TSottoCartella WHERE descrizione IN ('2023', '2024')")),
              2);

    // --- Two authors.
    QStringList autori;
    modale<FrmAutori>("FrmAutori", [&](FrmAutori &l) {
        for (const char *nome : {"Rossi Mario", "Bianchi Anna"}) {
            modale<FrmgsAutori>("FrmgsAutori", [nome](FrmgsAutori &d) {
                d.TxtAutore->setText(QString::fromLatin1(nome));
                d.CmdOk->click();
            });
            l.CmdAggiungi->click();
        }
        autori = righe(l);
        l.CmdAnnulla->click();
    });
    menu("MnuAutori");
    script().verify();
    EXPECT_TRUE(autori.contains(QStringLiteral("Rossi Mario"))) << autori.join(u',').toStdString();
    EXPECT_TRUE(autori.contains(QStringLiteral("Bianchi Anna")));

    // --- A document type: the dialog stays open for the next one until Esci.
    QStringList tipi;
    modale<FrmTipoDoc>("FrmTipoDoc", [&](FrmTipoDoc &l) {
        modale<FrmgsTipoDoc>("FrmgsTipoDoc", [](FrmgsTipoDoc &d) {
            d.TxtShDescrizione->setText(QStringLiteral("FATT"));
            d.TxtDescrizione->setText(QStringLiteral("Fattura passiva"));
            d.CmdOk->click();
            d.CmdEsci->click();
        });
        l.CmdAggiungi->click();
        tipi = righe(l);
        l.CmdAnnulla->click();
    });
    menu("MnuTipodocumenti");
    script().verify();
    EXPECT_TRUE(tipi.contains(QStringLiteral("FATT"))) << tipi.join(u',').toStdString();

    // --- The explorer's tree shows the new folder and its subfolders.
    auto *explorer = forma<FrmExplorer>();
    ASSERT_NE(explorer, nullptr);
    QTreeWidgetItem *fatture = trova(explorer->TreeView1, QStringLiteral("Fatture"));
    ASSERT_NE(fatture, nullptr);
    explorer->TreeView1->expandAll();
    QTreeWidgetItem *sotto = trova(explorer->TreeView1, QStringLiteral("2023"));
    ASSERT_NE(sotto, nullptr);

    // --- A document archived into subfolder 2023 from the tree's pop-up: its storage unit is
    // registered on the way.
    const QString documento = percorso(QStringLiteral("nota.txt"));
    {
        QFile f(documento);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Una nota di prova\n");
    }
    QTreeWidget *albero = explorer->TreeView1;
    clic(albero->viewport(), punto(albero, sotto), Qt::LeftButton,
         QStringLiteral("subfolder 2023"));
    // The file's owner is a new author: the program offers to make it.
    script().answerOpen({documento});
    const QString disco = domandePrimoArchivio(documento, QStringLiteral("Disco di prova"));
    scegli("MnuNuovoDocumento");
    clic(albero->viewport(), punto(albero, sotto), Qt::RightButton,
         QStringLiteral("subfolder 2023, pop-up"));
    scelto("MnuNuovoDocumento");
    script().verify();
    ASSERT_EQ(explorer->ListView1->topLevelItemCount(), 1);
    EXPECT_EQ(explorer->ListView1->topLevelItem(0)->text(0), QStringLiteral("nota"));

    // The unit list shows the unit.
    QStringList unita;
    modale<FrmDevice>("FrmDevice", [&](FrmDevice &l) {
        unita = righe(l);
        l.CmdAnnulla->click();
    });
    menu("MnuDevice");
    script().verify();
    EXPECT_TRUE(unita.contains(disco)) << unita.join(u',').toStdString();

    // --- A bookmark on the document: click it in the list, then the bookmark window.
    QTreeWidgetItem *voce = explorer->ListView1->topLevelItem(0);
    explorer->CambiaVista(VistaDettagli);
    clic(explorer->ListView1->viewport(), punto(explorer->ListView1, voce), Qt::LeftButton,
         QStringLiteral("document nota"));
    ASSERT_NE(Generiche::CodDocumentoCorrente, 0);
    const int segnalibriPrima = conta(QStringLiteral("SELECT COUNT(*) FROM bookm"));
    int segnalibri = 0;
    modale<FrmBookMark>("FrmBookMark", [&](FrmBookMark &b) {
        b.TxtBookMark->setText(QStringLiteral("Da pagare"));
        b.CmdAggiungi->click();
        segnalibri = b.DbGridBook->model()->rowCount();
        b.CmdEsci->click();
    });
    menu("MnuSegnalibro");
    script().verify();
    EXPECT_EQ(segnalibri, segnalibriPrima + 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM bookm")), segnalibriPrima + 1);
}

INSTANTIATE_TEST_SUITE_P(Lingue, Tabelle, lingueEMotori(), nomeLingua);

namespace
{

// The edit dialogs typed into as a user types: keys go to the window, and so to whichever box has
// the cursor when the dialog opens.
class TabelleDaTastiera : public Tabelle
{
protected:
    static void scrivi(ui::FormBase &f, const QString &testo)
    {
        QWindow *finestra = f.outerWindow()->windowHandle();
        ASSERT_NE(finestra, nullptr);
        for (const QChar c : testo)
            QTest::keyClick(finestra, c.toLatin1());
        QTest::keyClick(finestra, Qt::Key_Return);
    }
};

} // namespace

TEST_P(TabelleDaTastiera, ANewAuthorAndANewFolderTypedWithTheKeyboardAreStored)
{
    avvia();
    // Tables > Authors, Add: the name typed, Enter.
    modale<FrmAutori>("FrmAutori", [this](FrmAutori &l) {
        modale<FrmgsAutori>("FrmgsAutori",
                            [](FrmgsAutori &d) { scrivi(d, QStringLiteral("Bruno Neri")); });
        clicca(l.CmdAggiungi, QStringLiteral("authors: Add"));
        clicca(l.CmdAnnulla, QStringLiteral("authors: close"));
    });
    menu("MnuAutori");
    script().verify();
    EXPECT_EQ(conta(QStringLiteral(
                  "SELECT COUNT(*) FROM TAutori WHERE TRIM(descrizione) = 'Bruno Neri'")),
              1);
    // Tables > Folders, Add: the same.
    modale<FrmCartelle>("FrmCartelle", [this](FrmCartelle &l) {
        modale<FrmgsCartella>("FrmgsCartella",
                              [](FrmgsCartella &d) { scrivi(d, QStringLiteral("Preventivi")); });
        clicca(l.CmdAggiungi, QStringLiteral("folders: Add"));
        clicca(l.CmdAnnulla, QStringLiteral("folders: close"));
    });
    menu("MnuCartelle");
    script().verify();
    EXPECT_EQ(
        conta(QStringLiteral("SELECT COUNT(*) FROM Tnomi WHERE TRIM(descrizione) = 'Preventivi'")),
        1);
}

INSTANTIATE_TEST_SUITE_P(Lingue, TabelleDaTastiera, lingueInCartella(), nomeLingua);
