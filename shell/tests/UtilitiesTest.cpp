/*
 * Exercises the program's general helper functions without a main window: the lock question, the
 * password question, path and key splitting, the quote check, the mastering log and the printout
 * font. The scripted interaction plays the user: a test queues the answers, calls the function,
 * then looks at what was shown. The functions also share global state, namely the language offset,
 * the current data folder, the flag of an open mastering phase and the installed password dialog.
 * Tests that depend on one of these set it themselves before the call.
 */
#include "common/Generiche.h"
#include "common/MainApi.h"
#include "common/MainDbOpzioni.h"
#include "common/Percorsi.h"
#include "common/Utilita.h"
#include "database/Riprova.h"
#include "mastering/Generiche.h"
#include "platform/ui/Constants.h"
#include "printouts/Generiche.h"
#include "tests/support/ScriptedInteraction.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QVariantMap>
#include <gtest/gtest.h>

#include <stdexcept>

using velmora::test::DialogKind;
using velmora::test::script;

namespace
{

// Builds the answer to the password dialog as a map from member names to values. The keys have to
// match the names the question reads; command is "OK" or "ANNULLA".
QVariantMap passwordAnswer(const char *command, const QString &password, const QString &verifica)
{
    QVariantMap m;
    m.insert(QStringLiteral("LastCommand"), QString::fromLatin1(command));
    m.insert(QStringLiteral("TxtPassword"), password);
    m.insert(QStringLiteral("TxtVerifica"), verifica);
    return m;
}

} // namespace

TEST(LockRetry, AsksForTheLockErrorsAndRetriesOnYes)
{
    MainApi::BaseLingua = 5000;
    for (int error : {3186, 3197, 3260}) {
        script().answerMsgBox(ui::vbYes);
        EXPECT_TRUE(Generiche::RiprovaSeBloccato(error));
        const auto shown = script().last();
        EXPECT_EQ(shown.kind, DialogKind::MsgBox);
        // The stored text ends with an opened parenthesis, so the number and ")" are appended to
        // complete it, as in "Try again (3260)".
        EXPECT_EQ(shown.text, MainApi::Testo(694) + QString::number(error) + QLatin1Char(')'));
        EXPECT_EQ(shown.buttons, ui::vbYesNo);
        EXPECT_EQ(shown.title, QStringLiteral("Velmora"));
        script().answerMsgBox(ui::vbNo);
        EXPECT_FALSE(Generiche::RiprovaSeBloccato(error));
    }
    // The error stays 3260 while the language changes, so the two endings differ by the stored
    // text alone.
    EXPECT_TRUE(script().last().text.endsWith(QStringLiteral("Try again (3260)")));
    MainApi::BaseLingua = 0;
    script().answerMsgBox(ui::vbNo);
    EXPECT_FALSE(Generiche::RiprovaSeBloccato(3260));
    EXPECT_TRUE(script().last().text.endsWith(QStringLiteral("Si desidera riprovare (3260)")));
    // Any other error asks nothing.
    const auto before = script().shown().size();
    // No answer is queued for these two calls, and the unchanged count shows that false was
    // returned without asking.
    EXPECT_FALSE(Generiche::RiprovaSeBloccato(3021));
    EXPECT_FALSE(Generiche::RiprovaSeBloccato(0));
    EXPECT_EQ(script().shown().size(), before);
}

