// The list of archived documents: its keys and "DEFAULT" nodes, documents without subfolder in
// two folders, a double click that opens a document and a drop on the explorer's tree that links
// it; and the scan popup's place at 15 twips a pixel.
#include "intake/tests/IntakeFixture.h"

#include "access/StatoAccesso.h"
#include "common/Trascinamento.h"
#include "explorer/FrmExplorer.h"
#include "intake/FrmStory.h"
#include "intake/frmWizardPopup.h"

#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QTreeWidget>

using namespace intake_test;

namespace
{

// The tests fill the tree through InsInTree and then look nodes up by key. A key is the node's own
// letter and code followed by those of the levels above it, such as T3;C7;S12; for type 3 in
// folder 7 and subfolder 12. Document nodes need only their own code, as in D101;.
class Storia : public FixtureIntake
{
protected:
    FrmStory *storia() { return ui::Forms::instance<FrmStory>(); }
    // Keys come back in tree order, so comparing the lists checks the order of the children as
    // well as their presence. The node must not be null.
    static QStringList figli(const QTreeWidgetItem *n)
    {
        QStringList k;
        for (int i = 0; i < n->childCount(); ++i)
            k << FrmStory::Chiave(n->child(i));
        return k;
    }
};

TEST_F(Storia, ChiaviENodiDefault)
{
    FrmStory *s = storia();
    EXPECT_EQ(s->Caption(), MainApi::Testo(247));
    // The two calls differ only in the document, so they must share the folder, subfolder and type
    // nodes and leave D101; and D102; side by side.
    s->InsInTree("Fatture", "7", "Marzo", 12, "pdf", 3, "Fattura 1", 101);
    s->InsInTree("Fatture", "7", "Marzo", 12, "pdf", 3, "Fattura 2", 102);
    s->InsInTree("DEFAULT", "0", "DEFAULT", 0, "DEFAULT", 0, "Senza nulla", 103);
    // Folder B without subfolder after folder A without subfolder: each under its own folder.
    s->InsInTree("Lettere", "8", "DEFAULT", 0, "txt", 4, "Lettera", 104);

    const QTreeWidgetItem *radice = s->Nodo("R");
    ASSERT_NE(radice, nullptr);
    // Folders stand in the order of first insertion, 7, 0, 8, not in the order of their codes.
    EXPECT_EQ(figli(radice), (QStringList{"C7;", "C0;", "C8;"}));
    EXPECT_EQ(figli(s->Nodo("C7;")), QStringList{"S12;C7;"});
    EXPECT_EQ(figli(s->Nodo("S12;C7;")), QStringList{"T3;C7;S12;"});
    EXPECT_EQ(figli(s->Nodo("T3;C7;S12;")), (QStringList{"D101;", "D102;"}));
    // Subfolder code 0 occurs under both folder 0 and folder 8; the folder part of the key keeps
    // S0;C0; and S0;C8; apart.
    EXPECT_EQ(figli(s->Nodo("C8;")), QStringList{"S0;C8;"});
    EXPECT_EQ(figli(s->Nodo("S0;C8;")), QStringList{"T4;C8;S0;"});
    EXPECT_EQ(s->Nodo("D104;")->parent()->parent()->parent(), s->Nodo("C8;"));
    for (const char *k : {"C0;", "S0;C0;", "T0;C0;S0;"})
        EXPECT_EQ(s->Nodo(k)->text(0), QStringLiteral("DEFAULT")) << k;
    EXPECT_EQ(s->Nodo("D103;")->text(0), QStringLiteral("Senza nulla"));
}

TEST_F(Storia, IlDoppioClicApreSoloUnDocumento)
{
    QStringList aperti;
    Accesso::strade().ApriImmagine = [&](const QString &, const QString &f, int, int) {
        aperti << f;
    };
    // Both ways of opening a document are replaced by recorders, so no other program starts. 42
    // counts as success because ShellExecute reports errors with values up to 32.
    Accesso::strade().ShellExecute = [&](const QString &f, const QString &) {
        aperti << f;
        return 42;
    };
    registraUnita();
    intake::DatiIntake d;
    d.Percorso = pieno(QStringLiteral("lettera.txt"));
    d.Titolo = QStringLiteral("Lettera");
    intake::StatoIntake stato;
    ASSERT_TRUE(intake::Controlla(d, stato, false));
    const std::int32_t cod = intake::Acquisisci(d, stato, 0);
    ASSERT_GT(cod, 0);

    FrmStory *s = storia();
    s->InsInTree("DEFAULT", "0", "DEFAULT", 0, "DEFAULT", 0, "Lettera", cod);
    // The nodes above the document come first and must open nothing, so the single entry expected
    // later can only come from the document itself.
    for (const QString &k :
         {QStringLiteral("R"), QStringLiteral("C0;"), QStringLiteral("T0;C0;S0;")}) {
        s->Tv->setCurrentItem(s->Nodo(k));
        s->Tv_DblClick();
    }
    EXPECT_TRUE(aperti.isEmpty());
    s->Tv->setCurrentItem(s->Nodo(QStringLiteral("D%1;").arg(cod)));
    s->Tv_DblClick();
    script().verify();
    ASSERT_EQ(aperti.size(), 1);
    EXPECT_TRUE(aperti[0].endsWith(QStringLiteral("/lettera.txt"))) << aperti[0].toStdString();
}

TEST_F(Storia, UnDocumentoTrascinatoSullAlberoDellExplorerVieneCollegato)
{
    registraUnita();
    catalogo();
    intake::DatiIntake d = datiDocumento(pieno(QStringLiteral("verbale.txt")));
    intake::StatoIntake stato;
    ASSERT_TRUE(intake::Controlla(d, stato, false));
    const std::int32_t cod = intake::Acquisisci(d, stato, 0);
    ASSERT_GT(cod, 0);
    MainDb::SpazioLavoro.BeginTrans();
    QString cdprop, tipo;
    // NuovaCartella fills cdprop and tipo, which together form the explorer's key: tipo F with
    // cdprop 7 would give CF7.
    MainDb::NuovaCartella(cdprop, tipo, QStringLiteral("Archivio"));
    MainDb::SpazioLavoro.CommitTrans();

    FrmStory *s = storia();
    s->InsInTree("Contratti", stato.CodiceCartella, "Affitti", stato.CodiceSottoCartella, "txt",
                 stato.CodiceTipoDocumento, "Verbale", cod);
    s->Tv->setCurrentItem(s->Nodo(QStringLiteral("D%1;").arg(cod)));
    QMimeData *mime = s->DatiTrascinamento();
    ASSERT_NE(mime, nullptr);

    auto *e = ui::Forms::instance<FrmExplorer>();
    e->Show();
    QTreeWidgetItem *nodo = e->TrovaNodo(QStringLiteral("C") + tipo + cdprop);
    ASSERT_NE(nodo, nullptr);
    // An item under a collapsed parent has no visible rectangle, so every ancestor is expanded
    // before the drop point is computed.
    for (QTreeWidgetItem *p = nodo->parent(); p; p = p->parent())
        p->setExpanded(true);
    e->TreeView1->scrollToItem(nodo);
    QCoreApplication::processEvents();
    // visualItemRect works in viewport coordinates, which is why the events below go to the
    // viewport and not to the tree widget.
    const QPoint punto = e->TreeView1->visualItemRect(nodo).center();
    ASSERT_EQ(e->TreeView1->itemAt(punto), nodo);
    // The drag enters the tree, then is dropped on the folder.
    QDragEnterEvent entrata(punto, Qt::LinkAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(e->TreeView1->viewport(), &entrata);
    QDropEvent rilascio(punto, Qt::LinkAction, mime, Qt::LeftButton, Qt::NoModifier);
    rilascio.setDropAction(Qt::LinkAction);
    QCoreApplication::sendEvent(e->TreeView1->viewport(), &rilascio);
    const bool preso = rilascio.isAccepted();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    script().verify();
    EXPECT_TRUE(preso);
    // The folder was created empty in this test, so the one row found there comes from the drop.
    EXPECT_EQ(
        conta("SELECT COUNT(*) FROM Tdocumenti WHERE cdprop = ? AND tipoprop = ?", {cdprop, tipo}),
        1)
        << "a linked copy in the folder it was dropped on";
    // Drag and drop events only borrow the mime data, so the test frees it after the last use.
    delete mime;
}

TEST(PopupScansione, StaAlBordoDestroA15TwipsPerPixel)
{
    auto *p = ui::Forms::instance<frmWizardPopup>();
    p->StayOnTop();
    const QRect schermo = QGuiApplication::primaryScreen()->geometry();
    const QRect g = p->geometry();
    EXPECT_EQ(g.top(), 22);
    EXPECT_EQ(g.size(), QSize(179, 176));
    // Left plus width is used because QRect::right() is one pixel less, for historical reasons.
    EXPECT_EQ(g.left() + g.width(), schermo.width());
    EXPECT_EQ(p->Caption(), MainApi::Testo(162));
    EXPECT_TRUE(p->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(p->testAttribute(Qt::WA_ShowWithoutActivating));
    ui::Forms::reset();
}

} // namespace
