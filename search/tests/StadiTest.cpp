// The search stages, each on its own: which documents each stores in its own table.
#include "search/ModQuery.h"
#include "search/tests/ArchivioRicerca.h"

#include <vector>

namespace ricerca_test
{

using velmora::test::script;

namespace
{

using Condizione = std::function<bool(const DocumentoProva &)>;

// One row of a test table. The expected documents are given as a condition on the test documents,
// not as a list of codes, so a document added to the archive moves into the expected set by
// itself, provided its fields describe it truly.
struct Caso {
    const char *nome;
    // Receives freshly constructed criteria, so a row sets just the fields it is about and leaves
    // the others at their defaults.
    std::function<void(CriteriRicerca &)> imposta;
    // An empty function and a condition that returns false are different expectations: the first
    // wants count -1 and no table, the second wants a table with no rows and count 0.
    Condizione atteso; // empty: the stage has no criterion
};

// Runs one stage at a time against the archive of the base fixture. Catalogue, keyword and
// protocol tests hand their rows to verifica; the full-text test has its own loop because it also
// checks the table's exact name and its hits.
class Stadi : public ArchivioRicerca
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, so the mode assigned after it is the one in force when the
        // test body starts.
        ArchivioRicerca::SetUp();
        Generiche::ModoRisultati = 2;
    }

    // Runs `stadio` on each case and checks the documents in its table and its count.
    void verifica(const QList<Caso> &casi,
                  const std::function<ModQuery::EsitoStadio(const CriteriRicerca &)> &stadio)
    {
        // The cases share one archive and one running table counter; nothing is reset between
        // them. A case must therefore not rely on a particular table number, nor on being the
        // first to run.
        for (const Caso &caso : casi) {
            // The expectations sit in shared code, so without the trace a failure would give the
            // same line for every case and not tell which row caused it.
            SCOPED_TRACE(caso.nome);
            CriteriRicerca c;
            caso.imposta(c);
            // Taken before the stage runs, because the branch without criterion compares the
            // counter with its earlier value and not with a fixed number.
            const std::int16_t prima = ModQuery::ContatoreTemp;
            const ModQuery::EsitoStadio esito = stadio(c);
            // Count -1 together with an empty table name means that the stage took no part in the
            // search. It must stay distinct from 0, which means that it searched and found
            // nothing.
            if (!caso.atteso) {
                EXPECT_EQ(esito.conteggio, -1);
                EXPECT_TRUE(esito.tabella.isEmpty());
                EXPECT_EQ(ModQuery::ContatoreTemp, prima) << "no table without a criterion";
                continue;
            }
            // Applies the row's condition to the test documents and gives the codes of those that
            // satisfy it, independently of the stage's own query.
            const QSet<std::int32_t> atteso = dove(caso.atteso);
            // A fatal assertion leaves only this helper: the table is not read under an empty name
            // and the remaining rows are skipped, but the calling test goes on with its next
            // statement.
            ASSERT_FALSE(esito.tabella.isEmpty());
            // Both sides are sets, so row order does not matter and a repeated code is not noticed
            // here. A stage that stored and counted a document twice would pass this line and fail
            // on the count below.
            EXPECT_EQ(codiciTabella(esito.tabella), atteso);
            EXPECT_EQ(esito.conteggio, atteso.size());
        }
        // Checked once after the loop, so a message shown by an earlier case also fails here,
        // though without that case's name, since its trace has gone out of scope.
        EXPECT_EQ(script().shown().size(), 0) << "no stage shows a message";
    }
};

// True for a document that is not a linked copy. The catalogue and full-text expectations use it;
// the keyword and protocol ones do not, so there a linked copy that satisfies the condition is
// expected in the table too.
bool attivo(const DocumentoProva &d)
{
    return !d.collegato();
}

} // namespace

