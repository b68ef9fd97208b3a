// The intake's sound behaviour on both roads: the unit's description asked with nothing held, a
// batch over two units, files already compressed, a protocol number not free, a protection that
// fails after the commit, and the protection questions by settings, provenance and unit kind.
#include "intake/tests/IntakeFixture.h"

#include "explorer/Archiviazione.h"
#include "platform/crypt/Velmora32.h"

#include <QLineEdit>
#include <QPushButton>

using namespace intake_test;

namespace
{

// The tests here change static settings of MainDb, so the fixture puts them back itself. The
// helper and the two interaction classes below script what the user does, and what happens
// elsewhere, while a question is open.
class Decisioni : public FixtureIntake
{
protected:
    // Both modes return to "1", the value with which the protection neither asks nor acts (first
    // row of the table in LeDomandeDiProtezione). The settings outlive the test object, so a "3"
    // left behind could reach the next test.
    void TearDown() override
    {
        MainDb::ModoCompressione = MainDb::ModoCrittografia = QStringLiteral("1");
        FixtureIntake::TearDown();
    }
    // The password dialog answered with `pw` twice and OK.
    static void password(velmora::test::ScriptedInteraction &s, const QString &pw)
    {
        QVariantMap m;
        m.insert(QStringLiteral("LastCommand"), QStringLiteral("OK"));
        m.insert(QStringLiteral("TxtPassword"), pw);
        m.insert(QStringLiteral("TxtVerifica"), pw);
        // The answer is queued under the dialog's name, the same name PasswordConAzione::custom
        // compares with. It must be queued before the call that opens the dialog.
        s.answerCustom(QStringLiteral("PassWord"), m);
    }
};

// An interaction that runs an action when the password is asked, before answering.
class PasswordConAzione : public velmora::test::ScriptedInteraction
{
public:
    // May stay empty. Calling an empty std::function throws, hence the check before each use.
    std::function<void()> prima;
    QVariant custom(const ui::CustomRequest &r) override
    {
        // Other custom dialogs pass straight to the base class; the action belongs to the password
        // question alone.
        if (prima && r.name == QLatin1String("PassWord"))
            prima();
        return ScriptedInteraction::custom(r);
    }
};

// An interaction that runs an action when the input box comes, before answering it.
class InputConAzione : public velmora::test::ScriptedInteraction
{
public:
    std::function<void()> prima;
    std::optional<QString> inputBox(const ui::InputBoxRequest &r) override
    {
        // There is no filter on the request here: while `prima` is set it runs at each input box,
        // so a test that needs it once must clear it.
        if (prima)
            prima();
        return ScriptedInteraction::inputBox(r);
    }
};

// The unit is deliberately not registered, which makes Controlla ask for its description. The
// write made during the question shows whether a transaction was open at that moment.
TEST_F(Decisioni, LaDescrizioneDellUnitaSiChiedeSenzaTenereLArchivio)
{
    catalogo();
    InputConAzione interazione;
    ui::setInteraction(&interazione);
    bool scritto = false;
    // Meanwhile another program writes the archive: it must not wait for this one.
    interazione.prima = [&] {
        // Level 0 means this workspace has no transaction open while the question waits.
        EXPECT_EQ(MainDb::SpazioLavoro.TransactionLevel(), 0);
        // A workspace of its own makes the write come from a second session on the same file, as
        // another program's would.
        db::Workspace altro = db::DBEngine::CreateWorkspace();
        try {
            db::Database d2 = altro.OpenDatabase(MainDb::PathDatabase);
            d2.Execute(QStringLiteral("INSERT INTO Tnomi (cdprop, tipo, descrizione) VALUES "
                                      "('900', 'F', 'Altrui')"));
            // Reached only when the insert did not throw. The catch swallows the error, so a
            // locked archive shows up as `scritto` still false in the check after Controlla and
            // does not escape through the input box.
            scritto = true;
        } catch (const std::exception &) {
        }
        altro.Close();
    };
    intake::DatiIntake d = datiDocumento(pieno(QStringLiteral("a.txt")));
    intake::StatoIntake stato;
    interazione.answerInput(QStringLiteral("Disco nuovo"));
    ASSERT_TRUE(intake::Controlla(d, stato, false));
    EXPECT_TRUE(scritto) << "the archive was held while the user answered";
    // A positive result is the code of the new document.
    EXPECT_GT(intake::Acquisisci(d, stato, 0), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdevice WHERE descrizione = 'Disco nuovo'"), 1);
    // The foreign row must survive too: the intake's own writes came after it and must not have
    // undone it.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tnomi WHERE descrizione = 'Altrui'"), 1);

    // Cancel refuses the file, and nothing is registered.
    volumi({{QStringLiteral("UNITA"), QStringLiteral("DATI")},
            {QStringLiteral("ALTRA"), QStringLiteral("ALTRA")}});
    intake::DatiIntake altro =
        datiDocumento(pieno(QStringLiteral("b.txt"), "b", QStringLiteral("ALTRA")));
    // Without this the second question would run the insert of '900' again.
    interazione.prima = nullptr;
    interazione.cancel();
    // `stato` still carries what the first file left in it. The unit of the second file is another
    // one, so its description is asked again and the cancel counts.
    EXPECT_FALSE(intake::Controlla(altro, stato, false));
    interazione.verify();
    // The local interaction is about to go out of scope, so the fixture's script takes its place.
    ui::setInteraction(&script());
    // The one row is 'Disco nuovo'; the cancelled unit left none.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdevice"), 1);
}

TEST_F(Decisioni, UnLottoSuDueUnitaTieneLaCartellaMaRegistraOgniUnita)
{
    catalogo();
    volumi({{QStringLiteral("UNITA"), QStringLiteral("DATI")},
            {QStringLiteral("ALTRA"), QStringLiteral("ALTRA")}});
    // The author named by NomeUtente() is committed beforehand and so already exists when the
    // batch starts.
    MainDb::SpazioLavoro.BeginTrans();
    MainDb::NuovoAutore(explorer::NomeUtente());
    MainDb::SpazioLavoro.CommitTrans();
    // The order is DATI, ALTRA, DATI. Coming back to the first unit with the third file shows
    // whether its description would be asked again; with two answers queued for three files it
    // must not be.
    const QStringList files = {pieno(QStringLiteral("uno.txt")),
                               pieno(QStringLiteral("due.txt"), "2", QStringLiteral("ALTRA")),
                               pieno(QStringLiteral("tre.txt"))};
    const QString cartella =
        valore(MainDb::DbArchivio,
               QStringLiteral("SELECT cdprop FROM Tnomi WHERE descrizione = 'Contratti'"))
            .toString();
    // Each unit's description is asked once, when its first file comes.
    script().answerInput(QStringLiteral("Dati")).answerInput(QStringLiteral("Altra"));
    // The destination key is "CF" followed by the folder's cdprop, so a folder with cdprop 5 is
    // given as "CF5".
    const explorer::EsitoLotto e = explorer::InserimentoDoc(
        files, explorer::DestinazioneDaChiavi(QStringLiteral("CF") + cartella,
                                              QStringLiteral("Contratti")));
    script().verify();
    EXPECT_EQ(e.archiviati, 3);
    EXPECT_EQ(conta("SELECT COUNT(DISTINCT cdprop) FROM Tdocumenti"), 1);
    // Each document is paired with the label of the unit it was registered on. Had the batch kept
    // the first unit for due.txt, the count would be 2.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti d JOIN Tdevice u ON u.cdunita = d.cdunita "
                    "WHERE (d.path = 'due.txt' AND u.label = 'ALTRA') OR (d.path <> 'due.txt' "
                    "AND u.label = 'DATI')"),
              3);
}

