// Message box, input box, folder browser and custom dialogs through the interaction seam, and the
// scripted test double that answers them.
#include "platform/ui/Dialogs.h"
#include "platform/ui/Interaction.h"
#include "platform/ui/QtDialogs.h"
#include "tests/support/ScriptedInteraction.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace ui;
using velmora::test::DialogKind;
using velmora::test::script;

TEST(MsgBox, ScriptedAnswerReachesTheCallerAndTheTextIsRecorded)
{
    // Answers are used in the order they were queued: vbNo for the first box, vbYes for the
    // second.
    script().answerMsgBox(vbNo).answerMsgBox(vbYes);
    EXPECT_EQ(MsgBox(QStringLiteral("Do you want to exit from Velmora?"),
                     vbYesNo + vbQuestion + vbDefaultButton1),
              vbNo);
    EXPECT_EQ(MsgBox(QStringLiteral("Again?"), vbYesNoCancel, QStringLiteral("Other title")),
              vbYes);

    // An ASSERT, because the next line indexes the list and must not run on an empty one.
    ASSERT_EQ(script().shown().size(), 2);
    const auto &first = script().shown()[0];
    EXPECT_EQ(first.kind, DialogKind::MsgBox);
    EXPECT_EQ(first.title, QStringLiteral("Velmora")); // the product name when none is given
    EXPECT_EQ(first.text, QStringLiteral("Do you want to exit from Velmora?"));
    // vbDefaultButton1 adds nothing to the sum, so the recorded value equals the one without it.
    EXPECT_EQ(first.buttons, vbYesNo + vbQuestion);
    EXPECT_EQ(script().last().title, QStringLiteral("Other title"));
    // Both answers were used, so nothing is left over for another dialog.
    EXPECT_EQ(script().pending(), 0);
}

TEST(MsgBox, UnexpectedBoxFailsTheTestAndIsDismissed)
{
    // Every style: the failure names the box, and the code goes on with the cancel answer.
    const struct {
        int buttons;
        // What the code under test gets when nobody answers: Cancel where the box has it,
        // otherwise No, Abort or the lone OK.
        int dismissed;
    } cases[] = {
        {vbOKOnly, vbOK},          {vbOKCancel, vbCancel},       {vbAbortRetryIgnore, vbAbort},
        {vbYesNoCancel, vbCancel}, {vbYesNo + vbCritical, vbNo}, {vbRetryCancel, vbCancel},
    };
    for (const auto &c : cases) {
        // No button has the value 0, so a box that left the variable untouched would show up in
        // the check below.
        int answer = 0;
        // The wanted failure is caught here and does not fail this test. Its text must name both
        // the title and the prompt, so that a stray box can be traced to its caller.
        EXPECT_NONFATAL_FAILURE(answer = MsgBox(QStringLiteral("Archive not found"), c.buttons),
                                "Unexpected message box titled \"Velmora\" with text \"Archive "
                                "not found\" (no scripted answer left)");
        EXPECT_EQ(answer, c.dismissed) << "buttons " << c.buttons;
    }
}

TEST(MsgBox, AnswerOfAnotherKindFailsAndWaitsForItsDialog)
{
    // The queue holds an input box answer, yet the code asks with a message box first.
    script().answerInput(QStringLiteral("Bianchi"));
    int answer = 0;
    EXPECT_NONFATAL_FAILURE(answer = MsgBox(QStringLiteral("Sure?"), vbYesNo),
                            "the script expects a input box next");
    // The box is dismissed as if no answer had been queued, and the input box answer is not used
    // up.
    EXPECT_EQ(answer, vbNo);
    // The input box still gets its answer.
    EXPECT_EQ(InputBox(QStringLiteral("Author:")), QStringLiteral("Bianchi"));
}

TEST(MsgBox, ScriptedAnswerThatIsNoButtonOfTheBoxFails)
{
    // Yes is a valid message box answer, but a Retry/Cancel box has no such button.
    script().answerMsgBox(vbYes);
    int answer = 0;
    EXPECT_NONFATAL_FAILURE(answer = MsgBox(QStringLiteral("Retry?"), vbRetryCancel),
                            "Scripted answer Yes is no button");
    // The impossible answer is not passed on; the caller gets the box's cancel answer.
    EXPECT_EQ(answer, vbCancel);
}

