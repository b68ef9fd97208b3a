// The protocol register: switched on in the settings form, a batch archived without numbers
// (the starting-number dialog cancelled), then the register window from the explorer's tool bar:
// one document numbered with its sender on tab 0, the others numbered by the run of tab 1, the
// register's list of the selection shown in the text viewer from tab 2, its header's words apart,
// and printed from there on a workstation with no printer (the print dialog offered prints it
// into a PDF file); closed, it lets the next
// numbered batch go on from its numbers. Opened again, it lists what its filter option says, and
// the option chosen again stays chosen.
#include "tests/journeys/FileProva.h"
#include "tests/journeys/ViaggioExplorer.h"

#include "printouts/FrmOpzStampa.h"
#include "printouts/VistaTesto.h"
#include "printouts/frmBigFoot.h"
#include "protocol/FrmDatiAggiuntivi.h"
#include "protocol/FrmNumerazione.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

using namespace viaggi;

namespace
{

class Registro : public ViaggioExplorer
{
protected:
    // The register's tab `i`, clicked in its tab bar.
    void scheda(FrmDatiAggiuntivi *f, int i)
    {
        QTabBar *barra = f->SSTab1->tabBar();
        clic(barra, barra->tabRect(i).center(), Qt::LeftButton,
             QStringLiteral("register tab %1").arg(i));
        EXPECT_EQ(f->SSTab1->currentIndex(), i);
    }
    static QVariant numeroDi(const char *titolo)
    {
        return campo(QStringLiteral("SELECT p.Protocollo FROM Protocolli p INNER JOIN Tdocumenti d "
                                    "ON d.coddocumento = p.Coddocumento WHERE d.titolo = ?"),
                     {QString::fromLatin1(titolo)});
    }
};

} // namespace

