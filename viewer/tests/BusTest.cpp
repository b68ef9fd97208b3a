// The viewer on the bus, driven as the main program drives it and as a stranger would: in this
// process (the refusal notice answered by the script) and as the real program.
#include "platform/automation/DocumentServer.h"
#include "platform/automation/VistoroClient.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"
#include "viewer/CChildFrame.h"
#include "viewer/CMainFrame.h"
#include "viewer/CVistoroDoc.h"
#include "viewer/CVistoroView.h"
#include "viewer/Dialoghi.h"
#include "viewer/VistoroTesti.h"
#include "viewer/tests/ViewerSupport.h"

#include <QAction>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDeadlineTimer>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vistoro;
using namespace vistoro::test;
using velmora::test::script;

namespace
{

// The first value of a reply as a number. A reply without values gives -999, which can't be taken
// for the -1 of a refused call or for a count; a value that is no number gives 0, as QVariant
// does.
int intOf(const QDBusMessage &m)
{
    return m.arguments().isEmpty() ? -999 : m.arguments().first().toInt();
}

// The values of a Position reply in their order: left, top, left + width, top + height.
QList<int> positionOf(const QDBusMessage &m)
{
    QList<int> out;
    for (const QVariant &v : m.arguments()) {
        out.append(v.toInt());
    }
    return out;
}

// The document at place i, or a null pointer past the end of the list, so that a test can assert
// on it before using it.
CVistoroDoc *docAt(CVistoroApp &app, int i)
{
    return app.documents().value(i);
}

// Joins GoogleTest's fixture with the viewer's, so that the tests can call the helpers of
// ViewerFixture directly; a new instance is made for each test.
class BusTest : public ::testing::Test, public ViewerFixture
{
};

} // namespace

// The main program's whole path: create, read the position, hand over the handshake, name the
// file, annotate. Position has two uses: without arguments it reads the rectangle, with the
// handshake's four values it authorises the caller.
TEST_F(BusTest, HandshakeRightOpensAndCountsAnnotations)
{
    makeText1252(file("a.txt"), QStringLiteral("uno due tre"));
    QDBusConnection c = bus().connect(QStringLiteral("main"));
    const QString path = createDoc(c);
    ASSERT_FALSE(path.isEmpty());
    // Position before the check: the main window's rectangle, the first start's own.
    const QRect d = CVistoroApp::defaultWindowRect();
    // The far edges are one more than QRect::right() and bottom() give: left 10 and width 100 make
    // 110, not 109.
    EXPECT_EQ(positionOf(docCall(c, path, QStringLiteral("Position"))),
              (QList<int>{d.left(), d.top(), d.left() + d.width(), d.top() + d.height()}));
    // Has to come before FileName: without it nothing is opened and the refusal notice shows.
    docCall(c, path, QStringLiteral("Position"), handshakeArgs());
    EXPECT_TRUE(app().authorised());
    // FileName reads back exactly as written, not the full path made of it.
    const QString written = file("./a.txt");
    docCall(c, path, QStringLiteral("FileName"), {written});
    EXPECT_EQ(docCall(c, path, QStringLiteral("FileName")).arguments().value(0).toString(),
              written);
    CVistoroDoc *doc = docAt(app(), 0);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->view()->viewer()->isOpen());
    // The reply is the length of the list after the call, not the value sent: 10, 20 and 30 give
    // 1, 2 and 3.
    for (int n : {1, 2, 3}) {
        EXPECT_EQ(intOf(docCall(c, path, QStringLiteral("AddAnnotation"), {n * 10})), n);
    }
    docCall(c, path, QStringLiteral("ClearAnnotations"));
    // Back to 1, as the clearing emptied the list.
    EXPECT_EQ(intOf(docCall(c, path, QStringLiteral("AddAnnotation"), {7})), 1);
    EXPECT_EQ(script().shown().size(), 0);
}

