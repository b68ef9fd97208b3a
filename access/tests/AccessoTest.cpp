// Document access driven end to end: the routes from a code to its file, links, the action step
// by provenance and the opener, with every dialog answered by the script.
#include "access/tests/AccessoFixture.h"

#include "access/Generiche.h"
#include "common/Generiche.h"

#include <QLabel>

#include <unistd.h>

using namespace accesso_test;

namespace
{

QString t(int id)
{
    // Looked up at each call, so an expected text follows the language set at that moment.
    return MainApi::Testo(id);
}

} // namespace

// Runs AccediDocumento over a table of units and file states, giving each row a document code of
// its own in one archive. A row fixes the result, the messages in order, the number of relocation
// dialogs and mounts, the returned path and the reading date.
TEST_F(Accesso, RoutesFromTheCodeToTheFile)
{
    struct Rotta {
        const char *nome;
        int unita;
        const char *path;
        bool crea;
        const char *azione;
        int montaggio; // the mount's answer
        bool volume;   // the volume dialog is shown and its first local unit chosen
        bool risultato;
        QList<int> testi;
        int rilocazioni;
        int montaggi;
    };
    // A missing file on the fixed unit gives 285 and then the relocation dialog. A share gives 389
    // before its one mount, and a refused mount adds 602 and the relocation. On the CD unit "C"
    // asks for a volume first, while "D" only shows 336 and succeeds.
    const QList<Rotta> rotte = {
        {"present", Fisso, "a/presente.txt", true, "C", 0, false, true, {}, 0, 0},
        {"code 2 on a fixed unit", Fisso, "a/manca.txt", false, "C", 0, false, false, {285}, 1, 0},
        {"share mounted by the seam", Rete, "doc/b.txt", true, "C", 0, false, true, {389}, 0, 1},
        {"share that cannot be mounted",
         Rete,
         "doc/c.txt",
         false,
         "C",
         1200,
         false,
         false,
         {389, 602},
         1,
         1},
        {"any code on a CD unit", Cd, "x/d.txt", false, "C", 0, true, false, {285}, 1, 0},
        {"D on a CD unit", Cd, "x/e.txt", false, "D", 0, false, true, {336}, 0, 0},
    };
    int codice = 100;
    for (const Rotta &r : rotte) {
        SCOPED_TRACE(r.nome);
        // The message and dialog counts are read from the script's record, so it is emptied for
        // each row.
        script().clear();
        registro.clear();
        montaggi.clear();
        esitoMontaggio = r.montaggio;
        const QString path = QString::fromLatin1(r.path);
        documento(++codice, r.unita, path, QStringLiteral("ESTER"), r.crea && r.unita == Fisso);
        // The file waits in the unmounted folder, and the fixture's mounter renames that folder
        // into place. Writing straight into the mounted folder would make the share present before
        // any mount.
        if (r.crea && r.unita == Rete)
            scrivi(sullaRete(path), "sulla rete");
        // The disc holds a different file, so choosing its volume for x/d.txt still ends in 285.
        if (r.unita == Cd)
            scrivi(cd + QStringLiteral("/altro.txt"), "altro");
        // Dialogs open inside AccediDocumento, so their answers must be queued before the call.
        if (r.volume)
            premi("FrmSelUnita", "CmdOk");
        for (int i = 0; i < r.testi.size(); ++i)
            script().answerMsgBox(ui::vbOK);
        if (r.rilocazioni)
            premi("FrmPercorso", "CmdAnnulla");
        // A marker value: finding it afterwards shows that the access left the output path alone.
        QString percorso = QStringLiteral("prima");
        // The code is passed by reference and may be rewritten, so a copy protects the counter
        // used for later rows.
        std::int32_t c = codice;
        EXPECT_EQ(MainApi::AccediDocumento(c, QString::fromLatin1(r.azione), &percorso),
                  r.risultato);
        QStringList attesi;
        for (int id : r.testi)
            attesi << t(id);
        EXPECT_EQ(messaggi(), attesi);
        EXPECT_EQ(mostrate("FrmPercorso"), r.rilocazioni);
        EXPECT_EQ(montaggi.size(), r.montaggi);
        // A fixed unit returns the full local path. A share keeps its network form,
        // //server/share/doc/b.txt, and not the folder it is mounted on. Failures and the CD rows
        // leave the marker.
        if (!r.risultato || r.unita == Cd)
            EXPECT_EQ(percorso, QStringLiteral("prima"));
        else if (r.unita == Fisso)
            EXPECT_EQ(percorso, fisso + QLatin1Char('/') + path);
        else
            EXPECT_EQ(percorso, QStringLiteral("//server/share/") + path);
        // Rows are inserted with "00000000"; only a success off the CD unit replaces it with
        // today's date.
        EXPECT_EQ(letturaDi(codice), r.risultato && r.unita != Cd ? oggi() : "00000000");
        esitoMontaggio = 0;
        // Takes the mounted folder away, so the next share row starts unmounted. Otherwise the row
        // with answer 1200 could find the share left by the row before it.
        QDir(cartellaCondivisione()).removeRecursively();
    }
}

