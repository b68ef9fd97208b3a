// The shared small dialogs: the five-way question, the information box, the progress window, the
// wait box, the new-directory dialog, the bookmark text, the language chooser and the about box.
#include "shell/tests/FinestraPrincipaleFixture.h"

#include "catalogue/FrmTBookM.h"
#include "shell/FrmArchivioServer.h"
#include "shell/FrmDialogScegli.h"
#include "shell/FrmDirectory.h"
#include "shell/FrmStatus.h"
#include "shell/ImmagineToolbar.h"
#include "shell/frmAbout.h"
#include "shell/frmLingua.h"
#include "shell/frminfo.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace finestra_principale_test;
using velmora::test::DialogKind;

namespace
{

// Base of this file's tests. It sets the language offset to 5000, under which the literal English
// captions and button texts compared below are the right ones. A test that needs another language
// assigns BaseLingua itself, before it asks for the form, because a form picks its texts up when
// it loads.
class Dialoghi : public ProgrammaAvviato
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, so whatever it leaves in BaseLingua is overwritten by the
        // assignment after it.
        ProgrammaAvviato::SetUp();
        MainApi::BaseLingua = 5000;
    }
};

// Answers the five-way question by clicking a button.
std::function<void(ui::FormBase &)> premi(const char *pulsante)
{
    // The handler keeps the bare pointer, not a copy of the name, so the text passed in must
    // outlive the dialog. String literals, as used throughout, do.
    return [pulsante](ui::FormBase &f) {
        QTest::mouseClick(f.control<QPushButton>(QString::fromLatin1(pulsante)), Qt::LeftButton);
    };
}

} // namespace

TEST_F(Dialoghi, TheChoiceDialogAnswersWithTheCodeOfItsButton)
{
    // The codes number the buttons from 0 in the order yes, yes to all, no, no to all, cancel;
    // callers of Message depend on these numbers.
    const struct {
        const char *pulsante;
        int codice;
    } casi[] = {
        {"CmdSi", 0}, {"CmdSiTutti", 1}, {"CmdNo", 2}, {"CmdNoTutti", 3}, {"CmdAnnulla", 4}};
    // One loaded form serves the five rounds, so an answer left over from an earlier round would
    // show up as a wrong code in a later one. The handler is queued before Message, which does not
    // return until the dialog is answered.
    FrmDialogScegli *d = ui::Forms::instance<FrmDialogScegli>();
    for (const auto &c : casi) {
        script().answerModal(QStringLiteral("FrmDialogScegli"), premi(c.pulsante));
        EXPECT_EQ(d->Message(QStringLiteral("Velmora"), QStringLiteral("Move the document?")),
                  c.codice)
            << c.pulsante;
    }
    // Read after Message has returned: answering hides the form without unloading it, so its
    // caption and message can still be inspected.
    EXPECT_EQ(d->Caption(), QStringLiteral("Velmora"));
    EXPECT_EQ(d->LblMessaggio->text(), QStringLiteral("Move the document?"));
    EXPECT_EQ(d->CmdSi->text(), QStringLiteral("Yes"));
    EXPECT_EQ(d->CmdSiTutti->text(), QStringLiteral("Yes, all"));
    EXPECT_EQ(d->CmdNo->text(), QStringLiteral("&No"));
    EXPECT_EQ(d->CmdNoTutti->text(), QStringLiteral("No, all"));
    EXPECT_EQ(d->CmdAnnulla->text(), QStringLiteral("Cancel"));
}

TEST_F(Dialoghi, TheChoiceDialogTakesEnterAsYesIgnoresEscAndCannotBeClosedPastItsButtons)
{
    FrmDialogScegli *d = ui::Forms::instance<FrmDialogScegli>();
    // The order matters. Esc and close() are tried first and must leave the dialog open, so that
    // Enter on CmdSi is what ends it. Had either of them ended the dialog, the checks inside the
    // handler would fail.
    script().answerModal(QStringLiteral("FrmDialogScegli"), [](ui::FormBase &f) {
        QTest::keyClick(f.widget(), Qt::Key_Escape);
        EXPECT_TRUE(f.Visible());
        f.widget()->close();
        EXPECT_TRUE(f.isLoaded());
        QTest::keyClick(f.control<QPushButton>(QStringLiteral("CmdSi")), Qt::Key_Return);
    });
    // 0 is the code of CmdSi, so neither Esc nor the refused close was recorded as the answer.
    EXPECT_EQ(d->Message(QStringLiteral("Velmora"), QStringLiteral("?")), 0);
    EXPECT_TRUE(d->isLoaded());
}