// FileName takes a second argument here: the first is the file to open, the second the name to
// show and to read back in its place.
TEST_F(BusTest, ATemporaryCopyIsShownUnderTheNameOfTheDocumentItStandsFor)
{
    makeText1252(file("$$$$0002.txt"), QStringLiteral("uno due tre"));
    QDBusConnection c = bus().connect(QStringLiteral("main"));
    const QString path = createDoc(c);
    ASSERT_FALSE(path.isEmpty());
    docCall(c, path, QStringLiteral("Position"), handshakeArgs());
    const QString documento = QStringLiteral("/archivio/lettere/lettera riservata.txt");
    // Taken before the opening, to compare with the list after it.
    const QStringList recenti = CVistoroApp::recentFiles();
    docCall(c, path, QStringLiteral("FileName"), {file("$$$$0002.txt"), documento});
    CVistoroDoc *doc = docAt(app(), 0);
    ASSERT_TRUE(doc);
    // The copy is shown; the window and the name read back are the document's.
    EXPECT_TRUE(doc->view()->viewer()->isOpen());
    EXPECT_EQ(doc->frame()->windowTitle(), documento);
    EXPECT_EQ(docCall(c, path, QStringLiteral("FileName")).arguments().value(0).toString(),
              documento);
    // The copy goes with the program that made it: no recent file to open again.
    EXPECT_EQ(CVistoroApp::recentFiles(), recenti);
}

// Two passes, each on a document of its own: the first sends no handshake, the second one whose
// fourth value is one too high. Both have to end alike: a notice for FileName, a notice and -1 for
// AddAnnotation, nothing opened and nothing added.
TEST_F(BusTest, WrongOrMissingHandshakeRefusesWithTheNotice)
{
    makeText1252(file("a.txt"), QStringLiteral("uno due tre"));
    QDBusConnection c = bus().connect(QStringLiteral("main"));
    for (const bool wrong : {false, true}) {
        const QString path = createDoc(c);
        if (wrong) {
            QVariantList args = handshakeArgs();
            args[3] = args[3].toInt() + 1;
            docCall(c, path, QStringLiteral("Position"), args);
        }
        CVistoroDoc *doc = app().documents().last();
        // Starts the record afresh, so that the 2 checked below counts this pass's notices alone.
        script().clear();
        // Given before the call because the notice comes up while the call is being handled; the
        // second call needs an answer of its own.
        script().answerCustom(QStringLiteral("CRefusalDlg"), 1);
        docCall(c, path, QStringLiteral("FileName"), {file("a.txt")});
        EXPECT_FALSE(doc->view()->viewer()->isOpen()) << "nothing opened";
        script().answerCustom(QStringLiteral("CRefusalDlg"), 1);
        EXPECT_EQ(intOf(docCall(c, path, QStringLiteral("AddAnnotation"), {1})), -1);
        EXPECT_TRUE(doc->annotations().isEmpty());
        ASSERT_EQ(script().shown().size(), 2);
        EXPECT_EQ(script().last().name, QStringLiteral("CRefusalDlg"));
        EXPECT_EQ(script().last().text,
                  QStringLiteral("Questa applicazione può essere eseguita solo dall'interno di "
                                 "Velmora."));
        EXPECT_FALSE(app().authorised());
    }
}

