// Tab 1 of the register window: moving documents between the lists, and the run that numbers
// them from a starting number, writes or keeps their additional data, and undoes a failing
// document alone.
#include "protocol/tests/RegistroFixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace registro_test;

namespace
{

class Lotto : public Registro
{
protected:
    // Documents 1..n of folder 7, the window on tab 1 with every document in the left list.
    FrmDatiAggiuntivi *apriLotto(int n)
    {
        QStringList k;
        for (int i = 1; i <= n; ++i) {
            documento(i, QStringLiteral("Doc%1").arg(i));
            k << QStringLiteral("D%1").arg(i);
        }
        FrmDatiAggiuntivi *f = apriRegistro(k);
        f->SSTab1->setCurrentIndex(1);
        return f;
    }
    static void seleziona(QTreeWidget *lista, std::initializer_list<int> righe)
    {
        lista->clearSelection();
        for (int r : righe)
            lista->topLevelItem(r)->setSelected(true);
    }
    static QList<int> numeri(int n)
    {
        QList<int> r;
        for (int i = 1; i <= n; ++i)
            r << numeroDi(i).toInt();
        return r;
    }
    static void altriDati(int codice, const QString &nota)
    {
        esegui("INSERT INTO Dati_Aggiuntivi (Coddocumento, Data_Emissione, Data_ricezione, "
               "Mittente, Destinatario, Nota, Numero_Documento, Ubicazione_Documento) VALUES (?, "
               "'20000101', '20000102', 'M', 'D', ?, '000000007X', 'U')",
               {codice, nota});
    }
};

TEST_F(Lotto, RowsMoveByButtonsAndByADropBeforeTheRowUnderThePointer)
{
    FrmDatiAggiuntivi *f = apriLotto(5);
    protocollo(4, 0);
    f->SSTab1->setCurrentIndex(0);
    f->SSTab1->setCurrentIndex(1);
    // ">" puts rows 2 and 4, in their order, at the end of the right list, each with its own
    // protocol column.
    seleziona(f->Lista, {1, 3});
    f->CmdAggiungi->click();
    EXPECT_EQ(righe(f->Lista2), (QStringList{"D2|Doc2||1", "D4|Doc4|2001-A\\0000000000|1"}));
    // "<<" brings every row back at the end.
    f->Command6->click();
    EXPECT_EQ(chiavi(f->Lista), (QStringList{"D1", "D3", "D5", "D2", "D4"}));

    // Chosen again: rows 1, 3 and 5 to the right, then rows 2 and 4 dropped on its third row
    // go before it, in their order.
    f->SSTab1->setCurrentIndex(0);
    f->SSTab1->setCurrentIndex(1);
    seleziona(f->Lista, {0, 2, 4});
    f->CmdAggiungi->click();
    seleziona(f->Lista, {0, 1});
    QMimeData dati;
    dati.setData(QStringLiteral("application/x-velmora-registro"), "Lista");
    const QPoint punto = f->Lista2->visualItemRect(f->Lista2->topLevelItem(2)).center();
    // As the window system delivers a drag: it enters the list, then drops.
    QDragEnterEvent entra(punto, Qt::MoveAction, &dati, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f->Lista2->viewport(), &entra);
    EXPECT_TRUE(entra.isAccepted());
    QDropEvent caduta(punto, Qt::MoveAction, &dati, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f->Lista2->viewport(), &caduta);
    EXPECT_EQ(chiavi(f->Lista2), (QStringList{"D1", "D3", "D2", "D4", "D5"}));
    EXPECT_EQ(f->Lista->topLevelItemCount(), 0);
    // "<" moves the selected rows back to the end of the left list; ">>" moves every row.
    seleziona(f->Lista2, {4});
    f->Command5->click();
    EXPECT_EQ(chiavi(f->Lista), (QStringList{"D5"}));
    f->Command4->click();
    EXPECT_EQ(chiavi(f->Lista2), (QStringList{"D1", "D3", "D2", "D4", "D5"}));
}

TEST_F(Lotto, TheRunNumbersFromTheConfirmedStartAndRefusesAStartBelowTheNextNumber)
{
    ModDatiAgg::TipoNumerazione = 0;
    const struct {
        const char *inizio;
        QList<int> attesi;
        int contatore;
        bool rifiutato;
    } casi[] = {{"41", {0, 0, 0}, 41, true},
                {"42", {42, 43, 44}, 44, false},
                {"50", {50, 51, 52}, 52, false}};
    FrmDatiAggiuntivi *f = apriLotto(3);
    for (const auto &c : casi) {
        esegui("DELETE FROM Protocolli");
        esegui("DELETE FROM Progressivi");
        contatore(41, " ", 2001, "A", " ");
        f->SSTab1->setCurrentIndex(0);
        f->SSTab1->setCurrentIndex(1);
        f->Command4->click();
        f->ChkValorizza->setChecked(true);
        EXPECT_EQ(f->MskProtocollo->text(), "42");
        f->MskProtocollo->setText(QString::fromLatin1(c.inizio));
        if (c.rifiutato)
            script().answerMsgBox(ui::vbOK);
        f->CmdOk->click();
        script().verify();
        if (c.rifiutato)
            EXPECT_EQ(script().last().text,
                      MainApi::Testo(1037) + QStringLiteral("\r\n") + MainApi::Testo(1038));
        EXPECT_EQ(numeri(3), c.attesi) << c.inizio;
        EXPECT_EQ(ultimo(" ").toInt(), c.contatore) << c.inizio;
        EXPECT_FALSE(f->ChkValorizza->isChecked());
        EXPECT_FALSE(f->CmdOk->isEnabled());
        script().clear();
    }
    // The rows show the numbers in the run's own form.
    EXPECT_EQ(righe(f->Lista2).at(0), "D1|Doc1|2001-A/0000000050|2");
}

TEST_F(Lotto, AnEntryNumberedZeroIsReplacedAndAFailingDocumentIsUndoneAlone)
{
    FrmDatiAggiuntivi *f = apriLotto(3);
    protocollo(2, 0);
    contatore(41);
    f->SSTab1->setCurrentIndex(0);
    f->SSTab1->setCurrentIndex(1);
    f->Command4->click();
    // Document 1 was numbered meanwhile (the table holds one protocol a document): everything
    // of it is undone, its additional data too, and the starting number goes to the next one.
    protocollo(1, 7);
    f->ChkValorizza->setChecked(true);
    f->ChkAltri->setChecked(true);
    f->TxtEmesso->setText("ROSSI");
    script().answerMsgBox(ui::vbOK);
    f->CmdOk->click();
    script().verify();
    EXPECT_TRUE(script().last().text.startsWith(MainApi::Testo(1035)))
        << script().last().text.toStdString();
    EXPECT_TRUE(script().last().text.contains(QStringLiteral("Doc1: ")))
        << script().last().text.toStdString();
    EXPECT_EQ(numeri(3), (QList<int>{7, 42, 43}));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Protocolli WHERE Coddocumento = 2"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Dati_Aggiuntivi"), 2);
    EXPECT_EQ(ultimo().toInt(), 43);
    EXPECT_EQ(righe(f->Lista2), (QStringList{"D1|Doc1||1", "D2|Doc2|2001-A/0000000042|2",
                                             "D3|Doc3|2001-A/0000000043|2"}));

    // An empty right list: text 863, and the options stay ticked.
    f->Command6->click();
    f->ChkElimina->setEnabled(true);
    f->ChkElimina->setChecked(true);
    script().answerMsgBox(ui::vbOK);
    f->CmdOk->click();
    script().verify();
    EXPECT_EQ(script().last().text, MainApi::Testo(863));
    EXPECT_TRUE(f->ChkElimina->isChecked());
}