TEST(PasswordQuestion, DifferentEntriesAreAskedAgainAndEmptyBoxesChooseNoPassword)
{
    MainApi::BaseLingua = 5000;
    QString password = QStringLiteral("unchanged");
    // The answers are used in this order: two entries that differ, the message saying so, then two
    // that agree. That makes three dialogs, with the message as shown[1].
    script()
        .answerCustom(QStringLiteral("PassWord"),
                      passwordAnswer("OK", QStringLiteral("abc"), QStringLiteral("abd")))
        .answerMsgBox(ui::vbOK)
        .answerCustom(QStringLiteral("PassWord"), passwordAnswer("OK", QStringLiteral(" s3 greto"),
                                                                 QStringLiteral(" s3 greto")));
    EXPECT_TRUE(Generiche::ChiediPassword(password));
    // The leading blank survives: a password is taken exactly as typed, without trimming.
    EXPECT_EQ(password, QStringLiteral(" s3 greto"));

    const auto &shown = script().shown();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[1].text, MainApi::Testo(458));
    // No dialog ever shows the password.
    for (const auto &d : shown) {
        EXPECT_FALSE(d.text.contains(QStringLiteral("s3 greto")));
        EXPECT_FALSE(d.title.contains(QStringLiteral("s3 greto")));
    }

    // Both boxes left empty, or holding blanks alone: no password chosen, said by no message of
    // the question's own (the caller tells the document stays as it is).
    for (const QString &vuota : {QString(), QStringLiteral("   ")}) {
        // Starts the count of shown dialogs from zero, so a size of 1 below means the password
        // dialog alone, with no message after it.
        script().clear();
        script().answerCustom(QStringLiteral("PassWord"), passwordAnswer("OK", vuota, vuota));
        EXPECT_FALSE(Generiche::ChiediPassword(password));
        // A refused question leaves the caller's variable as it was, here the password from the
        // first part.
        EXPECT_EQ(password, QStringLiteral(" s3 greto"));
        script().verify();
        EXPECT_EQ(script().shown().size(), 1);
    }
}

TEST(PasswordQuestion, CancelIsTheWayOutAndLeavesThePasswordAlone)
{
    QString password = QStringLiteral("old");
    // The two entries agree on purpose, so the command is the one reason left for the false
    // result.
    script().answerCustom(QStringLiteral("PassWord"),
                          passwordAnswer("ANNULLA", QStringLiteral("x"), QStringLiteral("x")));
    EXPECT_FALSE(Generiche::ChiediPassword(password));
    EXPECT_EQ(password, QStringLiteral("old"));

    // With no password dialog installed the question fails loudly, the password untouched.
    script().clear();
    // With the scripted user out of the way, the question goes through the dialog installed in
    // strade(), which is then removed to provoke the exception.
    ui::setInteraction(&ui::realInteraction());
    Generiche::strade().DialogoPassword.disinstalla();
    EXPECT_THROW(Generiche::ChiediPassword(password), StradaNonInstallata);
    EXPECT_EQ(password, QStringLiteral("old"));
    // The interaction is global, so the script is put back at once; otherwise later questions
    // would go to real dialogs.
    ui::setInteraction(&script());

    // The installed dialog's answer is what the question gets.
    Generiche::strade().DialogoPassword = [] {
        // Stands for a confirmed dialog with two equal entries.
        return Generiche::RispostaPassword{true, "pw", "pw"};
    };
    ui::setInteraction(&ui::realInteraction());
    EXPECT_TRUE(Generiche::ChiediPassword(password));
    ui::setInteraction(&script());
    // Removed again because strade() is shared by the whole process, and a later test would get
    // this answer without having asked for it.
    Generiche::strade().DialogoPassword.disinstalla();
    EXPECT_EQ(password, QStringLiteral("pw"));
}

