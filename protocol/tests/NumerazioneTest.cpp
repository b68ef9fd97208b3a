// Protocol numbering: proposals, draws, claims and checks of a counter by scope, and the
// starting-number dialog of a batch.
#include "database/tests/ArchivioFixture.h"

#include "platform/db/Transaction.h"
#include "protocol/FrmNumerazione.h"
#include "protocol/ModDatiAgg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <limits>
#include <memory>

using namespace archivio_test;

namespace
{

// Gives a test an open archive, a held counter cursor, and scope 1, year 2024 and the blank series
// as current. Rows are prepared with plain SQL, requests go through chiedi, and contatore reads
// the stored counter back, so that the numbering's answer and what it stored are checked
// separately.
class Numerazione : public Archivio
{
protected:
    void SetUp() override
    {
        Archivio::SetUp();
        apri();
        // Made after apri() because the cursor belongs to the open archive. While no
        // ContatoriProtocollo holds the cursor, ProssimoProtocollo returns false.
        contatori = std::make_unique<ModDatiAgg::ContatoriProtocollo>();
        ModDatiAgg::TipoNumerazione = 1;
        ModDatiAgg::AnnoProtocollo = 2024;
        ModDatiAgg::SerieProtocollo = QStringLiteral(" ");
    }
    void TearDown() override
    {
        // The cursor is released before the base fixture tears down. TipoNumerazione is static and
        // outlives the fixture, so it goes back to 3, the scope loaded when Setup has no row.
        contatori.reset();
        ModDatiAgg::TipoNumerazione = 3;
        Archivio::TearDown();
    }

    // A counter's last number, stored as the numbering stores it.
    static void ultimo(std::int32_t n, const char *tipo, const char *cartella, int sotto = 0,
                       int anno = 2024, const char *serie = " ")
    {
        // The key must already be reduced to the scope in force, or the numbering will not find
        // the row: blank type and folder for scope 0, subfolder 0 for scope 1.
        MainDb::DbArchivio.Execute(
            QStringLiteral("INSERT INTO Progressivi (Protocollo, Anno, TipoCartella, Cartella, "
                           "SottoCartella, Serie) VALUES (?, ?, ?, ?, ?, ?)"),
            {n, anno, QString::fromLatin1(tipo), QString::fromLatin1(cartella), sotto,
             QString::fromLatin1(serie)},
            db::dbFailOnError);
    }
    // A document in a place holding a protocol number.
    static void protocollato(std::int32_t codice, std::int32_t numero, const char *cartella,
                             int sotto = 0)
    {
        // The place of a number is known only through coddocumento, which ties these two rows
        // together, so a test needs a new codice for each call. Year and series are fixed to the
        // defaults of chiedi.
        MainDb::DbArchivio.Execute(QStringLiteral("INSERT INTO Tdocumenti (coddocumento, cdprop, "
                                                  "tipoprop, sottocartella) VALUES (?, ?, 'F', ?)"),
                                   {codice, QString::fromLatin1(cartella), sotto},
                                   db::dbFailOnError);
        MainDb::DbArchivio.Execute(QStringLiteral("INSERT INTO Protocolli (Protocollo, Anno, "
                                                  "Coddocumento, Serie) VALUES (?, 2024, ?, ' ')"),
                                   {numero, codice}, db::dbFailOnError);
    }
    // ProssimoProtocollo changes the number and the flag by reference; both travel back here
    // beside its answer.
    struct Esito {
        bool ok;
        std::int32_t numero;
        bool aggiorna;
    };
    // A numero of 0 asks for the next number, a positive one for that very number. With aggiorna
    // true the counter may be stored or moved, with false it is only read. The parameters are
    // local copies, so a test can pass literals and still see what came back.
    static Esito chiedi(std::int32_t numero, bool aggiorna, const char *cartella = "7",
                        int sotto = 0, int anno = 2024, const char *serie = " ")
    {
        const bool ok = ModDatiAgg::ProssimoProtocollo(anno, numero, QStringLiteral("F"),
                                                       QString::fromLatin1(cartella), sotto,
                                                       QString::fromLatin1(serie), aggiorna);
        return {ok, numero, aggiorna};
    }
    // A counter that does not exist gives a null QVariant, which toInt() turns into 0; tests that
    // must tell the two apart use isNull().
    static QVariant contatore(const char *cartella, int sotto = 0, int anno = 2024,
                              const char *serie = " ")
    {
        return valore(MainDb::DbArchivio,
                      QStringLiteral("SELECT Protocollo FROM Progressivi WHERE Anno = ? AND "
                                     "Cartella = ? AND SottoCartella = ? AND Serie = ?"),
                      {anno, QString::fromLatin1(cartella), sotto, QString::fromLatin1(serie)});
    }

