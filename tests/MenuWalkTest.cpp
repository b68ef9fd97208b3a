// Every entry of the main window's menus, toolbar buttons and pop-up menus, walked on a small
// archive with a document selected in the explorer (and an image window open for the image
// commands). Each entry a user can choose opens a real window or does its work, with the questions
// it asks answered and no other message.
#include "shell/tests/FinestraPrincipaleFixture.h"

#include "access/FrmGsDocum.h"
#include "access/StatoAccesso.h"
#include "catalogue/FrmAutori.h"
#include "catalogue/FrmBookMark.h"
#include "catalogue/FrmCartelle.h"
#include "catalogue/FrmDevice.h"
#include "catalogue/FrmSCartella.h"
#include "catalogue/FrmTBookM.h"
#include "catalogue/FrmTipoDoc.h"
#include "database/ArchivioServer.h"
#include "explorer/Archiviazione.h"
#include "explorer/FrmExplorer.h"
#include "imaging/DialoghiImmagine.h"
#include "imaging/LEAD.h"
#include "imaging/Viewer.h"
#include "imaging/frmToolbar.h"
#include "imaging/tests/ImmaginiProva.h"
#include "intake/WizardScanner.h"
#include "platform/image/ImageControl.h"
#include "platform/image/ImageView.h"
#include "platform/system/Volumes.h"
#include "platform/ui/Screen.h"
#include "printouts/frmBigFoot.h"
#include "search/FrmGrid.h"
#include "search/FrmOpzVis.h"
#include "search/FrmQueryTv.h"
#include "search/FrmRicDoc.h"
#include "shell/FrmImpostazioni.h"
#include "shell/ImmagineToolbar.h"
#include "shell/frmPostit.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

using namespace finestra_principale_test;

namespace
{

// Entries no user reaches: hidden for good, without a command, or in a menu that is never shown.
const char *const kMaiMostrate[] = {
    "MnuSelezPeriferica", "MnuLstVolumi",     "MnuAcqLista",      "MnuImmagineUndo",
    "MnuUpgrade",         "MnuOttimizza",     "MnuLente",         "ColorStretchIntensity",
    "ColorDetect",        "ColorFill",        "ColorSeparate(0)", "ColorSeparate(1)",
    "ColorSeparate(2)",   "ColorSeparate(3)", "ColorSeparate(4)", "MnuCambiaNome",
    "MnuTabella",         "MnuTaglia",        "MnuIncolla",       "mnuCreacoll2",
    "MnuAcqScanner",      "MnuAcqScanMulti",
};

// Where an entry is walked: the explorer active with the printout of folder "Fatture" selected;
// an image window of three pages active; the settings form with the current archive selected in
// its list; no window open in the main window (the maintenance commands want the archive for
// themselves).
enum class Dove { Explorer, Immagine, Impostazioni, Nessuna };

// Answers the next modal window `nome` by closing it; `controlla` runs on it first.
void modale(const char *nome, std::function<void(ui::FormBase &)> controlla = {})
{
    script().answerModal(QString::fromLatin1(nome), [controlla](ui::FormBase &f) {
        if (controlla)
            controlla(f);
        if (f.isLoaded() && f.Visible())
            f.Hide();
    });
}
void mostrata(const char *nome)
{
    EXPECT_EQ(script().last().kind, velmora::test::DialogKind::Modal);
    EXPECT_EQ(script().last().name, QString::fromLatin1(nome));
}
void detto(int id)
{
    EXPECT_EQ(script().last().text, MainApi::Testo(id));
}
template <class T> void aperta()
{
    T *f = ui::Forms::loadedInstance<T>();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Visible());
}

class Camminata;

struct Passo {
    const char *voce; // an entry's name, or "Toolbar1(n)" for a toolbar button
    Dove dove;
    // How the user reaches it when it is in a pop-up menu (a right click, a drop); empty for an
    // entry of the menu bar or a button, which is clicked.
    std::function<void(Camminata &)> apri;
    // The scripted answers to the questions it asks.
    std::function<void(Camminata &)> prima;
    // What shows that it did its work.
    std::function<void(Camminata &)> dopo;
    // The window the pop-up belongs to, opened first (its opening lets events run).
    std::function<void(Camminata &)> prepara = {};
};

class Camminata : public ProgrammaAvviato
{
public:
    void SetUp() override
    {
        ProgrammaAvviato::SetUp();
        home = qEnvironmentVariable("VELMORA_DATA_HOME");
        const QList<velmora::system::Volume> volumi =
            velmora::test::fixedVolumes(home, {QStringLiteral("VOLA")});
        velmora::system::setVolumeProvider([volumi] { return volumi; });
        principale = avvia();
        // The desktop's programs are recorded, not started: set after the start-up, which
        // installs the program's own roads.
        Accesso::strade().ShellExecute = [this](const QString &percorso, const QString &verbo) {
            desktop << verbo + QLatin1Char(' ') + percorso;
            return 42;
        };
        Accesso::strade().Avvia = [this](const QString &programma, const QStringList &argomenti) {
            desktop << programma + QLatin1Char(' ') + argomenti.join(QLatin1Char(' '));
            return true;
        };
        Generiche::ThumbnailAttivi = true;
        explorer = ui::Forms::loadedInstance<FrmExplorer>();
        ASSERT_NE(explorer, nullptr);
        explorer->resize(900, 600);

        QString tipo;
        ASSERT_TRUE(MainDb::NuovaCartella(fatture, tipo, QStringLiteral("Fatture")));
        marzo = MainDb::NuovaSottoCartella(QStringLiteral("Marzo"), tipo, fatture, true);
        ASSERT_GT(marzo, 0);
        ASSERT_GT(MainDb::NuovoAutore(explorer::NomeUtente()), 0);
        QString descrizione = QStringLiteral("Disco A");
        ASSERT_GT(MainDb::NuovoVolume(volumi[0].unit, QStringLiteral("VOLA"), descrizione,
                                      QStringLiteral("FI"), QStringLiteral("A"), 0),
                  0);
        // A printout, a picture and a letter to drag.
        const QString stampa = file("VOLA/stampa.txt", "Fattura n. 1\r\nTotale 100\r\n");
        const QString foto = home + QStringLiteral("/VOLA/foto.png");
        ASSERT_TRUE(immagini_prova::scrivi(foto, immagini_prova::disegno(60, 40, 24), 75));
        const QString lettera = file("VOLA/lettera.txt", "Caro cliente");
        const explorer::EsitoLotto e = explorer::InserimentoDoc(
            {stampa, foto, lettera},
            explorer::DestinazioneDaChiavi(chiaveFatture(), QStringLiteral("Fatture")));
        ASSERT_EQ(e.archiviati, 3);
        documentoStampa = e.codici[0];
        documentoFoto = e.codici[1];
        documentoLettera = e.codici[2];
        MainDb::DbArchivio.Execute(
            QStringLiteral("UPDATE Tdocumenti SET provenienza = 'PRAXO' WHERE coddocumento = ?"),
            {documentoStampa}, db::dbFailOnError);
        explorer->AttivaExplorer();
        explorer->TreeView1->expandAll();
        principale->mnuIcDettagli_Click();

        ASSERT_TRUE(dir.isValid());
        tre = dir.filePath(QStringLiteral("tre.tif"));
        ASSERT_TRUE(immagini_prova::tiffTrePagine(tre));
    }

