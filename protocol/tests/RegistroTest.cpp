// The register window: its opening, the reduced window without the register, the filter and the
// lists, one document at a time on tab 0, and the rules of its boxes.
#include "protocol/tests/RegistroFixture.h"

#include "common/Date.h"
#include "platform/image/ImageView.h"
#include "search/ModQuery.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace registro_test;

namespace
{

TEST_F(Registro, OpeningTakesTheSelectionByCodeAndAFailureClosesTheCountersAgain)
{
    documento(5, "Lettera");
    documento(9, "Copia di Lettera");
    // Nothing selected: an empty list, nothing to confirm.
    FrmDatiAggiuntivi *f = apriRegistro({});
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->OptOpzioni[0]->isChecked());
    EXPECT_EQ(f->ListView1->topLevelItemCount(), 0);
    EXPECT_FALSE(f->Command1->isEnabled());
    EXPECT_EQ(f->Cartella, "7");
    EXPECT_TRUE(ModDatiAgg::ContatoriAperti());

    // Opened again while open: a linked copy ("L") is taken by its own code, like any document,
    // at the next choice of a filter.
    f = apriRegistro({"L9", "D5"});
    f->OptOpzioni[2]->setChecked(true);
    EXPECT_EQ(chiavi(f->ListView1), (QStringList{"D5", "D9"}));
    ui::Forms::unload(f);
    EXPECT_FALSE(ModDatiAgg::ContatoriAperti());

    // The table counter at its end: the error is shown, no window, the counters closed again
    // so that another program can number.
    ModQuery::ContatoreTemp = 32767;
    script().answerMsgBox(ui::vbOK);
    EXPECT_EQ(apriRegistro({"D5"}), nullptr);
    script().verify();
    EXPECT_FALSE(ModDatiAgg::ContatoriAperti());
}

TEST_F(Registro, TheDocumentDateLabelSpeaksTheProgramsLanguage)
{
    MainApi::BaseLingua = 5000;
    FrmDatiAggiuntivi *f = apriRegistro({});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Label17->text(), QStringLiteral("Date:"));
}

TEST_F(Registro, ALargeSelectionIsTakenWholeInCodeOrder)
{
    // More rows than one statement writes to the selection table, handed over backwards.
    constexpr int kDocumenti = 1203;
    QStringList selezione;
    MainDb::SpazioLavoro.BeginTrans();
    for (int n = 1; n <= kDocumenti; ++n) {
        documento(n, QStringLiteral("Lettera %1").arg(n));
        if (n % 2 == 0)
            protocollo(n, n / 2);
        selezione.prepend(QStringLiteral("D%1").arg(n));
    }
    MainDb::SpazioLavoro.CommitTrans();
    FrmDatiAggiuntivi *f = apriRegistro(selezione);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ModQuery::ContaRecord(f->NomeTemp), kDocumenti);
    // Without a protocol: the odd codes.
    ASSERT_EQ(f->ListView1->topLevelItemCount(), (kDocumenti + 1) / 2);
    EXPECT_EQ(righe(f->ListView1).first(), "D1|Lettera 1||1");
    EXPECT_EQ(righe(f->ListView1).last(), "D1203|Lettera 1203||1");
    f->OptOpzioni[1]->setChecked(true);
    ASSERT_EQ(f->ListView1->topLevelItemCount(), kDocumenti / 2);
    EXPECT_EQ(righe(f->ListView1).first(), "D2|Lettera 2|2001-A\\0000000001|2");
    EXPECT_EQ(righe(f->ListView1).last(), "D1202|Lettera 1202|2001-A\\0000000601|2");
    f->OptOpzioni[2]->setChecked(true);
    const QStringList tutte = chiavi(f->ListView1);
    ASSERT_EQ(tutte.size(), kDocumenti);
    for (int i = 0; i < kDocumenti; ++i)
        ASSERT_EQ(tutte.at(i), QStringLiteral("D%1").arg(i + 1));
}