TEST_F(Dialoghi, AButtonOneCallerDisabledIsBackForTheNextCall)
{
    FrmDialogScegli *d = ui::Forms::instance<FrmDialogScegli>();
    // Disabled on the loaded form before the call, as a caller does when an answer makes no sense
    // for it. The setting has to last through the next showing and no longer.
    d->CmdAnnulla->setEnabled(false);
    script().answerModal(QStringLiteral("FrmDialogScegli"), [](ui::FormBase &f) {
        EXPECT_FALSE(f.control<QPushButton>(QStringLiteral("CmdAnnulla"))->isEnabled());
        QTest::mouseClick(f.control<QPushButton>(QStringLiteral("CmdNo")), Qt::LeftButton);
    });
    EXPECT_EQ(d->Message(QStringLiteral("Velmora"), QStringLiteral("first")), 2);
    script().answerModal(QStringLiteral("FrmDialogScegli"), premi("CmdAnnulla"));
    // A click on a disabled button does nothing, so getting 4 back proves that CmdAnnulla was
    // enabled again after the first call.
    EXPECT_EQ(d->Message(QStringLiteral("Velmora"), QStringLiteral("second")), 4);
}

TEST_F(Dialoghi, TheInformationBoxShowsItsTextAndOkClosesIt)
{
    frminfo *info = ui::Forms::instance<frminfo>();
    EXPECT_EQ(info->Caption(), QStringLiteral("About..."));
    // Asking for the instance has already loaded the form, so a text set here is not overwritten
    // by the form's own start-up.
    info->lblInformazioni->setText(QStringLiteral("Archive: 12 documents"));
    script().answerModal(QStringLiteral("frminfo"), premi("cmdOk"));
    info->Show(ui::vbModal);
    // OK unloads this form instead of hiding it, so info must not be used after Show returns.
    EXPECT_EQ(ui::Forms::loadedInstance<frminfo>(), nullptr);
}

