// The search tests' archive holds what the searches must tell apart.
#include "search/tests/ArchivioRicerca.h"

namespace ricerca_test
{

// Checks the archive's tables against the plain values in `documenti`, from which the search tests
// take their expected results. Counts must agree on both sides, and each special case must occur
// at least once, since a comparison of two empty sets would prove nothing.
TEST_F(ArchivioRicerca, HoldsTheCasesTheSearchMustTellApart)
{
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti")), documenti.size());
    // The generated documents alone number 300, so a larger total means linked copies were added.
    EXPECT_GT(documenti.size(), NumeroGenerati);
    // One folder code under both kinds.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tnomi WHERE cdprop = '10'")), 2);
    EXPECT_FALSE(dove([](const DocumentoProva &d) { return d.tipoprop == "M"; }).isEmpty());
    EXPECT_FALSE(dove([](const DocumentoProva &d) { return d.collegato(); }).isEmpty());
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TLink")),
              dove([](const DocumentoProva &d) { return d.collegato(); }).size());
    EXPECT_FALSE(dove([](const DocumentoProva &d) { return d.cdunita == 0; }).isEmpty());
    EXPECT_FALSE(dove([](const DocumentoProva &d) { return d.tipodocumento == 0; }).isEmpty());
    EXPECT_FALSE(dove([](const DocumentoProva &d) {
                     return d.sottocartella == 0 && d.cdprop == "10";
                 }).isEmpty());
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Protocolli")),
              dove([](const DocumentoProva &d) { return d.protocollo != 0; }).size());
    // A document without a protocol entry keeps the default empty `serie`, not a blank, so it
    // stays out of this count.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Protocolli WHERE Serie = ' '")),
              dove([](const DocumentoProva &d) { return d.serie == " "; }).size());
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Dati_Aggiuntivi")),
              dove([](const DocumentoProva &d) { return d.datiAggiuntivi; }).size());
    EXPECT_EQ(parolaLunga().size(), 25);
    // Italian drops the final vowel, English keeps it.
    auto generato = [this](int i) {
        // A linked copy carries its parent's `indice`, so copies are left out to leave the
        // generated document. `begin()` is dereferenced unchecked: `i` must be the index of a
        // generated document.
        return *dove([i](const DocumentoProva &d) {
                    return d.indice == i && !d.collegato();
                }).begin();
    };
    // Document 7 stands for English and 17 for Italian: the same word is filed as INVOICE or
    // INVOIC.
    EXPECT_TRUE(collegata(QStringLiteral("INVOICE"), generato(7)));
    EXPECT_TRUE(collegata(QStringLiteral("INVOIC"), generato(17)));
}

} // namespace ricerca_test
