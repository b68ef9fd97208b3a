// The commands of the main window on a real archive: recent documents and the history window,
// bookmarks, the catalogue pickers, the protocol reset, the full-text rebuild and the commands
// that only ask or tell.
#include "shell/tests/FinestraPrincipaleFixture.h"

#include "access/FrmHistory.h"
#include "catalogue/FrmAutori.h"
#include "catalogue/FrmBookMark.h"
#include "catalogue/FrmSCartella.h"
#include "catalogue/FrmTBookM.h"
#include "catalogue/FrmTipoDoc.h"
#include "explorer/FrmExplorer.h"
#include "platform/fulltext/MotoreFullText.h"
#include "search/Attesa.h"
#include "search/FrmGrid.h"
#include "search/FrmRicDoc.h"
#include "shell/ImmagineToolbar.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace finestra_principale_test;
using velmora::test::DialogKind;

namespace
{

QStringList righe(QListWidget *lista)
{
    QStringList out;
    for (int i = 0; i < lista->count(); ++i)
        out << lista->item(i)->text();
    return out;
}

} // namespace

TEST_F(ProgrammaAvviato, RecentDocumentsPutTheLatestFirstAndMoveAReopenedOneToTheFront)
{
    for (int codice : {1, 2, 3})
        Generiche::GestisciMru(QStringLiteral("I"), codice);
    EXPECT_EQ(Generiche::DocumentiRecenti[0], 3);
    EXPECT_EQ(Generiche::DocumentiRecenti[2], 1);
    EXPECT_EQ(Generiche::DocumentiRecenti[3], 0);
    // Opened again: to the front, once.
    Generiche::GestisciMru(QStringLiteral("I"), 1);
    EXPECT_EQ(Generiche::DocumentiRecenti[0], 1);
    EXPECT_EQ(Generiche::DocumentiRecenti[1], 3);
    EXPECT_EQ(Generiche::DocumentiRecenti[2], 2);
    EXPECT_EQ(Generiche::DocumentiRecenti[3], 0);
    Generiche::GestisciMru(QStringLiteral("I"), 1);
    EXPECT_EQ(Generiche::DocumentiRecenti[1], 3);
    // Full: the oldest falls out, a reopened one just moves.
    for (int codice = 10; codice < 20; ++codice)
        Generiche::GestisciMru(QStringLiteral("I"), codice);
    EXPECT_EQ(Generiche::DocumentiRecenti[0], 19);
    EXPECT_EQ(Generiche::DocumentiRecenti[10], 1);
    Generiche::GestisciMru(QStringLiteral("I"), 15);
    EXPECT_EQ(Generiche::DocumentiRecenti[0], 15);
    EXPECT_EQ(Generiche::DocumentiRecenti[10], 1);
    Generiche::GestisciMru(QStringLiteral("I"), 99);
    EXPECT_EQ(Generiche::DocumentiRecenti[10], 10);
    EXPECT_EQ(
        std::count(Generiche::DocumentiRecenti.begin(), Generiche::DocumentiRecenti.end(), 15), 1);
}

