// The archiving window: a file handed over as the scan editor does and archived with its boxes,
// the creation questions answered Yes and No, the same file twice, the boxes kept or cleared
// after a document, the proposals that never overwrite, and a title with one double quote.
#include "intake/tests/IntakeFixture.h"

#include "common/Date.h"
#include "explorer/Archiviazione.h"
#include "intake/FrmAcqEsterno.h"
#include "intake/FrmStory.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace intake_test;

namespace
{

// The tests drive the real window through its boxes and its OK button, and read the result from
// the archive, the message boxes and the set of loaded windows.
class FinestraAcq : public FixtureIntake
{
protected:
    void SetUp() override
    {
        FixtureIntake::SetUp();
        // Fixes the day before the month, so that "05/03/2026" is stored as 20260305; read the
        // other way round it would be 20260503.
        MainApi2::ImpostaFormatoData(QStringLiteral("dd/MM/yyyy"));
    }

    // The window as the scan editor opens it on a file.
    FrmAcqEsterno *apriFinestra(const QString &file)
    {
        auto *f = ui::Forms::instance<FrmAcqEsterno>();
        // The path must be in its box before ImpostaKey, which takes its proposals from it.
        f->TxtPercorso->setText(file);
        f->ImpostaKey();
        f->Show();
        f->Move(0, 0);
        // The tests that open the window here find it closed after a successful OK. The
        // MantieniDati test leaves the flag unset and goes on using the window after OK.
        f->DaScansione = true;
        return f;
    }
    // Overwrites whatever ImpostaKey proposed. With the catalogue loaded these values raise no
    // creation question, so a test that changes one box gets the question of that box alone.
    static void compila(FrmAcqEsterno *f, const QString &titolo = QStringLiteral("Verbale"))
    {
        f->TxtTitolo->setText(titolo);
        f->TxtCartella->setText(QStringLiteral("Contratti"));
        f->TxtSCartella->setText(QStringLiteral("Affitti"));
        f->TxtAutore->setText(QStringLiteral("Rossi"));
        f->TxtTipoDocumento->setText(QStringLiteral("txt"));
        f->TxtCommento->setPlainText(QStringLiteral("consegna chiavi"));
        f->MskDtDoc->setText(QStringLiteral("05/03/2026"));
    }
};

TEST_F(FinestraAcq, ArchiviaIlFileConsegnatoConLeSueCaselleAncheSeNelFrattempoSeNeApreUnAltro)
{
    registraUnita();
    catalogo();
    MainDb::MostraListaDoc = true;
    const QString file = pieno(QStringLiteral("atti/verbale.txt"));
    FrmAcqEsterno *f = apriFinestra(file);
    EXPECT_EQ(f->LblDsLabel->text(), QStringLiteral("DATI"));
    // An ASSERT, since the later check that the list has closed would otherwise pass with a list
    // that had never opened.
    ASSERT_NE(ui::Forms::loadedInstance<FrmStory>(), nullptr) << "the list opens with the window";
    compila(f);
    // Another document is opened meanwhile: the unit examined last is another file's.
    volumi({{QStringLiteral("UNITA"), QStringLiteral("DATI")},
            {QStringLiteral("ALTRA"), QStringLiteral("ALTRA")}});
    // The examination falls between filling the boxes and pressing OK. If the window relied on the
    // latest examination instead of its own file's, the document would land on ALTRA.
    intake::EsaminaFile(pieno(QStringLiteral("x.txt"), "x", QStringLiteral("ALTRA")));

    f->CmdOk->click();
    script().verify();
    // The window is asked for by type; `f` is not used after the click because the window closes
    // with it.
    EXPECT_EQ(ui::Forms::loadedInstance<FrmAcqEsterno>(), nullptr) << "it closes after OK";
    EXPECT_EQ(ui::Forms::loadedInstance<FrmStory>(), nullptr) << "and closes the list";
    // One query ties title, relative path, unit, folder, author, date and provenance to the same
    // row, so a value saved on the wrong document cannot pass.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti d JOIN Tdevice u ON u.cdunita = d.cdunita "
                    "JOIN Tnomi n ON n.cdprop = d.cdprop JOIN TAutori a ON a.cdautore = "
                    "d.cdautore WHERE d.titolo = 'Verbale' AND d.path = 'atti/verbale.txt' AND "
                    "u.label = 'DATI' AND n.descrizione = 'Contratti' AND a.descrizione = "
                    "'Rossi' AND d.dtdocumento = '20260305' AND d.provenienza = 'ESTER'"),
              1);
    // There is a single document, so the query without a condition gives its code.
    const std::int32_t cod = conta("SELECT coddocumento FROM Tdocumenti");
    // The word "consegna" of the comment is looked up in the index form CONSEGN.
    EXPECT_TRUE(collegata(QStringLiteral("CONSEGN"), cod)) << "the comment is indexed";
}

