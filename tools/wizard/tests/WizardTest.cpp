// The mastering wizard on its own, driven by its control names: the answers it leaves in
// passa.log, mode 2 offered for volume folders only, a destination that does not exist, Cancel.
#include "tools/wizard/FrmWizardMaster.h"

#include "common/MainApi.h"
#include "tests/support/ScriptedInteraction.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using velmora::test::script;

namespace
{

// Starts each test with no answers file, one drive and the form shown. Tests reach controls by
// object name and read the result back from the file. After Finish or Cancel has unloaded the
// form, w must not be used.
class Wizard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile::remove(FrmWizardMaster::FilePassa());
        // Set before the form exists, because Form_Load copies the list into CboUnita; it also
        // keeps the tests independent of the computer's real drives.
        FrmWizardMaster::ImpostaUnitaOttiche({QStringLiteral("/dev/sr0")});
        w = ui::Forms::instance<FrmWizardMaster>();
        w->Show();
    }
    void TearDown() override { ui::Forms::reset(); }

    // EXPECT and not ASSERT, which needs a function returning void. A wrong name is therefore
    // reported and null is returned to the caller.
    template <class T> T *c(const char *nome) const
    {
        T *controllo = w->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_NE(controllo, nullptr) << nome;
        return controllo;
    }
    // click() does nothing on a disabled button but works on a hidden one, so both states are
    // checked first: a test can press only what a user could. A failed check leaves this function,
    // not the test.
    void clic(const char *nome)
    {
        auto *b = c<QAbstractButton>(nome);
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << nome;
        b->click();
    }
    // A missing file reads as empty bytes.
    static QByteArray passa()
    {
        QFile f(FrmWizardMaster::FilePassa());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dest;
    FrmWizardMaster *w = nullptr;
};

} // namespace

TEST_F(Wizard, ImagesOnDvdWithTheMasteringPhase)
{
    EXPECT_FALSE(c<QPushButton>("CmdIndietro")->isEnabled());
    EXPECT_FALSE(c<QPushButton>("CmdFine")->isEnabled());
    clic("OptImmagini");
    clic("CmdAvanti");
    EXPECT_FALSE(c<QComboBox>("CboUnita")->isVisible());
    c<QLineEdit>("TxtDestinazione")->setText(dest.path());
    clic("CmdAvanti");
    clic("OptDVD");
    clic("CmdAvanti");
    // Images are aligned later: reading the volumes back at once is not offered.
    EXPECT_FALSE(c<QRadioButton>("OptModo2")->isEnabled());
    // Mode 1 is the default and was not touched on the way.
    EXPECT_TRUE(c<QRadioButton>("OptModo1")->isChecked());
    EXPECT_FALSE(c<QPushButton>("CmdAvanti")->isEnabled());
    clic("CmdFine");
    // Finish unloads the form only once the file is committed, so this also shows that the writing
    // succeeded.
    EXPECT_EQ(ui::Forms::loadedInstance<FrmWizardMaster>(), nullptr);
    const Master::Passa p = Master::LeggiPassa(passa());
    EXPECT_EQ(p.destinazione, dest.path());
    EXPECT_EQ(p.modo, 1);
    EXPECT_EQ(p.uscita, Master::Uscita::Immagini);
    EXPECT_EQ(p.dimensioneVolume, Master::kVolumeDvd);
}

