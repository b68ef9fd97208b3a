// The explorer's operations driven through the started program by the names of its controls and
// of the main window's menus: a batch over two volumes from the archive command, the tree menu and
// a desktop drop; document drops on the tree with the drop menu's move, copy, link and cancel;
// deleting with and without the file; indexing a selection and stopping it with Esc; the floating
// preview following the list. Each case checks the archive's rows and files afterwards.
#include "shell/tests/FinestraPrincipaleFixture.h"

#include "explorer/Archiviazione.h"
#include "explorer/FrmExplorer.h"
#include "explorer/FrmPreview.h"
#include "explorer/Postit.h"
#include "explorer/Sorgenti.h"
#include "explorer/Trascinamento.h"
#include "platform/system/Volumes.h"
#include "search/FrmQueryTv.h"
#include "search/ModQuery.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <memory>

using namespace finestra_principale_test;

namespace
{

class ExplorerComandi : public ProgrammaAvviato
{
protected:
    void SetUp() override
    {
        ProgrammaAvviato::SetUp();
        home = qEnvironmentVariable("VELMORA_DATA_HOME");
        // Two volumes of the workstation, each a folder of the test's data root.
        const QList<velmora::system::Volume> volumi =
            velmora::test::fixedVolumes(home, {QStringLiteral("VOLA"), QStringLiteral("VOLB")});
        velmora::system::setVolumeProvider([volumi] { return volumi; });

        principale = avvia();
        explorer = ui::Forms::loadedInstance<FrmExplorer>();
        ASSERT_NE(explorer, nullptr);
        explorer->resize(900, 600);

        // Two folders, one with a subfolder; volume A is a registered unit, B is not yet.
        QString tipo;
        ASSERT_TRUE(MainDb::NuovaCartella(fatture, tipo, QStringLiteral("Fatture")));
        ASSERT_TRUE(MainDb::NuovaCartella(lettere, tipo, QStringLiteral("Lettere")));
        marzo = MainDb::NuovaSottoCartella(QStringLiteral("Marzo"), tipo, fatture, true);
        ASSERT_GT(marzo, 0);
        ASSERT_GT(MainDb::NuovoAutore(explorer::NomeUtente()), 0);
        QString descrizione = QStringLiteral("Disco A");
        ASSERT_GT(MainDb::NuovoVolume(volumi[0].unit, QStringLiteral("VOLA"), descrizione,
                                      QStringLiteral("FI"), QStringLiteral("A"), 0),
                  0);
        explorer->AttivaExplorer();
        explorer->TreeView1->expandAll();
        // The details view, through the list's menu.
        voce("mnuIcDettagli")->trigger();
        ASSERT_EQ(explorer->ModoCorrente(), VistaDettagli);
    }
    void TearDown() override
    {
        velmora::system::setVolumeProvider({});
        ProgrammaAvviato::TearDown();
    }

    QString chiaveFatture() const { return QStringLiteral("CF") + fatture; }
    QString chiaveLettere() const { return QStringLiteral("CF") + lettere; }
    QString chiaveMarzo() const { return QStringLiteral("S%1").arg(marzo); }

    QString pieno(const QString &relativo) const { return home + QLatin1Char('/') + relativo; }
    QString file(const QString &relativo, const QByteArray &contenuto = "testo")
    {
        const QString percorso = pieno(relativo);
        QDir().mkpath(QFileInfo(percorso).path());
        QFile f(percorso);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenuto);
        return percorso;
    }
    QString immagine(const QString &relativo, QColor colore)
    {
        const QString percorso = pieno(relativo);
        QDir().mkpath(QFileInfo(percorso).path());
        QImage img(200, 100, QImage::Format_RGB32);
        img.fill(colore);
        EXPECT_TRUE(img.save(percorso));
        return percorso;
    }