// Each creation question alone, answered Yes and No: what the window does then.
TEST_F(FinestraAcq, LeDomandeDiCreazioneConSiENo)
{
    registraUnita();
    catalogo();
    struct Caso {
        const char *campo; // the box that names something missing
        const char *valore;
        // The number of the expected message, resolved through MainApi::Testo.
        int testo;
        int risposta;
        bool archiviato;
        // Usually counts the new entry itself. For 'Bianchi' with No it counts documents that have
        // an author: the document is added, yet this count stays still, which shows it was
        // archived without one.
        const char *creato; // a query that counts what was created
    };
    // No first: a Yes creates what the next case would then find.
    const Caso casi[] = {
        {"TxtCartella", "Nuova", 202, ui::vbNo, false,
         "SELECT COUNT(*) FROM Tnomi WHERE descrizione = 'Nuova'"},
        {"TxtCartella", "Nuova", 202, ui::vbYes, true,
         "SELECT COUNT(*) FROM Tnomi WHERE descrizione = 'Nuova'"},
        {"TxtSCartella", "Aprile", 566, ui::vbCancel, false,
         "SELECT COUNT(*) FROM TSottoCartella WHERE descrizione = 'Aprile'"},
        {"TxtSCartella", "Aprile", 566, ui::vbOK, true,
         "SELECT COUNT(*) FROM TSottoCartella WHERE descrizione = 'Aprile'"},
        // No to the author: archived all the same, without author.
        {"TxtAutore", "Bianchi", 184, ui::vbNo, true,
         "SELECT COUNT(*) FROM Tdocumenti WHERE cdautore <> 0"},
        {"TxtAutore", "Bianchi", 184, ui::vbYes, true,
         "SELECT COUNT(*) FROM TAutori WHERE descrizione = 'Bianchi'"},
        {"TxtTipoDocumento", "pdf", 589, ui::vbNo, false,
         "SELECT COUNT(*) FROM Ttipodoc WHERE shdescrizione = 'pdf'"},
        {"TxtTipoDocumento", "pdf", 589, ui::vbYes, true,
         "SELECT COUNT(*) FROM Ttipodoc WHERE shdescrizione = 'pdf'"},
    };
    int n = 0;
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.campo) + " " + std::to_string(c.risposta));
        // A new file per case: a file already in the archive is refused with a message of its own.
        const QString file = pieno(QStringLiteral("d%1.txt").arg(++n));
        FrmAcqEsterno *f = apriFinestra(file);
        compila(f);
        // The box is found by its object name, which lets the table choose it.
        f->control<QLineEdit>(QString::fromLatin1(c.campo))->setText(QString::fromLatin1(c.valore));
        if (QLatin1String(c.campo) == QLatin1String("TxtCartella"))
            f->TxtSCartella->clear(); // a new folder's subfolder would be a question more
        const int prima = conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti"));
        // The subfolder question has OK and Cancel where the others have Yes and No, so both
        // positive answers count as consent.
        const bool siCrea = c.risposta == ui::vbYes || c.risposta == ui::vbOK;
        // Differences are compared because the archive keeps growing through the loop: 'Nuova' is
        // counted 0 before and after the No, then goes from 0 to 1 with the Yes.
        const int creatiPrima = conta(QString::fromLatin1(c.creato));
        script().answerMsgBox(c.risposta);
        f->CmdOk->click();
        script().verify();
        // The message is the typed name in single quotes followed by the numbered text, as in
        // 'Nuova' plus text 202; the two checks look at its end and its start.
        EXPECT_TRUE(script().last().text.endsWith(MainApi::Testo(c.testo)));
        EXPECT_TRUE(script().last().text.startsWith(QStringLiteral("'") +
                                                    QString::fromLatin1(c.valore) + '\''));
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti")) - prima,
                  c.archiviato ? 1 : 0);
        EXPECT_EQ(conta(QString::fromLatin1(c.creato)) - creatiPrima, siCrea ? 1 : 0);
        // A refusal keeps the window open with its texts; an archived file closes it.
        FrmAcqEsterno *ancora = ui::Forms::loadedInstance<FrmAcqEsterno>();
        // Archived and still open exclude each other here, so a single comparison covers both
        // outcomes.
        EXPECT_EQ(ancora != nullptr, !c.archiviato);
        if (ancora) {
            EXPECT_EQ(ancora->TxtTitolo->text(), QStringLiteral("Verbale"));
            // The refused window is closed by hand, so the next case opens on a new one and not on
            // these texts.
            ancora->Unload();
        }
    }
}