TEST_F(Registro, WithTheRegisterOffOnlyTheAdditionalDataOfEveryDocumentAreEdited)
{
    documento(1, "Uno");
    documento(2, "Due");
    protocollo(2, 42);
    ModDatiAgg::ProtocolloAttivo = false;
    script().answerMsgBox(ui::vbOK);
    FrmDatiAggiuntivi *f = apriRegistro({"D1", "D2"});
    script().verify();
    EXPECT_EQ(script().last().text, MainApi::Testo(929));
    EXPECT_EQ(script().last().buttons, ui::vbInformation);
    EXPECT_TRUE(f->OptOpzioni[2]->isChecked());
    EXPECT_TRUE(f->OptOpzioni[0]->isHidden());
    EXPECT_TRUE(f->OptOpzioni[1]->isHidden());
    EXPECT_TRUE(f->ChkValorizza->isHidden());
    EXPECT_TRUE(f->ChkElimina->isHidden());
    EXPECT_TRUE(f->FrmProtocolli->isHidden());
    for (QWidget *w :
         {f->MskNrProtocollo, f->MskAnno, f->TxtSerie, f->MskProtocollo, f->MskAnno1, f->TxtSerie2})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(f->SSTab1->isTabEnabled(1));
    EXPECT_EQ(chiavi(f->ListView1), (QStringList{"D1", "D2"}));

    // The stored protocol still shows; confirming writes the date and the additional data only.
    mostra(f, 1);
    EXPECT_EQ(f->MskNrProtocollo->text(), "42");
    f->MskNrProtocollo->clear();
    f->TxtMittente->setText("Rossi");
    f->Command1->click();
    EXPECT_EQ(numeroDi(2).toInt(), 42);
    EXPECT_EQ(valore(MainDb::DbArchivio, "SELECT Mittente FROM Dati_Aggiuntivi WHERE Coddocumento "
                                         "= 2")
                  .toString(),
              "Rossi");
}

TEST_F(Registro, TheFilterListsByProtocolInCodeOrderAndTheSortFollowsAColumnClick)
{
    documento(3, "Gamma");
    documento(1, "Alfa");
    documento(2, "Beta");
    documento(4, "Delta");
    protocollo(2, 42);
    protocollo(4, 0); // numbered 0: no protocol
    protocollo(3, 7, 2000, "B");
    // Chosen, then gone from the archive: an entry left behind and a document without one.
    protocollo(9, 5);
    FrmDatiAggiuntivi *f = apriRegistro({"D4", "D9", "D3", "D2", "D1", "D8"});
    const QString zero = "D4|Delta|2001-A\\0000000000|1";
    EXPECT_EQ(righe(f->ListView1), (QStringList{"D1|Alfa||1", zero}));
    f->OptOpzioni[1]->setChecked(true);
    EXPECT_EQ(righe(f->ListView1),
              (QStringList{"D2|Beta|2001-A\\0000000042|2", "D3|Gamma|2000-B\\0000000007|2"}));
    EXPECT_TRUE(f->SSTab1->isTabEnabled(1));
    // Nothing to confirm until a document is shown.
    EXPECT_FALSE(f->Command1->isEnabled());
    mostra(f, 0);
    EXPECT_TRUE(f->Command1->isEnabled());

    // All: tab 1 is not for every document while the register is on.
    f->SSTab1->setCurrentIndex(2);
    f->OptOpzioni[2]->setChecked(true);
    EXPECT_EQ(f->SSTab1->currentIndex(), 0);
    EXPECT_FALSE(f->SSTab1->isTabEnabled(1));
    EXPECT_EQ(chiavi(f->ListView1), (QStringList{"D1", "D2", "D3", "D4"}));
    f->ListView1_ColumnClick(1);
    EXPECT_EQ(chiavi(f->ListView1), (QStringList{"D1", "D3", "D4", "D2"}));
    f->ListView1_ColumnClick(0);
    EXPECT_EQ(chiavi(f->ListView1), (QStringList{"D1", "D2", "D4", "D3"}));

    // Tab 1's list is filled afresh and empties the chosen list; an empty result there disables
    // tab 0's OK too.
    f->OptOpzioni[0]->setChecked(true);
    f->SSTab1->setCurrentIndex(1);
    EXPECT_EQ(chiavi(f->Lista), (QStringList{"D1", "D4"}));
    f->Command4->click();
    EXPECT_EQ(f->Lista->topLevelItemCount(), 0);
    f->SSTab1->setCurrentIndex(0);
    mostra(f, 0);
    EXPECT_TRUE(f->Command1->isEnabled());
    esegui("DELETE FROM Tdocumenti WHERE coddocumento IN (1, 4)");
    f->SSTab1->setCurrentIndex(1);
    EXPECT_EQ(f->Lista->topLevelItemCount(), 0);
    EXPECT_EQ(f->Lista2->topLevelItemCount(), 0);
    EXPECT_FALSE(f->Command1->isEnabled());
}