// Both modes are "3", which compresses and encrypts a plain file and asks a password (second row
// of the table below). The file is compressed beforehand, and that alone must stop both.
TEST_F(Decisioni, UnFileGiaCompressoNonRiceveAltro)
{
    registraUnita();
    catalogo();
    MainDb::ModoCompressione = MainDb::ModoCrittografia = QStringLiteral("3");
    const QString file = pieno(QStringLiteral("compresso.txt"), QByteArray(4000, 'a'));
    ASSERT_EQ(Velmora32::Zip(file, QString()), 0);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Read after Zip, so `prima` holds the compressed bytes and not the 4000 letters.
    const QByteArray prima = f.readAll();
    f.close();
    // Nothing is asked (no password), and the file stays as it was.
    intake::DatiIntake d = datiDocumento(file);
    intake::StatoIntake stato;
    ASSERT_TRUE(intake::Controlla(d, stato, false));
    EXPECT_GT(intake::Acquisisci(d, stato, 0), 0);
    // No password was queued, so the intake has to get through without the dialog.
    script().verify();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Comparing the bytes also catches a second compression, which IsZipped alone would not tell
    // from the first.
    EXPECT_EQ(f.readAll(), prima);
}

TEST_F(Decisioni, UnNumeroDiProtocolloGiaUsatoNonSiScrive)
{
    registraUnita();
    catalogo();
    intake::StatoIntake stato;
    intake::DatiIntake primo = datiDocumento(pieno(QStringLiteral("p1.txt")));
    ASSERT_TRUE(intake::Controlla(primo, stato, false));
    // An ASSERT, because the rest means something only if number 7 is really taken.
    ASSERT_GT(intake::Acquisisci(primo, stato, 7), 0);
    const int documenti = conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti"));
    intake::DatiIntake secondo = datiDocumento(pieno(QStringLiteral("p2.txt")));
    // The check still accepts the file: the number is passed to Acquisisci alone, and the clash
    // comes out there as -1.
    ASSERT_TRUE(intake::Controlla(secondo, stato, false));
    EXPECT_EQ(intake::Acquisisci(secondo, stato, 7), -1);
    script().verify();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Protocolli WHERE Protocollo = 7"), 1);
    // The refused document leaves no row behind, neither in Protocolli nor in Tdocumenti.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti")), documenti);
}