    QTreeWidgetItem *nodo(const QString &chiave) const
    {
        QTreeWidgetItem *n = explorer->TrovaNodo(chiave);
        EXPECT_NE(n, nullptr) << chiave.toStdString();
        return n;
    }
    // Where a node shows in the tree's viewport (the tree is rebuilt when the catalogue changes).
    QPoint punto(const QString &chiave) const
    {
        explorer->TreeView1->expandAll();
        QTreeWidgetItem *n = nodo(chiave);
        explorer->TreeView1->scrollToItem(n);
        return explorer->TreeView1->visualItemRect(n).center();
    }
    // A drop on the tree at a node, as the system delivers one: enter, move, drop.
    bool lascia(const QString &chiave, QMimeData *dati)
    {
        return lascia(explorer->TreeView1->viewport(), punto(chiave), dati);
    }
    bool lascia(QWidget *vista, const QPoint &p, QMimeData *dati)
    {
        QDragEnterEvent entra(p, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, dati,
                              Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vista, &entra);
        QDragMoveEvent muovi(p, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, dati,
                             Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vista, &muovi);
        QDropEvent caduta(p, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, dati, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(vista, &caduta);
        eventi();
        return entra.isAccepted() && caduta.isAccepted();
    }
    void clic(const QString &chiave)
    {
        QTreeWidgetItem *n = nodo(chiave);
        explorer->TreeView1->setCurrentItem(n);
        explorer->TreeView1_NodeClick(n);
    }
    QStringList titoli() const
    {
        QStringList t;
        for (int i = 0; i < explorer->ListView1->topLevelItemCount(); ++i)
            t << explorer->ListView1->topLevelItem(i)->text(0);
        return t;
    }
    void seleziona(const QList<std::int32_t> &codici)
    {
        explorer->ListView1->clearSelection();
        for (const std::int32_t c : codici) {
            QTreeWidgetItem *v = explorer->VoceDocumento(c);
            ASSERT_NE(v, nullptr) << c;
            v->setSelected(true);
            explorer->ListView1->setCurrentItem(v, 0, QItemSelectionModel::NoUpdate);
        }
    }
    // Archives files into a node through the batch service (the set-up of the later tests).
    QList<std::int32_t> archivia(const QStringList &files, const QString &chiave)
    {
        const explorer::EsitoLotto e = explorer::InserimentoDoc(
            files, explorer::DestinazioneDaChiavi(chiave, QStringLiteral("Fatture")));
        EXPECT_EQ(e.archiviati, files.size());
        return e.codici;
    }
    // The pending window events, timers of zero included.
    static void eventi() { QTest::qWait(20); }
    // Answers the next pop-up menu with the main window's item `nome`, checking that the pop-up is
    // `menu`; any pop-up left open is closed, so the test never waits on one.
    void scegli(const char *menu, const char *nome)
    {
        QTimer::singleShot(0, principale, [this, menu, nome] {
            auto *aperto = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            EXPECT_EQ(aperto, principale->Sottomenu(QLatin1String(menu)));
            if (aperto)
                aperto->close();
            voce(nome)->trigger();
        });
    }

    static QVariant campo(const QString &sql, const QVariantList &p = {})
    {
        db::Recordset rs = MainDb::DbArchivio.OpenRecordset(sql, p, db::dbOpenSnapshot);
        return rs.EOF_() ? QVariant() : rs.value(0);
    }
    // Where a document is filed: "<cdprop>/<subfolder>".
    static QString posto(std::int32_t codice)
    {
        return campo("SELECT TRIM(cdprop) || '/' || sottocartella FROM Tdocumenti WHERE "
                     "coddocumento = ?",
                     {codice})
            .toString();
    }

    QString home;
    MdiMain *principale = nullptr;
    FrmExplorer *explorer = nullptr;
    QString fatture, lettere;
    std::int32_t marzo = 0;
};

TEST_F(ExplorerComandi, ABatchOverTwoVolumesKeepsEachFilesUnitByEveryRoad)
{
    const QString uno = file("VOLA/doc/uno.txt");
    const QString due = file("VOLB/lettere/due.txt");
    const QString tre = file("VOLB/tre.txt");
    const QString quattro = file("VOLA/quattro.txt");

    // The toolbar's archive command on a folder: its confirmation, the file dialog, then the
    // description of the new unit B.
    clic(chiaveFatture());
    script().answerMsgBox(ui::vbOK).answerOpen({uno, due}).answerInput("Disco B");
    explorer->Pulsante("NUOVO")->trigger();
    script().verify();
    EXPECT_EQ(script().shown().at(1).kind, velmora::test::DialogKind::Open);
    // The tree's menu on a subfolder: straight to the file dialog; B is known now.
    clic(chiaveMarzo());
    script().answerOpen({tre});
    voce("MnuNuovoDocumento")->trigger();
    script().verify();
    // Files dropped from the desktop on the other folder's node.
    {
        QMimeData dati;
        dati.setUrls({QUrl::fromLocalFile(quattro)});
        EXPECT_TRUE(lascia(chiaveLettere(), &dati));
    }
    // The node dropped on is the one shown.
    EXPECT_EQ(explorer->NodoSelezionato(), nodo(chiaveLettere()));
    EXPECT_EQ(titoli(), QStringList{"quattro"});

    struct Atteso {
        const char *titolo, *unita, *path, *cartella, *nome;
        QString posto;
    };
    for (const Atteso &a :
         {Atteso{"uno", "VOLA", "doc/uno.txt", "doc/", "uno.txt", fatture + "/0"},
          Atteso{"due", "VOLB", "lettere/due.txt", "lettere/", "due.txt", fatture + "/0"},
          Atteso{"tre", "VOLB", "tre.txt", "/", "tre.txt", fatture + "/" + QString::number(marzo)},
          Atteso{"quattro", "VOLA", "quattro.txt", "/", "quattro.txt", lettere + "/0"}}) {
        SCOPED_TRACE(a.titolo);
        const std::int32_t cod =
            campo("SELECT coddocumento FROM Tdocumenti WHERE titolo = ?", {a.titolo}).toInt();
        ASSERT_GT(cod, 0);
        EXPECT_EQ(campo("SELECT TRIM(d.label) FROM Tdocumenti t JOIN Tdevice d ON d.cdunita = "
                        "t.cdunita WHERE t.coddocumento = ?",
                        {cod})
                      .toString(),
                  a.unita);
        EXPECT_EQ(campo("SELECT path FROM Tdocumenti WHERE coddocumento = ?", {cod}).toString(),
                  a.path);
        EXPECT_EQ(campo("SELECT TRIM(p.percorso) || '|' || t.nomefile FROM TPathDocumenti t JOIN "
                        "Tpercorsi p ON p.cdpercorso = t.cdpercorso WHERE t.coddocumento = ?",
                        {cod})
                      .toString(),
                  QString::fromLatin1(a.cartella) + "|" + a.nome);
        EXPECT_EQ(posto(cod), a.posto);
    }
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdevice WHERE TRIM(descrizione) = 'Disco B'"), 1);
    clic(chiaveFatture());
    EXPECT_EQ(titoli(), (QStringList{"due", "uno"}));
    EXPECT_EQ(explorer->Pannello2->text(), "File : 2");
    EXPECT_EQ(explorer->Progresso->value(), 0);

    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti"), 4);
}

TEST_F(ExplorerComandi, ADocumentOfAResultTreeDroppedOnAFolderIsLinkedThere)
{
    const std::int32_t a = archivia({file("VOLA/a.txt", "primo")}, chiaveFatture()).value(0);
    ASSERT_GT(a, 0);
    Generiche::ModoRisultati = 1;
    ModQuery::MostraRisultati(ModQuery::InserisciInTemp(
        QStringLiteral("SELECT coddocumento FROM Tdocumenti WHERE coddocumento = ?"), {a}));
    auto *albero = dynamic_cast<FrmQueryTv *>(principale->ActiveForm());
    ASSERT_NE(albero, nullptr);
    // A group node carries nothing; the document's node carries its code.
    albero->Tree->setCurrentItem(albero->Tree->topLevelItem(0));
    EXPECT_EQ(albero->DatiTrascinamento(), nullptr);
    albero->Tree->setCurrentItem(albero->Nodo(QStringLiteral("D%1").arg(a)));
    std::unique_ptr<QMimeData> dati(albero->DatiTrascinamento());
    ASSERT_NE(dati, nullptr);
    EXPECT_TRUE(lascia(chiaveLettere(), dati.get()));
    EXPECT_EQ(
        conta("SELECT COUNT(*) FROM Tdocumenti WHERE TRIM(cdprop) = ? AND cdunita = -1", {lettere}),
        1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TLink WHERE cdpadre = ?", {a}), 1);
    EXPECT_TRUE(script().shown().isEmpty());
}

TEST_F(ExplorerComandi, OnTheRootEveryArchivingRoadRefusesBeforeItAsksAnything)
{
    // As the explorer opens, the root is the tree's node: each road shows its refusal alone.
    const QString uno = file("VOLA/uno.txt");
    QList<QUrl> tanti;
    for (int i = 0; i < 101; ++i)
        tanti << QUrl::fromLocalFile(uno);
    const struct {
        const char *strada;
        std::function<void()> avvia;
        int testo;
    } casi[] = {
        {"archive command", [this] { voce("MnuDocEsterno")->trigger(); }, 64},
        {"toolbar", [this] { explorer->Pulsante("NUOVO")->trigger(); }, 64},
        {"tree menu", [this] { voce("MnuNuovoDocumento")->trigger(); }, 64},
        {"a drop of 101 files",
         [&] {
             QMimeData dati;
             dati.setUrls(tanti);
             lascia("MASTER", &dati);
         },
         1059},
    };
    for (const auto &k : casi) {
        SCOPED_TRACE(k.strada);
        explorer->AttivaExplorer();
        ASSERT_EQ(explorer->NodoSelezionato(), nodo("MASTER"));
        script().clear();
        script().answerMsgBox(ui::vbOK);
        k.avvia();
        script().verify();
        ASSERT_EQ(script().shown().size(), 1);
        EXPECT_EQ(script().last().text, MainApi::Testo(k.testo));
    }
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti"), 0);
}

TEST_F(ExplorerComandi, TheTreesDeleteTakesSubfoldersAndSaysWhereFoldersAreDeleted)
{
    // A right click on each kind of node, its menu closed unused.
    struct Caso {
        QString chiave;
        bool abilitata;
        QString suggerimento;
    };
    for (const Caso &k :
         {Caso{"MASTER", false, {}}, Caso{chiaveFatture(), false, MainApi::Testo(69)},
          Caso{chiaveMarzo(), true, {}}, Caso{chiaveLettere(), false, MainApi::Testo(69)}}) {
        SCOPED_TRACE(k.chiave.toStdString());
        QTimer::singleShot(0, principale, [] {
            if (QWidget *menu = QApplication::activePopupWidget())
                menu->close();
        });
        QTest::mouseClick(explorer->TreeView1->viewport(), Qt::RightButton, {}, punto(k.chiave));
        QAction *elimina = voce("mnuEliminaCS");
        EXPECT_EQ(elimina->isEnabled(), k.abilitata);
        EXPECT_EQ(elimina->statusTip(), k.suggerimento);
        if (!k.suggerimento.isEmpty())
            EXPECT_EQ(elimina->toolTip(), k.suggerimento);
    }
    // The tree's menu shows an entry's hint when the pointer rests on it.
    EXPECT_TRUE(principale->Sottomenu(QStringLiteral("PopUpDue"))->toolTipsVisible());
}

TEST_F(ExplorerComandi, AfterARightClickOnAnotherFolderTheListsCommandsKeepToTheListedFolder)
{
    archivia({file("VOLA/l/base.txt")}, chiaveFatture());
    clic(chiaveFatture());
    // A right click on another folder selects it in the tree; its menu is closed unused.
    auto destro = [this] {
        QTimer::singleShot(0, principale, [] {
            if (QWidget *menu = QApplication::activePopupWidget())
                menu->close();
        });
        QTest::mouseClick(explorer->TreeView1->viewport(), Qt::RightButton, {},
                          punto(chiaveLettere()));
        ASSERT_EQ(explorer->NodoSelezionato(), nodo(chiaveLettere()));
    };
    destro();
    // Files dropped on the list go to the folder whose documents it shows.
    {
        QMimeData dati;
        dati.setUrls({QUrl::fromLocalFile(file("VOLA/l/nuovo.txt"))});
        QWidget *vista = explorer->ListView1->viewport();
        EXPECT_TRUE(lascia(vista, vista->rect().center(), &dati));
    }
    const std::int32_t nuovo =
        campo("SELECT coddocumento FROM Tdocumenti WHERE titolo = 'nuovo'").toInt();
    ASSERT_GT(nuovo, 0);
    EXPECT_EQ(posto(nuovo), fatture + "/0");
    EXPECT_EQ(titoli(), (QStringList{"base", "nuovo"}));
    // A delete reads the list again: the folder's, not the one right-clicked.
    destro();
    seleziona({nuovo});
    script().answerMsgBox(ui::vbNo);
    explorer->Pulsante("ELIMINA")->trigger();
    script().verify();
    EXPECT_EQ(titoli(), QStringList{"base"});
    EXPECT_EQ(explorer->NodoSelezionato(), nodo(chiaveFatture()));
}

TEST_F(ExplorerComandi, TheWebCaptureLogAfterAClickOnAnEmptyFolderArchivesWithoutAStopQuestion)
{
    // Two captured files for the folder itself (an empty group).
    const QString uno = file("VOLA/rete/uno.txt"), due = file("VOLA/rete/due.txt");
    {
        QFile log(explorer::PercorsoLogInternet());
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write((";" + uno + "\r\n;" + due + "\r\n").toLocal8Bit());
        log.close();
        QFile::setPermissions(log.fileName(), QFile::ReadOwner | QFile::WriteOwner);
    }
    // A click on the empty folder lists nothing; a right click on it opens the tree's menu,
    // whose web-capture entry archives the log.
    QWidget *vista = explorer->TreeView1->viewport();
    QTest::mouseClick(vista, Qt::LeftButton, {}, punto(chiaveLettere()));
    eventi();
    ASSERT_EQ(explorer->NodoSelezionato(), nodo(chiaveLettere()));
    ASSERT_EQ(explorer->ListView1->topLevelItemCount(), 0);
    // The list's loading ends with no stop request, also when it finds nothing.
    EXPECT_FALSE(explorer->Cancella);
    scegli("PopUpDue", "mnuInternet");
    QTest::mouseClick(vista, Qt::RightButton, {}, punto(chiaveLettere()));
    eventi();
    // Nothing is asked: no stop question (text 789), no messages.
    script().verify();
    EXPECT_TRUE(script().shown().isEmpty()) << script().last().text.toStdString();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti WHERE TRIM(cdprop) = ?", {lettere}), 2);
    EXPECT_FALSE(QFile::exists(explorer::PercorsoLogInternet()));
    EXPECT_EQ(titoli(), (QStringList{"due", "uno"}));
}

TEST_F(ExplorerComandi, ADropMovesCopiesOrLinksTheDocumentsDragged)
{
    const QList<std::int32_t> c = archivia(
        {file("VOLA/a.txt", "primo"), file("VOLA/b.txt", "secondo"), file("VOLA/c.txt", "terzo")},
        chiaveFatture());
    const std::int32_t a = c[0], b = c[1], terzo = c[2];
    const int documenti = conta("SELECT COUNT(*) FROM Tdocumenti");
    clic(chiaveFatture());
    ASSERT_EQ(titoli(), (QStringList{"a", "b", "c"}));

    // Dragged from another program's window (no source of ours): the left button links them,
    // whatever the list's selection.
    seleziona({terzo});
    {
        QMimeData dati;
        dati.setData("application/x-velmora-documenti",
                     QByteArray::number(a) + ' ' + QByteArray::number(b));
        Generiche::UltimoTastoMouse = 1;
        EXPECT_TRUE(lascia(chiaveLettere(), &dati));
    }
    EXPECT_EQ(
        conta("SELECT COUNT(*) FROM Tdocumenti WHERE TRIM(cdprop) = ? AND cdunita = -1", {lettere}),
        2);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TLink WHERE cdpadre IN (?, ?)", {a, b}), 2);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TPathDocumenti p JOIN Tdocumenti d ON d.coddocumento = "
                    "p.coddocumento WHERE d.cdunita = -1"),
              0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TLink WHERE cdpadre = ?", {terzo}), 0);
    EXPECT_EQ(explorer->NodoSelezionato(), nodo(chiaveLettere()));
    EXPECT_EQ(explorer->ListView1->topLevelItemCount(), 2);
    EXPECT_EQ(explorer->NodoEvidenziato(), nullptr);

    // Dragged from our own list: with the right button the drop menu chooses, with the left one
    // it is a move. The list's earlier selection (the third document) is never what acts; the
    // root is no target.
    const QString copia = pieno("VOLA/copia di a.txt");
    struct Caso {
        const char *voceMenu; // nullptr: the left button
        std::int32_t trascinato;
        QString bersaglio;
        QString postoAtteso; // where the dragged document is afterwards
        int nuovi;           // new document rows
    };
    for (const Caso &k :
         {Caso{"MnuPu7Annulla", a, chiaveMarzo(), fatture + "/0", 0},
          Caso{"MnuPu7Sposta", a, chiaveMarzo(), fatture + "/" + QString::number(marzo), 0},
          Caso{"mnuCopia", b, chiaveLettere(), fatture + "/0", 1},
          Caso{"MnuPu7Collega", b, chiaveMarzo(), fatture + "/0", 1},
          Caso{"MnuPu7Sposta", b, "MASTER", fatture + "/0", 0},
          Caso{nullptr, a, chiaveLettere(), lettere + "/0", 0}}) {
        SCOPED_TRACE(k.voceMenu ? k.voceMenu : "left button");
        const int prima = conta("SELECT COUNT(*) FROM Tdocumenti");
        clic(chiaveFatture());
        seleziona({terzo});
        if (k.voceMenu && QLatin1String(k.voceMenu) == QLatin1String("mnuCopia"))
            script().answerSave(copia);
        if (k.bersaglio == QLatin1String("MASTER"))
            script().answerMsgBox(ui::vbOK);
        if (k.voceMenu)
            scegli("MnuPopUp7", k.voceMenu);
        explorer->TreeView1_DragDrop(explorer->ListView1, {k.trascinato}, nodo(k.bersaglio),
                                     k.voceMenu ? 2 : 1);
        script().verify();
        if (k.bersaglio == QLatin1String("MASTER"))
            EXPECT_EQ(script().last().text, MainApi::Testo(1059));
        EXPECT_EQ(posto(k.trascinato), k.postoAtteso);
        EXPECT_EQ(posto(terzo), fatture + "/0");
        EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti"), prima + k.nuovi);
        // The target shows its documents, and no drop highlight is left.
        EXPECT_EQ(explorer->NodoSelezionato(), nodo(k.bersaglio));
        EXPECT_EQ(explorer->NodoEvidenziato(), nullptr);
        EXPECT_TRUE(explorer->Trascinati.isEmpty());
    }
    // The copy: its file holds the stored file's text, and it is a document of its own in the
    // target, on its unit, with its path.
    QFile f(copia);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("secondo"));
    const std::int32_t nuovo =
        campo("SELECT coddocumento FROM Tdocumenti WHERE path = 'copia di a.txt'").toInt();
    ASSERT_GT(nuovo, 0);
    EXPECT_EQ(posto(nuovo), lettere + "/0");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TPathDocumenti WHERE coddocumento = ?", {nuovo}), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TLink WHERE cdpadre = ?", {b}), 2);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti"), documenti + 4);

    // The list menu's link acts on the list's selection, into the highlighted node.
    clic(chiaveFatture());
    seleziona({b, terzo});
    explorer->ImpostaNodoEvidenziato(nodo(chiaveLettere()));
    voce("mnuCreacoll2")->trigger();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TLink WHERE cdpadre = ?", {terzo}), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TLink WHERE cdpadre = ?", {b}), 3);
    EXPECT_EQ(explorer->NodoSelezionato(), nodo(chiaveLettere()));
}