    void TearDown() override
    {
        velmora::system::setVolumeProvider({});
        ProgrammaAvviato::TearDown();
    }

    static int righe(const QString &sql, const QVariantList &parametri = {})
    {
        return conta(sql, parametri);
    }
    static void esegui(const QString &sql) { MainDb::DbArchivio.Execute(sql, db::dbFailOnError); }
    // The pre-mastering list's rows of one document.
    static int inElenco(std::int32_t codice)
    {
        db::Recordset rs = MainDb::DbAppoggio.OpenRecordset(
            QStringLiteral("SELECT COUNT(*) FROM EXPORT WHERE coddocumento = ?"),
            QVariantList{codice}, db::dbOpenSnapshot);
        return rs.value(0).toInt();
    }

    QString chiaveFatture() const { return QStringLiteral("CF") + fatture; }
    QString chiaveMarzo() const { return QStringLiteral("S%1").arg(marzo); }

    QString file(const QString &relativo, const QByteArray &contenuto)
    {
        const QString percorso = home + QLatin1Char('/') + relativo;
        QDir().mkpath(QFileInfo(percorso).path());
        QFile f(percorso);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenuto);
        return percorso;
    }

    QTreeWidgetItem *nodo(const QString &chiave) const
    {
        explorer->TreeView1->expandAll();
        QTreeWidgetItem *n = explorer->TrovaNodo(chiave);
        EXPECT_NE(n, nullptr) << qPrintable(chiave);
        return n;
    }

    // The explorer active in the details view, folder "Fatture" listed and `codice` the
    // selected, current document.
    void inExplorer(std::int32_t codice = 0)
    {
        if (!explorer) {
            explorer = ui::Forms::instance<FrmExplorer>();
            explorer->Show();
            explorer->resize(900, 600);
        }
        explorer->SetFocus();
        explorer->CambiaVista(VistaDettagli);
        QTreeWidgetItem *n = nodo(chiaveFatture());
        explorer->TreeView1->setCurrentItem(n);
        explorer->TreeView1_NodeClick(n);
        seleziona(codice ? codice : documentoStampa);
    }
    void seleziona(std::int32_t codice)
    {
        explorer->ListView1->clearSelection();
        QTreeWidgetItem *v = explorer->VoceDocumento(codice);
        ASSERT_NE(v, nullptr) << codice;
        v->setSelected(true);
        explorer->ListView1->setCurrentItem(v, 0, QItemSelectionModel::NoUpdate);
        Generiche::CodDocumentoCorrente = codice;
    }

    // An image window on the three-page picture, the active one.
    Viewer *inImmagine()
    {
        if (!viewer) {
            long pagina = 1;
            LEAD::ApriImmagine(QStringLiteral("Tre pagine"), tre, 3, pagina);
            viewer = LEAD::FinestraAttiva();
        }
        EXPECT_NE(viewer, nullptr);
        if (viewer)
            viewer->SetFocus();
        return viewer;
    }

    // The settings form shown, the current archive selected in its list.
    FrmImpostazioni *inImpostazioni()
    {
        auto *f = ui::Forms::instance<FrmImpostazioni>();
        f->Show();
        f->SetFocus();
        if (f->ListView1->topLevelItemCount() > 0) {
            QTreeWidgetItem *primo = f->ListView1->topLevelItem(0);
            f->ListView1->setCurrentItem(primo);
            primo->setSelected(true);
        }
        return f;
    }

    // A right click on the tree at a node.
    void destroSuNodo(const QString &chiave)
    {
        QTreeWidgetItem *n = nodo(chiave);
        explorer->TreeView1->scrollToItem(n);
        const QPoint p = explorer->TreeView1->visualItemRect(n).center();
        QTest::mousePress(explorer->TreeView1->viewport(), Qt::RightButton, {}, p);
        QTest::mouseRelease(explorer->TreeView1->viewport(), Qt::RightButton, {}, p);
    }
    // A right click on the active result tree at the node of document `codice`.
    void destroSuAlbero(std::int32_t codice)
    {
        auto *a = dynamic_cast<FrmQueryTv *>(principale->ActiveForm());
        ASSERT_NE(a, nullptr);
        QTreeWidgetItem *n = a->Nodo(QStringLiteral("D%1").arg(codice));
        ASSERT_NE(n, nullptr);
        a->Tree->scrollToItem(n);
        a->Tree->setCurrentItem(n);
        const QPoint p = a->Tree->visualItemRect(n).center();
        QTest::mousePress(a->Tree->viewport(), Qt::RightButton, {}, p);
        QTest::mouseRelease(a->Tree->viewport(), Qt::RightButton, {}, p);
    }
    // A right click on the list, at a document, or (0) on the free space below the documents
    // after a click there has taken the selection away.
    void destroSuElenco(std::int32_t codice)
    {
        QAbstractItemView *elenco = explorer->ModoCorrente() == VistaDettagli
                                        ? static_cast<QAbstractItemView *>(explorer->ListView1)
                                        : static_cast<QAbstractItemView *>(explorer->IconeView1);
        QWidget *vista = elenco->viewport();
        QPoint p(vista->width() - 5, vista->height() - 5);
        if (codice) {
            seleziona(codice);
            p = explorer->ListView1->visualItemRect(explorer->VoceDocumento(codice)).center();
        } else {
            QTest::mouseClick(vista, Qt::LeftButton, {}, p);
        }
        QTest::mousePress(vista, Qt::RightButton, {}, p);
        QTest::mouseRelease(vista, Qt::RightButton, {}, p);
    }
    // The letter dragged with the right button from the list of its folder onto subfolder
    // "Marzo".
    void trascinaLettera()
    {
        explorer->TreeView1_DragDrop(explorer->ListView1, {documentoLettera}, nodo(chiaveMarzo()),
                                     2);
    }
    // A right click on the settings form's list at an archive.
    void destroSuArchivio(int riga)
    {
        auto *f = ui::Forms::loadedInstance<FrmImpostazioni>();
        ASSERT_NE(f, nullptr);
        QTreeWidgetItem *voce = f->ListView1->topLevelItem(riga);
        ASSERT_NE(voce, nullptr);
        const QPoint p = f->ListView1->visualItemRect(voce).center();
        QTest::mousePress(f->ListView1->viewport(), Qt::RightButton, {}, p);
        QTest::mouseRelease(f->ListView1->viewport(), Qt::RightButton, {}, p);
    }

    // The result tree that an entry opened: one, the active window, holding the document node
    // `chiave`; for the pre-mastering list in its own mode.
    void albero(const QString &chiave, bool perCdrom)
    {
        const QList<ui::FormBase *> alberi = ui::Forms::findAll(QStringLiteral("FrmQueryTv"));
        ASSERT_EQ(alberi.size(), 1);
        auto *a = static_cast<FrmQueryTv *>(alberi.first());
        EXPECT_EQ(principale->ActiveForm(), a);
        EXPECT_NE(a->Nodo(chiave), nullptr);
        EXPECT_EQ(a->PerCdrom, perCdrom);
    }

    // Walks one entry: it must be reachable (visible and enabled where the user finds it), and
    // choosing it must do its work with no unexpected message.
    void cammina(const Passo &p);

    MdiMain *principale = nullptr;
    FrmExplorer *explorer = nullptr;
    Viewer *viewer = nullptr;
    QString home;
    QString fatture;
    std::int32_t marzo = 0;
    std::int32_t documentoStampa = 0, documentoFoto = 0, documentoLettera = 0;
    QStringList desktop;
    QTemporaryDir dir;
    QString tre;
};