TEST_F(Decisioni, UnaProtezioneFallitaDopoIlCommitLasciaIlDocumento)
{
    registraUnita();
    catalogo();
    // Only the encryption is set here, so one password and one message box are the whole dialogue.
    MainDb::ModoCrittografia = QStringLiteral("3");
    const QString file = pieno(QStringLiteral("sparisce.txt"));
    intake::DatiIntake d = datiDocumento(file);
    intake::StatoIntake stato;
    ASSERT_TRUE(intake::Controlla(d, stato, false));
    // The file goes away while the password is asked: the encryption fails with its message.
    PasswordConAzione interazione;
    // The action runs inside Acquisisci, before the password answer is returned, so the encryption
    // finds no file at its path.
    interazione.prima = [&] { QFile::remove(file); };
    password(interazione, QStringLiteral("segreta"));
    interazione.answerMsgBox(ui::vbOK);
    ui::setInteraction(&interazione);
    const std::int32_t cod = intake::Acquisisci(d, stato, 0);
    // Put back before the checks, so a failing one cannot leave the local object installed.
    ui::setInteraction(&script());
    interazione.verify();
    EXPECT_NE(interazione.last().text, QString()) << "the failure is told";
    EXPECT_GT(cod, 0) << "the document was committed";
    // The row is looked up by the returned code: the failed protection took back neither the row
    // nor the result.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti WHERE coddocumento = ?", {cod}), 1);
}