TEST_F(ExplorerComandi, DeletingAsksAboutTheFileAndTakesRowsIndexAndFile)
{
    const QStringList files{file("VOLA/d/uno.txt", "parole del primo"),
                            file("VOLA/d/due.txt", "parole del secondo"),
                            file("VOLA/d/tre.txt", "parole del terzo")};
    const QList<std::int32_t> c = archivia(files, chiaveFatture());
    clic(chiaveFatture());
    // Indexed first, so each delete takes its full-text entry too.
    ASSERT_TRUE(explorer->Pulsante("INDEXDOC")->isVisible());
    seleziona(c);
    explorer->Pulsante("INDEXDOC")->trigger();
    ASSERT_EQ(conta("SELECT COUNT(*) FROM TfullText"), 3);
    // A linked copy of the third, in the same folder.
    explorer::Collega({c[2]}, explorer::DestinazioneDaChiavi(chiaveFatture(), "Fatture"));
    const std::int32_t copia =
        campo("SELECT cdfiglio FROM TLink WHERE cdpadre = ?", {c[2]}).toInt();
    clic(chiaveFatture());

    struct Caso {
        const char *come;
        std::int32_t codice;
        int risposta; // to the file question; 0: none is asked
        bool righeVia, fileVia;
        QString file;
    };
    for (const Caso &k : {Caso{"ELIMINA", c[0], ui::vbCancel, false, false, files[0]},
                          Caso{"ELIMINA", c[0], ui::vbNo, true, false, files[0]},
                          Caso{"Delete", c[1], ui::vbYes, true, true, files[1]},
                          Caso{"ELIMINA", copia, 0, true, false, files[2]}}) {
        SCOPED_TRACE(k.risposta);
        seleziona({k.codice});
        script().clear();
        if (k.risposta != 0)
            script().answerMsgBox(k.risposta);
        if (QLatin1String(k.come) == QLatin1String("Delete")) {
            explorer->ListView1->setFocus();
            QTest::keyClick(explorer->ListView1, Qt::Key_Delete);
        } else {
            explorer->Pulsante(k.come)->trigger();
        }
        script().verify();
        if (k.risposta != 0)
            EXPECT_EQ(script().shown().value(0).text, MainApi::Testo(557));
        else
            EXPECT_TRUE(script().shown().isEmpty());
        EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti WHERE coddocumento = ?", {k.codice}),
                  k.righeVia ? 0 : 1);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM TPathDocumenti WHERE coddocumento = ?", {k.codice}),
                  k.righeVia || k.codice == copia ? 0 : 1);
        EXPECT_EQ(QFile::exists(k.file), !k.fileVia);
        EXPECT_EQ(explorer->VoceDocumento(k.codice) == nullptr, k.righeVia);
    }
    // The full-text entries went with their documents; the third keeps its file and entry.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TfullText"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TfullText WHERE coddocumento = ?", {c[2]}), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TLink"), 0);
    EXPECT_EQ(titoli(), QStringList{"tre"});
    EXPECT_EQ(explorer->Pannello2->text(), "File : 1");
}