TEST_F(Dialoghi, TheProgressWindowKeepsItsCancelFlagAndLivesInsideTheMainWindow)
{
    // The main window has to exist first, because the progress window becomes its child when
    // shown.
    MdiMain *main = avvia();
    FrmStatus *stato = ui::Forms::instance<FrmStatus>();
    // The flag has two values: 0 while nobody has asked to stop, and -1, the Visual Basic True,
    // once Command1 has been pressed.
    EXPECT_EQ(stato->Cancella, 0);
    EXPECT_EQ(stato->Caption(), QStringLiteral("Updating in progress..."));
    EXPECT_EQ(stato->Command1->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(stato->Pbar->minimum(), 0);
    EXPECT_EQ(stato->Pbar->maximum(), 100);
    stato->Show();
    EXPECT_EQ(stato->parentWidget(), main);
    EXPECT_FALSE(stato->isWindow());

    // Moving the main window moves the progress window with it.
    const QPoint prima = stato->mapToGlobal(QPoint(0, 0)) - main->mapToGlobal(QPoint(0, 0));
    // The position is compared relative to the main window's own corner. Both global points shift
    // by (40, 30), so their difference must stay equal to prima; a separate top-level window would
    // stay behind and change it.
    main->move(main->pos() + QPoint(40, 30));
    EXPECT_EQ(stato->mapToGlobal(QPoint(0, 0)) - main->mapToGlobal(QPoint(0, 0)), prima);

    QTest::mouseClick(stato->Command1, Qt::LeftButton);
    // The second click shows that pressing again keeps -1 and does not toggle the flag back to 0.
    QTest::mouseClick(stato->Command1, Qt::LeftButton);
    EXPECT_EQ(stato->Cancella, -1);
    // Pressing Cancel just raises the flag. The window stays up until the running job reads
    // Cancella, stops and calls Unload itself.
    EXPECT_TRUE(stato->Visible());
    stato->Unload();
    EXPECT_EQ(ui::Forms::loadedInstance<FrmStatus>(), nullptr);
    // Loaded again, the flag starts over.
    EXPECT_EQ(ui::Forms::instance<FrmStatus>()->Cancella, 0);
}

TEST_F(Dialoghi, TheProgressWindowGoneFromAnEmptyMainWindowLeavesItsKeysToTheMainWindow)
{
    // Shown in the main window with no other window, the progress window's button takes the
    // focus; once the window is gone, Ctrl+Q typed into the main window still asks to leave.
    MdiMain *main = avvia();
    // With the other windows closed, nothing else inside the main window can take the focus when
    // the progress window goes. The events are then processed so that the activation has arrived
    // before the focus is moved.
    main->mdiArea()->closeAllSubWindows();
    main->activateWindow();
    QCoreApplication::processEvents();
    FrmStatus *stato = ui::Forms::instance<FrmStatus>();
    stato->Show();
    stato->Command1->setFocus();
    // The starting point of the test: without the focus in the button, the steps after Unload
    // would prove nothing.
    ASSERT_EQ(main->focusWidget(), stato->Command1);
    stato->Unload();
    // Deletions put off with deleteLater wait for the event loop, which a test body does not
    // return to. Sending them by hand makes the button really disappear before the focus is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ui::Forms::loadedInstance<FrmStatus>(), nullptr);
    EXPECT_EQ(main->focusWidget(), nullptr);
    ASSERT_NE(main->windowHandle(), nullptr);
    // Queued before the key, since the question opens while the key is being handled. No keeps the
    // program running for the rest of the test.
    script().answerMsgBox(ui::vbNo);
    // The key goes to the native window and not to a chosen widget, so Qt has to find the receiver
    // itself, as it does for a real keyboard.
    QTest::keyClick(main->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
    script().verify();
    EXPECT_EQ(script().last().text, MainApi::Testo(657));
}

TEST_F(Dialoghi, TheNewDirectoryDialogTellsWhetherTheUserConfirmed)
{
    FrmDirectory *d = ui::Forms::instance<FrmDirectory>();
    EXPECT_EQ(d->Caption(), QStringLiteral("New Directory"));
    EXPECT_EQ(d->LblPercorso->text(), QStringLiteral("Starting path:"));
    EXPECT_EQ(d->CmdOk->text(), QStringLiteral("&OK"));
    EXPECT_EQ(d->CmdAnnulla->text(), QStringLiteral("&Close"));
    // A freshly loaded form already holds the cancelled answer, so leaving it without pressing OK
    // reads as a cancel.
    EXPECT_EQ(d->LastCommand, QStringLiteral("ANNULLA"));
    EXPECT_TRUE(d->TxtPathIni->isReadOnly());

    d->TxtPathIni->setText(QStringLiteral("/srv/archivio"));
    script().answerModal(QStringLiteral("FrmDirectory"), premi("CmdOk"));
    d->Show(ui::vbModal);
    EXPECT_EQ(d->LastCommand, QStringLiteral("OK"));
    // OK is accepted with the new path still empty. This dialog does not check the box, so testing
    // it is up to the caller.
    EXPECT_TRUE(d->TxtPercorso->text().isEmpty());
    // Shown again without unloading: only loading resets the answer.
    script().answerModal(QStringLiteral("FrmDirectory"), premi("CmdAnnulla"));
    d->Show(ui::vbModal);
    // CmdAnnulla does not write LastCommand, so the OK of the first showing is still there. A
    // caller that wants a fresh answer has to unload the form between two showings.
    EXPECT_EQ(d->LastCommand, QStringLiteral("OK"));
    d->Unload();
    // Dismissed without a button, the form unloads itself; the answer can then no longer be read
    // from it.
    script().cancel();
    ui::Forms::instance<FrmDirectory>()->Show(ui::vbModal);
    EXPECT_EQ(ui::Forms::loadedInstance<FrmDirectory>(), nullptr);
}

TEST_F(Dialoghi, TheBookmarkTextCannotBeConfirmedBlank)
{
    FrmTBookM *t = ui::Forms::instance<FrmTBookM>();
    EXPECT_EQ(t->Caption(), QStringLiteral("Bookmark text"));
    EXPECT_EQ(t->TxtBookMark->maxLength(), 30);
    // Both attempts happen in one showing. Three blanks count as no text and leave the dialog
    // open, while "  leading" has text after its blanks and is accepted.
    script().answerModal(QStringLiteral("FrmTBookM"), [](ui::FormBase &f) {
        auto *box = f.control<QLineEdit>(QStringLiteral("TxtBookMark"));
        box->setText(QStringLiteral("   "));
        QTest::mouseClick(f.control<QPushButton>(QStringLiteral("CmdOk")), Qt::LeftButton);
        EXPECT_TRUE(f.Visible());
        box->setText(QStringLiteral("  leading"));
        QTest::mouseClick(f.control<QPushButton>(QStringLiteral("CmdOk")), Qt::LeftButton);
        EXPECT_FALSE(f.Visible());
    });
    t->Show(ui::vbModal);
    EXPECT_EQ(t->LastCommand, QStringLiteral("OK"));
    t->Unload();
    // Closed by its close box: the answer stays "ANNULLA".
    QPointer<FrmTBookM> secondo = ui::Forms::instance<FrmTBookM>();
    script().cancel();
    secondo->Show(ui::vbModal);
    // The QPointer turns null if the form has been deleted, so this stops the test before
    // LastCommand is read through a dead pointer.
    ASSERT_TRUE(secondo);
    EXPECT_EQ(secondo->LastCommand, QStringLiteral("ANNULLA"));
}

TEST_F(Dialoghi, TheLanguageChooserStoresTheOffsetOfAnApplicableLanguage)
{
    const auto lingua = [] {
        return registry::getSetting(QStringLiteral("Opzioni"), QStringLiteral("Lingua"),
                                    QStringLiteral("<none>"));
    };
    frmLingua *l = ui::Forms::instance<frmLingua>();
    EXPECT_EQ(l->Caption(), QStringLiteral("Velmora"));
    EXPECT_TRUE(l->OptEnglish->isChecked());
    QTest::mouseClick(l->Image2, Qt::LeftButton);
    EXPECT_EQ(l->cmdAccetta->text(), QStringLiteral("&Apply"));
    QTest::mouseClick(l->cmdAccetta, Qt::LeftButton);
    // The stored text has a blank in front of the digits, the place Visual Basic's Str keeps for
    // the sign. The comparison is exact, so a change in the format shows here.
    EXPECT_EQ(lingua(), QStringLiteral(" 5000"));
    EXPECT_EQ(MainApi::BaseLingua, 5000);
    EXPECT_EQ(ui::Forms::loadedInstance<frmLingua>(), nullptr);

    // Apply unloaded the form, so the old pointer is dead and a new instance is needed.
    l = ui::Forms::instance<frmLingua>();
    for (ImmagineToolbar *bandiera : {l->Image3, l->Image4, l->imgSpan}) {
        // Each round first returns to Italian, which enables the button again. The disabled state
        // checked below is then due to this round's flag and not left from the one before.
        QTest::mouseClick(l->Image1, Qt::LeftButton);
        EXPECT_TRUE(l->cmdAccetta->isEnabled());
        EXPECT_EQ(l->cmdAccetta->text(), QStringLiteral("&Applica"));
        QTest::mouseClick(bandiera, Qt::LeftButton);
        EXPECT_FALSE(l->cmdAccetta->isEnabled()) << bandiera->objectName().toStdString();
        // An available language labels the button in its own words, but the refusal is worded in
        // the program's current language, still English here.
        EXPECT_EQ(l->cmdAccetta->text(), QStringLiteral("Not Available"));
    }
    // The Spanish flag does not select its option.
    EXPECT_FALSE(l->OptSpan->isChecked());
    // Starts from a disabled button, so choosing an available language must also lift the refusal.
    // German is stored as offset 15000.
    QTest::mouseClick(l->OptDeutch, Qt::LeftButton);
    EXPECT_TRUE(l->cmdAccetta->isEnabled());
    EXPECT_EQ(l->cmdAccetta->text(), QStringLiteral("&Anwenden"));
    QTest::mouseClick(l->cmdAccetta, Qt::LeftButton);
    EXPECT_EQ(lingua(), QStringLiteral(" 15000"));
}

TEST_F(Dialoghi, TheLanguageChooserOpensOnTheProgramsLanguageAndSwitchesQtsOwnTextsToo)
{
    // Replaces the 5000 of the set-up before the form loads, because the chooser picks its opening
    // option while loading.
    MainApi::BaseLingua = 0;
    frmLingua *l = ui::Forms::instance<frmLingua>();
    EXPECT_TRUE(l->optItaliano->isChecked());
    EXPECT_EQ(l->cmdAccetta->text(), QStringLiteral("&Applica"));
    QTest::mouseClick(l->Image3, Qt::LeftButton);
    EXPECT_EQ(l->cmdAccetta->text(), QStringLiteral("Non disponibile"));
    // Goes straight from the unavailable flag to English; the new offset below shows that the
    // button worked again.
    QTest::mouseClick(l->Image2, Qt::LeftButton);
    QTest::mouseClick(l->cmdAccetta, Qt::LeftButton);
    EXPECT_EQ(MainApi::BaseLingua, 5000);
    // A text of Qt's own dialogs, not of the program. In English it must come back as its source
    // text, so no Italian translation may be left active.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));

    l = ui::Forms::instance<frmLingua>();
    EXPECT_TRUE(l->OptEnglish->isChecked());
    EXPECT_EQ(l->cmdAccetta->text(), QStringLiteral("&Apply"));
    QTest::mouseClick(l->Image1, Qt::LeftButton);
    QTest::mouseClick(l->cmdAccetta, Qt::LeftButton);
    EXPECT_EQ(MainApi::BaseLingua, 0);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Sì"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Cerca in:"));
}

