// The code counters: first codes, letters in either case, codes given back by a rollback, raising
// a counter, and the retry question of a unit of work when another connection holds the lock.
#include "database/tests/ArchivioSuServer.h"

#include "platform/ui/Interaction.h"

using namespace archivio_test;

// Every test on a folder archive and on a server archive.
class Progressivi : public ArchivioSuMotore
{
};
ARCHIVIO_SU_ENTRAMBI(Progressivi);

namespace
{

int contatore(const QString &lettera)
{
    return Archivio::valore(MainDb::DbArchivio,
                            "SELECT progressivo FROM tprogressivi WHERE tipo = ?", {lettera})
        .toInt();
}

} // namespace

TEST_P(Progressivi, CountersStartAtOneAndIgnoreTheLettersCase)
{
    apri();
    EXPECT_EQ(MainDb::ProssimoProgressivo("x"), 1);
    EXPECT_EQ(contatore("X"), 1);
    EXPECT_EQ(MainDb::ProssimoProgressivo("X"), 2);
    EXPECT_EQ(MainDb::ProssimoProgressivo("x"), 3);
    // The template starts the document types at 999.
    EXPECT_EQ(MainDb::ProssimoProgressivo("T"), 1000);
}

TEST_P(Progressivi, CodesTakenInARolledBackTransactionComeBack)
{
    apri();
    const std::int32_t first = MainDb::ProssimoProgressivo("D");
    MainDb::SpazioLavoro.BeginTrans();
    EXPECT_EQ(MainDb::ProssimoProgressivo("D"), first + 1);
    MainDb::SpazioLavoro.BeginTrans(); // a service's own transaction nests
    EXPECT_EQ(MainDb::ProssimoProgressivo("D"), first + 2);
    MainDb::SpazioLavoro.CommitTrans();
    MainDb::SpazioLavoro.Rollback();
    EXPECT_EQ(contatore("D"), first);
    EXPECT_EQ(MainDb::ProssimoProgressivo("D"), first + 1);

    // A row made in a rolled-back transaction goes too: the letter starts at 1 again.
    MainDb::SpazioLavoro.BeginTrans();
    EXPECT_EQ(MainDb::ProssimoProgressivo("Q"), 1);
    MainDb::SpazioLavoro.Rollback();
    EXPECT_EQ(MainDb::ProssimoProgressivo("Q"), 1);
}

TEST_P(Progressivi, ACounterIsOnlyEverRaised)
{
    apri();
    MainDb::ProssimoProgressivo("A");
    MainDb::ProssimoProgressivo("A");
    EXPECT_FALSE(MainDb::ImpostaProgressivo(2, "A"));
    EXPECT_FALSE(MainDb::ImpostaProgressivo(1, "A"));
    EXPECT_EQ(contatore("A"), 2);
    EXPECT_TRUE(MainDb::ImpostaProgressivo(40, "A"));
    EXPECT_EQ(MainDb::ProssimoProgressivo("A"), 41);
    EXPECT_FALSE(MainDb::ImpostaProgressivo(5, "Z"));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM tprogressivi WHERE tipo = 'Z'"), 0);
}

TEST_P(Progressivi, ALockHeldByAnotherConnectionRollsTheUnitBackAsksOnceAndYesRunsItAgain)
{
    apri();
    MainDb::ProssimoProgressivo("A");
    const int before = contatore("A");

    db::Workspace altro = db::DBEngine::CreateWorkspace();
    db::Database d2 = altro.OpenDatabase(MainDb::PathDatabase);
    altro.BeginTrans();
    d2.Execute("UPDATE tprogressivi SET progressivo = progressivo WHERE tipo = 'A'");

    InterazioneConAzione interazione;
    interazione.prima = [&](const ui::MsgBoxRequest &r) {
        // Nothing of this program is held while the question waits: the other commits now.
        EXPECT_EQ(MainDb::SpazioLavoro.TransactionLevel(), 0);
        if (r.prompt.startsWith(MainApi::Testo(694)))
            altro.CommitTrans();
    };
    interazione.answerMsgBox(ui::vbYes);
    ui::setInteraction(&interazione);
    const std::int32_t code = MainDb::NuovoAutore("Rossi");
    ui::setInteraction(&script());
    interazione.verify();

    ASSERT_EQ(interazione.shown().size(), 1);
    EXPECT_TRUE(interazione.shown().at(0).text.endsWith("3260)"))
        << interazione.shown().at(0).text.toStdString();
    EXPECT_EQ(interazione.shown().at(0).buttons & 7, ui::vbYesNo);
    EXPECT_EQ(code, before + 1);
    EXPECT_EQ(contatore("A"), before + 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TAutori WHERE descrizione = 'Rossi'"), 1);
    altro.Close();
}

TEST_P(Progressivi, ALockAnsweredNoGivesNoCodeAndLeavesTheCounter)
{
    apri();
    MainDb::ProssimoProgressivo("A");
    const int before = contatore("A");
    db::Workspace altro = db::DBEngine::CreateWorkspace();
    db::Database d2 = altro.OpenDatabase(MainDb::PathDatabase);
    altro.BeginTrans();
    d2.Execute("UPDATE tprogressivi SET progressivo = progressivo WHERE tipo = 'A'");

    // The question, then one message.
    script().answerMsgBox(ui::vbNo).answerMsgBox(ui::vbOK);
    EXPECT_EQ(MainDb::NuovoAutore("Rossi"), 0);
    EXPECT_EQ(script().shown().size(), 2);
    EXPECT_EQ(script().last().buttons & 0x70, ui::vbExclamation);
    altro.Rollback();
    altro.Close();
    EXPECT_EQ(contatore("A"), before);
    EXPECT_EQ(MainDb::ProssimoProgressivo("A"), before + 1);
}

TEST_P(Progressivi, ALockMetInsideACallersOwnTransactionAsksNothing)
{
    apri();
    MainDb::ProssimoProgressivo("D");
    const int before = contatore("D");
    db::Workspace altro = db::DBEngine::CreateWorkspace();
    db::Database d2 = altro.OpenDatabase(MainDb::PathDatabase);
    altro.BeginTrans();
    d2.Execute("UPDATE tprogressivi SET progressivo = progressivo WHERE tipo = 'D'");

    // Outside a unit of work a question would wait with the caller's transaction open: the
    // counter reports the lock once and gives no code.
    script().answerMsgBox(ui::vbOK);
    {
        db::Transaction t(MainDb::SpazioLavoro);
        EXPECT_EQ(MainDb::ProssimoProgressivo("D"), 0);
    }
    EXPECT_EQ(script().shown().size(), 1);
    altro.Rollback();
    altro.Close();
    EXPECT_EQ(contatore("D"), before);
}