TEST_F(Lotto, NumbersFollowEachOtherPastAFailingDocumentAndACounterMovedMeanwhile)
{
    FrmDatiAggiuntivi *f = apriLotto(4);
    contatore(41);
    f->SSTab1->setCurrentIndex(0);
    f->SSTab1->setCurrentIndex(1);
    f->Command4->click();
    // Numbering alone, one write a document: document 2, numbered meanwhile, fails alone and
    // its number goes to the next one.
    protocollo(2, 7);
    f->ChkValorizza->setChecked(true);
    script().answerMsgBox(ui::vbOK);
    f->CmdOk->click();
    script().verify();
    EXPECT_TRUE(script().last().text.contains(QStringLiteral("Doc2: ")))
        << script().last().text.toStdString();
    EXPECT_EQ(numeri(4), (QList<int>{42, 7, 43, 44}));
    EXPECT_EQ(ultimo().toInt(), 44);
    script().clear();

    // Another numbering raises the counter to 45 while the run asks its question: the confirmed
    // 42, still free, is given without moving the counter, and the others follow 45.
    esegui("DELETE FROM Protocolli");
    esegui("UPDATE Progressivi SET Protocollo = 41");
    altriDati(1, "vecchia");
    ModDatiAgg::strade().DomandaSenzaAnnulla = [](const QString &, const QString &) {
        esegui("UPDATE Progressivi SET Protocollo = 45");
        return 1;
    };
    script().showCustom("FrmDialogScegli");
    f->SSTab1->setCurrentIndex(0);
    f->SSTab1->setCurrentIndex(1);
    f->Command4->click();
    f->ChkValorizza->setChecked(true);
    EXPECT_EQ(f->MskProtocollo->text(), "42");
    f->ChkAltri->setChecked(true);
    f->CmdOk->click();
    script().verify();
    EXPECT_EQ(numeri(4), (QList<int>{42, 46, 47, 48}));
    EXPECT_EQ(ultimo().toInt(), 48);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Dati_Aggiuntivi"), 4);
}