TEST_F(ProgrammaAvviato, TheHistoryListsTheOpenedDocumentsThatStillExist)
{
    MdiMain *main = avvia();
    const std::int32_t contratto = documento(QStringLiteral("Contratto d'affitto"));
    const std::int32_t fattura = documento(QStringLiteral("Fattura 12"));
    const std::int32_t cancellato = documento(QStringLiteral("Cancellato"));
    const std::int32_t vuoto = documento(QString());
    for (std::int32_t c : {contratto, fattura, cancellato, vuoto, contratto})
        Generiche::GestisciMru(QStringLiteral("I"), c);
    MainDb::DbArchivio.Execute(QStringLiteral("DELETE FROM Tdocumenti WHERE coddocumento = ?"),
                               {cancellato}, db::dbFailOnError);

    QStringList mostrate;
    int slotVisto = -1;
    script().answerModal(QStringLiteral("FrmHistory"), [&](ui::FormBase &f) {
        auto *lista = f.control<QListWidget>(QStringLiteral("LstHistory"));
        mostrate = righe(lista);
        EXPECT_EQ(f.Caption(), QStringLiteral("History"));
        // The empty title cannot be chosen.
        lista->setCurrentRow(1);
        QTest::mouseClick(f.control<QPushButton>(QStringLiteral("CmdVisualizza")), Qt::LeftButton);
        EXPECT_TRUE(f.Visible());
        lista->setCurrentRow(2);
        slotVisto = lista->item(2)->data(Qt::UserRole).toInt();
        QTest::mouseClick(f.control<QPushButton>(QStringLiteral("CmdVisualizza")), Qt::LeftButton);
    });
    // The document has no storage unit: document access says so.
    script().answerMsgBox(ui::vbOK);
    QTest::mouseClick(main->Toolbar1[5], Qt::LeftButton, {}, QPoint(5, 5));

    EXPECT_EQ(mostrate, (QStringList{"Contratto d'affitto", "", "Fattura 12"}));
    // The row of "Fattura 12" stands for slot 3 (slot 2 names the deleted document).
    EXPECT_EQ(slotVisto, 3);
    EXPECT_EQ(ui::Forms::loadedInstance<FrmHistory>(), nullptr);
}

TEST_F(ProgrammaAvviato, ABookmarkAddedTwiceIsRefusedTheSecondTime)
{
    MdiMain *main = avvia();
    Generiche::CodDocumentoCorrente = documento(QStringLiteral("Preventivo"));
    const QString testo = QStringLiteral(" \"Urgente\", da rivedere");
    for (int volta = 0; volta < 2; ++volta) {
        script().answerModal(QStringLiteral("FrmTBookM"), [&](ui::FormBase &f) {
            f.control<QLineEdit>(QStringLiteral("TxtBookMark"))->setText(testo);
            QTest::mouseClick(f.control<QPushButton>(QStringLiteral("CmdOk")), Qt::LeftButton);
        });
        if (volta == 1)
            script().answerMsgBox(ui::vbOK);
        main->Toolbar1_Click(7);
    }
    EXPECT_EQ(script().last().text, QStringLiteral("Already existing BookMark!"));
    EXPECT_EQ(script().last().buttons, ui::vbInformation);
    EXPECT_EQ(
        conta(QStringLiteral("SELECT COUNT(*) FROM bookm WHERE bookm = ? AND coddocumento = ?"),
              {testo, Generiche::CodDocumentoCorrente}),
        1);
    EXPECT_EQ(ui::Forms::loadedInstance<FrmTBookM>(), nullptr);

    // Another text for the same document is one more bookmark.
    EXPECT_TRUE(Generiche::AggiungiSegnalibro(QStringLiteral("Altro")));
    // Without a current document nothing is stored.
    Generiche::CodDocumentoCorrente = 0;
    script().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(Generiche::AggiungiSegnalibro(QStringLiteral("Niente")));
    EXPECT_EQ(script().last().text, QStringLiteral("No bookmark(s) selected!"));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM bookm")), 2);
}

