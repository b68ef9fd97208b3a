// The document information dialog FrmGsDocum: loading a document, its relatives, the pickers'
// answers and OK with every box change, on an archive made from the templates.
#include "access/tests/AccessoFixture.h"

#include "access/FrmGsDocum.h"
#include "access/PassWord.h"
#include "common/Utilita.h"
#include "platform/crypt/Velmora32.h"
#include "platform/db/Transaction.h"
#include "platform/fulltext/MotoreFullText.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace accesso_test;

namespace
{

QString t(int id)
{
    return MainApi::Testo(id);
}

// An unopenable file gives the same empty array as an empty one, so a comparison with known text
// fails in both cases.
QByteArray leggi(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives each test one catalogued document, code 1, with its author, type, dates and a real file on
// the fixed unit. The tests open the dialog with carica(), set its boxes, queue the answers to the
// dialogs it will raise, and press OK or Esci. The outcome is then read from the database, the
// file or the index instead of from the form.
class GsDocum : public Accesso
{
protected:
    void SetUp() override
    {
        Accesso::SetUp();
        // Connects the real password dialog to the road by which Generiche asks for one. TearDown
        // disconnects it before the base fixture is taken down, so the hook does not outlive the
        // test.
        Generiche::strade().DialogoPassword = &PassWord::ChiediNuova;
        autore = MainDb::NuovoAutore(QStringLiteral("Rossi"));
        tipo = MainDb::NuovoTipoDocumento(QStringLiteral("Fattura"));
        documento(1, Fisso, QStringLiteral("doc/uno.txt"), QStringLiteral("ESTER"), true,
                  QStringLiteral("Uno"));
        scrivi(file(), "una fattura di prova con parole indicizzabili");
        // Dates are stored as year, month and day without separators: '20240105' must appear in
        // the dialog as 05/01/2024.
        MainDb::DbArchivio.Execute(
            QStringLiteral("UPDATE Tdocumenti SET cdautore = ?, tipodocumento = ?, dtcreazione "
                           "= '20240105', dtdocumento = '20231231' WHERE coddocumento = 1"),
            {autore, tipo});
    }

    void TearDown() override
    {
        Generiche::strade().DialogoPassword.disinstalla();
        Accesso::TearDown();
    }

    QString file() const { return fisso + QStringLiteral("/doc/uno.txt"); }

    // The document is loaded before the form is shown. The form belongs to ui::Forms, so tests
    // must not use the pointer after a click that closes it; they ask loadedInstance whether it is
    // still there.
    FrmGsDocum *carica(std::int32_t codice = 1)
    {
        FrmGsDocum *f = ui::Forms::instance<FrmGsDocum>();
        f->PrendiDocum(codice);
        f->Show();
        return f;
    }

    // Whether the document is in the full-text index.
    static int statoIndice(std::int32_t codice)
    {
        // Uses an engine of its own, apart from the dialog's. In these tests 0 is a document out
        // of the index and 2 one just indexed; -1 is kept for an index that does not open, so that
        // failure cannot pass for either.
        velmora::fulltext::MotoreFullText m;
        m.Collega(MainDb::DbArchivio, MainDb::DbAppoggio, MainDb::SpazioLavoro);
        if (!m.ApriIndice(MainDb::PathIndiceFullText))
            return -1;
        qint32 entry = 0;
        QString p, msg;
        const int stato = m.CercaDocumento(codice, entry, p, msg);
        // The index is closed and the engine released before returning, because the tests go on to
        // press OK in dialogs that must write to the same index.
        m.ChiudiIndice();
        m.Rilascia();
        return stato;
    }

    // Indexes a file without the dialog, to change the index behind an open form. A failed ASSERT
    // here leaves only this helper, not the calling test, although the test is still marked as
    // failed.
    static void indicizza(const QString &percorso, std::int32_t codice)
    {
        velmora::fulltext::MotoreFullText m;
        m.Collega(MainDb::DbArchivio, MainDb::DbAppoggio, MainDb::SpazioLavoro);
        ASSERT_NE(m.IniziaScrittura(MainDb::PathIndiceFullText, false), 0);
        QString msg;
        int stato = 0;
        bool fermo = false;
        // Success is -1 here, so a check for a plain nonzero or positive answer would not say the
        // same thing.
        EXPECT_EQ(m.IndicizzaFile(percorso, QString::number(codice), msg, stato, fermo), -1);
        EXPECT_TRUE(m.FineScrittura(0));
        m.Rilascia();
    }

    // The password dialog, answered with `pw`: a new one in both boxes, or the file's.
    static void password(const QString &pw, bool verifica)
    {
        if (verifica)
            script().showCustom(QStringLiteral("PassWord"));
        // The answer runs later, when the dialog opens during the click on OK. Both values are
        // captured by copy because this helper has returned by then.
        script().answerModal(QStringLiteral("PassWord"), [pw, verifica](ui::FormBase &f) {
            auto &d = static_cast<PassWord &>(f);
            d.TxtPassword->setText(pw);
            if (verifica)
                d.TxtVerifica->setText(pw);
            d.CmdOk->click();
        });
    }

    // Codes given by the catalogue in SetUp. Tests build their expected rows from them instead of
    // assuming a number.
    std::int32_t autore = 0;
    std::int32_t tipo = 0;
};

TEST_F(GsDocum, LoadingShowsTheCatalogueDataTheUnitAndTheFileStates)
{
    {
        // The comment is committed before the form is loaded, so that loading finds it and can
        // fill the comment box.
        db::Transaction transazione(MainDb::SpazioLavoro);
        ASSERT_TRUE(MainDb::IndicizzaTesto(1, QStringLiteral("Pagata con bonifico"),
                                           QStringLiteral("C"), true, true));
        transazione.commit();
    }
    FrmGsDocum *f = carica();
    EXPECT_EQ(f->Caption(), t(308));
    EXPECT_EQ(f->LblCodice->text(), QStringLiteral("1"));
    EXPECT_EQ(f->TxtTitolo->text(), QStringLiteral("Uno"));
    EXPECT_EQ(f->TxtAutore->text(), QStringLiteral("Rossi"));
    EXPECT_EQ(f->TxtTipoDocumento->text(), QStringLiteral("Fattura"));
    EXPECT_EQ(f->TxtCommento->toPlainText(), QStringLiteral("Pagata con bonifico"));
    EXPECT_EQ(f->LblPercorso->text(), QStringLiteral("doc/uno.txt"));
    EXPECT_EQ(f->LblDsUnita->text(), fisso);
    EXPECT_EQ(f->LblDtCreazione->text(), QStringLiteral("05/01/2024"));
    EXPECT_EQ(f->LblDtDocumento->text(), QStringLiteral("31/12/2023"));
    // Locating the file stamps the date of last reading.
    EXPECT_EQ(f->LblDtUltLettura->text(),
              QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(f->PercorsoFile, file());
    EXPECT_FALSE(f->CmdTrova->isVisible());
    // The file is plain and its document is not in the index, so all three boxes can be used and
    // start empty.
    for (QCheckBox *c : {f->ChkCompatta, f->ChkCriptato, f->ChkIndicizza}) {
        EXPECT_TRUE(c->isVisible());
        EXPECT_TRUE(c->isEnabled());
        EXPECT_FALSE(c->isChecked());
    }
    // Esci saves nothing.
    f->TxtTitolo->setText(QStringLiteral("Cambiato"));
    // The title is edited first, so the unchanged row proves that Esci dropped a real change.
    f->CmdAnnulla->click();
    EXPECT_FALSE(ui::Forms::loadedInstance<FrmGsDocum>());
    EXPECT_EQ(valore(MainDb::DbArchivio,
                     QStringLiteral("SELECT titolo FROM Tdocumenti WHERE coddocumento = 1")),
              QStringLiteral("Uno"));
}

// Document 1 is linked to document 2, and each is opened in turn to see the link from its own end.
// The button's text, the mode letter it passes on and the FrmTipo group all depend on which end is
// shown.
TEST_F(GsDocum, TheRelativesButtonFollowsTheLinks)
{
    documento(2, Fisso, QString(), QStringLiteral("LESTE"), false);
    collega(1, 2);
    struct Caso {
        std::int32_t codice;
        int testo;
        const char *modo;
        bool riquadro;
    };
    for (const Caso &k : {Caso{2, 1024, "O", false}, Caso{1, 1025, "L", true}}) {
        SCOPED_TRACE(k.codice);
        // Emptied on each pass so that the list holds this click alone: for document 2 it must be
        // exactly "MostraCollegati 2 O", for document 1 "MostraCollegati 1 L".
        registro.clear();
        FrmGsDocum *f = carica(k.codice);
        EXPECT_EQ(f->FrmTipo->isVisible(), k.riquadro);
        EXPECT_TRUE(f->CmdTrova->isVisible());
        EXPECT_EQ(f->CmdTrova->text(), t(k.testo));
        f->CmdTrova->click();
        EXPECT_FALSE(ui::Forms::loadedInstance<FrmGsDocum>());
        EXPECT_EQ(registro, QStringList({QStringLiteral("MostraCollegati %1 ").arg(k.codice) +
                                         QLatin1String(k.modo)}));
    }
}

TEST_F(GsDocum, TheProtectionBoxesFollowTheFileAndTheUnit)
{
    // A compressed file: compressed checked, encrypted disabled, whatever its encryption.
    ASSERT_EQ(Velmora32::Encode(file(), QStringLiteral("segreta")), 0);
    ASSERT_EQ(Velmora32::Zip(file(), QString()), 0);
    FrmGsDocum *f = carica();
    EXPECT_TRUE(f->ChkCompatta->isChecked());
    EXPECT_FALSE(f->ChkCriptato->isChecked());
    EXPECT_FALSE(f->ChkCriptato->isEnabled());
    EXPECT_TRUE(f->StatoCompattato);
    f->CmdAnnulla->click();

    // On a CD unit both boxes are disabled and unchecked.
    documento(3, Cd, QStringLiteral("x/tre.txt"), QStringLiteral("ESTER"), false);
    scrivi(cd + QStringLiteral("/x/tre.txt"), "tre");
    // The file really is compressed, so the unchecked box shows that the unit's kind wins over the
    // file's state.
    ASSERT_EQ(Velmora32::Zip(cd + QStringLiteral("/x/tre.txt"), QString()), 0);
    f = carica(3);
    for (QCheckBox *c : {f->ChkCompatta, f->ChkCriptato}) {
        EXPECT_FALSE(c->isEnabled());
        EXPECT_FALSE(c->isChecked());
    }
    f->CmdAnnulla->click();
}

TEST_F(GsDocum, AnAuthorOrTypeNotFoundAsTypedStoresNothing)
{
    // Each row spoils one box and leaves the other valid, so the message tells which check
    // refused. "Rossi " with its trailing blank must not match the author "Rossi": the name is
    // compared as typed. "Nota" is a type the catalogue lacks.
    for (auto [autoreBox, tipoBox, testo] :
         {std::tuple{"Rossi ", "Fattura", 183}, std::tuple{"Rossi", "Nota", 647}}) {
        SCOPED_TRACE(testo);
        script().clear();
        FrmGsDocum *f = carica();
        f->TxtTitolo->setText(QStringLiteral("Nuovo titolo"));
        f->TxtAutore->setText(QString::fromLatin1(autoreBox));
        f->TxtTipoDocumento->setText(QString::fromLatin1(tipoBox));
        script().answerMsgBox(ui::vbOK);
        f->CmdOk->click();
        EXPECT_EQ(messaggi(), QStringList({t(testo) + t(696)}));
        EXPECT_TRUE(ui::Forms::loadedInstance<FrmGsDocum>());
        // The new title was valid, yet it must not be stored either: the names are checked before
        // anything is written.
        EXPECT_EQ(valore(MainDb::DbArchivio,
                         QStringLiteral("SELECT titolo FROM Tdocumenti WHERE coddocumento = 1")),
                  QStringLiteral("Uno"));
        // A refused OK leaves the form loaded, so it is closed here before the next pass loads its
        // own.
        f->CmdAnnulla->click();
    }
}

TEST_F(GsDocum, OkStoresTheCatalogueDataAndThePickersAnswersFillTheBoxes)
{
    FrmGsDocum *f = carica();
    f->CmdAutore->click();
    f->CmdTipo->click();
    // Each picker is opened with the text now in its box.
    EXPECT_EQ(registro, QStringList({QStringLiteral("ScegliAutore Rossi"),
                                     QStringLiteral("ScegliTipoDocumento Fattura")}));
    // The author answer " DEFAULT " empties the box, and an empty author is stored as code 0. The
    // answer that follows, for "CARTELLA", belongs to neither box and must leave the author empty.
    f->Ritorno(QStringLiteral(" DEFAULT "), QStringLiteral("autore"));
    f->Ritorno(QStringLiteral("Altro"), QStringLiteral("CARTELLA"));
    EXPECT_TRUE(f->TxtAutore->text().isEmpty());
    f->Ritorno(QStringLiteral("Fattura"), QStringLiteral("Documento"));
    f->TxtTitolo->setText(QStringLiteral("Nuovo titolo"));
    f->TxtCommento->setPlainText(QStringLiteral("Scaduta"));
    f->CmdOk->click();
    EXPECT_FALSE(ui::Forms::loadedInstance<FrmGsDocum>());
    // The three columns are joined into one string, so one comparison covers them: the new title,
    // then 0 for the emptied author, then the code of "Fattura".
    EXPECT_EQ(valore(MainDb::DbArchivio,
                     QStringLiteral("SELECT titolo || '|' || cdautore || '|' || tipodocumento "
                                    "FROM Tdocumenti WHERE coddocumento = 1")),
              QStringLiteral("Nuovo titolo|0|%1").arg(tipo));
    QString commento;
    MainDb::LeggiCommento(1, commento);
    EXPECT_EQ(commento, QStringLiteral("Scaduta"));
    EXPECT_TRUE(script().shown().isEmpty());
}

// Runs every box change from a table, with Yes and with No to its question. For "decrypt, no" the
// file starts encrypted, the box is unchecked, question 678 is refused, no password is asked and
// the file must still be encrypted.
TEST_F(GsDocum, EachFileBoxChangeActsOnTheFileAfterItsQuestion)
{
    enum Stato { Piano, Criptato, Compresso };
    struct Caso {
        const char *nome;
        Stato prima;
        // A pointer to a member, not to a check box, because each case loads a new form and the
        // box exists only from then on.
        QCheckBox *FrmGsDocum::*casella;
        bool risposta; // Yes to the question
        int domanda;   // the question's text
        int password;  // 0 none, 1 a new one (two boxes), 2 the file's
        Stato dopo;
    };
    const QList<Caso> casi = {
        {"encrypt, yes", Piano, &FrmGsDocum::ChkCriptato, true, 677, 1, Criptato},
        {"encrypt, no", Piano, &FrmGsDocum::ChkCriptato, false, 677, 0, Piano},
        {"decrypt, yes", Criptato, &FrmGsDocum::ChkCriptato, true, 678, 2, Piano},
        {"decrypt, no", Criptato, &FrmGsDocum::ChkCriptato, false, 678, 0, Criptato},
        {"compress, yes", Piano, &FrmGsDocum::ChkCompatta, true, 679, 0, Compresso},
        {"compress, no", Piano, &FrmGsDocum::ChkCompatta, false, 679, 0, Piano},
        {"decompress, yes", Compresso, &FrmGsDocum::ChkCompatta, true, 680, 0, Piano},
        {"decompress, no", Compresso, &FrmGsDocum::ChkCompatta, false, 680, 0, Compresso},
    };
    const QByteArray testo = leggi(file());
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.nome);
        script().clear();
        // The plain text is written again before each case and then protected as the case needs,
        // so no case depends on what the one before left.
        scrivi(file(), testo);
        if (k.prima == Criptato) {
            ASSERT_EQ(Velmora32::Encode(file(), QStringLiteral("segreta")), 0);
        } else if (k.prima == Compresso) {
            ASSERT_EQ(Velmora32::Zip(file(), QString()), 0);
        }
        FrmGsDocum *f = carica();
        QCheckBox *c = f->*k.casella;
        // Toggled from its loaded state, so the same line serves to protect a plain file and to
        // undo a protection.
        c->setChecked(!c->isChecked());
        script().answerMsgBox(k.risposta ? ui::vbYes : ui::vbNo);
        if (k.password)
            password(QStringLiteral("segreta"), k.password == 1);
        f->CmdOk->click();
        // Exactly one message, the question itself: a successful change is not announced, and a
        // refused one brings no second text.
        EXPECT_EQ(messaggi(), QStringList({t(k.domanda)}));
        EXPECT_FALSE(ui::Forms::loadedInstance<FrmGsDocum>());
        EXPECT_EQ(Velmora32::IsEncoded(file()) != 0, k.dopo == Criptato);
        EXPECT_EQ(Velmora32::IsZipped(file()) != 0, k.dopo == Compresso);
        // The two state checks would also accept a damaged plain file, so here the bytes are
        // compared with the original.
        if (k.dopo == Piano) {
            EXPECT_EQ(leggi(file()), testo);
        }
    }
    // Encryption confirmed but no password given (the dialog cancelled, or both boxes left
    // empty): text 332 alone, the file unchanged.
    for (const bool annullato : {true, false}) {
        SCOPED_TRACE(annullato ? "cancelled" : "empty boxes");
        script().clear();
        scrivi(file(), testo);
        FrmGsDocum *f = carica();
        f->ChkCriptato->setChecked(true);
        // Answers are queued in the order the dialogs appear: Yes to question 677, then the
        // password dialog, then OK to text 332.
        script().answerMsgBox(ui::vbYes);
        if (annullato)
            script().cancel();
        else
            password(QString(), true);
        script().answerMsgBox(ui::vbOK);
        f->CmdOk->click();
        script().verify();
        EXPECT_EQ(messaggi(), QStringList({t(677), t(332)}));
        EXPECT_EQ(leggi(file()), testo);
    }
}

TEST_F(GsDocum, TheIndexBoxPutsTheDocumentInTheIndexOrTakesItOut)
{
    // Checked: indexed; unchecked: taken out. No question for either.
    FrmGsDocum *f = carica();
    f->ChkIndicizza->setChecked(true);
    f->CmdOk->click();
    // OK has closed the form, so the index is free to be read here, and the dialog loaded next
    // must find the document already in it.
    EXPECT_EQ(statoIndice(1), 2);
    f = carica();
    EXPECT_TRUE(f->ChkIndicizza->isChecked());
    EXPECT_TRUE(f->StatoIndicizzato);
    f->ChkIndicizza->setChecked(false);
    f->CmdOk->click();
    EXPECT_EQ(statoIndice(1), 0);

    // In the index since the dialog was loaded (state 1): removed and indexed again.
    f = carica();
    // The form was loaded while the document was out of the index, so its box is still unchecked
    // and checking it counts as a change. The entry added here, and the text replaced after it,
    // make that entry out of date by the time OK is pressed.
    indicizza(file(), 1);
    scrivi(file(), "un testo tutto nuovo");
    f->ChkIndicizza->setChecked(true);
    f->CmdOk->click();
    EXPECT_EQ(statoIndice(1), 2);
    // One row shows that the old entry was replaced; indexing without removing it first would
    // leave two.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TfullText")), 1);
    EXPECT_TRUE(script().shown().isEmpty());

    // A scanned image cannot be indexed; a compressed file neither (state 2).
    MainDb::DbArchivio.Execute(QStringLiteral("DELETE FROM TfullText"));
    documento(4, Fisso, QStringLiteral("doc/quattro.tif"), QStringLiteral("SCANN"));
    documento(5, Fisso, QStringLiteral("doc/cinque.txt"));
    scrivi(fisso + QStringLiteral("/doc/cinque.txt"), "testo compresso");
    ASSERT_EQ(Velmora32::Zip(fisso + QStringLiteral("/doc/cinque.txt"), QString()), 0);
    // Each refused document has its own message of two joined texts. The refusal still closes the
    // dialog, unlike an index that cannot be opened, and leaves the document out of the index.
    for (auto [codice, testo] : {std::pair{4, t(920) + QLatin1Char(' ') + t(921)},
                                 std::pair{5, t(810) + QLatin1Char('\n') + t(168)}}) {
        SCOPED_TRACE(codice);
        script().clear();
        f = carica(codice);
        f->ChkIndicizza->setChecked(true);
        script().answerMsgBox(ui::vbOK);
        f->CmdOk->click();
        EXPECT_EQ(messaggi(), QStringList({testo}));
        EXPECT_EQ(statoIndice(codice), 0);
        EXPECT_FALSE(ui::Forms::loadedInstance<FrmGsDocum>());
    }
    // Every road released the index: a writer can take it.
    velmora::fulltext::MotoreFullText m;
    // An engine left holding the index on one of the paths above would make it unavailable to this
    // one.
    m.Collega(MainDb::DbArchivio, MainDb::DbAppoggio, MainDb::SpazioLavoro);
    EXPECT_TRUE(m.Disponibile());
}

TEST_F(GsDocum, ASecondOkRepeatsNothing)
{
    FrmGsDocum *f = carica();
    f->ChkCriptato->setChecked(true);
    f->ChkIndicizza->setChecked(true);
    // The index refuses to open: the dialog stays open after the file step.
    const QString indice = MainDb::PathIndiceFullText;
    // A path that does not exist makes the index step fail after the encryption has been done,
    // which leaves the form open with half its work finished.
    MainDb::PathIndiceFullText = home + QStringLiteral("/nessun-indice");
    script().answerMsgBox(ui::vbYes);
    password(QStringLiteral("segreta"), true);
    f->CmdOk->click();
    ASSERT_TRUE(ui::Forms::loadedInstance<FrmGsDocum>());
    EXPECT_TRUE(Velmora32::IsEncoded(file()));
    const QByteArray criptato = leggi(file());
    f->CmdOk->click();
    // Question 677 appears once for two clicks, so the second OK knew the file step was done.
    // Encrypting again would also have changed the bytes compared below.
    EXPECT_EQ(messaggi(), QStringList({t(677)}));
    EXPECT_EQ(leggi(file()), criptato);
    // The path is shared by the whole program, so it is put back before anything else can use it.
    MainDb::PathIndiceFullText = indice;
    f->CmdAnnulla->click();
}

TEST_F(GsDocum, ADecompressionThatFailsLeavesTheFileAsItWas)
{
    ASSERT_EQ(Velmora32::Zip(file(), QString()), 0);
    // Damaged after its header: still taken for compressed, but it cannot be undone.
    QByteArray dati = leggi(file());
    // Inverts every byte of the second half and keeps the first: in a file of 100 bytes, 50 to 99
    // change, and 0x0F becomes 0xF0.
    for (qsizetype i = dati.size() / 2; i < dati.size(); ++i)
        dati[i] = char(~dati.at(i));
    scrivi(file(), dati);
    FrmGsDocum *f = carica();
    ASSERT_TRUE(f->ChkCompatta->isChecked());
    f->ChkCompatta->setChecked(false);
    script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
    f->CmdOk->click();
    const QStringList m = messaggi();
    ASSERT_EQ(m.size(), 2);
    EXPECT_TRUE(m.at(1).startsWith(t(496)));
    // The message must be longer than text 496 alone, which means that a reason follows it.
    EXPECT_GT(m.at(1).size(), t(496).size());
    EXPECT_EQ(leggi(file()), dati);
    // The folder holds the one file, so the failed attempt left no partial output beside it.
    EXPECT_EQ(QDir(fisso + QStringLiteral("/doc")).entryList(QDir::Files),
              QStringList({QStringLiteral("uno.txt")}));
    EXPECT_TRUE(ui::Forms::loadedInstance<FrmGsDocum>());
    f->CmdAnnulla->click();
}

} // namespace