TEST_F(Lotto, ExistingAdditionalDataAreOverwrittenOrKeptAsAnsweredBeforeAnythingChanges)
{
    const struct {
        QList<int> risposte;      // 0 yes, 1 yes to all, 2 no, 3 no to all
        QList<bool> sovrascritti; // documents 1 to 4, which have data
    } casi[] = {{{0, 2, 1}, {true, false, true, true}}, {{3}, {false, false, false, false}}};
    FrmDatiAggiuntivi *f = apriLotto(5);
    for (const auto &c : casi) {
        esegui("DELETE FROM Dati_Aggiuntivi");
        for (int i = 1; i <= 4; ++i)
            altriDati(i, "vecchia");
        QStringList domande;
        QList<int> risposte = c.risposte;
        ModDatiAgg::strade().DomandaSenzaAnnulla = [&](const QString &, const QString &testo) {
            domande << testo;
            // Nothing is held while the user answers, and no second run starts meanwhile.
            EXPECT_EQ(MainDb::SpazioLavoro.TransactionLevel(), 0);
            f->Aggiorna();
            return risposte.takeFirst();
        };
        for (int i = 0; i < c.risposte.size(); ++i)
            script().showCustom("FrmDialogScegli");
        f->SSTab1->setCurrentIndex(0);
        f->SSTab1->setCurrentIndex(1);
        f->Command4->click();
        f->ChkAltri->setChecked(true);
        f->TxtEmesso->setText("NUOVO");
        f->CmdOk->click();
        script().verify();
        ASSERT_EQ(domande.size(), c.risposte.size());
        EXPECT_EQ(domande.at(0), QStringLiteral("Doc1:") + MainApi::Testo(1042));
        for (int i = 1; i <= 4; ++i) {
            const bool sovrascritto = c.sovrascritti.at(i - 1);
            db::Recordset rs = MainDb::DbArchivio.OpenRecordset(
                "SELECT Mittente, Nota, Numero_Documento FROM Dati_Aggiuntivi WHERE Coddocumento "
                "= ?",
                QVariantList{i}, db::dbOpenSnapshot);
            ASSERT_FALSE(rs.EOF_());
            EXPECT_EQ(rs.value(0).toString(), sovrascritto ? "NUOVO" : "M") << i;
            EXPECT_EQ(rs.value(1).toString(), sovrascritto ? " " : "vecchia") << i;
            EXPECT_EQ(rs.value(2).toString(), sovrascritto ? "000000000 " : "000000007X") << i;
        }
        // Without data a document always gets its row.
        EXPECT_EQ(valore(MainDb::DbArchivio,
                         "SELECT Mittente FROM Dati_Aggiuntivi WHERE Coddocumento = 5")
                      .toString(),
                  "NUOVO");
    }
}

TEST_F(Lotto, TheOptionsExcludeEachOtherAndEnableOk)
{
    FrmDatiAggiuntivi *f = apriLotto(1);
    EXPECT_FALSE(f->CmdOk->isEnabled());
    f->ChkAltri->setChecked(true);
    EXPECT_TRUE(f->CmdOk->isEnabled());
    EXPECT_TRUE(f->TxtEmesso->isEnabled());
    f->ChkEliminaAltri->setChecked(true);
    EXPECT_FALSE(f->ChkAltri->isChecked());
    EXPECT_FALSE(f->TxtEmesso->isEnabled());
    f->ChkAltri->setChecked(true);
    EXPECT_FALSE(f->ChkEliminaAltri->isChecked());
    f->ChkAltri->setChecked(false);
    EXPECT_FALSE(f->CmdOk->isEnabled());
    // Numbered documents: only deleting and additional data are offered.
    f->OptOpzioni[1]->setChecked(true);
    EXPECT_FALSE(f->ChkValorizza->isEnabled());
    EXPECT_TRUE(f->ChkElimina->isEnabled());
    EXPECT_FALSE(f->FrmProtocolli->isEnabled());
}

} // namespace
