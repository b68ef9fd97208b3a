// First start on a new machine and the archives: the program makes its default archive (or opens
// the one the installer registered), the user makes a second one in the settings form (a screen
// reader is told of the tabs it shows as showing, each by its name, and of no other), makes it
// current (the explorer of the start-up closes with the switch), then goes back to the first once
// the explorer opened meanwhile is closed. A switch with a result grid open closes the grid with
// the archive it reads.
#include "tests/journeys/FileProva.h"
#include "tests/journeys/ViaggioExplorer.h"

#include "explorer/FrmExplorer.h"
#include "search/FrmGrid.h"
#include "shell/FrmImpostazioni.h"

#include <QAccessible>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

using namespace viaggi;

namespace
{

class Archivi : public ViaggioExplorer
{
protected:
    using ViaggioExplorer::premi;

    static QString master()
    {
        return registry::getSetting(QStringLiteral("Database"), QStringLiteral("Master"));
    }

    // A press of the mouse on the archive list: on the entry `riga` (-1: below every entry).
    void premi(FrmImpostazioni *f, int riga, Qt::MouseButton tasto)
    {
        QTreeWidget *l = f->ListView1;
        const QPoint p =
            riga < 0 ? QPoint(5, l->viewport()->height() - 3) : punto(l, l->topLevelItem(riga));
        clic(l->viewport(), p, tasto, QStringLiteral("archive list, row %1").arg(riga));
    }

    // The archive list's entry `riga` made current from its pop-up.
    void rendiCorrente(FrmImpostazioni *f, int riga)
    {
        premi(f, riga, Qt::LeftButton);
        scegli("mnuImpDatabasecorr");
        premi(f, riga, Qt::RightButton);
        scelto("mnuImpDatabasecorr");
        script().verify();
    }

    // Search > View all...: the result grid it opens (the new install's result mode).
    FrmGrid *vediTutti()
    {
        menu("MnuvisTutti");
        auto *g = dynamic_cast<FrmGrid *>(main_->ActiveForm());
        EXPECT_NE(g, nullptr) << "no result grid";
        return g;
    }
    static QList<ui::FormBase *> griglie() { return ui::Forms::findAll(QStringLiteral("FrmGrid")); }
};

} // namespace