    std::unique_ptr<ModDatiAgg::ContatoriProtocollo> contatori;
};

TEST_F(Numerazione, ProposeDrawAndTheScopeOfACounter)
{
    // No counter: the proposal is 1 and stores nothing, however often it is asked.
    for (int i = 0; i < 2; ++i) {
        const Esito e = chiedi(0, false);
        EXPECT_TRUE(e.ok);
        EXPECT_EQ(e.numero, 1);
    }
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Progressivi"), 0);
    // A draw creates the counter, the next draw raises it in place.
    EXPECT_EQ(chiedi(0, true).numero, 1);
    EXPECT_EQ(chiedi(0, true).numero, 2);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Progressivi"), 1);
    EXPECT_EQ(contatore("7").toInt(), 2);

    // Scope 1: another folder, year or series starts again; the subfolder makes no difference.
    EXPECT_EQ(chiedi(0, false, "8").numero, 1);
    EXPECT_EQ(chiedi(0, false, "7", 0, 2025).numero, 1);
    EXPECT_EQ(chiedi(0, false, "7", 0, 2024, "A").numero, 1);
    // Folder 7 was drawn from twice, and scope 1 ignores subfolder 12, so the proposal is 2 + 1 =
    // 3.
    EXPECT_EQ(chiedi(0, false, "7", 12).numero, 3);
    // Scope 2: the subfolder has a counter of its own.
    ModDatiAgg::TipoNumerazione = 2;
    // The scope 1 counter of folder 7 is stored under subfolder 0 and does not match here, so
    // subfolder 12 starts from 1.
    EXPECT_EQ(chiedi(0, true, "7", 12).numero, 1);
    EXPECT_EQ(contatore("7", 12).toInt(), 1);
    // Scope 0: one counter for the archive, whatever the folder.
    ModDatiAgg::TipoNumerazione = 0;
    EXPECT_EQ(chiedi(0, true, "7").numero, 1);
    // Folders 7 and 8 are both reduced to the blank folder, so this draw raises the row that the
    // previous one created, from 1 to 2.
    EXPECT_EQ(chiedi(0, true, "8", 12).numero, 2);
    EXPECT_EQ(contatore(" ").toInt(), 2);
}

TEST_F(Numerazione, AWantedNumberAboveTheLastMovesTheCounterAGapBelowItDoesNot)
{
    ultimo(10, "F", "7");
    Esito e = chiedi(15, true);
    EXPECT_TRUE(e.ok);
    EXPECT_TRUE(e.aggiorna);
    EXPECT_EQ(e.numero, 15);
    EXPECT_EQ(contatore("7").toInt(), 15);
    // 7 is free in this folder: accepted, only tested.
    protocollato(1, 7, "8");
    e = chiedi(7, true);
    EXPECT_TRUE(e.ok);
    // The flag comes back false although true was passed: this tells the caller that the number
    // was accepted without moving the counter.
    EXPECT_FALSE(e.aggiorna);
    EXPECT_EQ(e.numero, 7);
    EXPECT_EQ(contatore("7").toInt(), 15);
    // Held by a document of the same folder: refused; scope 2 looks at the subfolder too.
    protocollato(2, 7, "7", 12);
    // Document 2 lies in subfolder 12 and the request names subfolder 0, yet it is refused,
    // because scope 1 compares the folder alone.
    EXPECT_FALSE(chiedi(7, true).ok);
    EXPECT_FALSE(chiedi(7, false).ok);
    ModDatiAgg::TipoNumerazione = 2;
    // Scope 2 needs a counter for each subfolder tested, so that 7 lies below a last number of 10
    // as it did before.
    ultimo(10, "F", "7", 13);
    EXPECT_TRUE(chiedi(7, false, "7", 13).ok);
    ultimo(10, "F", "7", 12);
    EXPECT_FALSE(chiedi(7, false, "7", 12).ok);
    // Scope 0: held anywhere is held.
    ModDatiAgg::TipoNumerazione = 0;
    ultimo(10, " ", " ");
    // Folder 9 has no documents at all; 7 is refused because of those in folders 7 and 8, while
    // nobody holds 8.
    EXPECT_FALSE(chiedi(7, false, "9").ok);
    EXPECT_TRUE(chiedi(8, false, "9").ok);
}

TEST_F(Numerazione, OneTableOverScopeWantedNumberCounterAndHolders)
{
    // The counter of folder 7 (or of the archive, scope 0) stands at `ultimo` (0: none); the
    // holders are documents of 2024 and the blank series unless said.
    struct Detentore {
        std::int32_t numero;
        const char *cartella;
        int sotto = 0;
        int anno = 2024;
        const char *serie = " ";
    };
    const struct {
        int ambito;
        std::int32_t ultimo;
        std::int32_t voluto;
        bool aggiorna;
        QList<Detentore> detentori;
        bool ok;
        std::int32_t numero;    // what comes back
        bool aggiornaDopo;      // Aggiorna as it comes back
        std::int32_t contatore; // the counter afterwards (0: none)
        const char *caso;
    } casi[] = {
        {1, 0, 0, false, {}, true, 1, false, 0, "no counter: 1 proposed, nothing stored"},
        {1, 0, 0, true, {}, true, 1, true, 1, "no counter: drawing creates it"},
        {1, 10, 0, false, {}, true, 11, false, 10, "a proposal is the last plus one"},
        {1, 10, 15, true, {}, true, 15, true, 15, "above the last: claimed, 11..14 stay free"},
        {1, 10, 15, false, {}, true, 15, false, 10, "above the last, only checked"},
        {1, 10, 7, true, {}, true, 7, false, 10, "a free gap: accepted, the counter stays"},
        {1, 10, 10, true, {}, true, 10, false, 10, "the last itself, unheld"},
        {1, 10, 7, true, {{7, "7"}}, false, 7, false, 10, "held in the folder"},
        {1, 10, 7, true, {{7, "8"}}, true, 7, false, 10, "held in another folder only"},
        {1, 10, 7, true, {{7, "7", 0, 2023}}, true, 7, false, 10, "held in another year"},
        {1, 10, 7, true, {{7, "7", 0, 2024, "B"}}, true, 7, false, 10, "held in another series"},
        {1, 10, 7, true, {{0, "7"}}, true, 7, false, 10, "an entry numbered 0 holds nothing"},
        {2, 10, 7, true, {{7, "7", 12}}, false, 7, false, 10, "scope 2: held in the subfolder"},
        {2, 10, 7, true, {{7, "7", 13}}, true, 7, false, 10, "scope 2: another subfolder"},
        {0, 10, 7, true, {{7, "8", 5}}, false, 7, false, 10, "scope 0: held anywhere"},
        {0, 10, 7, true, {{7, "8", 5, 2024, "B"}}, true, 7, false, 10, "scope 0: other series"},
        {0, 10, 0, true, {}, true, 11, true, 11, "scope 0: one counter whatever the folder"},
        {3, 10, 7, true, {{7, "9"}}, false, 7, false, 10, "scope 3: held anywhere"},
    };
    // Never reset between cases: only the counters and the protocol entries are emptied, the
    // documents stay, so each holder needs a code not used before. Documents left from earlier
    // cases have no protocol entry and hold nothing.
    int codice = 100;
    for (const auto &c : casi) {
        MainDb::DbArchivio.Execute(QStringLiteral("DELETE FROM Progressivi"));
        MainDb::DbArchivio.Execute(QStringLiteral("DELETE FROM Protocolli"));
        ModDatiAgg::TipoNumerazione = c.ambito;
        // The counter's key as the scope reduces the place (folder 7, subfolder 12).
        const char *cartella = c.ambito == 0 ? " " : "7";
        const char *tipo = c.ambito == 0 ? " " : "F";
        // Scope 3 keeps its counter under the subfolder like scope 2, although its check for
        // holders covers the whole archive.
        const int sotto = c.ambito >= 2 ? 12 : 0;
        // A last number of 0 stands for no counter, so no row is written, which is different from
        // a row holding 0.
        if (c.ultimo != 0)
            ultimo(c.ultimo, tipo, cartella, sotto);
        for (const Detentore &d : c.detentori) {
            MainDb::DbArchivio.Execute(
                QStringLiteral("INSERT INTO Tdocumenti (coddocumento, cdprop, tipoprop, "
                               "sottocartella) VALUES (?, ?, 'F', ?)"),
                {++codice, QString::fromLatin1(d.cartella), d.sotto}, db::dbFailOnError);
            MainDb::DbArchivio.Execute(
                QStringLiteral("INSERT INTO Protocolli (Protocollo, Anno, Coddocumento, Serie) "
                               "VALUES (?, ?, ?, ?)"),
                {d.numero, d.anno, codice, QString::fromLatin1(d.serie)}, db::dbFailOnError);
        }
        // The request names folder 7 and subfolder 12 in every case, and the numbering must reduce
        // that place itself. In scope 1, for example, the holder {7, "7"} sits in subfolder 0 and
        // still causes a refusal.
        const Esito e = chiedi(c.voluto, c.aggiorna, "7", 12);
        EXPECT_EQ(e.ok, c.ok) << c.caso;
        EXPECT_EQ(e.numero, c.numero) << c.caso;
        EXPECT_EQ(e.aggiorna, c.aggiornaDopo) << c.caso;
        EXPECT_EQ(contatore(cartella, sotto).toInt(), c.contatore) << c.caso;
        // Counting the rows catches a counter created under a wrong key, which the lookup by the
        // expected key would miss.
        EXPECT_EQ(conta("SELECT COUNT(*) FROM Progressivi"), c.contatore ? 1 : 0) << c.caso;
    }
}

TEST_F(Numerazione, ARollbackGivesTheNumberBackAndFailuresStoreNothing)
{
    {
        // Never committed, so leaving the block rolls it back. The second draw sees the first
        // one's 1 and gives 2; afterwards both are undone and the proposal is 1 again. A counter
        // is therefore stored within its caller's transaction.
        db::Transaction t(MainDb::SpazioLavoro);
        EXPECT_EQ(chiedi(0, true).numero, 1);
        EXPECT_EQ(chiedi(0, true).numero, 2);
    }
    EXPECT_EQ(chiedi(0, false).numero, 1);

    // A counter that cannot go higher refuses a draw, and still accepts a free gap.
    ultimo(std::numeric_limits<std::int32_t>::max(), "F", "8");
    // The last number is 2147483647, and one more does not fit in 32 bits. The wanted 5 below
    // needs no move of the counter, so it is still accepted.
    EXPECT_FALSE(chiedi(0, true, "8").ok);
    EXPECT_TRUE(chiedi(5, true, "8").ok);
    EXPECT_EQ(contatore("8").toInt(), std::numeric_limits<std::int32_t>::max());
    EXPECT_FALSE(chiedi(-3, true).ok);

    // The cursor closed: false, nothing stored.
    contatori.reset();
    EXPECT_FALSE(chiedi(0, true).ok);
    // Null rather than 0 shows that no row exists: the earlier draws on folder 7 were rolled back
    // and the request for -3 was refused.
    EXPECT_TRUE(contatore("7").isNull());
}

TEST_F(Numerazione, TheCursorIsSharedAndClosedByItsLastUser)
{
    {
        // Joins the cursor that the fixture already holds; the end of this block takes away one
        // user, not the cursor.
        ModDatiAgg::ContatoriProtocollo secondo;
        EXPECT_TRUE(chiedi(0, false).ok);
    }
    // The first user still holds it.
    EXPECT_TRUE(chiedi(0, false).ok);
    contatori.reset();
    EXPECT_FALSE(chiedi(0, false).ok);
    // Closed with the archive: the next user opens it again, and a user of the old cursor
    // leaving does not close the new one.
    auto vecchio = std::make_unique<ModDatiAgg::ContatoriProtocollo>();
    // Closing the archive closes the cursor although `vecchio` is still alive, and reopening the
    // archive does not bring it back: only a new user does.
    ASSERT_TRUE(MainDb::ChiudiDatabase());
    apri();
    EXPECT_FALSE(chiedi(0, false).ok);
    ModDatiAgg::ContatoriProtocollo dopo;
    // The old user leaves after `dopo` has opened the new cursor. If it counted as a user of the
    // new one, the request below would fail.
    vecchio.reset();
    EXPECT_TRUE(chiedi(0, false).ok);
}

// --- The starting-number dialog ---

class Dialogo : public Numerazione
{
protected:
    // Runs the dialog for folder 7 with `azione` on it, which meets `messaggi` message boxes;
    // the answer and the number.
    std::pair<bool, std::int32_t> dialogo(std::function<void(FrmNumerazione &)> azione,
                                          int messaggi = 0)
    {
        // The answers must be queued before the call below, which does not return until the modal
        // dialog has closed.
        script().answerModal(QStringLiteral("FrmNumerazione"), [azione](ui::FormBase &f) {
            azione(static_cast<FrmNumerazione &>(f));
        });
        for (int i = 0; i < messaggi; ++i)
            script().answerMsgBox(ui::vbOK);
        // Not a number the dialog can give, so a test can see whether `numero` was written; after
        // a cancel it is still -1.
        std::int32_t numero = -1;
        const bool ok = ModDatiAgg::ChiediProtocolloIniziale(QStringLiteral("F"),
                                                             QStringLiteral("7"), 0, numero);
        script().verify();
        return {ok, numero};
    }
};

TEST_F(Dialogo, ANumberBelowTheOneHeldIsRefusedAndTheProposalComesBack)
{
    ultimo(41, "F", "7");
    const auto [ok, numero] = dialogo(
        [](FrmNumerazione &f) {
            EXPECT_EQ(f.MskNrProtocollo->text(), "42");
            EXPECT_EQ(f.Ret_Protocollo, 42);
            EXPECT_EQ(f.MskAnno->text(), "2024");
            f.MskNrProtocollo->setText("40");
            // setText() does not move the focus, so the handler that checks the number is called
            // directly.
            f.MskNrProtocollo_LostFocus();
            EXPECT_EQ(f.MskNrProtocollo->text(), "42");
            f.MskNrProtocollo->setText("50");
            f.MskNrProtocollo_LostFocus();
            // The accepted number replaces the proposal as the one held and becomes the new lower
            // limit: 45 would have passed against 42 but is refused against 50.
            EXPECT_EQ(f.Ret_Protocollo, 50);
            // Above the proposal but below the number now held.
            f.MskNrProtocollo->setText("45");
            f.MskNrProtocollo_LostFocus();
            EXPECT_EQ(f.MskNrProtocollo->text(), "50");
            // Emptied and confirmed: refused, and the number held is confirmed.
            f.MskNrProtocollo->clear();
            // Confirming an empty box causes the third message box, after those for 40 and 45, and
            // the dialog still closes with the 50 it holds.
            f.CmdConferma->click();
        },
        3);
    EXPECT_TRUE(ok);
    EXPECT_EQ(numero, 50);
    int rifiuti = 0;
    for (const auto &d : script().shown())
        if (d.kind == velmora::test::DialogKind::MsgBox) {
            EXPECT_EQ(d.text, MainApi::Testo(961));
            EXPECT_EQ(d.buttons, ui::vbCritical);
            ++rifiuti;
        }
    EXPECT_EQ(rifiuti, 3);
    // The dialog stores no counter.
    EXPECT_EQ(contatore("7").toInt(), 41);
}

TEST_F(Dialogo, SeriesAndYearBecomeCurrentAndProposeAgainEvenWhenAnnulled)
{
    ultimo(41, "F", "7");
    ultimo(4, "F", "7", 0, 2024, "A");
    const auto [ok, numero] = dialogo([](FrmNumerazione &f) {
        f.TxtSerie->setText("a");
        // The letter is raised to upper case before the lookup, so "a" finds the counter of series
        // A at 4 and proposes 5.
        f.TxtSerie_LostFocus();
        EXPECT_EQ(f.TxtSerie->text(), "A");
        EXPECT_EQ(f.MskNrProtocollo->text(), "5");
        f.TxtSerie->clear();
        f.TxtSerie_LostFocus();
        // An emptied box means the blank series, stored as one space like the counter's key, so
        // the proposal returns to 41 + 1 = 42.
        EXPECT_EQ(ModDatiAgg::SerieProtocollo, " ");
        EXPECT_EQ(f.Ret_Protocollo, 42);
        f.MskAnno->setText("2031");
        f.MskAnno_LostFocus();
        // No counter exists for 2031, so numbering starts from 1.
        EXPECT_EQ(f.Ret_Protocollo, 1);
        f.CmdAnnulla->click();
        EXPECT_EQ(f.LastCommand, "ANNULLA");
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(numero, -1);
    // Cancelling leaves the caller's number alone but does not restore the year, which became
    // current when its box lost the focus.
    EXPECT_EQ(ModDatiAgg::AnnoProtocollo, 2031);
}

TEST_F(Dialogo, AFailedProposalSaysSoAndOnlyCancellingIsLeft)
{
    // The counters closed: the proposal fails with text 937 before the dialog shows.
    contatori.reset();
    // Queued in the order of appearance: the message box comes while the first proposal is made,
    // before the form is shown.
    script().answerMsgBox(ui::vbOK);
    script().answerModal(QStringLiteral("FrmNumerazione"), [](ui::FormBase &d) {
        auto &f = static_cast<FrmNumerazione &>(d);
        EXPECT_FALSE(f.CmdConferma->isEnabled());
        f.MskNrProtocollo->setText("7");
        // click() does nothing on a disabled button, so the handler is called directly to show
        // that it refuses too, even with a number typed in; LastCommand stays empty.
        f.CmdConferma_Click();
        EXPECT_TRUE(f.LastCommand.isEmpty());
        f.CmdAnnulla->click();
    });
    std::int32_t numero = -1;
    EXPECT_FALSE(
        ModDatiAgg::ChiediProtocolloIniziale(QStringLiteral("F"), QStringLiteral("7"), 0, numero));
    script().verify();
    EXPECT_EQ(script().shown().first().text, MainApi::Testo(937));
    EXPECT_EQ(numero, -1);
}

TEST_F(Dialogo, TheNumberBoxTakesDigitsAndBackspaceOnly)
{
    dialogo([](FrmNumerazione &f) {
        f.MskNrProtocollo->clear();
        f.MskNrProtocollo->setFocus();
        for (const char *t : {"1", "a", "-", " ", "2", "."}) {
            // The key code is 0, so the box can judge these events only by their text.
            QKeyEvent p(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(t));
            QApplication::sendEvent(f.MskNrProtocollo, &p);
        }
        EXPECT_EQ(f.MskNrProtocollo->text(), "12");
        // Backspace carries no text here and must be recognised by its key code, or a filter on
        // digits would swallow it.
        QKeyEvent indietro(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(f.MskNrProtocollo, &indietro);
        EXPECT_EQ(f.MskNrProtocollo->text(), "1");
        // Without a counter the proposal was 1, so the remaining "1" is not below it and
        // confirming brings no message box.
        f.CmdConferma->click();
    });
}

} // namespace
