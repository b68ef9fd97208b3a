// The code counters: first codes, letters in either case, codes given back by a rollback, raising
// a counter, and the retry question when another connection holds the lock.
#include "database/tests/ArchivioFixture.h"

#include "platform/ui/Interaction.h"

using namespace archivio_test;

namespace
{

int contatore(const QString &lettera)
{
    return Archivio::valore(MainDb::DbArchivio,
                            "SELECT progressivo FROM tprogressivi WHERE tipo = ?", {lettera})
        .toInt();
}

} // namespace

TEST_F(Archivio, CountersStartAtOneAndIgnoreTheLettersCase)
{
    apri();
    EXPECT_EQ(MainDb::ProssimoProgressivo("x"), 1);
    EXPECT_EQ(contatore("X"), 1);
    EXPECT_EQ(MainDb::ProssimoProgressivo("X"), 2);
    EXPECT_EQ(MainDb::ProssimoProgressivo("x"), 3);
    // The template starts the document types at 999.
    EXPECT_EQ(MainDb::ProssimoProgressivo("T"), 1000);
}

TEST_F(Archivio, CodesTakenInARolledBackTransactionComeBack)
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

TEST_F(Archivio, ACounterIsOnlyEverRaised)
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

TEST_F(Archivio, ALockHeldByAnotherConnectionAsksAndYesRetries)
{
    apri();
    MainDb::ProssimoProgressivo("D");
    const int before = contatore("D");

    db::Workspace altro = db::DBEngine::CreateWorkspace();
    db::Database d2 = altro.OpenDatabase(MainDb::PathDatabase);
    altro.BeginTrans();
    d2.Execute("UPDATE tprogressivi SET progressivo = progressivo WHERE tipo = 'D'");

    InterazioneConAzione interazione;
    int domande = 0;
    interazione.prima = [&](const ui::MsgBoxRequest &r) {
        if (!r.prompt.startsWith(MainApi::Testo(694)))
            return;
        // The first question finds the lock still held; at the second the other program ends.
        if (++domande == 2)
            altro.CommitTrans();
    };
    interazione.answerMsgBox(ui::vbYes).answerMsgBox(ui::vbYes);
    ui::setInteraction(&interazione);
    const std::int32_t code = MainDb::ProssimoProgressivo("D");
    ui::setInteraction(&script());
    interazione.verify();

    EXPECT_EQ(domande, 2);
    EXPECT_EQ(code, before + 1);
    EXPECT_TRUE(interazione.shown().at(0).text.endsWith("3260)"))
        << interazione.shown().at(0).text.toStdString();
    EXPECT_EQ(interazione.shown().at(0).buttons & 7, ui::vbYesNo);
    EXPECT_EQ(contatore("D"), before + 1);
    altro.Close();
}

TEST_F(Archivio, ALockAnsweredNoGivesNoCodeAndLeavesTheCounter)
{
    apri();
    MainDb::ProssimoProgressivo("D");
    const int before = contatore("D");
    db::Workspace altro = db::DBEngine::CreateWorkspace();
    db::Database d2 = altro.OpenDatabase(MainDb::PathDatabase);
    altro.BeginTrans();
    d2.Execute("UPDATE tprogressivi SET progressivo = progressivo WHERE tipo = 'D'");

    script().answerMsgBox(ui::vbNo).answerMsgBox(ui::vbOK);
    EXPECT_EQ(MainDb::ProssimoProgressivo("D"), 0);
    EXPECT_EQ(script().shown().size(), 2);
    EXPECT_EQ(script().last().buttons & 0x70, ui::vbExclamation);
    altro.Rollback();
    altro.Close();
    EXPECT_EQ(contatore("D"), before);
    EXPECT_EQ(MainDb::ProssimoProgressivo("D"), before + 1);
}
