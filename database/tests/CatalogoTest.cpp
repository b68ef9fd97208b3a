// Catalogue records: new folders, types, authors, units, subfolders and folder paths; subfolder
// rename and delete; lookups.
#include "database/RecordsetCondivisi.h"
#include "database/tests/ArchivioSuServer.h"

using namespace archivio_test;

// Every test on a folder archive and on a server archive.
class Catalogo : public ArchivioSuMotore
{
};
ARCHIVIO_SU_ENTRAMBI(Catalogo);

TEST_P(Catalogo, NewFoldersTypesAndAuthorsTakeTheirCodes)
{
    apri();
    QString cdprop, tipo;
    ASSERT_TRUE(MainDb::NuovaCartella(cdprop, tipo, "Fatture"));
    EXPECT_EQ(tipo, "F");
    // Code 0 already belongs to the DEFAULT folder of a new archive, so the first folder made by
    // hand gets "1". Folder codes are text, unlike the numeric codes of types and authors below.
    EXPECT_EQ(cdprop, "1");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tnomi WHERE cdprop = '1' AND tipo = 'F' AND "
                    "descrizione = 'Fatture'"),
              1);

    const std::int32_t tipoDoc = MainDb::NuovoTipoDocumento("Bolla");
    EXPECT_EQ(tipoDoc, 1000);
    // The one name given fills both the short and the long description, and applicazione is stored
    // as 15 blanks. In SQL a NULL in any of the three columns would make the joined text NULL, so
    // the comparison also shows that none of them is.
    EXPECT_EQ(valore(MainDb::DbArchivio,
                     "SELECT shdescrizione || '|' || descrizione || '|' || applicazione FROM "
                     "Ttipodoc WHERE tipodocumento = 1000")
                  .toString(),
              "Bolla|Bolla|" + QString(15, ' '));

    EXPECT_EQ(MainDb::NuovoAutore("Rossi"), 1);
    // The last argument names the field to return, here by position: 1 is the author's name. Field
    // names work too, as the lookups test shows with "descrizione".
    EXPECT_EQ(MainDb::LeggiCampo(MainDb::RsAutori, 1, "PrimaryKey", "PrimaryKey", 1).toString(),
              "Rossi");
}

TEST_P(Catalogo, ADuplicateFolderIsRefusedAndItsCodeGivenBack)
{
    apri();
    // The code starts as "x" so that the test can tell a value left untouched from one that was
    // cleared. On refusal cdprop must keep it, while tipo is filled in all the same.
    QString cdprop = "x", tipo;
    script().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(MainDb::NuovaCartella(cdprop, tipo, "DEFAULT"));
    EXPECT_EQ(script().last().text, MainApi::Testo(201));
    EXPECT_EQ(tipo, "F");
    EXPECT_EQ(cdprop, "x");
    ASSERT_TRUE(MainDb::NuovaCartella(cdprop, tipo, "Nuova"));
    // The refused attempt must not use up a number: had the counter moved on, this folder would
    // get "2".
    EXPECT_EQ(cdprop, "1");
}

TEST_P(Catalogo, ANewUnitsDescriptionIsAskedBeforeAnythingIsTaken)
{
    apri();
    const QString longer(256, 'a');
    script()
        .answerInput("   ")     // blank: asked again
        .answerMsgBox(ui::vbOK) // 615
        .answerInput(longer)    // too long: asked again with it
        .answerMsgBox(ui::vbOK) // 176
        .answerInput("Archivio ufficio");
    // An empty description makes NuovoVolume ask for one, and the accepted answer comes back
    // through this same variable. Five dialogs follow in order: question, 615, question, 176,
    // question, which are shown[0] to shown[4].
    QString descr;
    const std::int32_t cd = MainDb::NuovoVolume("/media/x", "DISC", descr, "RE", "A", 0);
    EXPECT_EQ(cd, 1);
    EXPECT_EQ(descr, "Archivio ufficio");
    const auto &shown = script().shown();
    ASSERT_EQ(shown.size(), 5);
    EXPECT_TRUE(shown[0].text.startsWith(MainApi::Testo(683)));
    EXPECT_EQ(shown[1].text, MainApi::Testo(615));
    EXPECT_EQ(shown[3].text, MainApi::Testo(176));
    // The text that was too long is offered again as the default, so the user can shorten it
    // instead of typing it anew. After the blank answer there is nothing to keep.
    EXPECT_EQ(shown[4].defaultText, longer);
    EXPECT_EQ(
        valore(MainDb::DbArchivio, "SELECT pathagg FROM Tdevice WHERE cdunita = 1").toString(),
        " ");

    // Cancel gives up: no unit, no code taken.
    script().clear();
    script().cancel();
    QString none;
    EXPECT_EQ(MainDb::NuovoVolume("/media/y", "D2", none, "RE", "A", 1), 0);
    EXPECT_TRUE(script().last().text.startsWith(MainApi::Testo(777)));
    // The unit counter still stands at 1, the code of the unit made above. That is why the next
    // unit gets 2, with no gap left by the cancelled one.
    EXPECT_EQ(conta("SELECT progressivo FROM tprogressivi WHERE tipo = 'V'"), 1);

    // A description given by the caller is stored cut to 255 characters.
    QString given(300, 'd');
    // With a description already given nothing is asked, so no answer is queued. 300 characters
    // are cut without a message here, whereas a typed answer of 256 was sent back to the user.
    EXPECT_EQ(MainDb::NuovoVolume("/media/z", "D3", given, "FI", "A", 0), 2);
    EXPECT_EQ(
        valore(MainDb::DbArchivio, "SELECT length(descrizione) FROM Tdevice WHERE cdunita = 2")
            .toInt(),
        255);
}

