// The explorer's tree as a user narrows and works it: the filter window, titled in the program's
// language, narrows a folder's list to the titles it matches and Clear gives the whole list back
// (each OK rebuilds the tree, and the folder is clicked again to list it); archiving with the
// root chosen says to choose a folder first; Delete in a folder's pop-up is off and says where
// folders are deleted, and in a subfolder's pop-up it deletes the subfolder.
#include "tests/journeys/FileProva.h"
#include "tests/journeys/ViaggioExplorer.h"

#include "explorer/FrmFiltro.h"

using namespace viaggi;

namespace
{

class FiltroAlbero : public ViaggioExplorer
{
protected:
    // The filter window from the explorer's button, filled by `riempi`, then OK.
    void filtra(const std::function<void(FrmFiltro &)> &riempi)
    {
        modale<FrmFiltro>("FrmFiltro", [this, riempi](FrmFiltro &f) {
            EXPECT_EQ(f.outerWindow()->windowTitle(), testo(63));
            riempi(f);
            f.CmdQuery->click();
        });
        premi("FILTRO");
        script().verify();
    }
    // The tree's pop-up on `nodo`, closed by choosing a new subfolder and giving it no name.
    void popupSenzaScelta(const QString &nodo)
    {
        script().answerInput(QString());
        scegli("MnuNuovaSCartella");
        clicNodo(nodo, Qt::RightButton);
        scelto("MnuNuovaSCartella");
        script().verify();
    }
};

} // namespace

TEST_P(FiltroAlbero, TheFilterNarrowsAFoldersListAndClearGivesItAllBack)
{
    const QStringList file = creaCartellaMista(percorso(QStringLiteral("documenti")));
    ASSERT_EQ(file.size(), 7);
    avvia();
    ASSERT_NE(explorer(), nullptr);
    nuovaCartella(QStringLiteral("Ufficio"));
    archivia(QStringLiteral("Ufficio"), {file.at(0), file.at(1), file.at(2)},
             QStringLiteral("Disco locale"));
    dettagli();
    const QStringList tutti{QStringLiteral("appunti"), QStringLiteral("contratto"),
                            QStringLiteral("relazione")};
    ASSERT_EQ(titoli(), tutti);

    // --- Titles beginning with "contr": the tree is rebuilt, then the folder lists the one
    // title that matches.
    filtra([](FrmFiltro &f) { f.TxtTitolo->setText(QStringLiteral("contr*")); });
    EXPECT_EQ(pulsanteExplorer("FILTRO")->toolTip(), testo(885));
    EXPECT_TRUE(titoli().isEmpty());
    clicNodo(QStringLiteral("Ufficio"));
    EXPECT_EQ(titoli(), QStringList{QStringLiteral("contratto")});

    // --- Clear, then OK: the whole list again.
    filtra([](FrmFiltro &f) { f.CmdResetta->click(); });
    EXPECT_EQ(pulsanteExplorer("FILTRO")->toolTip(), testo(886));
    clicNodo(QStringLiteral("Ufficio"));
    EXPECT_EQ(titoli(), tutti);
}

TEST_P(FiltroAlbero, ArchivingWithTheRootChosenAndDeletingAFolderSayWhatToDo)
{
    avvia();
    ASSERT_NE(explorer(), nullptr);
    nuovaCartella(QStringLiteral("Ufficio"));

    // --- The root chosen, the archive button: choose a folder first.
    QTreeWidget *t = explorer_->TreeView1;
    t->scrollToItem(t->topLevelItem(0));
    clic(t->viewport(), punto(t, t->topLevelItem(0)), Qt::LeftButton, QStringLiteral("root"));
    script().answerMsgBox(ui::vbOK);
    premi("NUOVO");
    script().verify();
    EXPECT_EQ(script().last().text, testo(64));

    // --- A folder's pop-up: Delete is off, and says where folders are deleted.
    popupSenzaScelta(QStringLiteral("Ufficio"));
    QAction *elimina = main_->Menu(QStringLiteral("mnuEliminaCS"));
    ASSERT_NE(elimina, nullptr);
    EXPECT_FALSE(elimina->isEnabled());
    EXPECT_EQ(elimina->toolTip(), testo(69));

    // --- A new empty subfolder of it: Delete deletes it.
    script().answerInput(QStringLiteral("Bozze"));
    scegli("MnuNuovaSCartella");
    clicNodo(QStringLiteral("Ufficio"), Qt::RightButton);
    scelto("MnuNuovaSCartella");
    script().verify();
    ASSERT_NE(nodo(QStringLiteral("Bozze")), nullptr);
    script().answerMsgBox(ui::vbYes);
    scegli("mnuEliminaCS");
    clicNodo(QStringLiteral("Bozze"), Qt::RightButton);
    scelto("mnuEliminaCS");
    script().verify();
    EXPECT_EQ(nodo(QStringLiteral("Bozze")), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Lingue, FiltroAlbero, lingueEMotori(), nomeLingua);