TEST_F(ProgrammaAvviato, PickerConditionsBindTheTypedTextSoPatternCharactersMatchThemselves)
{
    avvia();
    for (const char *nome : {"100% lana", "100 lire", "a_b", "axb", "Star*", "Stardust", "o'Neil"})
        MainDb::DbArchivio.Execute(
            QStringLiteral("INSERT INTO TAutori (cdautore, descrizione) VALUES "
                           "((SELECT MAX(cdautore) + 1 FROM TAutori), ?)"),
            {QString::fromUtf8(nome)}, db::dbFailOnError);

    const struct {
        const char *scritto;
        QStringList trovati;
    } casi[] = {
        {"100%", {"100% lana"}},       {"a_", {"a_b"}},
        {"STAR*", {"Star*"}},          {"  o'n ", {"o'Neil"}},
        {"st", {"Star*", "Stardust"}},
    };
    for (const auto &c : casi) {
        QVariantList parametri;
        const QString condizione = Generiche::SqlFiltro(
            Generiche::FiltroIniziaCon(QStringLiteral("descrizione"), QString::fromUtf8(c.scritto)),
            {QStringLiteral("descrizione")}, parametri);
        db::Recordset rs = MainDb::DbArchivio.OpenRecordset(
            QStringLiteral("SELECT descrizione FROM TAutori WHERE ") + condizione +
                QStringLiteral(" ORDER BY descrizione"),
            parametri, db::dbOpenSnapshot);
        QStringList trovati;
        for (; !rs.EOF_(); rs.MoveNext())
            trovati << rs.value(0).toString();
        EXPECT_EQ(trovati, c.trovati) << c.scritto;
    }

    // An empty text: no condition, the whole catalogue.
    EXPECT_TRUE(
        Generiche::FiltroIniziaCon(QStringLiteral("descrizione"), QStringLiteral("   ")).isEmpty());

    // The opener hands the condition and the sort to a new list window and shows it modal.
    script().answerModal(QStringLiteral("FrmAutori"), [](ui::FormBase &f) {
        auto &elenco = static_cast<FrmAutori &>(f);
        EXPECT_EQ(elenco.Ordinamento, QStringLiteral("descrizione"));
        ASSERT_EQ(elenco.WhereClause.size(), 1);
        EXPECT_EQ(elenco.WhereClause[0].Valore, QVariant(QStringLiteral("st")));
        EXPECT_EQ(elenco.PnlDesOrdinamento->text(), QStringLiteral("By description"));
    });
    Generiche::ScegliAutore(QStringLiteral(" st"));
    EXPECT_EQ(ui::Forms::find(QStringLiteral("FrmAutori")), nullptr);

    // The subfolder picker shows only folders and subfolders that match.
    MainDb::DbArchivio.Execute(
        QStringLiteral("INSERT INTO Tnomi (cdprop, tipo, descrizione) VALUES ('12', 'F', "
                       "'Fatture')"),
        {}, db::dbFailOnError);
    MainDb::NuovaSottoCartella(QStringLiteral("20_24"), QStringLiteral("F"), QStringLiteral("12"),
                               true);
    MainDb::NuovaSottoCartella(QStringLiteral("2025"), QStringLiteral("F"), QStringLiteral("12"),
                               true);
    script().answerModal(QStringLiteral("FrmSCartella"), [](ui::FormBase &f) {
        auto &albero = static_cast<FrmSCartella &>(f);
        EXPECT_EQ(albero.Nodo(QStringLiteral("RF12"))->childCount(), 1);
        QVariantList parametri;
        EXPECT_EQ(Generiche::SqlFiltro(albero.WhereCommand(),
                                       {QStringLiteral("Tnomi.descrizione"),
                                        QStringLiteral("TSottoCartella.descrizione")},
                                       parametri),
                  QStringLiteral("Tnomi.descrizione = ? AND TSottoCartella.descrizione LIKE ? "
                                 "ESCAPE '\\'"));
        EXPECT_EQ(parametri, (QVariantList{QStringLiteral("Fatture"), QStringLiteral("20\\_%")}));
    });
    Generiche::ScegliSottoCartella(QStringLiteral("Fatture"), QStringLiteral(" 20_"));
}