// The right to use the viewer goes with the connection that made the handshake. Two connections
// show it: one with a document and the right values, the other first on that same document, then
// on its own.
TEST_F(BusTest, AStrangerIsRefusedAndAFailedPutClearsOnlyItsOwn)
{
    makeText1252(file("a.txt"), QStringLiteral("uno due tre"));
    QDBusConnection mine = bus().connect(QStringLiteral("main"));
    QDBusConnection other = bus().connect(QStringLiteral("stranger"));
    const QString path = createDoc(mine);
    docCall(mine, path, QStringLiteral("Position"), handshakeArgs());
    docCall(mine, path, QStringLiteral("FileName"), {file("a.txt")});

    // Another connection on the first one's document: refused, even with the right values.
    docCall(other, path, QStringLiteral("Position"), handshakeArgs());
    script().answerCustom(QStringLiteral("CRefusalDlg"), 1);
    EXPECT_EQ(intOf(docCall(other, path, QStringLiteral("AddAnnotation"), {1})), -1);
    // The 1 shows both that the creator keeps its right and that the refused call added nothing to
    // the list.
    EXPECT_EQ(intOf(docCall(mine, path, QStringLiteral("AddAnnotation"), {1})), 1);

    // The stranger's failed put on its own document clears the program-wide flag (File Open)
    // but not the first connection's: its next document starts authorised.
    const QString theirs = createDoc(other);
    docCall(other, theirs, QStringLiteral("Position"), {1, 2, 3, 4});
    EXPECT_FALSE(app().authorised());
    const QString next = createDoc(mine);
    // No Position was sent on this document: the right comes from the handshake its connection
    // made on the first one.
    EXPECT_EQ(intOf(docCall(mine, next, QStringLiteral("AddAnnotation"), {5})), 1);
    // Brings the actions up to date with the flag before File Open's state is read.
    app().mainFrame()->updateCommands();
    EXPECT_FALSE(app().mainFrame()->action(ID_FILE_OPEN)->isEnabled());
}

TEST_F(BusTest, DocumentsCloseWhenTheirCreatorLeavesTheBus)
{
    QDBusConnection other = bus().connect(QStringLiteral("other"));
    {
        // The handle lives only in this block. Qt keeps a connection open as long as a
        // QDBusConnection refers to it, so one still held at the disconnect() below could keep the
        // creator on the bus. Leaving the block closes nothing by itself, hence the 3 documents
        // counted after it.
        QDBusConnection mine = bus().connect(QStringLiteral("main"));
        createDoc(mine);
        createDoc(mine);
    }
    const QString kept = createDoc(other);
    ASSERT_EQ(app().documents().size(), 3);
    bus().disconnect(QStringLiteral("main"));
    // News of the leaving comes through the event loop, so the count is waited for. Two of the
    // three documents go.
    EXPECT_TRUE(waitFor([&] { return app().documents().size() == 1; }));
    // Reading the name needs no handshake, so a normal reply is enough to show that the other
    // connection's document lives on.
    EXPECT_EQ(docCall(other, kept, QStringLiteral("FileName")).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(app().server()->documentCount(), 1);
}

TEST_F(BusTest, CallsThatChangeTheListWaitForTheMarking)
{
    QString text;
    for (int i = 0; i < 400; ++i) {
        // Makes 400 different words, "parola0" to "parola399", twice as many as the annotations
        // set below.
        text += QStringLiteral("parola%1 ").arg(i);
    }
    makeText1252(file("a.txt"), text);
    QDBusConnection c = bus().connect(QStringLiteral("main"));
    const QString path = createDoc(c);
    docCall(c, path, QStringLiteral("Position"), handshakeArgs());
    docCall(c, path, QStringLiteral("FileName"), {file("a.txt")});
    CVistoroDoc *doc = docAt(app(), 0);
    for (int i = 0; i < 200; ++i) {
        // Put straight into the document, without the bus, so that the list holds 200 before the
        // marking starts.
        doc->addAnnotation(i);
    }
    // An AddAnnotation that arrives during the marking answers after it, with the list whole.
    QDBusMessage msg = QDBusMessage::createMethodCall(
        QString::fromLatin1(automation::kService), path,
        QString::fromLatin1(automation::kDocumentInterface), QStringLiteral("AddAnnotation"));
    msg.setArguments({999});
    std::optional<QDBusPendingCall> late;
    // The timer can fire only when an event loop runs, and the next one to run is inside
    // ApplyAnnotations(). asyncCall() returns without waiting for the answer, so the marking can
    // go on.
    QTimer::singleShot(0, doc, [&] { late = c.asyncCall(msg); });
    doc->ApplyAnnotations();
    // Had the late call got into the list during the marking, this could differ from 200.
    EXPECT_EQ(doc->view()->viewer()->highlightCount(MarcaAnnotazioni), 200);
    // Empty if the marking never ran the event loop: the timer wouldn't have fired, and the test
    // would have shown nothing.
    ASSERT_TRUE(late);
    QDBusPendingCallWatcher w(*late);
    EXPECT_TRUE(waitFor([&] { return w.isFinished(); }));
    // The 200 put in above and the late one.
    EXPECT_EQ(intOf(late->reply()), 201);
}

// The notice closes by Escape, by its button and by its timer; the outcome is the same.
TEST(RefusalNotice, ClosesByEscapeButtonAndTimer)
{
    // Way 0 is Escape, 1 the button, 2 the timer.
    for (int way = 0; way < 3; ++way) {
        CRefusalDlg dlg;
        if (way == 2) {
            // Cuts the wait from 10 s to 50 ms for this dialog alone.
            dlg.timer()->setInterval(50);
            dlg.timer()->start();
        }
        // Runs once exec() has its event loop going, with the dialog already shown. For way 2 it
        // does nothing and leaves the closing to the timer.
        QTimer::singleShot(0, &dlg, [&dlg, way] {
            if (way == 0) {
                QTest::keyClick(&dlg, Qt::Key_Escape);
            } else if (way == 1) {
                dlg.findChild<QPushButton *>(QStringLiteral("IDOK"))->click();
            }
        });
        dlg.exec();
        EXPECT_FALSE(dlg.isVisible()) << way;
    }
    // A new dialog, as the interval was changed on another one. It is never shown: the timer
    // already runs once the dialog is constructed.
    CRefusalDlg fresh;
    EXPECT_EQ(fresh.timer()->interval(), 10000);
    EXPECT_TRUE(fresh.timer()->isActive());
}

// ---- the real program ---------------------------------------------------------------------------

namespace
{

// Runs the viewer as a process of its own on a private session bus. The members go in reverse
// order, so conn_ is released before the bus it belongs to.
class RealProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus_.ok());
        // The started program inherits this environment and so joins the private bus; it has to be
        // set before a test starts the viewer.
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus_.address().toUtf8());
        conn_ = bus_.connect(QStringLiteral("velmora32"));
    }
    void TearDown() override { bus_.ownOwnerOf(QString::fromLatin1(automation::kService), conn_); }
    PrivateBus bus_;
    // QDBusConnection has no default constructor, so it starts with an empty name until SetUp()
    // assigns the real one.
    QDBusConnection conn_{QString()};
    QTemporaryDir dir_;
};

} // namespace