// Rows that use codes such as tipoFattura capture the fixture, where those values are held; the
// other rows work on literals alone.
TEST_F(Stadi, TheCatalogueStageSelectsByKeysDatesAndUnit)
{
    const QList<Caso> casi = {
        {"folder 10 of kind F is not folder 10 of kind M",
         [](CriteriRicerca &c) {
             // Code 10 exists under both kinds, so only code and kind together identify a folder.
             // A stage that compared the code alone would return the documents of both and fail
             // this row and the next.
             c.cartella = "10";
             c.tipoCartella = "F";
         },
         [](const DocumentoProva &d) {
             return attivo(d) && d.cdprop == "10" && d.tipoprop == "F";
         }},
        {"folder 10 of kind M",
         [](CriteriRicerca &c) {
             // The blanks around the code must be dropped before the comparison; the expected
             // documents are those of plain 10.
             c.cartella = " 10 ";
             c.tipoCartella = "M";
         },
         [](const DocumentoProva &d) {
             return attivo(d) && d.cdprop == "10" && d.tipoprop == "M";
         }},
        {"a typed folder prefix, any case, joined on code and kind",
         [](CriteriRicerca &c) {
             // With this flag off the folder field is read as the beginning of a name instead of a
             // code. The name found must lead back to the documents through code and kind: joining
             // on code 10 alone would bring in kind M as well.
             c.cartellaCodice = false;
             c.cartella = "fatt";
         },
         [](const DocumentoProva &d) {
             return attivo(d) && d.cdprop == "10" && d.tipoprop == "F";
         }},
        {"a typed folder prefix of the other kind",
         [](CriteriRicerca &c) {
             c.cartellaCodice = false;
             c.cartella = "MASTRO";
         },
         [](const DocumentoProva &d) {
             return attivo(d) && d.cdprop == "10" && d.tipoprop == "M";
         }},
        {"a typed * inside the prefix",
         [](CriteriRicerca &c) {
             c.cartellaCodice = false;
             // The leading * lets the text match further inside the name, so both folders with
             // code 10 are expected and the condition does not look at the kind.
             c.cartella = "*fatture";
         },
         [](const DocumentoProva &d) { return attivo(d) && d.cdprop == "10"; }},
        {"a typed % matches itself",
         [](CriteriRicerca &c) {
             c.cartellaCodice = false;
             // In SQL LIKE a bare % stands for any text, so unescaped this would behave like the
             // plain prefix 50 and return folders 12, 13 and 14 instead of 12 alone.
             c.cartella = "50%";
         },
         [](const DocumentoProva &d) { return attivo(d) && d.cdprop == "12"; }},
        {"a typed _ matches itself",
         [](CriteriRicerca &c) {
             c.cartellaCodice = false;
             // A bare _ stands for any single character in LIKE, so it has to be escaped too; only
             // folder 14 has a real underscore after 50.
             c.cartella = "50_";
         },
         [](const DocumentoProva &d) { return attivo(d) && d.cdprop == "14"; }},
        {"a plain prefix finds all three",
         [](CriteriRicerca &c) {
             c.cartellaCodice = false;
             c.cartella = "50";
         },
         [](const DocumentoProva &d) {
             // The counterpart of the two rows above: it shows that all three names begin with 50,
             // so those rows do tell an escaped character from a wildcard.
             return attivo(d) && (d.cdprop == "12" || d.cdprop == "13" || d.cdprop == "14");
         }},
        {"subfolder by code",
         [this](CriteriRicerca &c) { c.sottoCartella = QString::number(sottoGennaioF); },
         [this](const DocumentoProva &d) { return attivo(d) && d.sottocartella == sottoGennaioF; }},
        {"subfolder by typed name: both folders' Gennaio",
         [](CriteriRicerca &c) { c.sottoCartella = "genn"; },
         [this](const DocumentoProva &d) {
             // A subfolder name is not unique across folders. The typed beginning selects every
             // subfolder it matches, while the numeric code in the row above selects one.
             return attivo(d) &&
                    (d.sottocartella == sottoGennaioF || d.sottocartella == sottoGennaioM);
         }},
        {"document type by code",
         [this](CriteriRicerca &c) { c.tipoDocumento = QString::number(tipoFattura); },
         [this](const DocumentoProva &d) { return attivo(d) && d.tipodocumento == tipoFattura; }},
        {"document type by typed name", [](CriteriRicerca &c) { c.tipoDocumento = "LETT"; },
         [this](const DocumentoProva &d) { return attivo(d) && d.tipodocumento == tipoLettera; }},
        {"author by code", [this](CriteriRicerca &c) { c.autore = QString::number(autoreRossi); },
         [this](const DocumentoProva &d) { return attivo(d) && d.cdautore == autoreRossi; }},
        {"author by typed name prefix", [](CriteriRicerca &c) { c.autore = "mari"; },
         [this](const DocumentoProva &d) {
             // A prefix may match several authors; the documents of all of them are wanted, not
             // those of the first one found.
             return attivo(d) && (d.cdautore == autoreRossi || d.cdautore == autoreBianchi);
         }},
        {"a date range",
         [](CriteriRicerca &c) {
             // Dates are eight-digit text, year first, so comparing them as strings gives the same
             // order as comparing them as dates.
             c.dataDa = "20200301";
             c.dataA = "20200630";
         },
         [](const DocumentoProva &d) {
             // Both ends belong to the range: a document dated 20200301 or 20200630 is expected.
             return attivo(d) && d.data >= "20200301" && d.data <= "20200630";
         }},
        {"a lone date to: every date up to it, undated documents included",
         [](CriteriRicerca &c) { c.dataA = "20200131"; },
         [](const DocumentoProva &d) { return attivo(d) && d.data <= "20200131"; }},
        {"one day", [](CriteriRicerca &c) { c.dataDa = c.dataA = "20200108"; },
         [](const DocumentoProva &d) { return attivo(d) && d.data == "20200108"; }},
        {"a storage unit", [this](CriteriRicerca &c) { c.unita = unitaStorico; },
         [this](const DocumentoProva &d) { return attivo(d) && d.cdunita == unitaStorico; }},
        {"linked copies when asked for",
         [](CriteriRicerca &c) {
             c.cartella = "10";
             c.tipoCartella = "F";
             // Asking for linked copies widens the result instead of restricting it to them: the
             // condition below drops attivo, so ordinary documents and copies of the folder are
             // both expected.
             c.collegati = true;
         },
         [](const DocumentoProva &d) { return d.cdprop == "10" && d.tipoprop == "F"; }},
        {"folder, type and date together",
         [this](CriteriRicerca &c) {
             // Criteria of different kinds narrow each other: a document must satisfy folder, type
             // and both date limits at once.
             c.cartella = "10";
             c.tipoCartella = "F";
             c.tipoDocumento = QString::number(tipoLettera);
             c.dataDa = "20200101";
             c.dataA = "20211231";
         },
         [this](const DocumentoProva &d) {
             return attivo(d) && d.cdprop == "10" && d.tipoprop == "F" &&
                    d.tipodocumento == tipoLettera && d.data >= "20200101" && d.data <= "20211231";
         }},
        {"a folder that matches nothing",
         [](CriteriRicerca &c) {
             // The folder is a criterion even though no document has it, so the stage must still
             // deliver a table, empty, with count 0.
             c.cartella = "99";
             c.tipoCartella = "F";
         },
         [](const DocumentoProva &) { return false; }},
        {"no criterion", [](CriteriRicerca &) {}, {}},
        {"linked copies unchecked is no criterion alone",
         [](CriteriRicerca &c) { c.collegati = false; },
         {}},
        {"code 0 everywhere is no criterion",
         [](CriteriRicerca &c) {
             // Zero, zero after a blank and empty text all mean that nothing was chosen. Taken as
             // a real code, 0 would give a table and a count instead of -1.
             c.autore = "0";
             c.tipoDocumento = " 0";
             c.sottoCartella = "";
         },
         {}},
    };
    verifica(casi, ModQuery::RicercaCatalogo);
}