void Camminata::cammina(const Passo &p)
{
    SCOPED_TRACE(p.voce);
    switch (p.dove) {
    case Dove::Explorer:
        inExplorer();
        break;
    case Dove::Immagine:
        inImmagine();
        break;
    case Dove::Nessuna:
    case Dove::Impostazioni:
        if (viewer)
            viewer->Unload();
        viewer = nullptr;
        ui::Forms::unload<FrmExplorer>();
        explorer = nullptr;
        QCoreApplication::processEvents();
        if (p.dove == Dove::Impostazioni)
            inImpostazioni();
        break;
    }
    if (p.prepara)
        p.prepara(*this);
    const QString nome = QString::fromLatin1(p.voce);
    desktop.clear();
    // The answers are queued just before the command runs (for a pop-up entry, once its pop-up
    // is open).
    if (p.prima && !p.apri)
        p.prima(*this);

    if (nome.startsWith(QLatin1String("Toolbar1("))) {
        auto *pulsante = principale->findChild<ImmagineToolbar *>(nome);
        ASSERT_NE(pulsante, nullptr);
        EXPECT_TRUE(pulsante->isEnabled() && pulsante->isVisibleTo(principale));
        QTest::mouseClick(pulsante, Qt::LeftButton);
    } else if (p.apri) {
        // The pop-up opens as the user opens it, and the entry is chosen in it.
        bool scelta = false;
        QTimer::singleShot(0, principale, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QAction *voce = principale->Menu(nome);
            EXPECT_TRUE(menu && voce && menu->actions().contains(voce)) << "the pop-up holds it";
            if (menu)
                menu->close();
            EXPECT_TRUE(voce && voce->isVisible() && voce->isEnabled());
            scelta = true;
            if (p.prima)
                p.prima(*this);
            if (voce)
                voce->trigger();
        });
        p.apri(*this);
        if (!scelta)
            QCoreApplication::processEvents();
        EXPECT_TRUE(scelta) << "no pop-up opened";
    } else {
        QAction *voce = principale->Menu(nome);
        ASSERT_NE(voce, nullptr);
        // In the menu bar: its menus are shown and enabled, and so is the entry.
        for (auto *menu = qobject_cast<QMenu *>(voce->parent()); menu;
             menu = qobject_cast<QMenu *>(menu->parent()))
            EXPECT_TRUE(menu->menuAction()->isVisible() && menu->menuAction()->isEnabled())
                << qPrintable(menu->objectName());
        EXPECT_TRUE(voce->isVisible() && voce->isEnabled());
        voce->trigger();
    }
    QCoreApplication::processEvents();

    if (p.dopo)
        p.dopo(*this);
    script().verify();

    // What the entry opened is closed again, so the next one starts where this one did.
    for (ui::FormBase *f : ui::Forms::loaded()) {
        if (f == principale || f == explorer || f == viewer ||
            f->Name() == QLatin1String("FrmRicDoc"))
            continue;
        if (p.dove == Dove::Impostazioni && f->Name() == QLatin1String("FrmImpostazioni"))
            continue;
        ui::Forms::unload(f);
    }
    QCoreApplication::processEvents();
    script().clear();
}

// Quick scanning (an entry or its toolbar button): the scanning wizard over the explorer, the
// main window taking no input, when a scanner answers; else text 792.
Passo scansioneVeloce(const char *voce)
{
    return {voce,
            Dove::Explorer,
            {},
            [](Camminata &) {
                if (!LEAD::VerificaTwain())
                    script().answerMsgBox(ui::vbOK);
            },
            [](Camminata &c) {
                if (ui::Forms::loadedInstance<WizardScanner>()) {
                    aperta<WizardScanner>();
                    EXPECT_FALSE(c.principale->menuBar()->isEnabled());
                } else {
                    detto(792);
                }
            }};
}

// An entry that opens a modal window `finestra`, closed again by the walk.
Passo apreModale(const char *voce, const char *finestra, Dove dove = Dove::Explorer)
{
    return {voce,
            dove,
            {},
            [finestra](Camminata &) { modale(finestra); },
            [finestra](Camminata &) { mostrata(finestra); }};
}