TEST_F(Dialoghi, TheAboutBoxStatesTheProgramsLicenceInBothLanguages)
{
    // The last column holds word stems that must not occur in the notice: "prosecut" catches both
    // "prosecuted" and "prosecution".
    const struct {
        int lingua;
        const char *licenza, *minaccia;
    } casi[] = {{0, "GNU General Public License, versione 3", "perseguit"},
                {5000, "GNU General Public License, version 3", "prosecut"}};
    for (const auto &c : casi) {
        MainApi::BaseLingua = c.lingua;
        frmAbout *about = ui::Forms::instance<frmAbout>();
        const QString avviso = about->lblDisclaimer->text();
        EXPECT_TRUE(avviso.contains(QLatin1String(c.licenza))) << avviso.toStdString();
        EXPECT_FALSE(avviso.contains(QLatin1String(c.minaccia), Qt::CaseInsensitive))
            << avviso.toStdString();
        // The whole notice shows.
        EXPECT_LE(about->lblDisclaimer->heightForWidth(about->lblDisclaimer->width()),
                  about->lblDisclaimer->height());
        // Needed for the next round: a form still loaded would keep the texts of the previous
        // language.
        about->Unload();
    }
}

TEST_F(Dialoghi, TheAboutBoxShowsTheVersionAndStartsSystemInformationFromItsFixedPlace)
{
    frmAbout *about = ui::Forms::instance<frmAbout>();
    EXPECT_EQ(about->Caption(), QStringLiteral("About... Velmora"));
    // The version's numbers without leading zeros.
    QString attesa = QStringLiteral("Vers. ");
    QStringList parti;
    // Going through a number drops the zeros: a component written "07" is shown as 7.
    for (const QString &p : QStringLiteral(VELMORA_VERSION).split(QLatin1Char('.')))
        parti << QString::number(p.toInt());
    EXPECT_EQ(about->lblVersion->text(), attesa + parti.join(QLatin1Char('.')));
    // The same text is rebuilt from the three numbers of App, so VELMORA_VERSION must have exactly
    // three components for both checks to hold.
    EXPECT_EQ(
        about->lblVersion->text(),
        QStringLiteral("Vers. %1.%2.%3").arg(App::Major()).arg(App::Minor()).arg(App::Revision()));
    EXPECT_EQ(about->lblTitle->text(),
              QStringLiteral("Archival and retrieval documents and pictures"));
    EXPECT_EQ(about->lblDisclaimer->text(),
              MainApi::Testo(896) + QLatin1Char('\n') + MainApi::Testo(897));

    // The path is static and outlives the form. It is saved here and put back below, so that later
    // code does not look for the program in a deleted temporary folder.
    const QString prima = frmAbout::ProgrammaSysInfo;
    QTemporaryDir dir;
    // Nothing exists at this path yet, so the first click has to take the branch that reports the
    // program as missing.
    frmAbout::ProgrammaSysInfo = dir.filePath(QStringLiteral("sysinfo"));
    script().answerMsgBox(ui::vbOK);
    QTest::mouseClick(about->cmdSysInfo, Qt::LeftButton);
    EXPECT_EQ(script().last().text, QStringLiteral("System information not available."));
    EXPECT_EQ(script().last().buttons, ui::vbInformation);

    // Present: started with no arguments, nothing said.
    const QString segno = dir.filePath(QStringLiteral("started"));
    QFile programma(frmAbout::ProgrammaSysInfo);
    ASSERT_TRUE(programma.open(QIODevice::WriteOnly));
    programma.write(QStringLiteral("#!/bin/sh\necho \"$#\" > '%1'\n").arg(segno).toUtf8());
    programma.close();
    // The file must be executable for its owner, or starting it would fail just like the missing
    // program.
    programma.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const int mostrati = int(script().shown().size());
    QTest::mouseClick(about->cmdSysInfo, Qt::LeftButton);
    EXPECT_EQ(int(script().shown().size()), mostrati);
    // Its line written, however long the program takes to start.
    EXPECT_TRUE(QTest::qWaitFor(
        [&segno] {
            // The shell creates the file before echo writes to it, so its existence is not enough;
            // the final newline shows that the line is complete.
            QFile f(segno);
            return f.open(QIODevice::ReadOnly) && f.readAll().endsWith('\n');
        },
        60000));
    QFile fatto(segno);
    ASSERT_TRUE(fatto.open(QIODevice::ReadOnly));
    EXPECT_EQ(fatto.readAll().trimmed(), QByteArray("0"));
    frmAbout::ProgrammaSysInfo = prima;

    QTest::mouseClick(about->cmdOK, Qt::LeftButton);
    EXPECT_EQ(ui::Forms::loadedInstance<frmAbout>(), nullptr);
}