// The first pass archives the file; the window and then the batch must both refuse it with the
// same text, 335.
TEST_F(FinestraAcq, LoStessoFileDueVolteNellaFinestraENelLotto)
{
    registraUnita();
    catalogo();
    const QString file = pieno(QStringLiteral("atti/verbale.txt"));
    FrmAcqEsterno *f = apriFinestra(file);
    compila(f);
    f->CmdOk->click();
    // The first window closed with its OK, so the pointer is taken again.
    f = apriFinestra(file);
    compila(f);
    script().answerMsgBox(ui::vbOK);
    f->CmdOk->click();
    script().verify();
    // The message names the path relative to the unit, in double quotes, not the full path.
    EXPECT_EQ(script().last().text, QStringLiteral("\"atti/verbale.txt\"") + MainApi::Testo(335));
    EXPECT_NE(ui::Forms::loadedInstance<FrmAcqEsterno>(), nullptr);

    // The batch writes the exact line to its message file and asks whether to show it.
    script().answerMsgBox(ui::vbNo);
    const QString cartella =
        valore(MainDb::DbArchivio, QStringLiteral("SELECT cdprop FROM Tnomi WHERE descrizione = "
                                                  "'Contratti'"))
            .toString();
    const explorer::EsitoLotto e = explorer::InserimentoDoc(
        {file}, explorer::DestinazioneDaChiavi(QStringLiteral("CF") + cartella,
                                               QStringLiteral("Contratti")));
    script().verify();
    // The refusal is counted as nothing archived, and its message goes to the file named in the
    // result.
    EXPECT_EQ(e.archiviati, 0);
    QFile log(e.fileMessaggi);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The line opens with a quote before the full path and closes with one after the text. The
    // quotes around the relative path stay single inside it, and the line ends with CR and LF.
    EXPECT_EQ(QString::fromUtf8(log.readAll()), QLatin1Char('"') + file +
                                                    QStringLiteral(":\"atti/verbale.txt\"") +
                                                    MainApi::Testo(335) + QStringLiteral("\"\r\n"));
}