// The entries of the menu bar and the toolbar with the explorer active, and the explorer's pop-up
// menus as its tree and list open them.
std::vector<Passo> passiExplorer()
{
    return {
        {"MnuExplorer",
         Dove::Explorer,
         {},
         {},
         [](Camminata &c) { EXPECT_EQ(c.principale->ActiveForm(), c.explorer); }},
        {"MnuDocEsterno",
         Dove::Explorer,
         {},
         [](Camminata &) { script().answerMsgBox(ui::vbOK).cancel(); },
         [](Camminata &) {
             // Where the documents will go, then the files to archive.
             ASSERT_EQ(script().shown().size(), 2);
             EXPECT_TRUE(script().shown().first().text.contains(QStringLiteral("Fatture")));
             EXPECT_EQ(script().last().kind, velmora::test::DialogKind::Open);
         }},
        {"MnuImposta",
         Dove::Explorer,
         {},
         [](Camminata &) { script().cancel(); },
         [](Camminata &) { EXPECT_EQ(script().last().kind, velmora::test::DialogKind::Printer); }},
        apreModale("MnuStampa", "FrmOpzStampa"),
        {"MnuEsci",
         Dove::Explorer,
         {},
         [](Camminata &) { script().answerMsgBox(ui::vbNo); },
         [](Camminata &c) {
             detto(657);
             EXPECT_TRUE(c.principale->isLoaded());
         }},
        {"MnuRicDocumenti",
         Dove::Explorer,
         {},
         [](Camminata &) {
             modale("FrmRicDoc", [](ui::FormBase &f) {
                 auto &r = static_cast<FrmRicDoc &>(f);
                 // The full-text page with its boxes and buttons, the archive having an index.
                 QWidget *pagina = r.control(QStringLiteral("PaginaFullText"));
                 ASSERT_NE(pagina, nullptr);
                 EXPECT_TRUE(r.SSTab1->isTabEnabled(r.SSTab1->indexOf(pagina)));
                 EXPECT_TRUE(r.SSTab1->isTabVisible(r.SSTab1->indexOf(pagina)));
                 EXPECT_TRUE(r.TxtfullText[0]->isEnabled());
                 EXPECT_TRUE(r.CmbAvanzata->isEnabled());
                 r.CmdAnnulla->click();
             });
         },
         [](Camminata &) { mostrata("FrmRicDoc"); }},
        {"MnuvisTutti",
         Dove::Explorer,
         {},
         {},
         [](Camminata &) {
             const QList<ui::FormBase *> griglie = ui::Forms::findAll(QStringLiteral("FrmGrid"));
             ASSERT_EQ(griglie.size(), 1);
             EXPECT_EQ(static_cast<FrmGrid *>(griglie.first())->Righe(), 3);
         }},
        // The pre-mastering list and the burnt documents, each in a result tree.
        {"MnuMostraM",
         Dove::Explorer,
         {},
         [](Camminata &c) {
             MainDb::DbAppoggio.Execute(QStringLiteral("INSERT INTO EXPORT (coddocumento) "
                                                       "VALUES (?)"),
                                        {c.documentoLettera}, db::dbFailOnError);
         },
         [](Camminata &c) { c.albero(QStringLiteral("D%1").arg(c.documentoLettera), true); }},
        {"MnuMostraMas",
         Dove::Explorer,
         {},
         [](Camminata &c) {
             MainDb::DbArchivio.Execute(
                 QStringLiteral("UPDATE Tdocumenti SET masterizzato = 'M' WHERE coddocumento = ?"),
                 {c.documentoFoto}, db::dbFailOnError);
         },
         [](Camminata &c) { c.albero(QStringLiteral("D%1").arg(c.documentoFoto), false); }},
        // A document of a result tree in tree mode added to the pre-mastering list, and taken
        // out again from the tree that shows the list.
        {"mnuMasterizza2",
         Dove::Explorer,
         [](Camminata &c) { c.destroSuAlbero(c.documentoStampa); },
         {},
         [](Camminata &c) {
             Generiche::ModoRisultati = 0;
             EXPECT_EQ(c.inElenco(c.documentoStampa), 1);
         },
         [](Camminata &c) {
             Generiche::ModoRisultati = 1;
             c.principale->Menu(QStringLiteral("MnuvisTutti"))->trigger();
         }},
        {"mnuEliminaM",
         Dove::Explorer,
         [](Camminata &c) { c.destroSuAlbero(c.documentoStampa); },
         {},
         [](Camminata &c) { EXPECT_EQ(c.inElenco(c.documentoStampa), 0); },
         [](Camminata &c) { c.principale->Menu(QStringLiteral("MnuMostraM"))->trigger(); }},
        // The burnt photo counts as not burnt again; then there is nothing burnt to delete.
        {"MnuAnnullaFlag",
         Dove::Explorer,
         {},
         [](Camminata &) { script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK); },
         [](Camminata &c) {
             EXPECT_EQ(c.righe(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti WHERE "
                                              "masterizzato = 'M'")),
                       0);
         }},
        {"mnuEliminaMast",
         Dove::Explorer,
         {},
         [](Camminata &) { script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK); },
         [](Camminata &) { detto(420); }},
        // The mastering wizard has the archive alone: with no window of the user's in the way it
        // asks, with the count of the list; No leaves it all as it was.
        {"MnuWizardMasterizzazione",
         Dove::Nessuna,
         {},
         [](Camminata &c) {
             if (c.inElenco(c.documentoLettera) == 0)
                 MainDb::DbAppoggio.Execute(QStringLiteral("INSERT INTO EXPORT (coddocumento) "
                                                           "VALUES (?)"),
                                            {c.documentoLettera}, db::dbFailOnError);
             script().answerMsgBox(ui::vbNo);
         },
         [](Camminata &) {
             EXPECT_TRUE(script().last().text.startsWith(MainApi::Testo(1026)));
             EXPECT_TRUE(script().last().text.endsWith(MainApi::Testo(1043)));
         }},
        // The volume commands ask for a volume's catalogue first; Cancel leaves them.
        {"MnuImporta",
         Dove::Explorer,
         {},
         [](Camminata &) { script().cancel(); },
         [](Camminata &) {
             EXPECT_EQ(script().last().kind, velmora::test::DialogKind::Open);
             EXPECT_EQ(script().last().filter, QStringLiteral("Volume.Mdb|VOLUME.MDB"));
         }},
        {"MnuAggiorna",
         Dove::Explorer,
         {},
         [](Camminata &) { script().cancel(); },
         [](Camminata &) { EXPECT_EQ(script().last().kind, velmora::test::DialogKind::Open); }},
        apreModale("MnuHistory", "FrmHistory"),
        apreModale("MnuCartelle", "FrmCartelle"),
        apreModale("MnuSottoCartelle", "FrmSCartella"),
        apreModale("MnuAutori", "FrmAutori"),
        apreModale("MnuTipodocumenti", "FrmTipoDoc"),
        apreModale("MnuDevice", "FrmDevice"),
        {"MnuImpGenerali", Dove::Explorer, {}, {}, [](Camminata &) { aperta<FrmImpostazioni>(); }},
        {"MnuImpVisualizzazione", Dove::Explorer, {}, {}, [](Camminata &) { aperta<FrmOpzVis>(); }},
        apreModale("MnuSegnalibro", "FrmBookMark"),
        // The maintenance commands, each on what it mends.
        {"MnuProgressivi",
         Dove::Nessuna,
         {},
         [](Camminata &c) {
             c.esegui(QStringLiteral("UPDATE tprogressivi SET progressivo = 0 WHERE tipo = 'A'"));
             script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
         },
         [](Camminata &c) {
             detto(144);
             EXPECT_EQ(c.righe(QStringLiteral("SELECT progressivo FROM tprogressivi WHERE tipo = "
                                              "'A'")),
                       c.righe(QStringLiteral("SELECT MAX(cdautore) FROM TAutori")));
         }},
        {"MnuVolumi",
         Dove::Nessuna,
         {},
         [](Camminata &c) {
             QString descrizione = QStringLiteral("Vuoto");
             ASSERT_GT(MainDb::NuovoVolume(c.home + QStringLiteral("/VOLA"),
                                           QStringLiteral("VUOTO"), descrizione,
                                           QStringLiteral("FI"), QStringLiteral("A"), 0),
                       0);
             script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
         },
         [](Camminata &c) {
             detto(730);
             EXPECT_EQ(c.righe(QStringLiteral("SELECT COUNT(*) FROM Tdevice WHERE descrizione = "
                                              "'Vuoto'")),
                       0);
         }},
        {"MnuRicDizionario",
         Dove::Nessuna,
         {},
         [](Camminata &c) {
             c.esegui(QStringLiteral("DELETE FROM Tcollegamenti"));
             script().answerMsgBox(ui::vbYes);
         },
         [](Camminata &c) {
             EXPECT_GT(c.righe(QStringLiteral("SELECT COUNT(*) FROM Tcollegamenti")), 0);
         }},
        {"MnuRicostruzione",
         Dove::Nessuna,
         {},
         [](Camminata &) { script().answerMsgBox(ui::vbYes); },
         [](Camminata &c) {
             // Compacted and open again for the program's shared use.
             EXPECT_FALSE(MainDb::DbArchivio.isNothing());
             EXPECT_EQ(c.righe(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti")), 3);
         }},
        {"MnuSpostaServer",
         Dove::Nessuna,
         {},
         // The server is asked for first; a cancel there leaves the archive in its folder.
         [](Camminata &) { modale("FrmArchivioServer"); },
         [](Camminata &) {
             mostrata("FrmArchivioServer");
             EXPECT_TRUE(MainDb::ServerArchivio(MainDb::CartellaDati).isEmpty());
             EXPECT_FALSE(MainDb::DbArchivio.isNothing());
         }},
        {"MnuRicIndFt",
         Dove::Nessuna,
         {},
         [](Camminata &) { script().answerMsgBox(ui::vbOK); },
         [](Camminata &) { detto(730); }},
        {"MnuAzzIndFullText",
         Dove::Nessuna,
         {},
         [](Camminata &c) {
             c.esegui(QStringLiteral("INSERT INTO TfullText (codfulltext, coddocumento, uusize, "
                                     "uupdate) SELECT 1, MIN(coddocumento), 1, '2024-01-01' FROM "
                                     "Tdocumenti"));
             script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
         },
         [](Camminata &c) {
             EXPECT_EQ(script().last().text, MainApi::Testo(99).arg(1));
             EXPECT_EQ(c.righe(QStringLiteral("SELECT COUNT(*) FROM TfullText")), 0);
         }},
        {"MnuAzzeraProtocolli",
         Dove::Nessuna,
         {},
         [](Camminata &) { script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK); },
         [](Camminata &) { detto(730); }},
        {"mnuHelp2", Dove::Explorer, {}, [](Camminata &) { script().expectHelp(); }, {}},
        apreModale("mnuAbout", "frmAbout"),
        scansioneVeloce("mnuAcqNuova"),
        {"mnuSorgente",
         Dove::Explorer,
         {},
         [](Camminata &) {
             // The sources to choose from, or text 674 when there is none.
             if (LEAD::VerificaTwain())
                 script().answerCustom(QStringLiteral("SelezionaSorgente"), QVariant());
             else
                 script().answerMsgBox(ui::vbOK);
         },
         [](Camminata &) {
             if (script().last().kind != velmora::test::DialogKind::Custom)
                 detto(674);
         }},

        {"Toolbar1(0)",
         Dove::Explorer,
         {},
         {},
         [](Camminata &c) { EXPECT_EQ(c.principale->ActiveForm(), c.explorer); }},
        // Quick scanning: the wizard when a scanner answers, else text 792.
        scansioneVeloce("Toolbar1(2)"),
        {"Toolbar1(1)",
         Dove::Explorer,
         {},
         [](Camminata &) { script().answerMsgBox(ui::vbOK); },
         [](Camminata &) { detto(1051); }},
        {"Toolbar1(4)",
         Dove::Explorer,
         {},
         [](Camminata &) {
             modale("FrmRicDoc",
                    [](ui::FormBase &f) { static_cast<FrmRicDoc &>(f).CmdAnnulla->click(); });
         },
         [](Camminata &) { mostrata("FrmRicDoc"); }},
        apreModale("Toolbar1(5)", "FrmHistory"),
        apreModale("Toolbar1(6)", "FrmBookMark"),
        apreModale("Toolbar1(7)", "FrmTBookM"),
        {"Toolbar1(9)",
         Dove::Explorer,
         {},
         {},
         [](Camminata &) { EXPECT_EQ(Generiche::ModoRisultati, 1); }},
        {"Toolbar1(8)",
         Dove::Explorer,
         {},
         {},
         [](Camminata &) { EXPECT_EQ(Generiche::ModoRisultati, 2); }},
        {"Toolbar1(10)", Dove::Explorer, {}, {}, [](Camminata &) { aperta<FrmImpostazioni>(); }},
        apreModale("Toolbar1(11)", "FrmOpzStampa"),

        // The tree's pop-up, by the kind of node clicked.
        {"MnuNuovaCartella", Dove::Explorer,
         [](Camminata &c) { c.destroSuNodo(QStringLiteral("MASTER")); },
         [](Camminata &) { script().answerInput(QStringLiteral("Contratti")); },
         [](Camminata &c) {
             EXPECT_EQ(c.explorer->NodoSelezionato()->text(0).trimmed(),
                       QStringLiteral("Contratti"));
         }},
        {"MnuNuovaSCartella", Dove::Explorer,
         [](Camminata &c) { c.destroSuNodo(c.chiaveFatture()); },
         [](Camminata &) { script().answerInput(QStringLiteral("Aprile")); },
         [](Camminata &c) {
             EXPECT_EQ(c.explorer->NodoSelezionato()->text(0).trimmed(), QStringLiteral("Aprile"));
         }},
        {"MnuNuovoDocumento", Dove::Explorer,
         [](Camminata &c) { c.destroSuNodo(c.chiaveFatture()); },
         [](Camminata &) { script().cancel(); },
         [](Camminata &) { EXPECT_EQ(script().last().kind, velmora::test::DialogKind::Open); }},
        {"mnuInternet", Dove::Explorer, [](Camminata &c) { c.destroSuNodo(c.chiaveFatture()); },
         [](Camminata &c) {
             // The web-capture companion's log names one page it caught, for a new subfolder.
             script().answerMsgBox(ui::vbOK);
             const QString pagina = c.file(QStringLiteral("VOLA/pagina.html"), "<p>Offerta</p>");
             QFile log(c.home + QStringLiteral("/INTERNET.LOG"));
             ASSERT_TRUE(log.open(QIODevice::WriteOnly));
             log.write(("Offerte;" + pagina + "\r\n").toLocal8Bit());
             log.close();
             log.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
         },
         [](Camminata &c) {
             EXPECT_EQ(c.righe(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti WHERE path = "
                                              "'pagina.html'")),
                       1);
         }},
        {"mnuScanExt",
         Dove::Explorer,
         [](Camminata &c) { c.destroSuNodo(c.chiaveFatture()); },
         {},
         [](Camminata &c) {
             aperta<WizardScanner>();
             EXPECT_FALSE(c.principale->menuBar()->isEnabled());
         }},
        {"mnuModCS",
         Dove::Explorer,
         [](Camminata &c) { c.destroSuNodo(c.chiaveFatture()); },
         {},
         [](Camminata &c) {
             // The node's name is being edited; Esc gives the old name back.
             auto *editor = c.explorer->TreeView1->findChild<QLineEdit *>();
             ASSERT_NE(editor, nullptr);
             EXPECT_TRUE(editor->isVisible());
             QTest::keyClick(editor, Qt::Key_Escape);
         }},
        {"mnuEliminaCS", Dove::Explorer, [](Camminata &c) { c.destroSuNodo(c.chiaveMarzo()); },
         [](Camminata &) { script().answerMsgBox(ui::vbNo); }, [](Camminata &) { detto(254); }},

        // The list's pop-up on a document, and on the free space below the documents.
        {"MnuVisualizzaD",
         Dove::Explorer,
         [](Camminata &c) { c.destroSuElenco(c.documentoStampa); },
         {},
         [](Camminata &c) {
             // A printout opens for editing in the desktop's text program.
             ASSERT_EQ(c.desktop.size(), 1);
             EXPECT_TRUE(c.desktop.first().endsWith(QStringLiteral("stampa.txt")));
         }},
        {"mnuVeuver",
         Dove::Explorer,
         [](Camminata &c) { c.destroSuElenco(c.documentoStampa); },
         {},
         [](Camminata &) {
             EXPECT_EQ(ui::Forms::findAll(QStringLiteral("frmBigFoot")).size(), 1);
         }},
        {"MnuStampaD", Dove::Explorer, [](Camminata &c) { c.destroSuElenco(c.documentoStampa); },
         [](Camminata &) { modale("FrmOpzStampa"); },
         [](Camminata &) { mostrata("FrmOpzStampa"); }},
        {"MnuVariaDocumentoD", Dove::Explorer,
         [](Camminata &c) { c.destroSuElenco(c.documentoLettera); },
         [](Camminata &) {
             // The information dialog on the letter: a new title, kept with OK.
             modale("FrmGsDocum", [](ui::FormBase &f) {
                 auto &d = static_cast<FrmGsDocum &>(f);
                 EXPECT_EQ(d.TxtTitolo->text().trimmed(), QStringLiteral("lettera"));
                 d.TxtTitolo->setText(QStringLiteral("Lettera al cliente"));
                 d.CmdOk->click();
             });
         },
         [](Camminata &c) {
             mostrata("FrmGsDocum");
             // The list shows the new title.
             EXPECT_EQ(c.explorer->VoceDocumento(c.documentoLettera)->text(0),
                       QStringLiteral("Lettera al cliente"));
         }},
        {"mnuThumb",
         Dove::Explorer,
         [](Camminata &c) { c.destroSuElenco(c.documentoFoto); },
         {},
         [](Camminata &c) {
             EXPECT_EQ(c.righe(QStringLiteral("SELECT COUNT(*) FROM Immagini WHERE CODICE = ?"),
                               {c.documentoFoto}),
                       1);
         }},
        {"mnuSelectall",
         Dove::Explorer,
         [](Camminata &c) { c.destroSuElenco(c.documentoStampa); },
         {},
         [](Camminata &c) { EXPECT_EQ(c.explorer->DocumentiSelezionati().size(), 3u); }},
        {"mnuSelectinverse",
         Dove::Explorer,
         [](Camminata &c) { c.destroSuElenco(c.documentoStampa); },
         {},
         [](Camminata &c) { EXPECT_EQ(c.explorer->DocumentiSelezionati().size(), 2u); }},
        {"mnuIcGrandi",
         Dove::Explorer,
         [](Camminata &c) { c.destroSuElenco(0); },
         {},
         [](Camminata &c) { EXPECT_EQ(c.explorer->ModoCorrente(), VistaIconeGrandi); }},
        {"mnuIcPiccole",
         Dove::Explorer,
         [](Camminata &c) { c.destroSuElenco(0); },
         {},
         [](Camminata &c) { EXPECT_EQ(c.explorer->ModoCorrente(), VistaIconePiccole); }},
        {"mnuIcElenco",
         Dove::Explorer,
         [](Camminata &c) { c.destroSuElenco(0); },
         {},
         [](Camminata &c) { EXPECT_EQ(c.explorer->ModoCorrente(), VistaElenco); }},
        {"mnuThumb2",
         Dove::Explorer,
         [](Camminata &c) { c.destroSuElenco(0); },
         {},
         [](Camminata &c) { EXPECT_EQ(c.explorer->ModoCorrente(), VistaMiniature); }},
        {"mnuIcDettagli",
         Dove::Explorer,
         [](Camminata &c) { c.destroSuElenco(0); },
         {},
         [](Camminata &c) { EXPECT_EQ(c.explorer->ModoCorrente(), VistaDettagli); }},

        // The drop menu, after the letter was dragged with the right button onto "Marzo".
        {"MnuPu7Annulla",
         Dove::Explorer,
         [](Camminata &c) { c.trascinaLettera(); },
         {},
         [](Camminata &c) {
             EXPECT_EQ(c.righe(QStringLiteral("SELECT sottocartella FROM Tdocumenti WHERE "
                                              "coddocumento = ?"),
                               {c.documentoLettera}),
                       0);
         }},
        {"MnuPu7Collega",
         Dove::Explorer,
         [](Camminata &c) { c.trascinaLettera(); },
         {},
         [](Camminata &c) {
             EXPECT_EQ(c.righe(QStringLiteral("SELECT COUNT(*) FROM TLink WHERE cdpadre = ?"),
                               {c.documentoLettera}),
                       1);
         }},
        {"mnuCopia", Dove::Explorer, [](Camminata &c) { c.trascinaLettera(); },
         [](Camminata &c) { script().answerSave(c.home + QStringLiteral("/VOLA/copia.txt")); },
         [](Camminata &c) {
             EXPECT_TRUE(QFile::exists(c.home + QStringLiteral("/VOLA/copia.txt")));
         }},
        {"MnuPu7Sposta",
         Dove::Explorer,
         [](Camminata &c) { c.trascinaLettera(); },
         {},
         [](Camminata &c) {
             EXPECT_EQ(c.righe(QStringLiteral("SELECT sottocartella FROM Tdocumenti WHERE "
                                              "coddocumento = ?"),
                               {c.documentoLettera}),
                       c.marzo);
         }},
    };
}