TEST_F(ProgrammaAvviato, TheTablesMenuAndTheBookmarkCommandOpenTheCatalogueWindows)
{
    MdiMain *main = avvia();
    const struct {
        const char *finestra;
        void (MdiMain::*comando)();
        const char *ordine;
    } casi[] = {{"FrmCartelle", &MdiMain::MnuCartelle_Click, "cdprop"},
                {"FrmAutori", &MdiMain::MnuAutori_Click, "cdautore"},
                {"FrmTipoDoc", &MdiMain::MnuTipodocumenti_Click, "tipodocumento"},
                {"FrmDevice", &MdiMain::MnuDevice_Click, "descrizione"}};
    for (const auto &c : casi) {
        script().answerModal(QString::fromLatin1(c.finestra), [&](ui::FormBase &f) {
            auto &elenco = dynamic_cast<FinestraElenco &>(f);
            EXPECT_EQ(elenco.Ordinamento, QLatin1String(c.ordine));
            EXPECT_EQ(elenco.FormProvenienza, nullptr);
            EXPECT_TRUE(elenco.WhereClause.isEmpty());
        });
        (main->*c.comando)();
    }
    script().answerModal(QStringLiteral("FrmSCartella"), [](ui::FormBase &f) {
        EXPECT_TRUE(static_cast<FrmSCartella &>(f).Nodo(QStringLiteral("RF0")));
    });
    main->MnuSottoCartelle_Click();

    Generiche::CodDocumentoCorrente = documento(QStringLiteral("Preventivo"));
    ASSERT_TRUE(Generiche::AggiungiSegnalibro(QStringLiteral("urgente")));
    script().answerModal(QStringLiteral("FrmBookMark"), [](ui::FormBase &f) {
        EXPECT_EQ(static_cast<FrmBookMark &>(f).DbBook->rowCount(), 1);
    });
    main->MnuSegnalibro_Click();
}

TEST_F(ProgrammaAvviato, TheProtocolResetEmptiesTheRegisterInOneTransactionAndSaysSoAfter)
{
    MdiMain *main = avvia();
    const std::int32_t d = documento(QStringLiteral("Lettera"));
    MainDb::DbArchivio.Execute(
        QStringLiteral("INSERT INTO Protocolli (coddocumento, Anno, Serie, Protocollo) VALUES (?, "
                       "2024, 'A', 7)"),
        {d}, db::dbFailOnError);
    MainDb::DbArchivio.Execute(
        QStringLiteral("INSERT INTO Dati_Aggiuntivi (Coddocumento, Data_Emissione, "
                       "Data_ricezione, Mittente, Destinatario, Nota, Numero_Documento) VALUES "
                       "(?, '20240101', '20240102', 'Rossi', 'Bianchi', '', '12')"),
        {d}, db::dbFailOnError);
    MainDb::DbArchivio.Execute(
        QStringLiteral("INSERT INTO Progressivi (Protocollo, Anno, SottoCartella, TipoCartella, "
                       "Serie, Cartella) VALUES (7, 2024, 0, 'F', 'A', '0')"),
        {}, db::dbFailOnError);
    ASSERT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Protocolli")), 1);

    // With a window of the user's open (the explorer they asked for once the start-up's was
    // closed), the archive cannot be had alone: refused before the question, the window named on
    // the second line.
    ui::Forms::unload<FrmExplorer>();
    main->MnuExplorer_Click();
    const qsizetype prima = script().shown().size();
    script().answerMsgBox(ui::vbOK);
    main->MnuAzzeraProtocolli_Click();
    ASSERT_EQ(script().shown().size(), prima + 1);
    EXPECT_EQ(script().last().text, MainApi::Testo(276) + QLatin1Char('\n') +
                                        ui::Forms::loadedInstance<FrmExplorer>()->Caption());
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Protocolli")), 1);

    ui::Forms::unload<FrmExplorer>();
    script().answerMsgBox(ui::vbNo);
    main->MnuAzzeraProtocolli_Click();
    EXPECT_EQ(script().last().text, QStringLiteral("Warning ! The following procedure will delete "
                                                   "the records assigned so far.\nDo you want to "
                                                   "continue?"));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Protocolli")), 1);

    script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
    main->MnuAzzeraProtocolli_Click();
    EXPECT_EQ(script().last().text, QStringLiteral("Updated successfully!"));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Protocolli")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Progressivi")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Dati_Aggiuntivi")), 1);
    // The archive is shared again, with its menus on.
    EXPECT_FALSE(MainDb::DbArchivio.Exclusive());
    EXPECT_TRUE(voce("MnuFile")->isEnabled());
}