// The same path as in the tests above, but through the client classes and between two processes:
// the notice can't be answered by the script here and has to close by its own timer.
TEST_F(RealProgram, DrivenAsTheMainProgramAndAsAStranger)
{
    const QString pdf = dir_.filePath(QStringLiteral("doc.pdf"));
    makePdf(pdf, {QStringLiteral("Alfa beta gamma delta.")});
    QString error;
    auto doc = automation::createDocument(velmora::test::programDir(), &error, conn_);
    ASSERT_TRUE(doc) << error.toStdString();
    automation::Handshake pos{};
    ASSERT_TRUE(doc->getPosition(pos));
    const QRect d = vistoro::CVistoroApp::defaultWindowRect(); // the same screen as the program's
    EXPECT_EQ(pos, (automation::Handshake{d.left(), d.top(), d.left() + d.width(),
                                          d.top() + d.height()}));
    ASSERT_TRUE(doc->handshake());
    ASSERT_TRUE(doc->setFileName(pdf));
    QString back;
    ASSERT_TRUE(doc->getFileName(back));
    EXPECT_EQ(back, pdf);
    // The count again, not the argument: 1 and 3 give 1 and 2.
    EXPECT_EQ(doc->addAnnotation(1), 1);
    EXPECT_EQ(doc->addAnnotation(3), 2);
    EXPECT_TRUE(doc->applyAnnotations());

    // A stranger on the same document: the notice shows, closes by its timer, and only then the
    // call answers, -1, inside the caller's 15 s.
    QDBusConnection stranger = bus_.connect(QStringLiteral("stranger"));
    automation::VistoroDocument theirs(doc->path(), stranger);
    EXPECT_EQ(theirs.addAnnotation(5), -1);
    // No error means that the -1 came as an answer; a call that ran out of time would have left
    // one.
    EXPECT_TRUE(theirs.lastError().isEmpty()) << theirs.lastError().toStdString();

    // The creator leaves: its document is released.
    const QString path = doc->path();
    // The path was copied first because the client object goes here. It and conn_ let go of the
    // creator's connection before the disconnect, and TearDown() finds the stranger's open one in
    // conn_.
    doc.reset();
    conn_ = stranger;
    bus_.disconnect(QStringLiteral("velmora32"));
    QString name;
    // The program lets it go as soon as it hears of the leaving; the limit only ends a run
    // where it never does.
    const QDeadlineTimer deadline(60000);
    automation::VistoroDocument probe(path, stranger);
    // Reading the name works for a stranger as long as the document exists, so the first failure
    // marks its release. It is asked about every 50 ms.
    while (probe.getFileName(name) && !deadline.hasExpired()) {
        QTest::qWait(50);
    }
    EXPECT_FALSE(probe.getFileName(name));
}