TEST_F(Registro, ADocumentWithoutProtocolIsOfferedTheNextNumberInRedAndAStoredOneShowsInBlack)
{
    documento(1, "Senza");
    documento(2, "Numerato");
    documento(3, "Altrove", "8");
    protocollo(2, 42);
    contatore(41);
    FrmDatiAggiuntivi *f = apriRegistro({"D1", "D2"});
    f->OptOpzioni[2]->setChecked(true);
    mostra(f, 0);
    EXPECT_EQ(f->MskNrProtocollo->text(), "42");
    EXPECT_EQ(f->MskNrProtocollo->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(f->MskAnno->text(), "2001");
    EXPECT_EQ(f->TxtSerie->text(), "A");
    EXPECT_EQ(f->DocData_MEB->Testo(), "05-03-2024");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Protocolli WHERE Coddocumento = 1"), 0);
    EXPECT_EQ(ultimo().toInt(), 41);

    mostra(f, 1);
    EXPECT_EQ(f->MskNrProtocollo->text(), "42");
    EXPECT_EQ(f->MskNrProtocollo->palette().color(QPalette::Text), QColor(Qt::black));
    // Unchanged: nothing is written, the row stays.
    f->ProSuccessivo->setChecked(false);
    f->Command1->click();
    EXPECT_EQ(ultimo().toInt(), 41);
    EXPECT_EQ(righe(f->ListView1).at(1), "D2|Numerato|2001-A\\0000000042|2");

    // Without proposals a document without protocol shows an empty number; confirming writes none.
    f->ChkProProtocollo->setChecked(false);
    mostra(f, 0);
    EXPECT_EQ(f->MskNrProtocollo->text(), "");
    f->Command1->click();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Protocolli WHERE Coddocumento = 1"), 0);

    // The counters closed: the proposal fails with text 937 and shows 0.
    f->ChkProProtocollo->setChecked(true);
    f->Contatori.reset();
    script().answerMsgBox(ui::vbOK);
    mostra(f, 0);
    script().verify();
    EXPECT_EQ(script().last().text, MainApi::Testo(937));
    EXPECT_EQ(f->MskNrProtocollo->text(), "0");
}

TEST_F(Registro, ConfirmingWritesTheProtocolReplacesItAndRemovesIt)
{
    documento(1, "Uno");
    documento(2, "Due");
    documento(3, "Tre", "8"); // another folder
    protocollo(3, 60);
    FrmDatiAggiuntivi *f = apriRegistro({"D1", "D2"});
    f->ProSuccessivo->setChecked(false);
    mostra(f, 0);
    f->Command1->click();
    EXPECT_EQ(numeroDi(1).toInt(), 1);
    EXPECT_EQ(ultimo().toInt(), 1);
    EXPECT_EQ(righe(f->ListView1).at(0), "D1|Uno|2001-A\\0000000001|2");

    // 42 stored, then changed to 43: one row, the new number, the counter at 43.
    f->MskNrProtocollo->setText("42");
    f->Command1->click();
    f->MskNrProtocollo->setText("43");
    f->Command1->click();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Protocolli WHERE Coddocumento = 1"), 1);
    EXPECT_EQ(numeroDi(1).toInt(), 43);
    EXPECT_EQ(ultimo().toInt(), 43);
    EXPECT_EQ(righe(f->ListView1).at(0), "D1|Uno|2001-A\\0000000043|2");

    // Only the series changed, in its box: judged against the stored series, written as the box
    // says, and it becomes the current series.
    f->TxtSerie->setText("b");
    f->Command1->click();
    EXPECT_EQ(valore(MainDb::DbArchivio, "SELECT Serie FROM Protocolli WHERE Coddocumento = 1")
                  .toString(),
              "B");
    EXPECT_EQ(ModDatiAgg::SerieProtocollo, "B");
    EXPECT_EQ(righe(f->ListView1).at(0), "D1|Uno|2001-B\\0000000043|2");

    // A number held by another document of the folder is refused (492); nothing changes but
    // the current year and series, which come from the boxes.
    mostra(f, 1);
    f->MskNrProtocollo->setText("43");
    f->TxtSerie->setText("B");
    f->MskAnno->setText("2001");
    script().answerMsgBox(ui::vbOK);
    f->Command1->click();
    script().verify();
    EXPECT_EQ(script().last().text, MainApi::Testo(492));
    EXPECT_EQ(script().last().buttons, ui::vbExclamation);
    EXPECT_TRUE(numeroDi(2).isNull());
    // 60 is held only in another folder: accepted, below the counter, which stays.
    f->MskNrProtocollo->setText("60");
    f->MskAnno->setText("2001");
    f->TxtSerie->setText("A");
    esegui("UPDATE Progressivi SET Protocollo = 70 WHERE Serie = 'A'");
    f->Command1->click();
    EXPECT_EQ(numeroDi(2).toInt(), 60);
    EXPECT_EQ(ultimo().toInt(), 70);

    // Emptied: the protocol goes, the row shows none, the counter keeps its value.
    mostra(f, 0);
    f->MskNrProtocollo->clear();
    f->Command1->click();
    EXPECT_TRUE(numeroDi(1).isNull());
    EXPECT_EQ(righe(f->ListView1).at(0), "D1|Uno||1");
    EXPECT_EQ(valore(MainDb::DbArchivio,
                     "SELECT Protocollo FROM Progressivi WHERE Cartella = '7' AND Serie = 'B'")
                  .toInt(),
              43);
}

TEST_F(Registro, AdditionalDataAreWrittenAsStoredAndLoadBack)
{
    documento(1, "Uno");
    documento(2, "Due");
    FrmDatiAggiuntivi *f = apriRegistro({"D1", "D2"});
    f->ChkProProtocollo->setChecked(false);
    mostra(f, 0);
    // Nothing typed: no row; a valid document date alone still reaches the document.
    f->DocData_MEB->ImpostaTesto("17-11-2023");
    f->Command1->click();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Dati_Aggiuntivi"), 0);
    EXPECT_EQ(valore(MainDb::DbArchivio, "SELECT dtdocumento FROM Tdocumenti WHERE coddocumento "
                                         "= 1")
                  .toString(),
              "20231117");
    // Next position: the next row is shown.
    EXPECT_EQ(f->DocumentoCorrente(), 2);

    mostra(f, 0);
    f->DocNumero_TB->setText("12");
    f->DocSerie_TB->setText("a");
    f->TxtMittente->setText("   ");
    f->TxtDestinatario->setText("Bianchi");
    f->MskDtEmesso->ImpostaTesto("02-01-2001");
    f->Command1->click();
    db::Recordset rs = MainDb::DbArchivio.OpenRecordset(
        "SELECT Numero_Documento, Mittente, Destinatario, Nota, Data_Emissione, Data_ricezione "
        "FROM Dati_Aggiuntivi WHERE Coddocumento = 1",
        QVariantList{}, db::dbOpenSnapshot);
    ASSERT_FALSE(rs.EOF_());
    EXPECT_EQ(rs.value(0).toString(), "000000012A");
    EXPECT_EQ(rs.value(1).toString(), " ");
    EXPECT_EQ(rs.value(2).toString(), "Bianchi");
    EXPECT_EQ(rs.value(3).toString(), " ");
    EXPECT_EQ(rs.value(4).toString(), "20010102");
    EXPECT_EQ(rs.value(5).toString(), "00000000");
    rs.Close();
    mostra(f, 0);
    EXPECT_EQ(f->DocNumero_TB->text(), "000000012");
    EXPECT_EQ(f->DocSerie_TB->text(), "A");
    EXPECT_EQ(f->TxtMittente->text(), " ");
    EXPECT_EQ(f->MskDtEmesso->Testo(), "02-01-2001");

    // On the last row, next position shows the same row again; a text longer than its column
    // is refused with text 1036 and nothing of the row changes.
    mostra(f, 1);
    f->DocUbicazione_TB->setText(QString(51, 'x'));
    f->DocData_MEB->ImpostaTesto("01-01-1999");
    script().answerMsgBox(ui::vbOK);
    f->Command1->click();
    script().verify();
    EXPECT_EQ(script().last().text, MainApi::Testo(1036));
    EXPECT_EQ(f->DocumentoCorrente(), 2);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Dati_Aggiuntivi WHERE Coddocumento = 2"), 0);
    EXPECT_EQ(valore(MainDb::DbArchivio, "SELECT dtdocumento FROM Tdocumenti WHERE coddocumento "
                                         "= 2")
                  .toString(),
              "20240305");
}

TEST_F(Registro, ThePreviewOfALinkedCopyIsItsParentsThumbnailAndTheWindowStaysOnTheCopy)
{
    documento(1, "Originale");
    documento(2, "Collegamento a Originale");
    esegui("INSERT INTO TLink (cdpadre, cdfiglio) VALUES (1, 2)");
    Generiche::ThumbnailAttivi = true;
    QList<int> chiesti;
    ModDatiAgg::strade().Miniatura = [&chiesti](std::int32_t codice) {
        chiesti << codice;
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::blue);
        return img;
    };
    FrmDatiAggiuntivi *f = apriRegistro({"D2"});
    f->ChkMostra->click();
    mostra(f, 0);
    EXPECT_EQ(chiesti.value(0), 1);
    EXPECT_EQ(f->Lead1->control()->BitmapWidth(), 40);
    EXPECT_FALSE(f->Lead1->isHidden());
    EXPECT_EQ(f->DocumentoCorrente(), 2);
    f->TxtNote->setText("vista");
    f->Command1->click();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Dati_Aggiuntivi WHERE Coddocumento = 2"), 1);
    // Unticked: the preview is cleared.
    f->ChkMostra->click();
    EXPECT_TRUE(f->Lead1->isHidden());
}