TEST_F(ProgrammaAvviato, TheFullTextRebuildSaysItSucceededOnlyWhenItDid)
{
    MdiMain *main = avvia();
    script().answerMsgBox(ui::vbOK);
    main->MnuRicIndFt_Click();
    EXPECT_EQ(script().last().text, QStringLiteral("Updated successfully!"));
    EXPECT_EQ(script().last().buttons, ui::vbInformation);

    // An index that cannot be opened: no success.
    const QString indice = MainDb::PathIndiceFullText;
    ASSERT_TRUE(QDir(indice).removeRecursively());
    QFile rotto(indice);
    ASSERT_TRUE(rotto.open(QIODevice::WriteOnly));
    rotto.write("no index");
    rotto.close();
    script().answerMsgBox(ui::vbOK);
    main->MnuRicIndFt_Click();
    EXPECT_TRUE(script().last().text.startsWith(QStringLiteral("Error n°")));
    EXPECT_EQ(script().last().buttons, ui::vbExclamation);
}

TEST_F(ProgrammaAvviato, TheFullTextResetIsRefusedBeforeItAsksNamingTheWindowsAndSaysWhatItDid)
{
    MdiMain *main = avvia();
    const std::int32_t d = documento(QStringLiteral("Lettera"));
    MainDb::DbArchivio.Execute(QStringLiteral("INSERT INTO TfullText (codfulltext, coddocumento, "
                                              "uusize, uupdate) VALUES (1, ?, 1, '2024-01-01')"),
                               {d}, db::dbFailOnError);
    const QString domanda = MainApi::Testo(98) + QStringLiteral("\r\n") + MainApi::Testo(560);

    // With the explorer the user asked for (once the start-up's was closed) open: refused at
    // once, naming it; nothing asked, nothing changed.
    ui::Forms::unload<FrmExplorer>();
    main->MnuExplorer_Click();
    const int prima = int(script().shown().size());
    script().answerMsgBox(ui::vbOK);
    voce("MnuAzzIndFullText")->trigger();
    script().verify();
    ASSERT_EQ(script().shown().size(), prima + 1);
    EXPECT_EQ(script().last().text, MainApi::Testo(276) + QLatin1Char('\n') +
                                        ui::Forms::loadedInstance<FrmExplorer>()->Caption());
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TfullText")), 1);

    // No: nothing changed.
    ui::Forms::unload<FrmExplorer>();
    script().answerMsgBox(ui::vbNo);
    voce("MnuAzzIndFullText")->trigger();
    script().verify();
    EXPECT_EQ(script().last().text, domanda);
    EXPECT_EQ(script().last().buttons, ui::vbYesNo + ui::vbQuestion);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TfullText")), 1);

    // Yes: emptied, and said so with the number of documents taken out of the index.
    script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
    voce("MnuAzzIndFullText")->trigger();
    script().verify();
    EXPECT_EQ(script().last().text, MainApi::Testo(99).arg(1));
    EXPECT_EQ(script().last().buttons, ui::vbInformation);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TfullText")), 0);
    EXPECT_FALSE(MainDb::DbArchivio.Exclusive());
    EXPECT_TRUE(voce("MnuFile")->isEnabled());

    // An index that cannot be made again (another program writes it): said so, and the
    // bookkeeping keeps its rows.
    MainDb::DbArchivio.Execute(QStringLiteral("INSERT INTO TfullText (codfulltext, coddocumento, "
                                              "uusize, uupdate) VALUES (2, ?, 1, '2024-01-01')"),
                               {d}, db::dbFailOnError);
    velmora::fulltext::MotoreFullText scrittore;
    ASSERT_EQ(scrittore.IniziaScrittura(MainDb::PathIndiceFullText, false), -1);
    script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
    voce("MnuAzzIndFullText")->trigger();
    script().verify();
    scrittore.Rilascia();
    EXPECT_EQ(script().last().buttons, ui::vbExclamation);
    EXPECT_NE(script().last().text, MainApi::Testo(99).arg(1));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TfullText")), 1);
}