// The image menu, the lens's pop-up and the page buttons, with an image window active.
std::vector<Passo> passiImmagine()
{
    // A command that changes the picture marks the window changed; each starts from the picture
    // as it was opened.
    auto cambia = [](Camminata &c) {
        EXPECT_TRUE(c.viewer->Modificata);
        c.viewer->Modificata = false;
    };
    // A command that asks its value: the dialog shows and is closed.
    auto conDialogo = [](const char *voce, const char *dialogo) {
        return apreModale(voce, dialogo, Dove::Immagine);
    };
    // A view: the menu, opened again, carries its check mark.
    auto vista = [](const char *voce) {
        return Passo{voce, Dove::Immagine, {}, {}, [voce](Camminata &c) {
                         c.principale->MnuImmagine_Click();
                         EXPECT_TRUE(c.principale->Menu(QLatin1String(voce))->isChecked());
                     }};
    };
    auto valore = [](const char *testo) {
        return [testo](Camminata &) {
            script().answerModal(QStringLiteral("GetValue"), [testo](ui::FormBase &f) {
                auto &d = static_cast<GetValue &>(f);
                d.GetValueBox->setText(QLatin1String(testo));
                d.OK_Click();
            });
        };
    };
    Passo zoom = vista("MenuViewZoom");
    zoom.prima = valore("50");
    // The image's pop-up, as a right click on the picture with the arrow tool opens it.
    auto popup = [](Camminata &c) {
        QWidget *immagine = c.viewer->Lead1->viewport();
        QTest::mousePress(immagine, Qt::RightButton, {}, QPoint(20, 20));
        QTest::mouseRelease(immagine, Qt::RightButton, {}, QPoint(20, 20));
    };
    // Saving a page of the three-page picture: the file keeps its pages, the window is saved.
    auto salvata = [](Camminata &c) {
        EXPECT_FALSE(c.viewer->Modificata);
        int pagine = 0;
        EXPECT_TRUE(LEAD::NumeroPagine(c.tre, pagine));
        EXPECT_EQ(pagine, 3);
    };
    return {
        {"mnuCopy",
         Dove::Immagine,
         popup,
         {},
         [](Camminata &c) {
             EXPECT_EQ(c.viewer->immagine().Paste(0x4000), 1);
             EXPECT_FALSE(c.viewer->Modificata);
         }},
        {"mnuPaste",
         Dove::Immagine,
         popup,
         {},
         [](Camminata &c) {
             EXPECT_EQ(c.viewer->Operazione, 1);
             c.viewer->Operazione = 0;
         }},
        {"mnuCut", Dove::Immagine, popup, {}, cambia},
        {"MnuBarraStru",
         Dove::Immagine,
         {},
         {},
         [](Camminata &c) {
             auto *palette = ui::Forms::loadedInstance<frmToolbar>();
             ASSERT_NE(palette, nullptr);
             EXPECT_TRUE(palette->isVisible());
             EXPECT_TRUE(c.principale->Menu(QStringLiteral("MnuBarraStru"))->isChecked());
             EXPECT_EQ(c.principale->ActiveForm(), c.viewer);
         }},
        {"MnuSalvaImmagine",
         Dove::Immagine,
         {},
         [](Camminata &c) { c.viewer->Modificata = true; },
         salvata},
        {"Toolbar1(3)",
         Dove::Immagine,
         {},
         [](Camminata &c) { c.viewer->Modificata = true; },
         salvata},
        zoom,
        vista("MenuViewFit"),
        vista("MenuViewStretch"),
        // Window to image: the window takes the picture's size.
        {"MenuViewSnap",
         Dove::Immagine,
         {},
         {},
         [](Camminata &c) {
             EXPECT_EQ(c.viewer->size(), QSize(c.viewer->immagine().BitmapWidth(),
                                               c.viewer->immagine().BitmapHeight()));
         }},
        vista("MenuViewNormal"),
        {"ImageFlip", Dove::Immagine, {}, {}, cambia},
        {"ImageReverse", Dove::Immagine, {}, {}, cambia},
        {"Rotate90", Dove::Immagine, {}, {}, cambia},
        {"Rotate180", Dove::Immagine, {}, {}, cambia},
        {"Rotate270", Dove::Immagine, {}, {}, cambia},
        conDialogo("RotateAny", "GetValue"),
        conDialogo("ImageShear", "GetValue"),
        {"ImageDeskew", Dove::Immagine, {}, {}, cambia},
        conDialogo("ImageResize", "Resize"),
        {"ColorGrayscale", Dove::Immagine, {}, {}, cambia},
        conDialogo("ColorResolution", "ColorRes"),
        {"ColorInvert", Dove::Immagine, {}, {}, cambia},
        conDialogo("ColorBrightness", "GetValue"),
        conDialogo("ColorContrast", "GetValue"),
        conDialogo("ColorHue", "GetValue"),
        conDialogo("ColorSaturation", "GetValue"),
        conDialogo("ColorGamma", "GetValue"),
        // The lens, switched on as the tool palette's lens tool does, and its pop-up as a right
        // click over it opens it.
        {"MnuZoomFactor", Dove::Immagine,
         [](Camminata &c) {
             LEAD::AttivaLente(true);
             c.principale->PopupMenu(QStringLiteral("MnuPopUpMenu"));
         },
         valore("300"),
         [](Camminata &c) {
             EXPECT_TRUE(c.viewer->MagnifyEnabled);
             EXPECT_EQ(c.viewer->Lentefactor, 300);
             LEAD::AttivaLente(false);
         }},
        {"Toolbar1(13)",
         Dove::Immagine,
         {},
         {},
         [](Camminata &c) { EXPECT_EQ(c.viewer->CurPagina, 2); }},
        {"Toolbar1(12)",
         Dove::Immagine,
         {},
         {},
         [](Camminata &c) { EXPECT_EQ(c.viewer->CurPagina, 1); }},
    };
}