TEST_F(Stadi, TheKeywordStageLooksWordsUpAndChainsThem)
{
    // Builds the function that fills the keyword boxes. Words go into boxes 0, 1, 2 and so on, an
    // empty string leaving its box blank; connector i joins box i to box i + 1, with 0 for AND and
    // 1 for OR.
    auto parole = [](std::initializer_list<const char *> elenco,
                     std::initializer_list<int> connettori = {}) {
        // The lists are copied into vectors because the array behind an initializer_list ends with
        // the call, while the returned function runs later, inside verifica. The pointers copied
        // with them stay valid because the words are string literals.
        const std::vector<const char *> p(elenco);
        const std::vector<int> conn(connettori);
        return [p, conn](CriteriRicerca &c) {
            int i = 0;
            for (const char *w : p)
                c.parole[i++] = QString::fromUtf8(w);
            i = 0;
            for (int k : conn)
                c.connettori[i++] = k;
        };
    };
    // Keeps just the pointer to the word, so it must be given a literal or other text that
    // outlives the table of cases.
    auto ha = [](const char *w) {
        return [w](const DocumentoProva &d) { return d.parole.contains(QLatin1String(w)); };
    };
    const QList<Caso> casi = {
        {"an Italian word drops its final vowel", parole({"Contratto"}), ha("contratto")},
        {"casa finds casa and case", parole({"casa"}),
         [](const DocumentoProva &d) {
             // The final vowel is dropped before the lookup, so casa and case come down to the
             // same CAS and either word finds the documents of both.
             return d.parole.contains("casa") || d.parole.contains("case");
         }},
        {"Italian invoice is looked up as INVOIC", parole({"invoice"}),
         [](const DocumentoProva &d) { return d.parole.contains("invoice") && !d.inglese; }},
        {"a wildcard word keeps its wildcards", parole({"c?ntratt*"}), ha("contratto")},
        {"a wildcard word loses a final vowel: c*a is C*", parole({"c*a"}),
         [](const DocumentoProva &d) {
             // Shows that the vowel goes even after a wildcard: C* reaches contratto and case,
             // which a pattern still ending in A would miss.
             return d.parole.contains("contratto") || d.parole.contains("casa") ||
                    d.parole.contains("case");
         }},
        {"a 25-letter word is looked up by its first 20",
         [](CriteriRicerca &c) { c.parole[0] = parolaLunga(); },
         [](const DocumentoProva &d) { return d.parole.contains(parolaLunga()); }},
        {"an AND chain", parole({"contratto", "fattura"}, {0}),
         [](const DocumentoProva &d) {
             return d.parole.contains("contratto") && d.parole.contains("fattura");
         }},
        {"an OR chain", parole({"contratto", "preventivo"}, {1}),
         [](const DocumentoProva &d) {
             return d.parole.contains("contratto") || d.parole.contains("preventivo");
         }},
        {"AND then OR, from left to right", parole({"contratto", "fattura", "ordine"}, {0, 1}),
         [](const DocumentoProva &d) {
             return (d.parole.contains("contratto") && d.parole.contains("fattura")) ||
                    d.parole.contains("ordine");
         }},
        {"OR then AND, from left to right", parole({"contratto", "fattura", "ordine"}, {1, 0}),
         [](const DocumentoProva &d) {
             // There is no precedence of AND over OR. A document with contratto alone would
             // satisfy contratto OR (fattura AND ordine), but it must not be found here, because
             // the OR is worked out first and ordine then narrows its result.
             return (d.parole.contains("contratto") || d.parole.contains("fattura")) &&
                    d.parole.contains("ordine");
         }},
        {"box 0 finds nothing: an AND word finds nothing either",
         parole({"inesistente", "contratto"}, {0}), [](const DocumentoProva &) { return false; }},
        {"box 0 finds nothing: an OR word still finds its documents",
         parole({"inesistente", "contratto"}, {1}), ha("contratto")},
        {"an OR word that finds nothing keeps the chain", parole({"ordine", "inesistente"}, {1}),
         ha("ordine")},
        {"an AND word after a chain that found nothing",
         parole({"inesistente", "ordine", "casa"}, {1, 0}),
         [](const DocumentoProva &d) {
             // An empty partial result does not end the chain: nothing OR ordine gives the
             // documents of ordine, and the AND with casa then narrows those.
             return d.parole.contains("ordine") &&
                    (d.parole.contains("casa") || d.parole.contains("case"));
         }},
        {"box 0 empty: the first word found has no connector", parole({"", "ordine"}, {0}),
         ha("ordine")},
        {"the sixth box takes part",
         parole({"contratto", "", "", "", "", "ordine"}, {0, 0, 0, 0, 1}),
         [](const DocumentoProva &d) {
             // Blank boxes are passed over together with their connectors; otherwise the ANDs
             // towards boxes 1 to 4 would empty the result. The last connector, 1, joins box 5 to
             // what contratto found.
             return d.parole.contains("contratto") || d.parole.contains("ordine");
         }},
        {"two words in one box match no keyword", parole({"contratto fattura"}),
         [](const DocumentoProva &) { return false; }},
        {"a typed % matches itself", parole({"contr%"}),
         [](const DocumentoProva &) { return false; }},
        {"no word", parole({"", "  "}), {}},
    };
    verifica(casi, ModQuery::RicercaParoleChiave);

    // English keeps the final vowel.
    MainApi::BaseLingua = 5000;
    // The same word now gives the opposite set: under the Italian setting invoice selected
    // documents that are not English, here it selects the English ones. The language is changed
    // after the first table of cases because it stays in force for the rest of the test.
    verifica({{"English invoice", parole({"invoice"}),
               [](const DocumentoProva &d) { return d.inglese; }},
              {"English contratto is not Italian's", parole({"contratto"}),
               [](const DocumentoProva &) { return false; }}},
             ModQuery::RicercaParoleChiave);
}