TEST(MsgBox, UnusedScriptedAnswersFail)
{
    script().answerMsgBox(vbOK).answerFolder(QStringLiteral("/tmp"));
    // One failure lists the unused answers in queue order, each with its kind.
    EXPECT_NONFATAL_FAILURE(script().verify(), "Scripted answers never used: message box answer "
                                               "OK, folder browser");
    // verify() also empties the queue, so the same leftovers are not reported twice.
    EXPECT_EQ(script().pending(), 0);
    // A queued cancel counts as an answer too, and is reported when no dialog takes it.
    script().cancel();
    EXPECT_NONFATAL_FAILURE(script().verify(), "Scripted answers never used: cancel");
}

TEST(MsgBox, CancelDismissesWhateverComesNext)
{
    // A cancel is not tied to a kind of dialog, so the same entry serves a message box, an input
    // box and a folder browser.
    script().cancel().cancel().cancel();
    // The box has no Cancel button, so the cancel turns into No.
    EXPECT_EQ(MsgBox(QStringLiteral("Delete?"), vbYesNo), vbNo);
    // Cancel gives the empty text and not the proposed "old".
    EXPECT_EQ(InputBox(QStringLiteral("Description:"), QString(), QStringLiteral("old")),
              QString());
    EXPECT_EQ(BrowseForFolder(QStringLiteral("Work folder")), QString());
}

TEST(InputBox, ReturnsTheTextAndTheEmptyTextOnCancel)
{
    script().answerInput(QStringLiteral("Fatture 2024")).cancel();
    // The default text is only a proposal; the scripted answer replaces it.
    EXPECT_EQ(InputBox(QStringLiteral("Descrizione:"), QString(), QStringLiteral("x")),
              QStringLiteral("Fatture 2024"));
    EXPECT_EQ(script().last().kind, DialogKind::InputBox);
    // An empty title argument is filled in with the product name before the request reaches the
    // interaction.
    EXPECT_EQ(script().last().title, QStringLiteral("Velmora"));
    EXPECT_EQ(script().last().text, QStringLiteral("Descrizione:"));
    EXPECT_EQ(script().last().defaultText, QStringLiteral("x"));
    // The seam tells a cancel (nullopt) from an empty entry, but InputBox returns an empty text
    // for both, so its callers cannot.
    EXPECT_EQ(InputBox(QStringLiteral("Descrizione:"), QStringLiteral("Velmora")), QString());
}

TEST(BrowseForFolder, GivesTheFolderOrTheEmptyText)
{
    script().answerFolder(QStringLiteral("/srv/archivio")).cancel();
    EXPECT_EQ(BrowseForFolder(QStringLiteral("Choose the work folder"), QStringLiteral("/srv")),
              QStringLiteral("/srv/archivio"));
    EXPECT_EQ(script().last().kind, DialogKind::Folder);
    // The prompt passed to BrowseForFolder travels as the title of the request.
    EXPECT_EQ(script().last().title, QStringLiteral("Choose the work folder"));
    EXPECT_EQ(script().last().initDir, QStringLiteral("/srv"));
    // A cancel and a missing start folder need no special handling by the caller: the result is
    // just empty.
    EXPECT_EQ(BrowseForFolder(QStringLiteral("Choose the work folder")), QString());
}

TEST(AskCustom, ScriptedByNameInsteadOfShowing)
{
    bool shown = false;
    // Stands for the real dialog. It notes that it ran and returns 0, a value that differs from
    // the scripted 3.
    auto show = [&shown] {
        shown = true;
        return QVariant(0);
    };
    script().answerCustom(QStringLiteral("FrmDialogScegli"), 3);
    EXPECT_EQ(AskCustom(QStringLiteral("FrmDialogScegli"), QStringLiteral("Velmora"),
                        QStringLiteral("Move the document?"), show),
              QVariant(3));
    // The scripted answer was given without calling the function, so no window appears in a test.
    EXPECT_FALSE(shown);
    EXPECT_EQ(script().last().name, QStringLiteral("FrmDialogScegli"));
    EXPECT_EQ(script().last().text, QStringLiteral("Move the document?"));

    // The name decides whether a custom answer fits: this one is for another dialog, so the next
    // call must be refused.
    script().answerCustom(QStringLiteral("FrmAltro"), 1);
    QVariant result;
    EXPECT_NONFATAL_FAILURE(
        result = AskCustom(QStringLiteral("FrmDialogScegli"), QString(), QString(), show),
        "the script expects a custom dialog 'FrmAltro' next");
    // A refused custom dialog gives an invalid QVariant, as there is no cancel value that would
    // fit every custom dialog.
    EXPECT_FALSE(result.isValid());
    // The answer for FrmAltro did not fit and is still queued, so it is dropped here.
    script().clear();
    // The real interaction shows the dialog itself.
    EXPECT_EQ(realInteraction().custom({QStringLiteral("X"), {}, {}, show}), QVariant(0));
    // Calling realInteraction() goes past the installed script; the 0 above is the function's own
    // result.
    EXPECT_TRUE(shown);
}