// The settings form's pop-up on its list of archives: a second archive made, made current, and
// the first one taken off the list (its files kept).
std::vector<Passo> passiArchivi()
{
    auto su = [](int riga) { return [riga](Camminata &c) { c.destroSuArchivio(riga); }; };
    return {
        {"mnuInfoDatabase",
         Dove::Impostazioni,
         su(0),
         {},
         [](Camminata &c) {
             const QList<ui::FormBase *> note = ui::Forms::findAll(QStringLiteral("frmPostit"));
             ASSERT_EQ(note.size(), 1);
             EXPECT_TRUE(note.first()->Visible());
             EXPECT_TRUE(static_cast<frmPostit *>(note.first())
                             ->Testo->text()
                             .contains(c.home + QStringLiteral("/DATABASE")));
         }},
        {"mnuCercaDatabase", Dove::Impostazioni, su(0), [](Camminata &) { modale("FrmLDir"); },
         [](Camminata &) { mostrata("FrmLDir"); }},
        // The walk's archive is kept in its folder: the command says it has no server users
        // (the server journey adds one to a server archive).
        {"mnuUtenteDatabaseServer", Dove::Impostazioni, su(0),
         [](Camminata &) { script().answerMsgBox(ui::vbOK); },
         [](Camminata &) { EXPECT_EQ(script().last().text, MainApi::Testo(758)); }},
        {"mnuCreaDatabaseServer", Dove::Impostazioni, su(0),
         [](Camminata &) { modale("FrmArchivioServer"); },
         [](Camminata &) {
             // A cancel of the server's questions makes no archive.
             mostrata("FrmArchivioServer");
             EXPECT_EQ(ui::Forms::loadedInstance<FrmImpostazioni>()->ListView1->topLevelItemCount(),
                       1);
         }},
        {"mnuCreadatabase", Dove::Impostazioni, su(0),
         [](Camminata &c) {
             ASSERT_TRUE(QDir().mkpath(c.home + QStringLiteral("/Secondo")));
             script()
                 .answerFolder(c.home + QStringLiteral("/Secondo"))
                 .answerMsgBox(ui::vbNo)
                 .answerInput(QStringLiteral("Secondo archivio"));
         },
         [](Camminata &c) {
             EXPECT_EQ(ui::Forms::loadedInstance<FrmImpostazioni>()->ListView1->topLevelItemCount(),
                       2);
             EXPECT_TRUE(QFile::exists(c.home + QStringLiteral("/Secondo/velmora32.mdb")));
         }},
        {"mnuImpDatabasecorr",
         Dove::Impostazioni,
         su(1),
         {},
         [](Camminata &c) {
             EXPECT_EQ(MainDb::CartellaDati, c.home + QStringLiteral("/Secondo"));
             EXPECT_FALSE(MainDb::DbArchivio.isNothing());
         }},
        {"mnuEliminaDatabase", Dove::Impostazioni, su(0),
         [](Camminata &) { script().answerMsgBox(ui::vbNo); },
         [](Camminata &c) {
             detto(557); // whether the files go too: No keeps them
             EXPECT_EQ(ui::Forms::loadedInstance<FrmImpostazioni>()->ListView1->topLevelItemCount(),
                       1);
             EXPECT_TRUE(QFile::exists(c.home + QStringLiteral("/DATABASE/velmora32.mdb")));
         }},
    };
}

} // namespace