// The title and the comment belong to one document and are emptied either way; folder, subfolder
// and type follow the setting.
TEST_F(FinestraAcq, MantieniDatiTieneOSvuotaLeCaselleDopoUnDocumento)
{
    registraUnita();
    catalogo();
    for (const bool mantieni : {true, false}) {
        SCOPED_TRACE(mantieni);
        MainDb::MantieniDati = mantieni;
        auto *f = ui::Forms::instance<FrmAcqEsterno>();
        // The flag becomes 1 or 0 in the name, giving m1.txt and m0.txt, so the second round is
        // not refused as a repeated file.
        f->TxtPercorso->setText(pieno(QStringLiteral("m%1.txt").arg(mantieni)));
        compila(f);
        f->CmdOk->click();
        script().verify();
        EXPECT_TRUE(f->TxtTitolo->text().isEmpty());
        EXPECT_TRUE(f->TxtCommento->toPlainText().isEmpty());
        // With the setting on, the three boxes must still have text; with it off they must be
        // empty.
        for (QLineEdit *c : {f->TxtCartella, f->TxtSCartella, f->TxtTipoDocumento})
            EXPECT_EQ(c->text().isEmpty(), !mantieni) << c->objectName().toStdString();
        EXPECT_EQ(f->TxtAutore->text(), QStringLiteral("Rossi")) << "the author box stays";
        f->Unload();
    }
}

// Only ImpostaKey runs here and nothing is archived, so neither the unit nor the catalogue is
// needed.
TEST_F(FinestraAcq, ImpostaKeyProponeSoloNelleCaselleVuote)
{
    MainDb::ProponiCartella = MainDb::ProponiTitolo = MainDb::ProponiTipoDocumento = true;
    // The path yields all three proposals: the folder from the directory name, the type from the
    // extension and the title from the name without it.
    const QString file = pieno(QStringLiteral("Fatture/marzo.pdf"));
    struct Caso {
        bool mantieni;
        const char *cartella, *tipo, *titolo; // typed before
        const char *attCartella, *attTipo, *attTitolo;
    };
    // The first row fills empty boxes, the second keeps typed texts. In the third the kept data
    // has priority: folder and type stay empty although both proposals are on, and only the title,
    // which belongs to the document, is proposed.
    const Caso casi[] = {
        {false, "", "", "", "Fatture", "pdf", "marzo"},
        {false, "Mia", "doc", "Titolo", "Mia", "doc", "Titolo"},
        {true, "", "", "", "", "", "marzo"},
    };
    for (const Caso &c : casi) {
        MainDb::MantieniDati = c.mantieni;
        auto *f = ui::Forms::instance<FrmAcqEsterno>();
        // The texts go in before ImpostaKey, since the point is what it does with boxes already
        // filled.
        f->TxtCartella->setText(QString::fromLatin1(c.cartella));
        f->TxtTipoDocumento->setText(QString::fromLatin1(c.tipo));
        f->TxtTitolo->setText(QString::fromLatin1(c.titolo));
        f->TxtPercorso->setText(file);
        f->ImpostaKey();
        EXPECT_EQ(f->TxtCartella->text(), QString::fromLatin1(c.attCartella));
        EXPECT_EQ(f->TxtTipoDocumento->text(), QString::fromLatin1(c.attTipo));
        EXPECT_EQ(f->TxtTitolo->text(), QString::fromLatin1(c.attTitolo));
        // Closed in each round so the next one starts from a new window.
        f->Unload();
    }
}

TEST_F(FinestraAcq, UnTitoloConUnaSolaVirgolettaNonSiLascia)
{
    auto *f = ui::Forms::instance<FrmAcqEsterno>();
    f->Show();
    f->TxtTitolo->setText(QStringLiteral("Il \"contratto"));
    // The focus is moved away first, otherwise its return to the title could not be seen.
    f->TxtCommento->setFocus();
    script().answerMsgBox(ui::vbOK);
    // The handler is called directly, so the check does not depend on the desktop delivering a
    // focus event.
    f->TxtTitolo_LostFocus();
    script().verify();
    EXPECT_EQ(script().last().text, MainApi::Testo(180));
    // A widget has the focus only in an active window. Where the desktop does not activate it, the
    // second half lets the test pass.
    EXPECT_TRUE(f->TxtTitolo->hasFocus() || !f->isActiveWindow());
    // Two quotes are accepted without a word.
    f->TxtTitolo->setText(QStringLiteral("Il \"contratto\""));
    f->TxtTitolo_LostFocus();
    // No answer was queued for this title, so a message box here would be unexpected.
    script().verify();
}

} // namespace