TEST_P(Archivi, FirstStartMakesTheDefaultArchiveThenASecondOneComesAndGoes)
{
    const QString predefinito =
        qEnvironmentVariable("VELMORA_DATA_HOME") + QStringLiteral("/DATABASE");
    ASSERT_FALSE(QFile::exists(predefinito));
    // The first start's archive: the default one it makes; on the large archive the one the
    // installer registered, and no default archive is made.
    const QString primo = archivioIniziale();

    // --- First start: the default archive, the explorer in front, the main window in the
    // installer's language.
    avvia();
    ASSERT_NE(main_, nullptr);
    EXPECT_TRUE(main_->isVisible());
    EXPECT_EQ(main_->windowTitle(), testo(161));
    EXPECT_TRUE(QFile::exists(primo + QStringLiteral("/velmora32.mdb")));
    EXPECT_EQ(QFile::exists(predefinito + QStringLiteral("/velmora32.mdb")), !grande());
    EXPECT_EQ(QDir(master()).canonicalPath(), QDir(primo).canonicalPath());
    EXPECT_FALSE(registry::getSetting(QStringLiteral("Opzioni"), QStringLiteral("Rel.")).isEmpty())
        << "the first-run key is written at the first start";
    auto *explorer = forma<FrmExplorer>();
    ASSERT_NE(explorer, nullptr);
    EXPECT_TRUE(explorer->Visible());
    EXPECT_EQ(main_->ActiveForm(), explorer);
    EXPECT_TRUE(main_->Menu(QStringLiteral("MnuTabelle"))->isEnabled());
    ASSERT_GE(explorer->TreeView1->topLevelItemCount(), 1);
    EXPECT_EQ(FrmExplorer::ChiaveNodo(explorer->TreeView1->topLevelItem(0)),
              QStringLiteral("MASTER"));

    // --- The settings form, its archive list: one entry, the default archive.
    menu("MnuImpGenerali");
    auto *f = forma<FrmImpostazioni>();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->Visible());
    passo("archives tab", [&] { f->TabOpzioni->setCurrentIndex(0); });
    ASSERT_EQ(f->ListView1->topLevelItemCount(), 1);
    // A screen reader is told of the tabs the form shows as showing, each under its name, and of
    // the two it hides as not showing.
    {
        QAccessibleInterface *lista =
            QAccessible::queryAccessibleInterface(f->TabOpzioni->tabBar());
        ASSERT_NE(lista, nullptr);
        QStringList nomi, attesi;
        for (int i = 0; i < lista->childCount(); ++i) {
            QAccessibleInterface *c = lista->child(i);
            if (c && c->role() == QAccessible::PageTab && !c->state().invisible)
                nomi << c->text(QAccessible::Name);
        }
        for (int id : {410, 903, 644, 475, 773})
            attesi << normale(testo(id));
        EXPECT_EQ(nomi, attesi);
        for (int nascosta : {1, 4})
            EXPECT_TRUE(lista->child(nascosta) && lista->child(nascosta)->state().invisible)
                << nascosta;
    }

    // --- A new archive: the pop-up on the list, a folder, no keyword index of catalogue names,
    // a description.
    const QString secondo = percorso(QStringLiteral("Secondo"));
    QDir().mkpath(secondo);
    script().answerFolder(secondo).answerMsgBox(ui::vbNo).answerInput(
        QStringLiteral("Secondo archivio"));
    scegli("mnuCreadatabase");
    premi(f, -1, Qt::RightButton);
    scelto("mnuCreadatabase");
    script().verify();
    // The folder chooser asked in the program's language.
    const auto cartella = std::find_if(script().shown().begin(), script().shown().end(),
                                       [](const velmora::test::ShownDialog &d) {
                                           return d.kind == velmora::test::DialogKind::Folder;
                                       });
    ASSERT_NE(cartella, script().shown().end());
    EXPECT_EQ(cartella->text, testo(914));
    ASSERT_EQ(f->ListView1->topLevelItemCount(), 2);
    EXPECT_EQ(f->ListView1->topLevelItem(1)->text(0), QStringLiteral("Secondo archivio"));
    EXPECT_TRUE(QFile::exists(secondo + QStringLiteral("/velmora32.mdb")));
    EXPECT_EQ(QDir(master()).canonicalPath(), QDir(primo).canonicalPath());

    // --- Made current: the archive reopens on the new folder. The explorer the start-up opened
    // holds nothing of the user's: the switch closes it rather than refuse.
    premi(f, 1, Qt::LeftButton);
    scegli("mnuImpDatabasecorr");
    premi(f, 1, Qt::RightButton);
    scelto("mnuImpDatabasecorr");
    script().verify();
    EXPECT_EQ(forma<FrmExplorer>(), nullptr);
    EXPECT_EQ(QDir(master()).canonicalPath(), QDir(secondo).canonicalPath());
    EXPECT_FALSE(MainDb::DbArchivio.isNothing()) << "an archive is open";
    EXPECT_TRUE(main_->Menu(QStringLiteral("MnuTabelle"))->isEnabled());

    // --- An explorer the user opens is the user's: going back to the first archive is refused,
    // the windows in the way named on the second line; the user closes it and goes back.
    menu("MnuExplorer");
    explorer = forma<FrmExplorer>();
    ASSERT_NE(explorer, nullptr);
    passo("back to the settings", [&] { f->SetFocus(); });
    premi(f, 0, Qt::LeftButton);
    script().answerMsgBox(ui::vbOK);
    scegli("mnuImpDatabasecorr");
    premi(f, 0, Qt::RightButton);
    scelto("mnuImpDatabasecorr");
    script().verify();
    EXPECT_EQ(script().last().text, testo(276) + QLatin1Char('\n') + explorer->Caption());
    EXPECT_EQ(QDir(master()).canonicalPath(), QDir(secondo).canonicalPath());
    passo("close the explorer", [&] { explorer->outerWindow()->close(); });
    EXPECT_EQ(forma<FrmExplorer>(), nullptr);
    passo("back to the settings", [&] { f->SetFocus(); });
    premi(f, 0, Qt::LeftButton);
    scegli("mnuImpDatabasecorr");
    premi(f, 0, Qt::RightButton);
    scelto("mnuImpDatabasecorr");
    script().verify();
    EXPECT_EQ(QDir(master()).canonicalPath(), QDir(primo).canonicalPath());
    EXPECT_FALSE(MainDb::DbArchivio.isNothing());

    // OK stores the settings and closes the form; both archives stay listed.
    clicca(f->CmdOk, QStringLiteral("settings OK"));
    EXPECT_EQ(forma<FrmImpostazioni>(), nullptr);
    EXPECT_EQ(registry::getSetting(QStringLiteral("Database"), QStringLiteral("DbDesc002")),
              QStringLiteral("Secondo archivio"));

    // The explorer is still there and works on the first archive.
    menu("MnuExplorer");
    explorer = forma<FrmExplorer>();
    ASSERT_NE(explorer, nullptr);
    EXPECT_TRUE(explorer->Visible());
}