// Takes folders by default, then changes the output kind after mode 2 was chosen, to see that
// later pages follow an earlier one.
TEST_F(Wizard, FoldersReadBackAtOnceAndDiscsInADrive)
{
    clic("CmdAvanti");
    c<QLineEdit>("TxtDestinazione")->setText(dest.path());
    clic("CmdAvanti");
    clic("CmdAvanti");
    clic("OptModo2");
    // Back to discs: the drive list replaces the folder, and mode 2 goes.
    clic("CmdIndietro");
    // Three steps back in all, from page 3 to page 0.
    clic("CmdIndietro");
    clic("CmdIndietro");
    clic("OptDischi");
    clic("CmdAvanti");
    EXPECT_FALSE(c<QLineEdit>("TxtDestinazione")->isVisible());
    EXPECT_EQ(c<QComboBox>("CboUnita")->currentText(), QStringLiteral("/dev/sr0"));
    clic("CmdAvanti");
    clic("CmdAvanti");
    // Choosing discs moved the choice to mode 1 before this page was shown again.
    EXPECT_FALSE(c<QRadioButton>("OptModo2")->isChecked());
    clic("OptModo0");
    clic("CmdFine");
    const Master::Passa p = Master::LeggiPassa(passa());
    EXPECT_EQ(p.destinazione, QStringLiteral("/dev/sr0"));
    EXPECT_EQ(p.modo, 0);
    EXPECT_EQ(p.uscita, Master::Uscita::Dischi);
    EXPECT_EQ(p.dimensioneVolume, Master::kVolumeCd);
}

TEST_F(Wizard, AMissingFolderIsRefusedAndCancelLeavesNoAnswers)
{
    clic("CmdAvanti");
    // A path inside the temporary folder that is never created: not empty, so Next is enabled, but
    // not a directory, so the press is refused.
    c<QLineEdit>("TxtDestinazione")->setText(dest.filePath(QStringLiteral("manca")));
    // Queued before the press, since the message is answered while clic() is still running.
    script().answerMsgBox(ui::vbOK);
    clic("CmdAvanti");
    script().verify();
    EXPECT_EQ(w->Pagina(), 1);
    clic("CmdAnnulla");
    EXPECT_EQ(ui::Forms::loadedInstance<FrmWizardMaster>(), nullptr);
    EXPECT_FALSE(QFile::exists(FrmWizardMaster::FilePassa()));
}

TEST_F(Wizard, NextWaitsForADestinationAndItsMessageComesOneAtATime)
{
    clic("CmdAvanti");
    auto *avanti = c<QPushButton>("CmdAvanti");
    auto *testo = c<QLineEdit>("TxtDestinazione");
    EXPECT_FALSE(avanti->isEnabled());
    // Any text that is not blank enables Next; that "/x" may not exist matters only at the press.
    QTest::keyClicks(testo, QStringLiteral("/x"));
    EXPECT_TRUE(avanti->isEnabled());
    testo->clear();
    EXPECT_FALSE(avanti->isEnabled());
    // Discs wait for a drive in the list the same way.
    clic("CmdIndietro");
    clic("OptDischi");
    clic("CmdAvanti");
    EXPECT_TRUE(avanti->isEnabled());
    FrmWizardMaster::ImpostaUnitaOttiche({});
    // The form does not reread the list that was set, so the combo is emptied by hand; its signal
    // disables Next.
    w->CboUnita->clear();
    EXPECT_FALSE(avanti->isEnabled());
    clic("CmdIndietro");
    clic("OptCartelle");
    clic("CmdAvanti");

    // A folder that does not exist: presses that come while its message is up add no other.
    struct Pressa : velmora::test::ScriptedInteraction {
        QPushButton *avanti = nullptr;
        int messaggi = 0;
        int messageBox(const ui::MsgBoxRequest &) override
        {
            ++messaggi;
            // The presses come from inside the message, when inMessaggio_ is set, so each is
            // refused silently. Without that flag they would bring the count to 4; limiting them
            // to the first message keeps the nesting finite.
            if (messaggi == 1)
                for (int i = 0; i < 3; ++i)
                    avanti->click();
            return ui::vbOK;
        }
    } pressa;
    pressa.avanti = avanti;
    QTest::keyClicks(testo, dest.filePath(QStringLiteral("manca")));
    // pressa is local to this test, so the former interaction is put back before it goes out of
    // scope.
    ui::Interaction *prima = &ui::interaction();
    ui::setInteraction(&pressa);
    avanti->click();
    ui::setInteraction(prima);
    EXPECT_EQ(pressa.messaggi, 1);
    EXPECT_EQ(w->Pagina(), 1);
}