// Criteria fall into two groups, the protocol entry (number, series, year) and the additional data
// (document number, sender, addressee, dates). Rows try each group alone and then both together.
TEST_F(Stadi, TheProtocolStageSelectsByEntryAndAdditionalData)
{
    const QList<Caso> casi = {
        {"number 1 in series A, any year",
         [](CriteriRicerca &c) {
             // Equal ends make a range of one number. No year is given, so entries numbered 1 in
             // series A are expected from whatever year.
             c.protocolloDa = c.protocolloA = 1;
             c.serie = "A";
         },
         [](const DocumentoProva &d) { return d.protocollo == 1 && d.serie == "A"; }},
        {"a series typed in small letters",
         [](CriteriRicerca &c) {
             c.protocolloDa = c.protocolloA = 1;
             // The typed letter has to be brought to the stored capital before comparing.
             c.serie = "a";
         },
         [](const DocumentoProva &d) { return d.protocollo == 1 && d.serie == "A"; }},
        {"number 1 without series: the entries stored with one blank",
         [](CriteriRicerca &c) { c.protocolloDa = c.protocolloA = 1; },
         [](const DocumentoProva &d) { return d.protocollo == 1 && d.serie == " "; }},
        {"a number range in series B",
         [](CriteriRicerca &c) {
             c.protocolloDa = 2;
             c.protocolloA = 4;
             c.serie = "B";
         },
         [](const DocumentoProva &d) {
             // Both ends count: in series B the numbers 2, 3 and 4 are expected, and the same
             // numbers in other series are not.
             return d.protocollo >= 2 && d.protocollo <= 4 && d.serie == "B";
         }},
        {"a number and its year",
         [](CriteriRicerca &c) {
             c.protocolloDa = c.protocolloA = 3;
             c.annoDa = c.annoA = 2024;
         },
         [](const DocumentoProva &d) {
             // A number without series does not mean any series: it selects the entries whose
             // stored series is one blank. The year then picks one among the entries that share
             // number 3.
             return d.protocollo == 3 && d.serie == " " && d.anno == 2024;
         }},
        {"a lone year selects the entries of that year",
         [](CriteriRicerca &c) { c.annoDa = c.annoA = 2023; },
         [](const DocumentoProva &d) { return d.protocollo != 0 && d.anno == 2023; }},
        {"a lone year with a sender",
         [](CriteriRicerca &c) {
             c.annoDa = c.annoA = 2023;
             // The year belongs to the entry and the sender to the additional data, so a document
             // must satisfy both. The sender is compared without regard to case.
             c.mittente = "comune di milano";
         },
         [](const DocumentoProva &d) {
             return d.anno == 2023 && d.mittente == "Comune di Milano";
         }},
        {"a document number with its series letter",
         [](CriteriRicerca &c) { c.numeroDa = c.numeroA = "000000008A"; },
         [](const DocumentoProva &d) { return d.numeroDocumento == "000000008A"; }},
        {"a document number without series",
         [](CriteriRicerca &c) { c.numeroDa = c.numeroA = "000000004 "; },
         [](const DocumentoProva &d) { return d.numeroDocumento == "000000004 "; }},
        {"a document number range",
         [](CriteriRicerca &c) {
             // Document numbers are nine digits and one series character, blank when there is
             // none. The zero padding makes text order follow numeric order; as a blank sorts
             // before the letters and Z after the others, this range takes numbers 10 to 40 with
             // any series letter or none.
             c.numeroDa = "000000010 ";
             c.numeroA = "000000040Z";
         },
         [](const DocumentoProva &d) {
             // Documents without additional data are excluded explicitly, so the values their
             // fields hold in the test data cannot bring them into the expected set.
             return d.datiAggiuntivi && d.numeroDocumento >= "000000010 " &&
                    d.numeroDocumento <= "000000040Z";
         }},
        {"a sender without wildcard is compared for equality",
         [](CriteriRicerca &c) { c.mittente = "  comune di MILANO "; },
         [](const DocumentoProva &d) { return d.mittente == "Comune di Milano"; }},
        {"a sender with *", [](CriteriRicerca &c) { c.mittente = "comune di milano*"; },
         [](const DocumentoProva &d) { return d.mittente.startsWith("Comune di Milano"); }},
        {"città finds CITTÀ",
         [](CriteriRicerca &c) { c.mittente = QString::fromUtf8("città di roma"); },
         [](const DocumentoProva &d) { return d.mittente == QString::fromUtf8("CITTÀ DI ROMA"); }},
        {"citta without accent is another name",
         [](CriteriRicerca &c) { c.mittente = "citta di roma"; },
         [](const DocumentoProva &) { return false; }},
        {"a typed % in a sender matches itself",
         [](CriteriRicerca &c) { c.mittente = "ditta 50% *"; },
         [](const DocumentoProva &d) { return d.mittente == "Ditta 50% srl"; }},
        {"a typed % is no wildcard", [](CriteriRicerca &c) { c.mittente = "comune%"; },
         [](const DocumentoProva &) { return false; }},
        {"an addressee with ?", [](CriteriRicerca &c) { c.destinatario = "ufficio ?endite"; },
         [](const DocumentoProva &d) { return d.destinatario == "Ufficio Vendite"; }},
        {"an issue date range",
         [](CriteriRicerca &c) {
             c.emissioneDa = "20220201";
             c.emissioneA = "20220301";
         },
         [](const DocumentoProva &d) {
             // Again limited to documents with additional data, and inclusive at both ends,
             // 20220201 and 20220301.
             return d.datiAggiuntivi && d.emissione >= "20220201" && d.emissione <= "20220301";
         }},
        {"one receipt day", [](CriteriRicerca &c) { c.ricezioneDa = c.ricezioneA = "20220112"; },
         [](const DocumentoProva &d) { return d.ricezione == "20220112"; }},
        {"an issue date and a protocol number: both tables",
         [](CriteriRicerca &c) {
             c.protocolloDa = 1;
             c.protocolloA = 30;
             c.serie = "A";
             c.emissioneDa = "20220101";
             c.emissioneA = "20220401";
         },
         [](const DocumentoProva &d) {
             // Number and series come from the entry, the issue date from the additional data, so
             // a document that has an entry but no additional data must not be found.
             return d.protocollo >= 1 && d.protocollo <= 30 && d.serie == "A" && d.datiAggiuntivi &&
                    d.emissione <= "20220401";
         }},
        {"no criterion", [](CriteriRicerca &) {}, {}},
    };
    verifica(casi, ModQuery::RicercaProtocollo);
}