TEST_F(ProgrammaAvviato, CommandsThatOnlyTellTheUser)
{
    MdiMain *main = avvia();
    // The mastering wizard with an empty pre-mastering list.
    script().answerMsgBox(ui::vbOK);
    main->MnuWizardMasterizzazione_Click();
    EXPECT_EQ(script().last().text, MainApi::Testo(912));
    // Save image while the explorer is active.
    script().answerMsgBox(ui::vbOK);
    main->MnuSalvaImmagine_Click();
    EXPECT_EQ(script().last().text, QStringLiteral("No picture to save!"));
    // Show all on an archive without documents: the wait box comes and goes.
    script().answerMsgBox(ui::vbOK);
    voce("MnuvisTutti")->trigger();
    EXPECT_EQ(script().last().text, QStringLiteral("No data found!"));
    EXPECT_EQ(script().last().buttons, ui::vbExclamation);
    EXPECT_EQ(ui::Forms::loadedInstance<Attesa>(), nullptr);
    // The mastering lists change the result mode only for their own time (their entries wait
    // for the result tree; the command is called as the tree will call it).
    script().answerMsgBox(ui::vbOK);
    main->MnuMostraM_Click();
    EXPECT_EQ(Generiche::ModoRisultati, 2);
    // Printer setup cancelled: nothing said.
    script().cancel();
    voce("MnuImposta")->trigger();
    EXPECT_EQ(script().last().kind, DialogKind::Printer);
    EXPECT_EQ(script().last().flags, 832);
    // No scanner on this workstation.
    if (senzaScanner_) {
        script().answerMsgBox(ui::vbOK);
        voce("mnuAcqNuova")->trigger();
        EXPECT_EQ(script().last().text, MainApi::Testo(792));
    }
    // The about box, modal, with the main window as owner.
    script().answerModal(QStringLiteral("frmAbout"), [](ui::FormBase &f) { f.Unload(); });
    voce("mnuAbout")->trigger();
}

TEST_F(ProgrammaAvviato, TheSearchCommandsShowTheDialogAndTheResultsAsGridOrTree)
{
    MdiMain *main = avvia();
    // The archive opening loaded the search dialog, hidden.
    auto *ricerca = ui::Forms::loadedInstance<FrmRicDoc>();
    ASSERT_NE(ricerca, nullptr);
    EXPECT_FALSE(ricerca->Visible());
    // F6 shows it modal.
    script().answerModal(QStringLiteral("FrmRicDoc"), [](ui::FormBase &f) {
        f.control<QPushButton>(QStringLiteral("CmdAnnulla"))->click();
    });
    voce("MnuRicDocumenti")->trigger();
    EXPECT_EQ(script().last().name, QStringLiteral("FrmRicDoc"));

    // Show all, as a grid (the toolbar's grid button), then as a tree (its tree button).
    MainDb::DbArchivio.Execute(
        QStringLiteral("INSERT INTO Tdocumenti (coddocumento, cdprop, tipoprop, sottocartella, "
                       "cdunita, cdautore, tipodocumento, titolo, dtdocumento) VALUES (7, '0', "
                       "'F', 0, 0, 0, 0, 'Unico', '20240101')"),
        {}, db::dbFailOnError);
    main->Toolbar1_Click(8);
    voce("MnuvisTutti")->trigger();
    const QList<ui::FormBase *> griglie = ui::Forms::findAll(QStringLiteral("FrmGrid"));
    ASSERT_EQ(griglie.size(), 1);
    auto *griglia = static_cast<FrmGrid *>(griglie.first());
    EXPECT_EQ(griglia->Righe(), 1);
    EXPECT_EQ(griglia->CodiceCorrente(), 7);
    EXPECT_EQ(ui::Forms::loadedInstance<Attesa>(), nullptr);
    main->Toolbar1_Click(9);
    EXPECT_EQ(Generiche::ModoRisultati, 1);
    voce("MnuvisTutti")->trigger();
    EXPECT_EQ(ui::Forms::findAll(QStringLiteral("FrmQueryTv")).size(), 1);
    EXPECT_EQ(ui::Forms::findAll(QStringLiteral("FrmGrid")).size(), 1);
}