// The protection after the commit by Compatta and Crittografa, provenance and unit kind.
TEST_F(Decisioni, LeDomandeDiProtezione)
{
    struct Caso {
        const char *compatta, *crittografa;
        bool immagine;
        const char *tipoUnita;
        // Filled only where a mode is "2" and the unit allows the question; an answer too many
        // would remain in the script and fail its verify.
        QList<int> risposte; // 558 and 559 in order
        bool password;
        bool compresso, criptato;
    };
    // Read the modes as "1" do nothing, "2" ask, "3" do it without asking. With "2","2", Yes then
    // No compresses and asks no password; No then Yes asks one and encrypts. An image, or a unit
    // of kind "CD", is left alone whatever the modes are.
    const Caso casi[] = {
        {"1", "1", false, "", {}, false, false, false},
        {"3", "3", false, "", {}, true, true, false}, // compressed last: encrypted inside
        {"3", "1", false, "", {}, false, true, false},
        {"1", "3", false, "", {}, true, false, true},
        {"2", "2", false, "", {ui::vbYes, ui::vbNo}, false, true, false},
        {"2", "2", false, "", {ui::vbNo, ui::vbYes}, true, false, true},
        {"3", "3", true, "", {}, false, false, false},
        {"3", "3", false, "CD", {}, false, false, false},
        {"2", "2", false, "CD", {}, false, false, false},
    };
    int n = 0;
    for (const Caso &c : casi) {
        SCOPED_TRACE(++n);
        MainDb::ModoCompressione = QString::fromLatin1(c.compatta);
        MainDb::ModoCrittografia = QString::fromLatin1(c.crittografa);
        intake::DatiIntake d;
        // The counter gives each case a file of its own, prot1.txt, prot2.txt and so on, so none
        // starts from a file an earlier case protected.
        d.Percorso = pieno(QStringLiteral("prot%1.txt").arg(n), QByteArray(3000, 'x'));
        intake::StatoIntake stato;
        // The state is filled by hand, without Controlla: the path, the unit kind and the
        // provenance are all the test gives the protection.
        stato.Luogo.tipoUnita = QString::fromLatin1(c.tipoUnita);
        for (int r : c.risposte)
            script().answerMsgBox(r);
        if (c.password)
            password(script(), QStringLiteral("segreta"));
        intake::ProteggiDopoArchiviazione(
            d, stato, c.immagine ? QStringLiteral("SCANN") : QStringLiteral("ESTER"));
        // Verified in each round, so an answer left over cannot slip into the next case.
        script().verify();
        EXPECT_EQ(Velmora32::IsZipped(d.Percorso) == 1, c.compresso);
        // In the second case this is false although a password was given: the compression is the
        // outer layer and hides the encrypted content.
        EXPECT_EQ(Velmora32::IsEncoded(d.Percorso) == 1, c.criptato);
    }
}

} // namespace

namespace
{

// A batch looks a folder's unit up once: the other files of the folder get what a whole
// examination gives, and a symbolic link to another unit is examined itself.
TEST_F(Decisioni, LEsameDiCartellaDaQuelloDiUnEsameCompleto)
{
    volumi({{QStringLiteral("UNITA"), QStringLiteral("DATI")},
            {QStringLiteral("ALTRA"), QStringLiteral("ALTRA")}});
    const QString lontano = pieno(QStringLiteral("lontano.txt"), "x", QStringLiteral("ALTRA"));
    // The names cover one extension, two dots and no extension. The link comes last, when the
    // folder "atti" has already been looked up, because that is when a remembered unit could be
    // wrongly given to it.
    const QStringList files = {pieno(QStringLiteral("atti/a.txt")),
                               pieno(QStringLiteral("atti/b.tar.gz")),
                               pieno(QStringLiteral("atti/senza")), home + "/UNITA/atti/link.txt"};
    ASSERT_TRUE(QFile::link(lontano, files.last()));
    // One object serves the whole list; a new one per file would have nothing to remember, and the
    // comparison would prove nothing.
    intake::EsameCartelle esami;
    for (const QString &f : files) {
        SCOPED_TRACE(f.toStdString());
        const intake::LuogoFile a = esami.esamina(f);
        const intake::LuogoFile b = intake::EsaminaFile(f);
        EXPECT_EQ(a.unita, b.unita);
        EXPECT_EQ(a.etichetta, b.etichetta);
        EXPECT_EQ(a.percorsoRelativo, b.percorsoRelativo);
        EXPECT_EQ(a.directory, b.directory);
        EXPECT_EQ(a.nomeCompleto, b.nomeCompleto);
        EXPECT_EQ(a.nome, b.nome);
        EXPECT_EQ(a.estensione, b.estensione);
        EXPECT_EQ(a.cartella, b.cartella);
    }
    // The comparison above would also hold if both examinations gave the same wrong unit, so the
    // link's label is checked by its value.
    EXPECT_EQ(esami.esamina(files.last()).etichetta, QStringLiteral("ALTRA"));
}

} // namespace