TEST(Paths, ExtensionAndFolderComeFromTheLastComponent)
{
    // The extension starts after the last dot of the last component. In "/dir.old/readme" the dot
    // belongs to the folder, so there is none. Blanks around the path are trimmed, and a path of
    // blanks alone throws.
    EXPECT_EQ(Generiche::Estensione(QStringLiteral("report.final.doc")), QStringLiteral("doc"));
    EXPECT_EQ(Generiche::Estensione(QStringLiteral("/dir.old/readme")), QString());
    EXPECT_EQ(Generiche::Estensione(QStringLiteral("readme")), QString());
    EXPECT_EQ(Generiche::Estensione(QStringLiteral("  a.txt  ")), QStringLiteral("txt"));
    EXPECT_THROW(Generiche::Estensione(QStringLiteral("  ")), std::invalid_argument);

    // cartella is the bare name of the innermost folder, and directory is the path up to and
    // including the last "/". Without any "/" the folder is empty and the directory becomes "/". A
    // trailing "/" as in "a/b/" means there is no file name, so b is the folder.
    const struct {
        const char *path, *nome, *estensione, *cartella, *directory, *completo;
    } cases[] = {
        {"/archivio/lettere/offerta.doc", "offerta", "doc", "lettere", "/archivio/lettere/",
         "offerta.doc"},
        {"offerta.doc", "offerta", "doc", "", "/", "offerta.doc"},
        {"/dati.old/leggimi", "leggimi", "", "dati.old", "/dati.old/", "leggimi"},
        {"/offerta.doc", "offerta", "doc", "", "/", "offerta.doc"},
        // The name occurs earlier in the path: the folder part still ends at the last "/".
        {"/report/x/report", "report", "", "x", "/report/x/", "report"},
        {"a/b/", "", "", "b", "a/b/", ""},
        {"  /x/y.tar.gz ", "y.tar", "gz", "x", "/x/", "y.tar.gz"},
    };
    for (const auto &c : cases) {
        // The outputs start with a marker text, so a field the function forgot to empty shows up
        // as "stale".
        QString nome = "stale", est = "stale", cartella = "stale", dir = "stale",
                completo = "stale";
        Generiche::DividiPercorso(QString::fromLatin1(c.path), nome, est, cartella, dir, completo);
        EXPECT_EQ(nome, QString::fromLatin1(c.nome)) << c.path;
        EXPECT_EQ(est, QString::fromLatin1(c.estensione)) << c.path;
        EXPECT_EQ(cartella, QString::fromLatin1(c.cartella)) << c.path;
        EXPECT_EQ(dir, QString::fromLatin1(c.directory)) << c.path;
        EXPECT_EQ(completo, QString::fromLatin1(c.completo)) << c.path;
    }

    // Outer blanks go and backslashes turn into "/", while upper and lower case stay as given.
    EXPECT_EQ(Generiche::NormalizzaPercorso(QStringLiteral(" STAMPE\\2024\\a.txt ")),
              QStringLiteral("STAMPE/2024/a.txt"));
    // A colon in first place gives an empty result, but a missing colon is an error and throws.
    EXPECT_EQ(Generiche::PrimaDeiDuePunti(QStringLiteral("C:/x")), QStringLiteral("C"));
    EXPECT_EQ(Generiche::PrimaDeiDuePunti(QStringLiteral(":x")), QString());
    EXPECT_THROW(Generiche::PrimaDeiDuePunti(QStringLiteral("nocolon")), std::invalid_argument);

    QString percorso = QStringLiteral("srv/docs/a/b.txt"),
            directory = QStringLiteral("srv/docs/a/");
    // The prefix goes together with the slash after it: "srv/docs/a/b.txt" becomes "a/b.txt" and
    // the directory "a/". Both arguments are changed in place.
    EXPECT_TRUE(Generiche::TogliPrefissoUnita(percorso, directory, QStringLiteral("srv/docs")));
    EXPECT_EQ(percorso, QStringLiteral("a/b.txt"));
    EXPECT_EQ(directory, QStringLiteral("a/"));
    percorso = QStringLiteral("srv/docs/b.txt");
    directory = QStringLiteral("srv/docs");
    EXPECT_TRUE(Generiche::TogliPrefissoUnita(percorso, directory, QStringLiteral("srv/docs")));
    // A directory equal to the prefix has nothing left and becomes "/", not an empty text.
    EXPECT_EQ(directory, QStringLiteral("/"));
    percorso = QStringLiteral("other/b.txt");
    // When the prefix does not match, the answer is false and the path is left untouched.
    EXPECT_FALSE(Generiche::TogliPrefissoUnita(percorso, directory, QStringLiteral("srv/docs")));
    EXPECT_EQ(percorso, QStringLiteral("other/b.txt"));
}

