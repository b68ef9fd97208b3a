// The Utility menu's commands that close or rewrite the archive, over the windows the user has
// open: the explorer the start-up opened, untouched, closes and the command goes on; the user's
// work (a picture, the explorer once used) refuses the command, naming it, before the command
// asks anything.
#include "tests/journeys/FileProva.h"
#include "tests/journeys/ViaggioExplorer.h"

#include "imaging/LEAD.h"
#include "imaging/Viewer.h"

using namespace viaggi;

namespace
{

class Utilita : public ViaggioExplorer
{
protected:
    QString domandaCompattazione() const
    {
        return testo(393) + QStringLiteral("\r\n") + testo(252) + QStringLiteral("\r\n") +
               testo(560);
    }
};

} // namespace

TEST_P(Utilita, CompactAndTheIndexesResetGoOnOverTheExplorerTheStartUpOpened)
{
    avvia();
    ASSERT_NE(explorer(), nullptr);

    // --- Compact: asked, the explorer closes with the archive, and the archive is open again.
    script().answerMsgBox(ui::vbYes);
    qsizetype mostrati = script().shown().size();
    menu("MnuRicostruzione");
    script().verify();
    ASSERT_EQ(script().shown().size(), mostrati + 1);
    EXPECT_EQ(script().last().text, domandaCompattazione());
    EXPECT_EQ(forma<FrmExplorer>(), nullptr);
    explorer_ = nullptr;
    EXPECT_FALSE(MainDb::DbArchivio.isNothing());
    EXPECT_TRUE(main_->Menu(QStringLiteral("MnuRicDocumenti"))->isEnabled());

    // --- Started again: Reset FullText indexes asks, then empties them and says so.
    esciERiavvia();
    ASSERT_NE(explorer(), nullptr);
    script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
    mostrati = script().shown().size();
    menu("MnuAzzIndFullText");
    script().verify();
    ASSERT_EQ(script().shown().size(), mostrati + 2);
    EXPECT_EQ(script().shown().at(mostrati).text, testo(98) + QStringLiteral("\r\n") + testo(560));
    EXPECT_EQ(script().last().text, testo(99).arg(0));
    EXPECT_EQ(forma<FrmExplorer>(), nullptr);
    explorer_ = nullptr;
    EXPECT_TRUE(main_->Menu(QStringLiteral("MnuRicDocumenti"))->isEnabled());
}

TEST_P(Utilita, APictureAndTheExplorerTheUserWorkedInRefuseCompactBeforeItAsks)
{
    const QString jpeg = percorso(QStringLiteral("documenti/logo.jpg"));
    ASSERT_TRUE(creaImmagine(jpeg, "JPEG", 128, 150));
    avvia();
    ASSERT_NE(explorer(), nullptr);
    nuovaCartella(QStringLiteral("Ufficio"));
    archivia(QStringLiteral("Ufficio"), {jpeg}, QStringLiteral("Disco locale"));
    dettagli();
    clicDocumento(QStringLiteral("logo"));
    QTreeWidget *l = explorer_->ListView1;
    scegli("MnuVisualizzaD");
    clic(l->viewport(), punto(l, documento(QStringLiteral("logo"))), Qt::RightButton,
         QStringLiteral("pop-up of logo"));
    scelto("MnuVisualizzaD");
    Viewer *immagine = LEAD::FinestraAttiva();
    ASSERT_NE(immagine, nullptr);

    // --- Refused at once, the explorer and the picture named; nothing asked, nothing closed.
    script().answerMsgBox(ui::vbOK);
    const qsizetype mostrati = script().shown().size();
    menu("MnuRicostruzione");
    script().verify();
    ASSERT_EQ(script().shown().size(), mostrati + 1);
    EXPECT_EQ(script().last().text, testo(276) + QLatin1Char('\n') +
                                        explorer_->Caption().trimmed() + QStringLiteral(", ") +
                                        immagine->Caption().trimmed());
    EXPECT_EQ(forma<FrmExplorer>(), explorer_);
    EXPECT_TRUE(ui::Forms::isLoaded(immagine));

    // --- The user closes both: asked, and the archive is compacted and open again.
    passo("close the picture", [&] { immagine->outerWindow()->close(); });
    passo("close the explorer", [&] { explorer_->outerWindow()->close(); });
    explorer_ = nullptr;
    script().answerMsgBox(ui::vbYes);
    menu("MnuRicostruzione");
    script().verify();
    EXPECT_EQ(script().last().text, domandaCompattazione());
    EXPECT_FALSE(MainDb::DbArchivio.isNothing());
    EXPECT_EQ(campo(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti")).toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Lingue, Utilita, lingueEMotori(), nomeLingua);