TEST_F(Camminata, EveryEntryOfTheExplorerDoesItsWork)
{
    for (const Passo &p : passiExplorer())
        cammina(p);
}

TEST_F(Camminata, EveryEntryOfTheImageWindowDoesItsWork)
{
    for (const Passo &p : passiImmagine())
        cammina(p);
}

TEST_F(Camminata, EveryEntryOfTheArchiveListDoesItsWork)
{
    for (const Passo &p : passiArchivi())
        cammina(p);
}

// Every entry of the main window and every toolbar button is walked above or is one that no user
// reaches.
TEST_F(Camminata, EveryEntryIsWalkedOrNeverShown)
{
    std::map<QString, int> dove;
    for (const auto &passi : {passiExplorer(), passiImmagine(), passiArchivi()})
        for (const Passo &p : passi)
            ++dove[QString::fromLatin1(p.voce)];
    for (const char *v : kMaiMostrate)
        ++dove[QString::fromLatin1(v)];

    QStringList voci;
    for (QAction *a : principale->menuBar()->findChildren<QAction *>())
        if (!a->objectName().isEmpty() && !a->menu() && principale->Menu(a->objectName()) == a)
            voci << a->objectName();
    for (int i = 0; i < principale->Toolbar1.size(); ++i)
        voci << QStringLiteral("Toolbar1(%1)").arg(i);
    for (const QString &v : voci)
        EXPECT_EQ(dove[v], 1) << qPrintable(v);
    EXPECT_EQ(dove.size(), std::size_t(voci.size())) << "a name of the tables is no entry";

    // The entries no user reaches are hidden, or their menu is, wherever the user works.
    for (Dove d : {Dove::Explorer, Dove::Immagine}) {
        if (d == Dove::Explorer)
            inExplorer();
        else
            inImmagine();
        for (const char *v : kMaiMostrate) {
            QAction *a = principale->Menu(QString::fromLatin1(v));
            ASSERT_NE(a, nullptr) << v;
            bool nascosta = !a->isVisible();
            for (auto *menu = qobject_cast<QMenu *>(a->parent()); menu && !nascosta;
                 menu = qobject_cast<QMenu *>(menu->parent()))
                nascosta = !menu->menuAction()->isVisible();
            EXPECT_TRUE(nascosta) << v;
        }
    }
}