// The real message box: buttons, default and escape buttons as the constants ask.
TEST(RealMessageBox, ButtonsDefaultAndEscapeFollowTheConstants)
{
    const struct {
        int buttons;
        // Listed in the order that vbDefaultButton1 to 3 count: with vbYesNoCancel,
        // vbDefaultButton2 is the second entry, vbNo.
        QList<int> answers;
        int defaultAnswer;
        // For each style here this is the answer that the scripted interaction gives when it
        // dismisses the box, so tests and the real program agree on a cancel.
        int escapeAnswer; // 0: none
        QMessageBox::Icon icon;
    } cases[] = {
        {vbOKOnly, {vbOK}, vbOK, vbOK, QMessageBox::NoIcon},
        {vbOKCancel + vbInformation, {vbOK, vbCancel}, vbOK, vbCancel, QMessageBox::Information},
        {vbAbortRetryIgnore + vbDefaultButton3 + vbCritical,
         {vbAbort, vbRetry, vbIgnore},
         vbIgnore,
         vbAbort,
         QMessageBox::Critical},
        {vbYesNoCancel + vbDefaultButton2 + vbExclamation,
         {vbYes, vbNo, vbCancel},
         vbNo,
         vbCancel,
         QMessageBox::Warning},
        {vbYesNo + vbQuestion, {vbYes, vbNo}, vbYes, vbNo, QMessageBox::Question},
        {vbRetryCancel + vbDefaultButton2,
         {vbRetry, vbCancel},
         vbCancel,
         vbCancel,
         QMessageBox::NoIcon},
        // A default button past the last one falls on the last.
        {vbOKOnly + vbDefaultButton3, {vbOK}, vbOK, vbOK, QMessageBox::NoIcon},
    };
    for (const auto &c : cases) {
        MsgBoxRequest r{QStringLiteral("Text"), c.buttons, QStringLiteral("Velmora"), {}, 0};
        // The box is built but never shown, so its properties can be read without a user or an
        // event loop.
        auto box = makeMessageBox(r, nullptr);
        QList<int> answers;
        for (QAbstractButton *b : box->buttons())
            answers.append(answerOf(b));
        // Both lists are sorted because buttons() need not follow the order of the table; only the
        // set of answers matters here.
        std::sort(answers.begin(), answers.end());
        QList<int> expected = c.answers;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(answers, expected) << "buttons " << c.buttons;
        // The default is compared by its answer value, as the table knows the VB constants and not
        // Qt's buttons.
        EXPECT_EQ(answerOf(box->defaultButton()), c.defaultAnswer) << "buttons " << c.buttons;
        EXPECT_EQ(answerOf(box->escapeButton()), c.escapeAnswer) << "buttons " << c.buttons;
        EXPECT_EQ(box->icon(), c.icon) << "buttons " << c.buttons;
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Velmora"));
        EXPECT_EQ(box->text(), QStringLiteral("Text"));
    }
}

TEST(RealMessageBox, TheClickedButtonIsTheAnswer)
{
    // Queued first because messageBox() blocks; the click then happens inside the box's own event
    // loop.
    QTimer::singleShot(0, [] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // The button is found by its answer and not by its label, which changes with Qt's
        // language.
        for (QAbstractButton *b : box->buttons())
            if (answerOf(b) == vbNo)
                b->click();
    });
    MsgBoxRequest r{QStringLiteral("Exit?"), vbYesNo, QStringLiteral("Velmora"), {}, 0};
    // The call returns once the click has closed the box. vbNo is the escape answer and not the
    // default, so pressing the default button would not give it.
    EXPECT_EQ(realInteraction().messageBox(r), vbNo);
}
