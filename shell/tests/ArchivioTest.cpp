// Opening the current archive from the shell: the search dialog loaded hidden, once.
#include "database/tests/ArchivioFixture.h"

#include "shell/GenericheArchivio.h"

#include "access/MainApi.h"
#include "common/Folders.h"
#include "platform/system/Shares.h"
#include "platform/ui/Forms.h"

#include <QDir>
#include <QFile>

using namespace archivio_test;

TEST_F(Archivio, ApriArchivioLoadsTheSearchDialogOnceAndOpensTheArchive)
{
    Generiche::ApriArchivio(false);
    ASSERT_NE(ui::Forms::find("FRMRICDOC"), nullptr);
    EXPECT_FALSE(ui::Forms::find("FRMRICDOC")->Visible());
    EXPECT_FALSE(MainDb::DbArchivio.isNothing());
    // Closing here makes the second call open the archive from disk again, which is what lets the
    // removed file cause a failure.
    ASSERT_TRUE(MainDb::ChiudiDatabase());

    // A failed opening leaves the archive closed and the dialog loaded.
    ASSERT_TRUE(QFile::remove(dati + "/velmora32.mdb"));
    // The failed opening raises a message box, so its answer has to be queued before the call.
    script().answerMsgBox(ui::vbOK);
    Generiche::ApriArchivio(false);
    EXPECT_TRUE(MainDb::DbArchivio.isNothing());
    // Counting the loaded dialogs shows that the second call reused the first one; a second load
    // would give 2.
    EXPECT_EQ(ui::Forms::findAll("FRMRICDOC").size(), 1);
}

TEST_F(Archivio, TheOpeningSurveysTheUnitsAndOpensEvenWhenSharesAreNested)
{
    // Two shared folders, one inside the other.
    const QString condivise = home + QStringLiteral("/usershares");
    // Each share is a file named after it, holding a "path=" line with the folder it exports. The
    // folder of "sotto" lies inside that of "doc", so one path is reachable through both shares.
    QDir().mkpath(home + QStringLiteral("/doc/sotto"));
    QDir().mkpath(condivise);
    for (const char *nome : {"doc", "sotto"}) {
        QFile f(condivise + QLatin1Char('/') + QLatin1String(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("path=" + (home + (qstrcmp(nome, "doc") == 0 ? "/doc" : "/doc/sotto")).toUtf8());
    }
    velmora::system::setShareSources({condivise, home + QStringLiteral("/smb.conf")});
    velmora::system::setComputerName(QStringLiteral("ufficio"));
    Generiche::ApriArchivio(false);
    EXPECT_FALSE(MainDb::DbArchivio.isNothing());
    EXPECT_EQ(MainApi::NomeComputer, QStringLiteral("ufficio"));
    // The nested share keeps its own entry and is not folded into the outer one.
    EXPECT_EQ(MainApi::CondivisioniUnc,
              QStringList({QStringLiteral("//ufficio/doc"), QStringLiteral("//ufficio/sotto")}));
    QFile avviso(common::dataHome() + QStringLiteral("/Alert.txt"));
    ASSERT_TRUE(avviso.open(QIODevice::ReadOnly));
    EXPECT_EQ(avviso.readAll().count("\r\n"), 3);
    // The computer name outlives this test's objects, so it is cleared for the tests that follow.
    velmora::system::setComputerName({});
}