TEST_F(Stadi, TheFullTextStageStoresTheEnginesDocumentsWithTheirHits)
{
    // The full-text index has to exist before the first search; this test is the only one here
    // that builds it.
    indicizza();
    const QList<Caso> casi = {
        {"a word", [](CriteriRicerca &c) { c.fullText = "gatto"; },
         [](const DocumentoProva &d) { return attivo(d) && d.indice % 6 == 0; }},
        {"a phrase in quotes", [](CriteriRicerca &c) { c.fullText = " \"cane nero\" "; },
         [](const DocumentoProva &d) { return attivo(d) && d.indice % 10 == 3; }},
        {"near, in any order", [](CriteriRicerca &c) { c.fullText = "[cane nero :2]"; },
         [](const DocumentoProva &d) {
             // Residue 3 is the group the quoted phrase finds. Residue 5 is expected only here,
             // where the two words need just be close, so the pair of rows tells phrase from
             // nearness.
             return attivo(d) && (d.indice % 10 == 3 || d.indice % 10 == 5);
         }},
        {"a word found nowhere", [](CriteriRicerca &c) { c.fullText = "inesistente"; },
         [](const DocumentoProva &) { return false; }},
        {"blanks only", [](CriteriRicerca &c) { c.fullText = "   "; }, {}},
        {"no criterion", [](CriteriRicerca &) {}, {}},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        CriteriRicerca c;
        caso.imposta(c);
        // The table's name is derived from this value: with the counter at 7 the stage must answer
        // with Temp8. It is read again for each case because every search that has a criterion
        // moves it on.
        const std::int16_t prima = ModQuery::ContatoreTemp;
        const ModQuery::EsitoStadio esito = ModQuery::RicercaFullText(c);
        if (!caso.atteso) {
            EXPECT_EQ(esito.conteggio, -1);
            EXPECT_EQ(ModQuery::ContatoreTemp, prima) << "no table without a criterion";
            continue;
        }
        // A table of its own, even when nothing was found; each document with its hits.
        ASSERT_EQ(esito.tabella, QStringLiteral("Temp%1").arg(prima + 1));
        const QSet<std::int32_t> atteso = dove(caso.atteso);
        EXPECT_EQ(codiciTabella(esito.tabella), atteso);
        EXPECT_EQ(esito.conteggio, atteso.size());
        // The hits are not part of the stage's result, so they are read back from the table
        // itself.
        db::Recordset rs = MainDb::DbAppoggio.OpenRecordset(
            QStringLiteral("SELECT coddocumento, Hits FROM ") + esito.tabella, db::dbOpenSnapshot);
        // Column 0 is the document code and column 1 its hits. For gatto the number must equal the
        // occurrences computed for that document; for the phrase and the near search it need only
        // be above zero. When nothing was found the loop body does not run.
        for (; !rs.EOF_(); rs.MoveNext())
            if (c.fullText == QLatin1String("gatto"))
                EXPECT_EQ(rs.value(1).toInt(),
                          occorrenze(documento(rs.value(0).toInt()).indice, "gatto"));
            else
                EXPECT_GT(rs.value(1).toInt(), 0);
    }
    // A criterion the engine refuses is a failure of the stage, told by its message.
    CriteriRicerca rifiutato;
    // The quote is never closed, so the engine cannot accept the expression. The stage must throw,
    // since returning -1 or 0 would pass a wrong query off as no criterion or as no documents
    // found.
    rifiutato.fullText = "\"gatto";
    EXPECT_THROW(ModQuery::RicercaFullText(rifiutato), std::exception);
    EXPECT_EQ(script().shown().size(), 0) << "the stage itself shows nothing";
}

} // namespace ricerca_test