// The temporary folder is empty, so there is no program to start: the call has to give an error
// text and leave no viewer on the bus.
TEST_F(RealProgram, NoProgramInTheFolderGivesNoDocument)
{
    QString error;
    EXPECT_FALSE(automation::createDocument(dir_.path(), &error, conn_));
    EXPECT_TRUE(error.contains(QStringLiteral("missing"))) << error.toStdString();
    EXPECT_FALSE(automation::viewerRunning(conn_));
}

// Each case runs the program to its end. The switches that sound like a removal write the file as
// well; only the unknown "--" option ends with code 2 and writes nothing.
TEST(RealProgramStart, WithoutASwitchOrWithAnyOtherWritesTheServiceFileAndEnds)
{
    struct Caso {
        QStringList argomenti;
        int codice;   // the exit code
        bool scritto; // the service file written
    };
    const Caso casi[] = {
        {{}, 0, true},
        {{QStringLiteral("/Regserver")}, 0, true},
        {{QStringLiteral("/Unregserver")}, 0, true},
        {{QStringLiteral("-unregserver")}, 0, true},
        {{QStringLiteral("/Register")}, 0, true},
        {{QStringLiteral("/Unregister")}, 0, true},
        {{QStringLiteral("-x")}, 0, true},
        {{QStringLiteral("--no-such-option")}, 2, false},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.argomenti.join(QLatin1Char(' ')).toStdString());
        // A new folder for each case, so a file left by the one before can't pass for this one's.
        QTemporaryDir data;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Sends the service file to the temporary folder instead of the user's own data folder;
        // only the child process sees the change.
        env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        p.setProcessEnvironment(env);
        p.start(velmora::test::programDir() + QStringLiteral("/Vistoro"), c.argomenti);
        ASSERT_TRUE(p.waitForFinished(60000));
        // Checked before the code, as an exit code means something only after a normal end.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.codice) << p.readAllStandardError().toStdString();
        QFile f(data.filePath(QStringLiteral("dbus-1/services/Vistoro.Document.service")));
        // Opening works only if the file is there, so its result is compared with whether one is
        // expected.
        ASSERT_EQ(f.open(QIODevice::ReadOnly), c.scritto);
        if (!c.scritto)
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(text.contains(QStringLiteral("Name=Vistoro.Document")));
        // The path ends in a closing quote and is followed by /Embedding, the switch the bus
        // passes when it starts the viewer; it is not among the cases above, which end at once.
        EXPECT_TRUE(text.contains(QStringLiteral("/Vistoro\" /Embedding")));
    }
}