TEST_F(Registro, TheYearAndSeriesBoxesChangeTheCurrentOnesAndProposeAgain)
{
    documento(1, "Uno");
    contatore(41);
    contatore(4, "7", 2001, " ");
    FrmDatiAggiuntivi *f = apriRegistro({"D1"});
    mostra(f, 0);
    // The year unchanged: nothing is proposed.
    f->MskNrProtocollo->setText("99");
    f->MskAnno_LostFocus();
    EXPECT_EQ(f->MskNrProtocollo->text(), "99");
    // An emptied series box is the blank series, with its own next number.
    f->TxtSerie->clear();
    f->TxtSerie_LostFocus();
    EXPECT_EQ(ModDatiAgg::SerieProtocollo, " ");
    EXPECT_EQ(f->MskNrProtocollo->text(), "5");
    // Tab 1's year box changes the current year for every later numbering.
    f->MskAnno1->setText("2031");
    f->MskAnno1_LostFocus();
    EXPECT_EQ(ModDatiAgg::AnnoProtocollo, 2031);
    EXPECT_EQ(f->MskProtocollo->text(), "1");
    f->TxtSerie2->setText("a");
    f->TxtSerie2_LostFocus();
    EXPECT_EQ(f->TxtSerie2->text(), "A");
    EXPECT_EQ(ModDatiAgg::SerieProtocollo, "A");
}