TEST(Texts, SmallUtilities)
{
    // Cuts at the first null character. Without one the result is blanks, as many as the input had
    // characters: four for "abcd", none for an empty text.
    EXPECT_EQ(Generiche::TogliNull(QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")),
              QStringLiteral("ab"));
    EXPECT_EQ(Generiche::TogliNull(QStringLiteral("abcd")), QStringLiteral("    "));
    EXPECT_EQ(Generiche::TogliNull(QString()), QString());

    // This is the bitwise Not of Visual Basic and not the logical "!": ~0 is -1 and ~1 is -2, both
    // true, while ~-1 is 0, the one false case.
    EXPECT_TRUE(Generiche::Nega(0));
    EXPECT_TRUE(Generiche::Nega(1));
    EXPECT_FALSE(Generiche::Nega(-1));

    QString tipo = "t", nome = "n";
    std::int32_t numero = 9;
    EXPECT_TRUE(Generiche::DividiChiave(QStringLiteral("F;1234;5"), tipo, nome, numero));
    EXPECT_EQ(tipo, QStringLiteral("F"));
    EXPECT_EQ(nome, QStringLiteral("1234"));
    EXPECT_EQ(numero, 5);
    tipo = "t";
    // The fields are stored as they are read. The type is already "M" when the empty name stops
    // the split, so nome keeps its "1234"; a caller must not use the outputs after false.
    EXPECT_FALSE(Generiche::DividiChiave(QStringLiteral("M;;5"), tipo, nome, numero));
    EXPECT_EQ(tipo, QStringLiteral("M"));
    EXPECT_EQ(nome, QStringLiteral("1234"));
    EXPECT_FALSE(Generiche::DividiChiave(QString(), tipo, nome, numero));
    // 99999999999 is above 2147483647, the largest 32-bit value. The split fails and numero keeps
    // 5 instead of a wrapped number.
    EXPECT_FALSE(Generiche::DividiChiave(QStringLiteral("F;12;99999999999"), tipo, nome, numero));
    EXPECT_EQ(numero, 5);

    // Code 64 has one fixed Italian text in both languages. From 66 to 70 the number shown is the
    // code less 64, so 66 gives "02"; 71 has no text, and 72 follows on with "07". Codes without a
    // text return an empty string.
    for (int language : {0, 5000}) {
        MainApi::BaseLingua = language;
        EXPECT_EQ(Generiche::ErroreCompressione(64),
                  QStringLiteral("Non e' stato indicato szsourcename !"));
        EXPECT_EQ(Generiche::ErroreCompressione(66), MainApi::Testo(257) + QStringLiteral("02"));
        EXPECT_EQ(Generiche::ErroreCompressione(70), MainApi::Testo(257) + QStringLiteral("06"));
        EXPECT_EQ(Generiche::ErroreCompressione(72), MainApi::Testo(257) + QStringLiteral("07"));
        EXPECT_EQ(Generiche::ErroreCompressione(71), QString());
        EXPECT_EQ(Generiche::ErroreCompressione(0), QString());
    }
}

TEST(Texts, QuotesMustComeInPairs)
{
    EXPECT_TRUE(Generiche::ControllaVirgolette(QStringLiteral("   ")));
    EXPECT_TRUE(Generiche::ControllaVirgolette(QStringLiteral("say \"hi\"")));
    QLineEdit box;
    box.setText(QStringLiteral("no quotes"));
    EXPECT_TRUE(Generiche::ControllaVirgolette(&box));
    EXPECT_TRUE(script().shown().isEmpty());
    // Two answers for the two failures that follow; the calls before this line passed without a
    // message.
    script().answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK);
    EXPECT_FALSE(Generiche::ControllaVirgolette(QStringLiteral("one \" quote")));
    // Three quotes: the first two make a pair and the third is left alone.
    box.setText(QStringLiteral("\"a\" \""));
    EXPECT_FALSE(Generiche::ControllaVirgolette(&box));
    EXPECT_EQ(script().last().text, MainApi::Testo(180));
}