TEST_F(ExplorerComandi, IndexingASelectionStopsOnEscAndGivesTheWindowsBack)
{
    QStringList files;
    for (int i = 0; i < 4; ++i)
        files << file(QStringLiteral("VOLA/i/f%1.txt").arg(i),
                      QByteArray("contenuto numero ") + QByteArray::number(i));
    const QList<std::int32_t> c = archivia(files, chiaveFatture());
    explorer::Collega({c[0]}, explorer::DestinazioneDaChiavi(chiaveFatture(), "Fatture"));
    clic(chiaveFatture());
    ASSERT_EQ(explorer->ListView1->topLevelItemCount(), 5);
    explorer->ListView1->setFocus();
    QWidget *centro = principale->centralWidget();

    // Esc pressed while the documents are added, where the user's key goes: to the main
    // window's focus, with the main window's area disabled.
    bool premuto = false;
    std::function<void()> attendi = [&] {
        if (!centro->isEnabled()) {
            QTest::keyClick(principale->windowHandle(), Qt::Key_Escape);
            premuto = true;
        } else {
            QTimer::singleShot(0, principale, attendi);
        }
    };
    QTimer::singleShot(0, principale, attendi);
    explorer->Selezionatutti();
    // The linked copy is refused with a line: the message file is offered at the end.
    script().answerMsgBox(ui::vbNo);
    explorer->Pulsante("INDEXDOC")->trigger();
    script().verify();
    EXPECT_EQ(script().last().text, MainApi::Testo(930));
    EXPECT_TRUE(premuto);
    EXPECT_TRUE(centro->isEnabled());
    EXPECT_FALSE(explorer->Cancella);
    // One indexed before the stop; it and the refused copy are deselected, the rest stay.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TfullText"), 1);
    const std::int32_t indicizzato = campo("SELECT coddocumento FROM TfullText").toInt();
    std::vector<std::int32_t> restanti;
    for (const std::int32_t k : c)
        if (k != indicizzato)
            restanti.push_back(k);
    std::vector<std::int32_t> selezionati = explorer->DocumentiSelezionati();
    std::sort(selezionati.begin(), selezionati.end());
    EXPECT_EQ(selezionati, restanti);

    // Again without a stop: every document, the one indexed before included; then the removal
    // takes two out.
    explorer->Selezionatutti();
    script().answerMsgBox(ui::vbNo);
    explorer->Pulsante("INDEXDOC")->trigger();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TfullText"), 4);
    EXPECT_TRUE(explorer->DocumentiSelezionati().empty());
    seleziona({c[1], c[2]});
    explorer->Pulsante("DELINDEX")->trigger();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TfullText WHERE coddocumento IN (?, ?)", {c[1], c[2]}),
              0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TfullText"), 2);
    EXPECT_TRUE(explorer->DocumentiSelezionati().empty());
}

