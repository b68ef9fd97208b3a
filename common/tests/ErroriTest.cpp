// The program's last catch: an exception that leaves an event handler is shown and logged under
// its category, and the program goes on.
#include "common/Errori.h"
#include "common/MainApi.h"
#include "platform/db/Error.h"
#include "platform/system/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Interaction.h"
#include "tests/support/ScriptedInteraction.h"

#include <QFile>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

// The category handed to the handler in SetUp. Errors that are not database errors are expected
// under it, while those go to "velmora.db".
Q_LOGGING_CATEGORY(lcProgramma, "velmora.prova", QtInfoMsg)

using velmora::test::script;
using velmora::test::ScriptedInteraction;

namespace
{

// The scripted interaction, running `durante` (once) as a message box shows, as the events a
// real one lets through would.
class ConEventi : public ScriptedInteraction
{
public:
    std::function<void()> durante;
    int messageBox(const ui::MsgBoxRequest &request) override
    {
        // The action is taken out before it runs, so a box shown meanwhile does not start it
        // again. If it throws, the base class is never reached and the box is not counted in
        // shown().
        if (auto azione = std::exchange(durante, {}))
            azione();
        return ScriptedInteraction::messageBox(request);
    }
};

class Errori_ : public ::testing::Test
{
protected:
    void SetUp() override { Errori::MostraNonIntercettate(lcProgramma()); }
    // The handler is global to the application, so it is removed for the tests that follow.
    void TearDown() override { ui::Application::setErrorHandler({}); }