TEST_F(Dialoghi, TheServerDialogNamesTheBoxToFillAndNeverShowsTheConnection)
{
    // The label of a box as the message names it.
    const auto campo = [](int id) {
        // Strips the colon and blanks around it: a label "Name : " becomes "Name".
        QString t = MainApi::Testo(id).trimmed();
        while (t.endsWith(QLatin1Char(':')))
            t.chop(1);
        return t.trimmed();
    };
    // The first four rows leave a required box empty or blank and expect text 103. The last three
    // put ";" or "=", the separators of a connection string, into a value and expect text 104. An
    // empty user is no error, as the rows without one complain about another box. The label
    // numbers stand for host 1070, database 1027, user 1013 and folder 997.
    const struct {
        const char *host, *database, *utente, *cartella;
        int testo, etichetta;
    } casi[] = {
        {"", "archivio", "", "/srv/a", 103, 1070},
        {"  ", "archivio", "", "/srv/a", 103, 1070},
        {"db.ufficio", "", "anna", "/srv/a", 103, 1027},
        {"db.ufficio", "archivio", "", "", 103, 997},
        {"db;x", "archivio", "", "/srv/a", 104, 1070},
        {"db.ufficio", "archivio;PASSWORD=x", "", "/srv/a", 104, 1027},
        {"db.ufficio", "archivio", "anna=x", "/srv/a", 104, 1013},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(testing::Message()
                     << c.host << "|" << c.database << "|" << c.utente << "|" << c.cartella);
        auto *f = ui::Forms::instance<FrmArchivioServer>();
        // Brings the folder box into play, which the row with an empty folder depends on.
        f->MostraCartella(true);
        f->TxtHost->setText(QString::fromLatin1(c.host));
        f->TxtDatabase->setText(QString::fromLatin1(c.database));
        f->TxtUtente->setText(QString::fromLatin1(c.utente));
        f->TxtCartella->setText(QString::fromLatin1(c.cartella));
        script().answerMsgBox(ui::vbOK);
        // Called directly, without showing the form, so the message box is the one dialog that
        // needs an answer, and it must be queued beforehand.
        f->CmdOk_Click();
        script().verify();
        EXPECT_EQ(script().last().text, MainApi::Testo(c.testo).arg(campo(c.etichetta)));
        EXPECT_FALSE(script().last().text.contains(QStringLiteral("PGSQL")));
        // After a refusal the form must not look confirmed, because callers go by LastCommand.
        EXPECT_NE(f->LastCommand, QStringLiteral("OK"));
        f->Unload();
    }
}