TEST_F(ExplorerComandi, ThePreviewFollowsTheDocumentClickedInTheList)
{
    ASSERT_TRUE(Generiche::ThumbnailAttivi);
    const QList<std::int32_t> c =
        archivia({immagine("VOLA/p/blu.png", Qt::blue), immagine("VOLA/p/rosso.png", Qt::red)},
                 chiaveFatture());
    // The first has a stored thumbnail (green, so the store is told from the file); the second
    // none (the one stored at archiving is taken away), and is previewed from its file.
    ASSERT_TRUE(Postit::EliminaThumbnail(c[1]));
    QImage verde(300, 150, QImage::Format_RGB32);
    verde.fill(Qt::green);
    verde.save(pieno("verde.png"));
    ASSERT_TRUE(Postit::SalvaThumbnail(pieno("verde.png"), c[0], "blu"));
    clic(chiaveFatture());
    ASSERT_EQ(titoli(), (QStringList{"blu", "rosso"}));
    ASSERT_EQ(Generiche::CodDocumentoCorrente, c[0]);

    auto colore = [](FrmPreview *p) {
        const QImage &img = p->Lead1->Immagine;
        return img.isNull() ? QColor() : img.pixelColor(img.width() / 2, img.height() / 2);
    };
    QAction *pulsante = explorer->Pulsante("PREVIEW");
    pulsante->trigger();
    ASSERT_TRUE(pulsante->isChecked());
    FrmPreview *anteprima = ui::Forms::loadedInstance<FrmPreview>();
    ASSERT_NE(anteprima, nullptr);
    EXPECT_TRUE(anteprima->isVisible());
    EXPECT_EQ(colore(anteprima), QColor(Qt::green));

    // A click on a list item, in its title column.
    QTreeWidget *lista = explorer->ListView1;
    auto clicVoce = [&](std::int32_t codice) {
        const QRect riga = lista->visualItemRect(explorer->VoceDocumento(codice));
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, QPoint(10, riga.center().y()));
        eventi();
    };
    // The second: its file, with its title as caption.
    clicVoce(c[1]);
    EXPECT_EQ(Generiche::CodDocumentoCorrente, c[1]);
    EXPECT_EQ(colore(anteprima), QColor(Qt::red));
    EXPECT_EQ(anteprima->Caption(), "rosso");
    // Back on the first: its stored thumbnail again.
    clicVoce(c[0]);
    EXPECT_EQ(Generiche::CodDocumentoCorrente, c[0]);
    EXPECT_EQ(colore(anteprima), QColor(Qt::green));

    // Up: the preview goes; a click then shows nothing anywhere.
    pulsante->trigger();
    EXPECT_FALSE(pulsante->isChecked());
    EXPECT_EQ(ui::Forms::loadedInstance<FrmPreview>(), nullptr);
    clicVoce(c[1]);
    EXPECT_EQ(Generiche::CodDocumentoCorrente, c[1]);
    EXPECT_EQ(ui::Forms::loadedInstance<FrmPreview>(), nullptr);
    // Down again and the explorer closed: the preview goes with it.
    pulsante->trigger();
    ASSERT_NE(ui::Forms::loadedInstance<FrmPreview>(), nullptr);
    explorer->Unload();
    EXPECT_EQ(ui::Forms::loadedInstance<FrmPreview>(), nullptr);
}

} // namespace