TEST_P(Registro, NumberedOneByOneAndByTheRunThenListedAndTheNextBatchGoesOn)
{
    const QString cartella = percorso(QStringLiteral("posta"));
    QDir().mkpath(cartella);
    QStringList file;
    for (const char *nome : {"lettera", "ordine", "reclamo", "sollecito"}) {
        file << cartella + QLatin1Char('/') + QLatin1String(nome) + QStringLiteral(".txt");
        ASSERT_TRUE(creaTesto(file.last(), QByteArray("Testo di ") + nome + '\n'));
    }
    avvia();
    ASSERT_NE(explorer(), nullptr);
    registroAcceso([this] { pulsante(10); });
    nuovaCartella(QStringLiteral("Posta"));
    // What the archive held before: the counts below are of the journey's own documents.
    const int documentiPrima = campo(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti")).toInt();
    const QVariantList ultimo{
        campo(QStringLiteral("SELECT COALESCE(MAX(coddocumento), 0) FROM Tdocumenti")).toInt()};

    // --- Three letters archived, the starting number cancelled: no numbers.
    clicNodo(QStringLiteral("Posta"));
    script().answerMsgBox(ui::vbOK).answerOpen(file.mid(0, 3));
    modale<FrmNumerazione>("FrmNumerazione", [](FrmNumerazione &n) {
        EXPECT_EQ(n.MskNrProtocollo->text(), QStringLiteral("1"));
        n.CmdAnnulla->click();
    });
    domandePrimoArchivio(file.first(), QStringLiteral("Disco locale"));
    premi("NUOVO");
    script().verify();
    EXPECT_EQ(campo(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti")).toInt(), documentiPrima + 3);
    EXPECT_EQ(campo(QStringLiteral("SELECT COUNT(*) FROM Protocolli WHERE Coddocumento > ? OR "
                                   "Anno = 2024"),
                    ultimo)
                  .toInt(),
              0);

    // --- The register window on the three, from the explorer's tool bar.
    dettagli();
    clicDocumento(QStringLiteral("lettera"));
    tasto(explorer_->ListView1, Qt::Key_A, QStringLiteral("select all"), Qt::ControlModifier);
    premi("DATIAGGIUNTIVI");
    auto *f = forma<FrmDatiAggiuntivi>();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->Visible());
    EXPECT_TRUE(f->OptOpzioni[0]->isChecked());
    ASSERT_EQ(f->ListView1->topLevelItemCount(), 3);
    EXPECT_FALSE(f->Command1->isEnabled());

    // --- Tab 0: the first letter shown, number 1 proposed; its sender typed and confirmed.
    QTreeWidgetItem *prima = f->ListView1->topLevelItem(0);
    const QString titolo = prima->text(0);
    clic(f->ListView1->viewport(), punto(f->ListView1, prima), Qt::LeftButton,
         QStringLiteral("register row 1"));
    EXPECT_EQ(f->MskNrProtocollo->text(), QStringLiteral("1"));
    EXPECT_EQ(f->MskAnno->text(), QStringLiteral("2024"));
    passo("sender", [&] { QTest::keyClicks(f->TxtMittente, QStringLiteral("Studio Rossi")); });
    clicca(f->Command1, QStringLiteral("confirm the document"));
    EXPECT_EQ(numeroDi(titolo.toLatin1().constData()).toInt(), 1);
    EXPECT_EQ(campo(QStringLiteral("SELECT a.Mittente FROM Dati_Aggiuntivi a INNER JOIN Tdocumenti "
                                   "d ON d.coddocumento = a.Coddocumento WHERE d.titolo = ?"),
                    {titolo})
                  .toString(),
              QStringLiteral("Studio Rossi"));

    // --- Tab 1: the two left without a number, all to the right, numbered from 2.
    scheda(f, 1);
    ASSERT_EQ(f->Lista->topLevelItemCount(), 2);
    clicca(f->Command4, QStringLiteral(">>"));
    EXPECT_EQ(f->Lista2->topLevelItemCount(), 2);
    clicca(f->ChkValorizza, QStringLiteral("number them"));
    EXPECT_EQ(f->MskProtocollo->text(), QStringLiteral("2"));
    clicca(f->CmdOk, QStringLiteral("run"));
    EXPECT_EQ(campo(QStringLiteral("SELECT GROUP_CONCAT(Protocollo || '/' || Anno) FROM (SELECT "
                                   "Protocollo, Anno FROM Protocolli WHERE Coddocumento > ? OR "
                                   "Anno = 2024 ORDER BY Protocollo)"),
                    ultimo)
                  .toString(),
              QStringLiteral("1/2024,2/2024,3/2024"));

    // --- Tab 2: the protocols of the selection, in the text viewer.
    scheda(f, 2);
    clicca(f->OptStampa[1], QStringLiteral("the selected documents"));
    clicca(f->CmdStampa, QStringLiteral("print"));
    auto *viewer = dynamic_cast<frmBigFoot *>(main_->ActiveForm());
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->File.endsWith(QStringLiteral("/stampa.txt")));
    const QString stampa = viewer->TxtFile->toPlainText();
    // One line a document, in the order of the numbers, with its title.
    for (const QString &t : {QStringLiteral("000000001 "), QStringLiteral("000000003 "), titolo})
        EXPECT_TRUE(stampa.contains(t)) << t.toStdString() << "\n" << stampa.toStdString();
    // The further information is the title: its word stands apart from the code's, last in the
    // header.
    const QStringList righe = stampa.split(QRegularExpression(QStringLiteral("\r?\n")));
    ASSERT_GE(righe.size(), 5);
    const QStringList parole = righe.at(3).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    EXPECT_EQ(parole.size(), 4) << righe.at(3).toStdString();
    EXPECT_EQ(parole.value(3), testo(593));

    // --- Printed from the viewer on a workstation with no printer set up: said so, the print
    // dialog offered, and a PDF file chosen there printed into at once.
    nessunaStampante();
    modale<FrmOpzStampa>("FrmOpzStampa", [](FrmOpzStampa &o) { o.CmdOk->click(); });
    stampaSenzaStampante(percorso(QStringLiteral("registro.pdf")));
    passo("close the viewer", [&] { viewer->outerWindow()->close(); });

    // --- Closed, the register lets the next numbered batch go on from its numbers.
    passo("close the register", [&] { f->outerWindow()->close(); });
    EXPECT_EQ(forma<FrmDatiAggiuntivi>(), nullptr);
    clicNodo(QStringLiteral("Posta"));
    script().answerMsgBox(ui::vbOK).answerOpen({file.at(3)});
    modale<FrmNumerazione>("FrmNumerazione", [](FrmNumerazione &n) {
        EXPECT_EQ(n.MskNrProtocollo->text(), QStringLiteral("4"));
        n.CmdConferma->click();
    });
    premi("NUOVO");
    script().verify();
    EXPECT_EQ(numeroDi("sollecito").toInt(), 4);

    // --- Opened again on the same documents, all numbered now: the documents without a number
    // are chosen and there are none; "Show all" lists the four.
    dettagli();
    clicDocumento(QStringLiteral("lettera"));
    tasto(explorer_->ListView1, Qt::Key_A, QStringLiteral("select all"), Qt::ControlModifier);
    premi("DATIAGGIUNTIVI");
    f = forma<FrmDatiAggiuntivi>();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->Visible());
    EXPECT_TRUE(f->OptOpzioni[0]->isChecked());
    EXPECT_EQ(f->ListView1->topLevelItemCount(), 0);
    clicca(f->OptOpzioni[2], QStringLiteral("show all"));
    EXPECT_EQ(f->ListView1->topLevelItemCount(), 4);

    // --- From the explorer again, on the letter alone, while the window is open: "Show all"
    // chosen again stays chosen and lists the new selection.
    clicDocumento(QStringLiteral("lettera"));
    premi("DATIAGGIUNTIVI");
    ASSERT_EQ(forma<FrmDatiAggiuntivi>(), f);
    clicca(f->OptOpzioni[2], QStringLiteral("show all again"));
    EXPECT_TRUE(f->OptOpzioni[2]->isChecked());
    EXPECT_FALSE(f->OptOpzioni[0]->isChecked() || f->OptOpzioni[1]->isChecked());
    ASSERT_EQ(f->ListView1->topLevelItemCount(), 1);
    EXPECT_EQ(f->ListView1->topLevelItem(0)->text(0), QStringLiteral("lettera"));
}

INSTANTIATE_TEST_SUITE_P(Lingue, Registro, lingueEMotori(), nomeLingua);
