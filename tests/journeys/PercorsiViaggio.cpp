// A file whose name holds a line break: the explorer's batch archives its neighbour and refuses
// it, listing it on one line among the batch's messages; the relocation dialog refuses it as a
// document's new place and keeps OK disabled.
#include "tests/journeys/FileProva.h"
#include "tests/journeys/ViaggioExplorer.h"

#include "access/FrmGsDocum.h"
#include "access/FrmPercorso.h"
#include "access/StatoAccesso.h"
#include "printouts/frmBigFoot.h"

#include <QRegularExpression>

using namespace viaggi;

namespace
{

class Percorsi : public ViaggioExplorer
{
};

} // namespace

TEST_P(Percorsi, ANameWithALineBreakIsRefusedWhenArchivedAndWhenRelocated)
{
    const QString lettera = percorso(QStringLiteral("lettere/lettera.txt"));
    const QString doppia = percorso(QStringLiteral("lettere/nota.txt\n999 lettera.txt"));
    ASSERT_TRUE(creaTesto(lettera, "Lettera ai clienti\n"));
    ASSERT_TRUE(creaTesto(doppia, "Nota\n"));
    avvia();
    Accesso::strade().ShellExecute = [](const QString &, const QString &) { return 42; };
    Accesso::strade().Avvia = [](const QString &, const QStringList &) { return true; };
    ASSERT_NE(explorer(), nullptr);
    nuovaCartella(QStringLiteral("Clienti"));
    const int prima = campo(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti")).toInt();

    // --- The batch: the letter is archived, the other file is refused; the user reads why.
    clicNodo(QStringLiteral("Clienti"));
    script().answerMsgBox(ui::vbOK).answerOpen({lettera, doppia});
    domandePrimoArchivio(lettera, QStringLiteral("Disco locale"));
    script().answerMsgBox(ui::vbYes); // some files were not archived: read the messages?
    premi("NUOVO");
    script().verify();
    EXPECT_EQ(campo(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti")).toInt(), prima + 1);
    EXPECT_EQ(campo(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti WHERE path LIKE '%nota.txt%'"))
                  .toInt(),
              0);
    auto *messaggi = dynamic_cast<frmBigFoot *>(main_->ActiveForm());
    ASSERT_NE(messaggi, nullptr) << "the batch's messages are not shown";
    QFile log(messaggi->File);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList righe =
        QString::fromUtf8(log.readAll())
            .split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    EXPECT_EQ(righe, QStringList{QLatin1Char('"') +
                                 QString(doppia).replace(QLatin1Char('\n'), QChar(0x240a)) +
                                 QLatin1Char(':') + testo(765) + QLatin1Char('"')});
    passo(QStringLiteral("messages closed"), [&] { messaggi->Unload(); });

    // --- The letter's file moves away; the relocation dialog is offered the refused name.
    ASSERT_TRUE(QFile::rename(lettera, lettera + QStringLiteral(".old")));
    dettagli();
    clicDocumento(QStringLiteral("lettera"));
    const qsizetype mostrati = script().shown().size();
    script().answerMsgBox(ui::vbOK); // not found
    modale<FrmPercorso>("FrmPercorso", [&](FrmPercorso &p) {
        p.CmdSfoglia->click();
        EXPECT_FALSE(p.CmdOk->isEnabled());
        p.CmdAnnulla->click();
    });
    script().answerOpen({doppia}).answerMsgBox(ui::vbOK); // the name, and why it is refused
    modale<FrmGsDocum>("FrmGsDocum", [](FrmGsDocum &d) { d.CmdAnnulla->click(); });
    premi("INFO");
    script().verify();
    ASSERT_GT(script().shown().size(), mostrati + 3);
    EXPECT_EQ(script().shown().at(mostrati + 3).text,
              testo(765) + QStringLiteral("\r\n") +
                  QString(doppia).replace(QLatin1Char('\n'), QChar(0x240a)));
    EXPECT_TRUE(campo(QStringLiteral("SELECT path FROM Tdocumenti WHERE TRIM(titolo) = 'lettera'"))
                    .toString()
                    .trimmed()
                    .endsWith(QStringLiteral("lettere/lettera.txt")));
}

INSTANTIATE_TEST_SUITE_P(Lingue, Percorsi, lingueEMotori(), nomeLingua);