TEST_F(Registro, NumberBoxesTakeDigitsOnlyAndDateBoxesRefuseWhatIsNoDate)
{
    documento(1, "Uno");
    FrmDatiAggiuntivi *f = apriRegistro({"D1"});
    for (QLineEdit *box : {f->MskNrProtocollo, f->Anno_TB[2], f->Protocollo_TB[1]}) {
        box->clear();
        for (const char *t : {"1", "a", "-", "2"}) {
            QKeyEvent p(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(t));
            QApplication::sendEvent(box, &p);
        }
        QKeyEvent indietro(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(box, &indietro);
        EXPECT_EQ(box->text(), "1") << box->objectName().toStdString();
    }

    // The empty mask and "00-00-0000" are no date and pass; 99-99 brings text 226.
    const struct {
        const char *testo;
        bool rifiutato;
    } casi[] = {{"", false},
                {"00-00-0000", false},
                {"31-12-2024", false},
                {"99-99-2024", true},
                {"29-02-2023", true}};
    for (const auto &c : casi) {
        f->MSkRicevutoIl->ImpostaTesto(QString::fromLatin1(c.testo));
        if (c.rifiutato)
            script().answerMsgBox(ui::vbOK);
        f->ControllaData(f->MSkRicevutoIl);
        script().verify();
        if (c.rifiutato) {
            EXPECT_EQ(script().last().text, MainApi::Testo(226)) << c.testo;
            EXPECT_EQ(f->MSkRicevutoIl->Testo(), "00-00-0000") << c.testo;
        }
        script().clear();
    }
}

TEST_F(Registro, TheSameDateTypedUnderEitherRegionalFormatStoresTheSameDay)
{
    documento(1, "Uno");
    FrmDatiAggiuntivi *f = apriRegistro({"D1"});
    f->ChkProProtocollo->setChecked(false);
    f->ProSuccessivo->setChecked(false);
    for (const char *formato : {"M/d/yyyy", "dd/MM/yyyy"}) {
        MainApi2::ImpostaFormatoData(QString::fromLatin1(formato));
        mostra(f, 0);
        f->MskDtEmesso->ImpostaTesto(QString());
        f->MskDtEmesso->setFocus();
        for (const QChar c : QStringLiteral("05032024")) {
            QKeyEvent p(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(f->MskDtEmesso, &p);
        }
        EXPECT_EQ(f->MskDtEmesso->Testo(), "05-03-2024") << formato;
        f->Command1->click();
        EXPECT_EQ(valore(MainDb::DbArchivio,
                         "SELECT Data_Emissione FROM Dati_Aggiuntivi WHERE Coddocumento = 1")
                      .toString(),
                  "20240305")
            << formato;
        esegui("DELETE FROM Dati_Aggiuntivi");
    }
}

} // namespace