TEST(MasteringLog, FollowsTheLogOfTheCurrentArchive)
{
    // The log lives in the data folder of the current archive, so pointing CartellaDati at a
    // folder is all it takes to choose an archive here.
    const QString folder =
        QDir(qEnvironmentVariable("VELMORA_DATA_HOME")).filePath(QStringLiteral("a1"));
    ASSERT_TRUE(QDir().mkpath(folder));
    MainDb::CartellaDati = folder;
    // Set on purpose, so that reading an archive without a log has to clear it.
    Generiche::FaseMasterizzazioneAperta = true;

    // No log: no phase.
    EXPECT_EQ(Generiche::LeggiLogMaster(QStringLiteral("M")), QString());
    EXPECT_FALSE(Generiche::FaseMasterizzazioneAperta);

    // Both spellings of the argument, "m" and "M", reach the same log. The second write replaces
    // the first, so a single line is left, ended by CR and LF.
    Generiche::ScriviLogMaster(QStringLiteral("/media/primo"), QStringLiteral("m"));
    Generiche::ScriviLogMaster(QStringLiteral("/media/secondo"), QStringLiteral("M"));
    EXPECT_TRUE(Generiche::FaseMasterizzazioneAperta);
    QFile log(folder + QStringLiteral("/MessMaster.Log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), QByteArray("/media/secondo\r\n"));
    log.close();

    // Cleared by hand, so that the true below can come from nothing but reading the log.
    Generiche::FaseMasterizzazioneAperta = false;
    EXPECT_EQ(Generiche::LeggiLogMaster(QStringLiteral("M")), QStringLiteral("/media/secondo"));
    EXPECT_TRUE(Generiche::FaseMasterizzazioneAperta);

    // An archive without a phase resets the flag at its opening.
    const QString other =
        QDir(qEnvironmentVariable("VELMORA_DATA_HOME")).filePath(QStringLiteral("a2"));
    ASSERT_TRUE(QDir().mkpath(other));
    // The flag is global and still true from the first archive. Opening the second one has to
    // clear it, or the phase would seem to carry over.
    MainDb::CartellaDati = other;
    Generiche::MostraLogMaster(QStringLiteral("M"));
    EXPECT_FALSE(Generiche::FaseMasterizzazioneAperta);
    EXPECT_TRUE(script().shown().isEmpty());

    // Closing the phase leaves an empty log, which opens no phase.
    MainDb::CartellaDati = folder;
    Generiche::AzzeraLogMaster(QStringLiteral("M"));
    EXPECT_FALSE(Generiche::FaseMasterizzazioneAperta);
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("/MessMaster.Log")).size(), 0);
    Generiche::MostraLogMaster(QStringLiteral("M"));
    EXPECT_FALSE(Generiche::FaseMasterizzazioneAperta);

    // A log written elsewhere: another spelling of its name, Windows text, a line of blanks.
    QFile::remove(folder + QStringLiteral("/MessMaster.Log"));
    QFile windows(folder + QStringLiteral("/MESSMASTER.LOG"));
    ASSERT_TRUE(windows.open(QIODevice::WriteOnly));
    // The byte E8 is "è" in the Windows code page 1252 and is not valid UTF-8 on its own, so the
    // text must be decoded as Windows text. The line end is dropped and the backslashes are kept.
    windows.write("D:\\Esportati\\Volume \xe8\r\n");
    windows.close();
    EXPECT_EQ(Generiche::LeggiLogMaster(QStringLiteral("M")),
              QStringLiteral("D:\\Esportati\\Volume \u00e8"));
    ASSERT_TRUE(windows.open(QIODevice::WriteOnly));
    // Unlike an empty log, a line of blanks is content: it opens the phase and brings up the
    // information message answered here.
    windows.write("   \n");
    windows.close();
    script().answerMsgBox(ui::vbOK);
    Generiche::MostraLogMaster(QStringLiteral("M"));
    EXPECT_TRUE(Generiche::FaseMasterizzazioneAperta);
    EXPECT_EQ(script().last().buttons, ui::vbInformation);
}

TEST(Printing, TextPrintoutsUseASmallFixedPitchFont)
{
    QImage page(200, 200, QImage::Format_RGB32);
    // The white ground is what the search for the corner mark below compares with.
    page.fill(Qt::white);
    QPainter painter(&page);
    // The flag picks the font: true the 5.5 point fixed-pitch one for text printouts, false the
    // 8.5 point one.
    Generiche::ImpostaStampante(painter, true);
    EXPECT_DOUBLE_EQ(painter.font().pointSizeF(), 5.5);
    EXPECT_TRUE(painter.font().fixedPitch()); // the system's fixed-pitch font
    Generiche::ImpostaStampante(painter, false);
    EXPECT_DOUBLE_EQ(painter.font().pointSizeF(), 8.5);
    // Looks for one pixel that is not white in the 4 by 4 square at the top left corner.
    auto marked = [&page] {
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y)
                if (page.pixelColor(x, y) != QColor(Qt::white))
                    return true;
        return false;
    };
    // The two calls above left out the last argument, so nothing has been drawn yet.
    EXPECT_FALSE(marked());
    // Given, whatever its value: the corner mark.
    Generiche::ImpostaStampante(painter, false, false);
    // Ends the painting, so that the drawing is complete in the image before its pixels are read.
    painter.end();
    EXPECT_TRUE(marked());
}