// The first document is deleted and its date stamped although the file is gone. The second can't
// be deleted, so the path, the file and the date must all stay as they were.
TEST_F(Accesso, DeleteTakesTheFileOnAFixedUnitAndTellsWhyItCannot)
{
    documento(1, Fisso, QStringLiteral("via/uno.txt"));
    std::int32_t c = 1;
    EXPECT_TRUE(MainApi::AccediDocumento(c, QStringLiteral("D")));
    EXPECT_FALSE(QFile::exists(fisso + QStringLiteral("/via/uno.txt")));
    EXPECT_EQ(letturaDi(1), oggi());

    // Root ignores folder permissions, so the refusal can't be produced. The skip comes after the
    // first half, which therefore runs for every user.
    if (::geteuid() == 0)
        GTEST_SKIP() << "a read-only folder does not stop root";
    documento(2, Fisso, QStringLiteral("chiusa/due.txt"));
    // Deleting a file needs write permission on its folder. Read and execute remain, so the file
    // can still be found and it is the deletion that fails.
    QFile::setPermissions(fisso + QStringLiteral("/chiusa"), QFile::ReadOwner | QFile::ExeOwner);
    script().answerMsgBox(ui::vbOK);
    QString percorso = QStringLiteral("prima");
    c = 2;
    EXPECT_FALSE(MainApi::AccediDocumento(c, QStringLiteral("D"), &percorso));
    EXPECT_EQ(percorso, QStringLiteral("prima"));
    EXPECT_TRUE(QFile::exists(fisso + QStringLiteral("/chiusa/due.txt")));
    EXPECT_EQ(letturaDi(2), QStringLiteral("00000000"));
    // Write permission comes back so that the test's folders can be removed. The checks above are
    // EXPECT, so a failed one doesn't skip this step.
    QFile::setPermissions(fisso + QStringLiteral("/chiusa"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The share's folder exists from the start but can't be entered. The mounter then reports success
// without changing its permissions, so a single reconnection leaves access denied and message 131
// appears twice.
TEST_F(Accesso, AccessDeniedThatStaysAfterReconnectingEndsAsNotFound)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    documento(1, Rete, QStringLiteral("chiusa/f.txt"), QStringLiteral("ESTER"), false);
    esitoMontaggio = 0;
    QDir().mkpath(cartellaCondivisione() + QStringLiteral("/chiusa"));
    scrivi(cartellaCondivisione() + QStringLiteral("/chiusa/f.txt"), "x");
    // Without execute permission on the folder, looking up f.txt is refused rather than reported
    // as missing, which is the case wanted here.
    QFile::setPermissions(cartellaCondivisione() + QStringLiteral("/chiusa"), QFile::ReadOwner);
    script().answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK);
    std::int32_t c = 1;
    EXPECT_FALSE(MainApi::AccediDocumento(c, QStringLiteral("C")));
    EXPECT_EQ(messaggi(), QStringList({t(131), t(131)}));
    EXPECT_EQ(montaggi.size(), 1);
    EXPECT_TRUE(registro.isEmpty());
    QFile::setPermissions(cartellaCondivisione() + QStringLiteral("/chiusa"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The links form a chain, 10 to 20 to 30, and a loop between 40 and 41. Only document 10 has a
// path and a file, so opening a copy can succeed only by climbing to it.
TEST_F(Accesso, LinkedCopiesLeadToTheirParent)
{
    documento(10, Fisso, QStringLiteral("padre.txt"), QStringLiteral("ESTER"));
    documento(20, Fisso, QString(), QStringLiteral("LESTE"), false);
    documento(30, Fisso, QString(), QStringLiteral("LESTE"), false);
    documento(40, Fisso, QString(), QStringLiteral("LESTE"), false);
    documento(41, Fisso, QString(), QStringLiteral("LESTE"), false);
    // The parent comes first in each call: 20 is a copy of 10, and 30 a copy of 20.
    collega(10, 20);
    collega(20, 30);
    collega(41, 40);
    collega(40, 41);

    // "C" on a copy: True at once, nothing located, the code kept.
    QString percorso = QStringLiteral("prima");
    std::int32_t c = 20;
    EXPECT_TRUE(MainApi::AccediDocumento(c, QStringLiteral("C"), &percorso));
    EXPECT_EQ(c, 20);
    EXPECT_EQ(percorso, QStringLiteral("prima"));

    // "V" on a copy and on a copy of a copy opens the parent and writes its code back.
    for (std::int32_t copia : {20, 30}) {
        registro.clear();
        // From 30 the search climbs two links, through 20 to 10, and c comes back as 10 for both
        // copies.
        c = copia;
        EXPECT_TRUE(MainApi::AccediDocumento(c, QStringLiteral("V"), &percorso));
        EXPECT_EQ(c, 10);
        EXPECT_EQ(percorso, fisso + QStringLiteral("/padre.txt"));
        EXPECT_EQ(registro, QStringList({QStringLiteral("ShellExecute OPEN ") + percorso}));
    }
    // Slot 0 holds the parent's code, not that of the copy asked for.
    EXPECT_EQ(Generiche::DocumentiRecenti[0], 10);

    // "W" on a copy goes to the parent too (the viewer is not running here).
    script().answerMsgBox(ui::vbOK);
    c = 20;
    EXPECT_TRUE(MainApi::AccediDocumento(c, QStringLiteral("W")));
    EXPECT_EQ(c, 10);
    // The script hasn't been cleared in this test, so a single 1018 also shows that the "C" and
    // "V" calls above displayed no message.
    EXPECT_EQ(messaggi(), QStringList({t(1018)}));

    // A cycle of links ends as a missing parent does.
    script().clear();
    script().answerMsgBox(ui::vbOK);
    c = 40;
    // The search from 40 goes to 41 and back to 40, so it has to notice the loop to end at all.
    // The result is still True, with message 1017.
    EXPECT_TRUE(MainApi::AccediDocumento(c, QStringLiteral("V")));
    EXPECT_EQ(messaggi(), QStringList({t(1017)}));
}

// Each case expects one line in the fixture's record or none, plus its message, its place in the
// recent documents and today's date. A road taken twice, or a second road, fails the comparison.
TEST_F(Accesso, EachActionAndProvenanceTakesItsRoadAndStampsTheDate)
{
    struct Caso {
        const char *azione;
        const char *provenienza;
        const char *file;
        QString strada; // the road's line, "%1" for the located path
        int testo;      // a message shown, 0 none
        bool recente;   // put into the recent documents
    };
    // The program names come from the access code itself, so the expected lines hold whichever
    // programs the workstation uses.
    const QString modelli = ::Accesso::VisoreModelli();
    const QString testo = ::Accesso::ProgrammaTesto();
    // Provenance usually picks the road, but for "W" on PRAXO the file decides too: w.txt goes to
    // ApriTestoStampa and modello.tpl to the template viewer. The preview gets a path for SCANN
    // and an empty one for PRAXO. The 3 in the ApriImmagine line is the page count the fixture
    // always answers.
    const QList<Caso> casi = {
        {"C", "ESTER", "c.pdf", {}, 0, false},
        {"A", "SCANN", "a.tif", "Anteprima %1|Titolo", 0, false},
        {"A", "PRAXO", "a.txt", "Anteprima |Titolo", 0, false},
        {"V", "ESTER", "v.pdf", "ShellExecute OPEN %1", 0, true},
        {"V", "SCANN", "v.tif", "ApriImmagine Titolo|%1|3|1", 0, true},
        {"V", "PRAXO", "v.txt", "Avvia " + testo + "|%1", 0, true},
        {"S", "ESTER", "s.pdf", "ShellExecute PRINT %1", 0, true},
        {"S", "PRAXO", "s.txt", "StampaFileTesto %1", 0, false},
        {"S", "SCANN", "s.tif", {}, 465, false},
        {"W", "PRAXO", "w.txt", "ApriTestoStampa %1|PRAXO", 0, false},
        {"W", "PRAXO", "modello.tpl", "Avvia " + modelli + "|%1", 0, false},
        {"W", "SCANN", "w.tif", {}, 1018, false},
    };
    std::int32_t codice = 0;
    for (const Caso &k : casi) {
        SCOPED_TRACE(std::string(k.azione) + " " + k.provenienza + " " + k.file);
        script().clear();
        registro.clear();
        // Zeroed so that slot 0 speaks for this case alone; a code left by an earlier "V" would
        // hide a wrong result.
        Generiche::DocumentiRecenti.fill(0);
        const QString path = QStringLiteral("casi/") + QString::fromLatin1(k.file);
        documento(++codice, Fisso, path, QString::fromLatin1(k.provenienza));
        if (k.testo)
            script().answerMsgBox(ui::vbOK);
        std::int32_t c = codice;
        EXPECT_TRUE(MainApi::AccediDocumento(c, QString::fromLatin1(k.azione)));
        const QString pieno = fisso + QLatin1Char('/') + path;
        // QString::arg warns when the text has no place marker, so rows such as "Anteprima
        // |Titolo" are used unchanged.
        const QString strada =
            k.strada.contains(QLatin1String("%1")) ? k.strada.arg(pieno) : k.strada;
        EXPECT_EQ(registro, strada.isEmpty() ? QStringList() : QStringList({strada}));
        EXPECT_EQ(messaggi(), k.testo ? QStringList({t(k.testo)}) : QStringList());
        EXPECT_EQ(Generiche::DocumentiRecenti[0], k.recente ? codice : 0);
        // The date is stamped in every case of the table, including those that end in message 465
        // or 1018.
        EXPECT_EQ(letturaDi(codice), oggi());
    }
    // "A" on an outside file: False at once, nothing shown, nothing stamped.
    documento(++codice, Fisso, QStringLiteral("casi/esterno.pdf"));
    registro.clear();
    std::int32_t c = codice;
    EXPECT_FALSE(MainApi::AccediDocumento(c, QStringLiteral("A")));
    EXPECT_TRUE(registro.isEmpty());
    EXPECT_EQ(letturaDi(codice), QStringLiteral("00000000"));
    // No readable copy was made on any of these roads.
    EXPECT_EQ(MainApi::ContatoreCopie, 0);
}

TEST_F(Accesso, PrintOnAScannedImageSaysThePictureOpensWithOpenModify)
{
    // A double click opens the viewer, not the picture window that prints: the message names
    // the command that opens it, in the program's language.
    documento(1, Fisso, QStringLiteral("casi/s.tif"), QStringLiteral("SCANN"));
    for (const int lingua : {0, 5000}) {
        SCOPED_TRACE(lingua);
        // Set before t() is called, so the expected and the shown text come from the same
        // language.
        MainApi::BaseLingua = lingua;
        script().clear();
        script().answerMsgBox(ui::vbOK);
        std::int32_t c = 1;
        EXPECT_TRUE(MainApi::AccediDocumento(c, QStringLiteral("S")));
        EXPECT_EQ(messaggi(), QStringList({t(465)}));
        // Message 465 must quote text 898 exactly, so changing the command's wording in only one
        // of the two fails here.
        EXPECT_TRUE(t(465).contains(t(898))) << t(465).toStdString();
        EXPECT_FALSE(t(465).contains(QStringLiteral("double"), Qt::CaseInsensitive));
    }
    // A global outlives the test, so it goes back to 0 for those that follow.
    MainApi::BaseLingua = 0;
}

TEST_F(Accesso, AFileWithoutAProgramIsOfferedToTheTextProgramAsOneArgument)
{
    // The blanks in the folder and file names are the point: the fixture joins arguments with "|",
    // so a path split at its blanks would show as "con|spazi/una|lettera.xyz".
    documento(1, Fisso, QStringLiteral("con spazi/una lettera.xyz"));
    const QString pieno = fisso + QStringLiteral("/con spazi/una lettera.xyz");
    for (const char *azione : {"V", "S"}) {
        SCOPED_TRACE(azione);
        script().clear();
        registro.clear();
        // With this answer from ShellExecute the access asks question 150, and Yes starts the text
        // program, for viewing and printing alike.
        valoreShell = 31;
        script().answerMsgBox(ui::vbYes);
        std::int32_t c = 1;
        EXPECT_TRUE(MainApi::AccediDocumento(c, QString::fromLatin1(azione)));
        EXPECT_EQ(messaggi(), QStringList({t(150)}));
        // ASSERT, because the next check reads the second line. The first is the ShellExecute
        // attempt, the second the text program.
        ASSERT_EQ(registro.size(), 2);
        EXPECT_EQ(registro.at(1), QStringLiteral("Avvia ") + ::Accesso::ProgrammaTesto() +
                                      QLatin1Char('|') + pieno);
    }
    // A value with a text of its own shows it and offers nothing more.
    script().clear();
    registro.clear();
    // Here the message is only acknowledged, and the record keeps the ShellExecute line alone. The
    // value needs no reset, since each test gets a new fixture.
    valoreShell = 2;
    script().answerMsgBox(ui::vbOK);
    std::int32_t c = 1;
    EXPECT_TRUE(MainApi::AccediDocumento(c, QStringLiteral("V")));
    EXPECT_EQ(messaggi(), QStringList({QStringLiteral(" File was not found.")}));
    EXPECT_EQ(registro.size(), 1);
}

// The answers tell the cases apart: 0 for a regular file, 2 for a missing name or something that
// isn't a regular file, 3 when the folder itself is missing, and 53 for a share that isn't
// mounted.
TEST_F(Accesso, TheExistenceTestLooksAtRegularFilesOnly)
{
    scrivi(fisso + QStringLiteral("/f.txt"), "x");
    QDir().mkpath(fisso + QStringLiteral("/cartella"));
    EXPECT_EQ(MainApi::ControllaFile(fisso + QStringLiteral("/f.txt"), true), 0);
    EXPECT_EQ(MainApi::ControllaFile(fisso + QStringLiteral("/cartella"), false), 2);
    EXPECT_EQ(MainApi::ControllaFile(fisso + QStringLiteral("/manca.txt"), false), 2);
    EXPECT_EQ(MainApi::ControllaFile(fisso + QStringLiteral("/non/c.txt"), false), 3);
    // The device exists, yet it gets the same answer as a missing file.
    EXPECT_EQ(MainApi::ControllaFile(QStringLiteral("/dev/null"), false), 2);
    EXPECT_EQ(MainApi::ControllaFile(QStringLiteral("//server/share/x.txt"), false), 53);
    EXPECT_TRUE(script().shown().isEmpty());
}

TEST_F(Accesso, ConnectingAShareMountsItAndNamesItsFolder)
{
    QMap<QString, QString> connessioni;
    // The blanks around the name are dropped: the mounter gets server and share, and the map's key
    // is the trimmed //server/share.
    EXPECT_TRUE(MainApi::ConnettiRete(QStringLiteral(" //server/share "), true, &connessioni));
    EXPECT_EQ(montaggi, QStringList({QStringLiteral("server/share")}));
    EXPECT_EQ(connessioni.value(QStringLiteral("//server/share")), cartellaCondivisione());
    // Once mounted, a network path resolves to a file below the mount folder, with the rest of the
    // path kept.
    EXPECT_EQ(velmora::system::resolvePath(QStringLiteral("//server/share/a/b.txt")),
              cartellaCondivisione() + QStringLiteral("/a/b.txt"));
    // The refusals and their texts; a local unit has nothing to connect.
    for (auto [codice, testo] : {std::pair{5, 131}, {1200, 602}, {67, 603}}) {
        // The mounter's answer selects the text: 5 gives 131, 1200 gives 602 and 67 gives 603.
        esitoMontaggio = codice;
        script().clear();
        script().answerMsgBox(ui::vbOK);
        EXPECT_FALSE(MainApi::ConnettiRete(QStringLiteral("//altro/share")));
        EXPECT_EQ(messaggi(), QStringList({t(testo)}));
        // The same refusal with messages turned off: no answer is queued for this call, and it
        // still returns False.
        EXPECT_FALSE(MainApi::ConnettiRete(QStringLiteral("//altro/share"), false));
    }
    EXPECT_FALSE(MainApi::ConnettiRete(fisso));
}

TEST_F(Accesso, AUnitNamedAfterThisComputerCountsAsFixedWithoutRegardToCase)
{
    // A network unit named after this computer is its own disk; a blank name is not looked for.
    documento(1, Rete, QStringLiteral("doc/b.txt"), QStringLiteral("ESTER"), false);
    // The mount is refused so that both runs reach the relocation dialog, whose label shows how
    // the unit was classed.
    esitoMontaggio = 1200;
    // "SERVER" must match the host in //server/share despite its case. The empty name is the edge
    // case: an empty text is contained in every text, so a plain search would class any network
    // unit as fixed.
    for (const QString &nome : {QStringLiteral("SERVER"), QString()}) {
        SCOPED_TRACE(nome.toStdString());
        MainApi::NomeComputer = nome;
        script().clear();
        registro.clear();
        script().answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK);
        QString tipo;
        script().answerModal(QStringLiteral("FrmPercorso"), [&tipo](ui::FormBase &f) {
            // The label is read before the button is pressed, while the dialog is still open.
            tipo = f.control<QLabel>(QStringLiteral("LblDsTipoDrv"))->text();
            f.control<QAbstractButton>(QStringLiteral("CmdAnnulla"))->click();
        });
        std::int32_t c = 1;
        EXPECT_FALSE(MainApi::AccediDocumento(c, QStringLiteral("C")));
        // The blank name leaves the unit as "NE"; the matching name turns it into "FI".
        EXPECT_EQ(tipo, nome.isEmpty() ? QStringLiteral("NE") : QStringLiteral("FI"));
    }
}