TEST_F(ProgrammaAvviato, TheStartUpsExplorerClosesWithTheArchiveWhileItRunsNothingOfItsOwn)
{
    MdiMain *main = avvia();
    auto *explorer = ui::Forms::loadedInstance<FrmExplorer>();
    ASSERT_NE(explorer, nullptr);
    const auto inMezzo = [] { return Generiche::FinestreAttive(); };
    const auto rifiuto = [](ui::FormBase *f) {
        return MainApi::Testo(276) + QLatin1Char('\n') + f->Caption();
    };
    // The command refused at once with `atteso`, nothing asked, the explorer still open.
    const auto rifiutato = [&](const char *comando, const QString &atteso) {
        script().answerMsgBox(ui::vbOK);
        const qsizetype prima = script().shown().size();
        voce(comando)->trigger();
        ASSERT_EQ(script().shown().size(), prima + 1) << comando;
        EXPECT_EQ(script().last().text, atteso) << comando;
        EXPECT_EQ(ui::Forms::loadedInstance<FrmExplorer>(), explorer) << comando;
    };

    // Idle it holds nothing of the user's; at work (a run of its own lets the windows' events
    // through) it is in the way, and a command is refused before its question.
    EXPECT_TRUE(inMezzo().isEmpty());
    {
        const FrmExplorer::Lavoro lavoro(*explorer);
        EXPECT_EQ(inMezzo(), QList<ui::FormBase *>{explorer});
        rifiutato("MnuAzzIndFullText", rifiuto(explorer));
    }
    // The user's window in the way: the refusal, before the question, names it alone and closes
    // nothing.
    class Altra : public ui::Form
    {
    };
    auto *altra = ui::Forms::instance<Altra>();
    altra->setCaption(QStringLiteral("logo.jpg"));
    rifiutato("MnuRicostruzione", rifiuto(altra));
    ui::Forms::unload(altra);

    // What the user does in it (a click in the tree, a key in the list) and asking for it again
    // from the File menu leave it the start-up's: Utility > Compact asks, closes it and goes on.
    QTest::mouseClick(explorer->TreeView1->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(inMezzo().isEmpty()) << "after a click in the tree";
    QTest::keyClick(explorer->ListView1, Qt::Key_Down);
    main->MnuExplorer_Click();
    EXPECT_EQ(ui::Forms::loadedInstance<FrmExplorer>(), explorer);
    EXPECT_TRUE(inMezzo().isEmpty()) << "after a key and File > Explorer";
    script().answerMsgBox(ui::vbYes);
    const qsizetype mostrati = script().shown().size();
    voce("MnuRicostruzione")->trigger();
    ASSERT_EQ(script().shown().size(), mostrati + 1);
    EXPECT_TRUE(script().last().text.startsWith(MainApi::Testo(393)));
    EXPECT_EQ(ui::Forms::loadedInstance<FrmExplorer>(), nullptr);
    EXPECT_FALSE(MainDb::DbArchivio.isNothing());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // One the user opened from the File menu is the user's: every command that closes or
    // rewrites the archive is refused before it asks anything (or, for the move, before the
    // server is asked for).
    main->MnuExplorer_Click();
    explorer = ui::Forms::loadedInstance<FrmExplorer>();
    ASSERT_NE(explorer, nullptr);
    EXPECT_EQ(inMezzo(), QList<ui::FormBase *>{explorer});
    MainDb::DbAppoggio.Execute(QStringLiteral("INSERT INTO EXPORT (coddocumento) VALUES (1)"),
                               db::dbFailOnError);
    for (const char *comando :
         {"MnuAzzIndFullText", "MnuRicostruzione", "MnuSpostaServer", "MnuAzzeraProtocolli",
          "MnuWizardMasterizzazione", "MnuVolumi", "MnuRicDizionario", "MnuProgressivi"})
        rifiutato(comando, rifiuto(explorer));
    EXPECT_FALSE(MainDb::DbArchivio.isNothing());
}