    // The program's log so far.
    static QString registro()
    {
        QFile f(velmora::log::path());
        // A log that cannot be opened reads as empty, which lets the waiting conditions simply try
        // again.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The log's lines of `categoria` that hold `testo`.
    static QStringList righe(const char *categoria, const QString &testo)
    {
        // The whole log is read at each call, lines of earlier cases included, so callers that
        // repeat a text must compare with an earlier count.
        QStringList trovate;
        for (const QString &r : registro().split(QLatin1Char('\n')))
            if (r.contains(QLatin1String(categoria)) && r.contains(testo))
                trovate << r;
        return trovate;
    }
    // The event loop still runs: a timer set now fires.
    static bool vivo()
    {
        bool scattato = false;
        QTimer::singleShot(0, [&] { scattato = true; });
        // Waiting runs the event loop for up to five seconds, so a loop that no longer delivers
        // timers gives false.
        return QTest::qWaitFor([&] { return scattato; }, 5000);
    }
};

// Each kind of exception thrown from a click's slot and from a timer.
struct Caso {
    const char *nome;
    std::function<void()> lancia;
    QString mostrato;
    const char *categoria;
    // A piece of text the log line must hold besides the message, such as the database error's
    // number.
    const char *registrato;
};

} // namespace

TEST_F(Errori_, AnErrorLeavingASlotOrATimerIsShownLoggedUnderItsCategoryAndTheProgramGoesOn)
{
    // One case for each way the handler can learn the text: a database error with its own number,
    // a standard exception logged as error 0, and a thrown int, which carries no text and gets a
    // fixed sentence.
    const Caso casi[] = {
        {"database error",
         [] {
             throw db::Error(db::err::ObjectInvalid,
                             QStringLiteral("Object invalid or no longer set."));
         },
         QStringLiteral("Object invalid or no longer set."), "velmora.db", "error 3420"},
        {"other error", [] { throw std::runtime_error("disk on fire"); },
         QStringLiteral("disk on fire"), "velmora.prova", "error 0"},
        {"no std::exception", [] { throw 42; },
         QStringLiteral("Errore imprevisto: l'operazione è stata interrotta."), "velmora.prova",
         "Errore imprevisto"},
    };
    QPushButton pulsante;
    pulsante.show();
    for (const Caso &c : casi) {
        for (const bool daTimer : {false, true}) {
            SCOPED_TRACE(std::string(c.nome) + (daTimer ? " from a timer" : " from a click"));
            script().clear();
            script().answerMsgBox(ui::vbOK);
            // Each case runs twice with the same text, so the second round already finds one line
            // of the first in the log.
            const qsizetype prima = righe(c.categoria, c.mostrato).size();
            if (daTimer) {
                QTimer::singleShot(1, &pulsante, c.lancia);
                // The timer throws from inside the event loop, so the loop must run until the
                // message has been shown. The click below is delivered before mouseClick returns
                // and needs no wait.
                QTest::qWaitFor([] { return !script().shown().isEmpty(); }, 5000);
            } else {
                const auto collegato = QObject::connect(&pulsante, &QPushButton::clicked, c.lancia);
                QTest::mouseClick(&pulsante, Qt::LeftButton);
                // Otherwise the next case's click would also throw this case's exception.
                QObject::disconnect(collegato);
            }
            ASSERT_EQ(script().shown().size(), 1);
            EXPECT_EQ(script().last().text, c.mostrato);
            EXPECT_EQ(script().last().title, ui::ProductName);
            EXPECT_EQ(script().last().buttons, ui::vbExclamation);
            // Skips the lines counted before the throw, leaving exactly the one this round wrote.
            const QStringList nuove = righe(c.categoria, c.mostrato).mid(prima);
            ASSERT_EQ(nuove.size(), 1) << registro().toStdString();
            EXPECT_TRUE(nuove.first().contains(QLatin1String(c.registrato)))
                << nuove.first().toStdString();
            EXPECT_TRUE(vivo());
        }
    }
    // The text of an unknown error in English.
    script().clear();
    script().answerMsgBox(ui::vbOK);
    // The language base is a global that selects the English texts here; it goes back to 0 once
    // the message has been shown.
    MainApi::BaseLingua = 5000;
    QTimer::singleShot(1, [] { throw 7; });
    QTest::qWaitFor([] { return !script().shown().isEmpty(); }, 5000);
    MainApi::BaseLingua = 0;
    EXPECT_EQ(script().last().text, QStringLiteral("Unexpected error: the operation was stopped."));
}

TEST_F(Errori_, OneWhileAnotherIsShownIsOnlyLoggedAFailingBoxEndsNothingAnotherThreadsIsShown)
{
    // A second error from the events that pass while the first one's message is up.
    ConEventi interazione;
    ui::setInteraction(&interazione);
    interazione.answerMsgBox(ui::vbOK);
    // Runs while the first message box is still being answered. The wait turns the event loop
    // inside that call, so the second exception arrives with the first one's box up, and it lasts
    // until the log has the second.
    interazione.durante = [] {
        QTimer::singleShot(1, [] { throw std::runtime_error("the second one"); });
        QTest::qWaitFor([] { return registro().contains(QLatin1String("the second one")); }, 5000);
    };
    QTimer::singleShot(1, [] { throw std::runtime_error("the first one"); });
    QTest::qWaitFor([&] { return !interazione.shown().isEmpty(); }, 5000);
    // Only the first error counts as shown; the second left just its log line, marked "not shown".
    ASSERT_EQ(interazione.shown().size(), 1);
    EXPECT_EQ(interazione.last().text, QStringLiteral("the first one"));
    const QStringList seconda = righe("velmora.prova", QStringLiteral("the second one"));
    ASSERT_EQ(seconda.size(), 1) << registro().toStdString();
    EXPECT_TRUE(seconda.first().contains(QLatin1String("not shown")));

    // The message box itself fails: the failure is dropped and logged, and the next error shows.
    interazione.durante = [] { throw std::runtime_error("no message box today"); };
    // No answer is scripted for this one: the action throws before the scripted box is reached,
    // which is also why the count of shown boxes stays at 1.
    QTimer::singleShot(1, [] { throw std::runtime_error("the third one"); });
    QTest::qWaitFor([] { return registro().contains(QLatin1String("dropped")); }, 5000);
    EXPECT_EQ(interazione.shown().size(), 1);
    EXPECT_TRUE(registro().contains(QLatin1String("dropped"))) << registro().toStdString();
    interazione.answerMsgBox(ui::vbOK);
    // Shows that the failed box did not leave the handler believing a message is still up, which
    // would have this error logged only.
    QTimer::singleShot(1, [] { throw std::runtime_error("the fourth one"); });
    QTest::qWaitFor([&] { return interazione.shown().size() == 2; }, 5000);
    ASSERT_EQ(interazione.shown().size(), 2);
    EXPECT_EQ(interazione.last().text, QStringLiteral("the fourth one"));

    // Left an event handler of another thread: shown by the window thread.
    QThread lavoro;
    // Created without a parent, because Qt does not move an object that has one to another thread.
    auto *oggetto = new QObject;
    oggetto->moveToThread(&lavoro);
    lavoro.start();
    QThread *mostratoDa = nullptr;
    interazione.answerMsgBox(ui::vbOK);
    // Notes the thread the box is shown on, to be compared with the application's own.
    interazione.durante = [&] { mostratoDa = QThread::currentThread(); };
    // Queued, so the function runs from the event loop of the object's thread and the exception
    // leaves a handler there, not in this test.
    QMetaObject::invokeMethod(
        oggetto, [] { throw std::runtime_error("from another thread"); }, Qt::QueuedConnection);
    EXPECT_TRUE(QTest::qWaitFor([&] { return interazione.shown().size() == 3; }, 5000));
    EXPECT_EQ(interazione.last().text, QStringLiteral("from another thread"));
    EXPECT_EQ(mostratoDa, QCoreApplication::instance()->thread());
    lavoro.quit();
    // The thread must have ended before its object is deleted from this one.
    lavoro.wait();
    delete oggetto;
    EXPECT_TRUE(vivo());
    interazione.verify();
    // The interaction in force is a local of this test, so the shared one is put back before it
    // goes out of scope.
    ui::setInteraction(&script());
}