TEST_P(Archivi, ASwitchWithTheResultGridOpenClosesTheGridAndTheProgramGoesOn)
{
    const QString documento = percorso(QStringLiteral("documenti/promemoria.txt"));
    QDir().mkpath(percorso(QStringLiteral("documenti")));
    ASSERT_TRUE(creaTesto(documento, "Promemoria della riunione\n"));
    const QString primo = archivioIniziale();
    avvia();
    ASSERT_NE(explorer(), nullptr);

    // --- One document archived, then every document shown: a result grid.
    nuovaCartella(QStringLiteral("Ufficio"));
    archivia(QStringLiteral("Ufficio"), {documento}, QStringLiteral("Disco locale"));
    FrmGrid *g = vediTutti();
    ASSERT_NE(g, nullptr);
    EXPECT_GE(g->Righe(), 1);

    // --- The settings' archive list: a new archive, made current. The grid reads the archive
    // being closed, and the explorer the start-up opened holds nothing of the user's though they
    // archived in it: both close with the switch; no message comes.
    ASSERT_NE(forma<FrmExplorer>(), nullptr);
    menu("MnuImpGenerali");
    auto *f = forma<FrmImpostazioni>();
    ASSERT_NE(f, nullptr);
    passo("archives tab", [&] { f->TabOpzioni->setCurrentIndex(0); });
    const QString secondo = percorso(QStringLiteral("Secondo"));
    QDir().mkpath(secondo);
    script().answerFolder(secondo).answerMsgBox(ui::vbYes).answerInput(
        QStringLiteral("Secondo archivio"));
    scegli("mnuCreadatabase");
    premi(f, -1, Qt::RightButton);
    scelto("mnuCreadatabase");
    script().verify();
    ASSERT_EQ(f->ListView1->topLevelItemCount(), 2);
    const qsizetype mostrati = script().shown().size();
    rendiCorrente(f, 1);
    EXPECT_EQ(script().shown().size(), mostrati) << "a message came with the switch";
    EXPECT_TRUE(griglie().isEmpty()) << "the result grid stayed";
    EXPECT_EQ(forma<FrmExplorer>(), nullptr) << "the start-up's explorer stayed";
    explorer_ = nullptr;
    EXPECT_EQ(QDir(master()).canonicalPath(), QDir(secondo).canonicalPath());
    EXPECT_TRUE(MainDb::StessaCartella(MainDb::PathDatabase, secondo + "/velmora32.mdb"));

    // --- The program goes on: its windows run a while, then the new archive, empty, answers.
    passo("the windows run", [] { QTest::qWait(1500); });
    EXPECT_TRUE(main_->isVisible());
    script().answerMsgBox(ui::vbOK);
    menu("MnuvisTutti");
    script().verify();
    EXPECT_EQ(script().last().text, testo(435));
    EXPECT_TRUE(griglie().isEmpty());

    // --- Later in the day: back to the first archive with the user's explorer and a result grid
    // open. The refusal names the explorer alone; once it is closed the switch takes the grid.
    passo("back to the settings", [&] { f->SetFocus(); });
    rendiCorrente(f, 0);
    menu("MnuExplorer");
    auto *explorer = forma<FrmExplorer>();
    ASSERT_NE(explorer, nullptr);
    g = vediTutti();
    ASSERT_NE(g, nullptr);
    passo("back to the settings", [&] { f->SetFocus(); });
    script().answerMsgBox(ui::vbOK);
    rendiCorrente(f, 1);
    EXPECT_EQ(script().last().text, testo(276) + QLatin1Char('\n') + explorer->Caption());
    EXPECT_EQ(QDir(master()).canonicalPath(), QDir(primo).canonicalPath());
    EXPECT_EQ(griglie().size(), 1) << "a refused switch closes nothing";
    passo("close the explorer", [&] { explorer->outerWindow()->close(); });
    passo("back to the settings", [&] { f->SetFocus(); });
    const qsizetype prima = script().shown().size();
    rendiCorrente(f, 1);
    EXPECT_EQ(script().shown().size(), prima);
    EXPECT_EQ(QDir(master()).canonicalPath(), QDir(secondo).canonicalPath());
    EXPECT_TRUE(griglie().isEmpty());
    passo("the windows run", [] { QTest::qWait(500); });
    clicca(f->CmdOk, QStringLiteral("settings OK"));
    EXPECT_EQ(forma<FrmImpostazioni>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Lingue, Archivi, lingueEMotori(), nomeLingua);
