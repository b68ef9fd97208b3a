// The Utility menu's commands that close or rewrite the archive, over the windows the user has
// open: the explorer the start-up opened, whatever the user did in it, closes and the command goes
// on; the user's work (a picture, an explorer the user opened) refuses the command, naming it,
// before the command asks anything.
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
    const int indicizzati = campo(QStringLiteral("SELECT COUNT(*) FROM TfullText")).toInt();
    script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
    mostrati = script().shown().size();
    menu("MnuAzzIndFullText");
    script().verify();
    ASSERT_EQ(script().shown().size(), mostrati + 2);
    EXPECT_EQ(script().shown().at(mostrati).text, testo(98) + QStringLiteral("\r\n") + testo(560));
    EXPECT_EQ(script().last().text, testo(99).arg(indicizzati));
    EXPECT_EQ(campo(QStringLiteral("SELECT COUNT(*) FROM TfullText")).toInt(), 0);
    EXPECT_EQ(forma<FrmExplorer>(), nullptr);
    explorer_ = nullptr;
    EXPECT_TRUE(main_->Menu(QStringLiteral("MnuRicDocumenti"))->isEnabled());
}

TEST_P(Utilita, APictureAndAnExplorerTheUserOpenedRefuseCompactBeforeItAsks)
{
    const QString jpeg = percorso(QStringLiteral("documenti/logo.jpg"));
    ASSERT_TRUE(creaImmagine(jpeg, "JPEG", 128, 150));
    avvia();
    ASSERT_NE(explorer(), nullptr);
    const int documentiPrima = campo(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti")).toInt();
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
    // Refused at once with `atteso`; nothing asked, nothing closed.
    const auto rifiutata = [&](const QString &atteso) {
        script().answerMsgBox(ui::vbOK);
        const qsizetype mostrati = script().shown().size();
        menu("MnuRicostruzione");
        script().verify();
        ASSERT_EQ(script().shown().size(), mostrati + 1);
        EXPECT_EQ(script().last().text, testo(276) + QLatin1Char('\n') + atteso);
        EXPECT_EQ(forma<FrmExplorer>(), explorer_);
        EXPECT_TRUE(ui::Forms::isLoaded(immagine));
    };

    // --- The picture is the user's: refused, the picture alone named. The explorer the
    // start-up opened, where the user archived and opened the picture, is not in the way.
    rifiutata(immagine->Caption().trimmed());

    // --- The user closes that explorer and opens one from the File menu: theirs, named after the
    // picture.
    passo("close the explorer", [&] { explorer_->outerWindow()->close(); });
    explorer_ = nullptr;
    menu("MnuExplorer");
    ASSERT_NE(explorer(), nullptr);
    rifiutata(immagine->Caption().trimmed() + QStringLiteral(", ") +
              explorer_->Caption().trimmed());

    // --- The user closes both: asked, and the archive is compacted and open again.
    passo("close the picture", [&] { immagine->outerWindow()->close(); });
    passo("close the explorer", [&] { explorer_->outerWindow()->close(); });
    explorer_ = nullptr;
    script().answerMsgBox(ui::vbYes);
    menu("MnuRicostruzione");
    script().verify();
    EXPECT_EQ(script().last().text, domandaCompattazione());
    EXPECT_FALSE(MainDb::DbArchivio.isNothing());
    EXPECT_EQ(campo(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti")).toInt(), documentiPrima + 1);
}

INSTANTIATE_TEST_SUITE_P(Lingue, Utilita, lingueEMotori(), nomeLingua);
