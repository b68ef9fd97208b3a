// Opening the current archive from the shell: the search dialog loaded hidden, once.
#include "database/tests/ArchivioFixture.h"

#include "shell/GenericheArchivio.h"

#include "platform/ui/Forms.h"

#include <QFile>

using namespace archivio_test;

TEST_F(Archivio, ApriArchivioLoadsTheSearchDialogOnceAndOpensTheArchive)
{
    Generiche::ApriArchivio(false);
    ASSERT_NE(ui::Forms::find("FRMRICDOC"), nullptr);
    EXPECT_FALSE(ui::Forms::find("FRMRICDOC")->Visible());
    EXPECT_FALSE(MainDb::DbArchivio.isNothing());
    ASSERT_TRUE(MainDb::ChiudiDatabase());

    // A failed opening leaves the archive closed and the dialog loaded.
    ASSERT_TRUE(QFile::remove(dati + "/velmora32.mdb"));
    script().answerMsgBox(ui::vbOK);
    Generiche::ApriArchivio(false);
    EXPECT_TRUE(MainDb::DbArchivio.isNothing());
    EXPECT_EQ(ui::Forms::findAll("FRMRICDOC").size(), 1);
}
