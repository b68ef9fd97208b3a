// The intake checks and transaction on an archive the tests fill: what the checks agree to create
// is created by the transaction alone, the same file is refused the second time in the form it
// was stored in, and a failed protocol entry leaves nothing behind.
#include "intake/tests/IntakeFixture.h"

#include <QFileInfo>

using namespace intake_test;

namespace
{

class Intake : public FixtureIntake
{
protected:
    intake::DatiIntake dati(const QString &relativo)
    {
        intake::DatiIntake d = datiDocumento(pieno(relativo));
        d.Commento = QStringLiteral("primo accordo");
        return d;
    }
};

TEST_F(Intake, CreaNellaTransazioneCioCheIControlliHannoConcordato)
{
    intake::DatiIntake d = dati(QStringLiteral("atti/verbale.txt"));
    intake::StatoIntake stato;
    // Folder, subfolder, author and type are missing: each is asked; then the new unit's
    // description.
    script()
        .answerMsgBox(ui::vbYes)
        .answerMsgBox(ui::vbYes)
        .answerMsgBox(ui::vbYes)
        .answerMsgBox(ui::vbYes)
        .answerInput(QStringLiteral("Disco dati"));
    ASSERT_TRUE(intake::Controlla(d, stato, false));
    EXPECT_TRUE(stato.UnitaNuova);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tnomi WHERE descrizione = 'Contratti'"), 0);
    const std::int32_t cod = intake::Acquisisci(d, stato, 0);
    script().verify();
    ASSERT_GT(cod, 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tdocumenti d JOIN Tnomi n ON n.cdprop = d.cdprop AND "
                    "n.tipo = d.tipoprop JOIN TSottoCartella s ON s.scartella = d.sottocartella "
                    "JOIN TAutori a ON a.cdautore = d.cdautore JOIN Ttipodoc t ON "
                    "t.tipodocumento = d.tipodocumento JOIN Tdevice u ON u.cdunita = d.cdunita "
                    "WHERE d.coddocumento = ? AND n.descrizione = 'Contratti' AND "
                    "s.descrizione = 'Affitti' AND a.descrizione = 'Rossi' AND "
                    "t.shdescrizione = 'txt' AND u.label = 'DATI' AND d.path = "
                    "'atti/verbale.txt'",
                    {cod}),
              1);
    EXPECT_TRUE(collegata(QStringLiteral("ACCORD"), cod)); // words are kept by their stem
    EXPECT_TRUE(collegata(QStringLiteral("VERBAL"), cod));
    EXPECT_TRUE(collegata(QStringLiteral("VERBALE.TXT"), cod));

    // The same file again: refused in a box, in the form it was stored in.
    intake::DatiIntake di_nuovo = dati(QStringLiteral("atti/verbale.txt"));
    script().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(intake::Controlla(di_nuovo, stato, false));
    EXPECT_EQ(script().last().text, QStringLiteral("\"atti/verbale.txt\"") + MainApi::Testo(335));

    // In a batch the refusal is a line of its message file.
    QStringList righe;
    stato.Registro = [&](const QString &r) { righe << r; };
    EXPECT_FALSE(intake::Controlla(di_nuovo, stato, true));
    ASSERT_EQ(righe.size(), 1);
    EXPECT_EQ(righe[0], QLatin1Char('"') + di_nuovo.Percorso +
                            QStringLiteral(":\"atti/verbale.txt\"") + MainApi::Testo(335) +
                            QLatin1Char('"'));
}

TEST_F(Intake, UnProtocolloNonScrittoDisfaTuttoIlDocumento)
{
    intake::DatiIntake d = dati(QStringLiteral("lettera.txt"));
    d.SottoCartella.clear();
    intake::StatoIntake stato;
    script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbYes).answerInput(
        QStringLiteral("Disco dati"));
    ASSERT_TRUE(intake::Controlla(d, stato, true)); // the type is created without a question
    MainDb::DbArchivio.Execute(QStringLiteral("DROP TABLE Protocolli"));
    const char *tabelle[] = {"Tdocumenti", "TPathDocumenti", "Tnomi",
                             "TAutori",    "Tdevice",        "Tcollegamenti",
                             "Ttipodoc",   "Tpercorsi",      "Progressivi"};
    QList<int> prima;
    for (const char *t : tabelle)
        prima << conta(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(t));
    EXPECT_EQ(intake::Acquisisci(d, stato, 41), -1);
    script().verify();
    for (int i = 0; i < int(std::size(tabelle)); ++i)
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(tabelle[i])),
                  prima[i])
            << tabelle[i];
}

} // namespace