TEST_P(Catalogo, SubfolderNamesAreStoredAsTyped)
{
    apri();
    // Creation trims both the name and the folder code: "  L'archivio  " is stored as "L'archivio"
    // and " 0 " as "0". The apostrophe checks that a quote in a name reaches the table unharmed.
    const std::int32_t s = MainDb::NuovaSottoCartella("  L'archivio  ", "F", " 0 ", true);
    ASSERT_EQ(s, 1);
    EXPECT_EQ(
        valore(MainDb::DbArchivio, "SELECT descrizione FROM TSottoCartella WHERE scartella = 1")
            .toString(),
        "L'archivio");
    EXPECT_EQ(valore(MainDb::DbArchivio, "SELECT cartella FROM TSottoCartella").toString(), "0");

    script().answerMsgBox(ui::vbOK);
    // The same name in the same folder is a duplicate once trimmed. The caller sees 0 in place of
    // a code, after message 213.
    EXPECT_EQ(MainDb::NuovaSottoCartella("L'archivio", "F", "0", true), 0);
    EXPECT_EQ(script().last().text, MainApi::Testo(213));

    // Renaming keeps the outer blanks, which creation removes, and the double quotes as well.
    EXPECT_TRUE(MainDb::RinominaSottoCartella(1, " Il \"nuovo\" ", true));
    EXPECT_EQ(
        valore(MainDb::DbArchivio, "SELECT descrizione FROM TSottoCartella WHERE scartella = 1")
            .toString(),
        " Il \"nuovo\" ");
}

TEST_P(Catalogo, RenamingOrDeletingASubfolderThatIsNotThereReportsNotFound)
{
    apri();
    ASSERT_EQ(MainDb::NuovaSottoCartella("Uno", "F", "0", true), 1);
    // Both calls on the missing code 7 show a message, so two answers are needed. The rename comes
    // first and is the one checked at position 0.
    script().answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK);
    EXPECT_FALSE(MainDb::RinominaSottoCartella(7, "Due", true));
    EXPECT_FALSE(MainDb::EliminaSottoCartella(7));
    EXPECT_EQ(script().shown().at(0).text, MainApi::Testo(503));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TSottoCartella"), 1);
    EXPECT_TRUE(MainDb::EliminaSottoCartella(1));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TSottoCartella"), 0);
}

TEST_P(Catalogo, FolderPathsAreFoundOrMadeUpTo250Characters)
{
    apri();
    // The path is trimmed before the search, so " docs/2024/ " and "docs/2024/" share code 1. A
    // path not yet known gets a new row and the next code.
    const std::int32_t a = MainDb::CodicePercorso(" docs/2024/ ");
    EXPECT_EQ(a, 1);
    // RsPercorsi is shared, so the index it is left on matters to whoever uses it next.
    EXPECT_EQ(MainDb::RsPercorsi.Index(), "PrimaryKey");
    EXPECT_EQ(MainDb::CodicePercorso("docs/2024/"), a);
    EXPECT_EQ(MainDb::CodicePercorso("DOCS/2024/"), 2); // paths compare exactly
    EXPECT_EQ(MainDb::CodicePercorso(QString(250, 'p')), 3);
    script().answerMsgBox(ui::vbOK);
    EXPECT_EQ(MainDb::CodicePercorso(QString(251, 'p')), 0);
    EXPECT_EQ(script().last().text, MainApi::Testo(173));
}

TEST_P(Catalogo, LookupsAndLinkTests)
{
    apri();
    // The index is set beforehand so that the check after the lookup means something: LeggiCampo
    // searches through Index1, then leaves the recordset on the index named in its fourth
    // argument.
    MainDb::RsAutori.setIndex("PrimaryKey");
    // A key that is not found gives the number 0, not an invalid QVariant.
    EXPECT_EQ(MainDb::LeggiCampo(MainDb::RsAutori, "Nessuno", "Index1", "PrimaryKey", "cdautore"),
              QVariant(0));
    EXPECT_EQ(MainDb::RsAutori.Index(), "PrimaryKey");
    EXPECT_EQ(MainDb::LeggiCampo(MainDb::RsAutori, "default", "Index1", "PrimaryKey", 0).toInt(),
              0);
    // A key of more than one column is passed as a list in the order of the index: folder code,
    // then type.
    EXPECT_EQ(MainDb::LeggiCampo(MainDb::RsNomi, QVariantList{"0", "F"}, "PrimaryKey", "PrimaryKey",
                                 "descrizione")
                  .toString(),
              "DEFAULT");

    const std::int32_t padre = archivia(file("a/padre.txt"), "Padre", "");
    const std::int32_t copia = archivia("a/padre.txt", "Copia", "", "LESTE", -1);
    ASSERT_NE(copia, 0);
    MainDb::DbArchivio.Execute("INSERT INTO TLink (cdpadre, cdfiglio) VALUES (?, ?)",
                               {padre, copia});
    QString p;
    // An empty p is filled with the document's own type: "LESTE" for the copy, "ESTER" for the
    // parent. Only the first counts as a linked copy.
    EXPECT_TRUE(MainDb::DocumentoCollegato(copia, p));
    EXPECT_EQ(p, "LESTE");
    p.clear();
    EXPECT_FALSE(MainDb::DocumentoCollegato(padre, p));
    EXPECT_EQ(p, "ESTER");
    p = "lscan";
    EXPECT_FALSE(MainDb::DocumentoCollegato(padre, p));
    p.clear();
    EXPECT_FALSE(MainDb::DocumentoCollegato(999, p));
    EXPECT_TRUE(MainDb::HaFigli(padre));
    EXPECT_FALSE(MainDb::HaFigli(copia));
    EXPECT_TRUE(MainDb::ErroreTabellaInesistente(3376));
    EXPECT_FALSE(MainDb::ErroreTabellaInesistente(3375));
}
