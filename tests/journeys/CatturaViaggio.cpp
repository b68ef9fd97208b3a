// The web-capture log: a folder made in the explorer; the companion's log, with a remark line of
// its own and two captured files in one group, archived from the tree's pop-up into a new
// subfolder named by the group; the log is gone once every captured file is archived.
#include "tests/journeys/FileProva.h"
#include "tests/journeys/ViaggioExplorer.h"

#include "common/Folders.h"
#include "explorer/FrmExplorer.h"

using namespace viaggi;

namespace
{

class Cattura : public ViaggioExplorer
{
};

} // namespace

TEST_P(Cattura, TheLogWithARemarkIsArchivedIntoTheGroupsSubfolderAndThenGoes)
{
    const QString pagina = percorso(QStringLiteral("catture/pagina.txt"));
    const QString prezzi = percorso(QStringLiteral("catture/prezzi.txt"));
    ASSERT_TRUE(creaTesto(pagina, "Una pagina salvata dal sito\n"));
    ASSERT_TRUE(creaTesto(prezzi, "Listino prezzi del fornitore\n"));
    avvia();
    ASSERT_NE(explorer(), nullptr);
    nuovaCartella(QStringLiteral("Web"));

    const QString log = common::dataHome() + QStringLiteral("/INTERNET.LOG");
    {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            ("'Catture del 12/03/2024\r\nFornitori;" + pagina + "\r\nFornitori;" + prezzi + "\r\n")
                .toLocal8Bit());
        f.close();
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    }
    // The tree's pop-up on the folder: the group's subfolder is made after its question, then
    // the files' new author and unit.
    clicNodo(QStringLiteral("Web"));
    script().answerMsgBox(ui::vbOK);
    domandePrimoArchivio(pagina, QStringLiteral("Disco catture"));
    scegli("mnuInternet");
    clicNodo(QStringLiteral("Web"), Qt::RightButton);
    scelto("mnuInternet");
    script().verify();
    EXPECT_EQ(campo(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti d INNER JOIN TSottoCartella s "
                                   "ON s.scartella = d.sottocartella WHERE s.descrizione = "
                                   "'Fornitori'"))
                  .toInt(),
              2);
    EXPECT_NE(nodo(QStringLiteral("Fornitori")), nullptr) << "the group's subfolder is in the tree";
    EXPECT_FALSE(QFile::exists(log)) << "a log whose files are all archived is gone";
}

INSTANTIATE_TEST_SUITE_P(Lingue, Cattura, lingueInCartella(), nomeLingua);
