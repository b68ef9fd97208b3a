// CD mastering: documents of a result tree put on the pre-mastering list from the tree's pop-up,
// the list shown and a document taken off it again, the burnt documents' commands of the
// mastering menu, and mastering runs from the menu; a document indexed, burnt and deleted leaves
// no row of the full-text index behind, even while another workstation writes the index. In one run
// the wizard is a stand-in that answers as the journey chose, given to the program through
// $VELMORA_WIZARD; in the other the wizard is the program folder's own, its window driven by its
// controls' names (the tests' window driver), and the program is left afterwards. The engine is the
// real one.
#include "tests/journeys/FileProva.h"
#include "tests/journeys/ViaggioExplorer.h"

#include "access/StatoAccesso.h"
#include "database/DbFullTextCatalog.h"
#include "mastering/scambio/FileScambio.h"
#include "platform/fulltext/MotoreFullText.h"
#include "search/FrmQueryTv.h"

#include <QMdiArea>
#include <QProcess>

#include <QTreeWidgetItemIterator>

using namespace viaggi;

namespace
{

class Masterizzazione : public ViaggioExplorer
{
protected:
    // The result tree now active, expanded, and its first document node (the first titled
    // `titolo` when one is given).
    QTreeWidgetItem *primoDocumento(FrmQueryTv *&a, const QString &titolo = QString())
    {
        a = dynamic_cast<FrmQueryTv *>(main_->ActiveForm());
        EXPECT_NE(a, nullptr) << "no result tree";
        if (!a)
            return nullptr;
        passo(QStringLiteral("tree expanded"), [&] { a->Tree->expandAll(); });
        for (QTreeWidgetItemIterator it(a->Tree); *it; ++it)
            if (FrmQueryTv::Chiave(*it).startsWith(QLatin1Char('D')) &&
                (titolo.isEmpty() || (*it)->text(0).trimmed() == titolo))
                return *it;
        return nullptr;
    }
    // A right click on a node of the tree, choosing `voce` in its pop-up.
    void dalPopup(FrmQueryTv *a, QTreeWidgetItem *n, const char *voce)
    {
        a->Tree->scrollToItem(n);
        clic(a->Tree->viewport(), punto(a->Tree, n), Qt::LeftButton, QStringLiteral("node"));
        scegli(voce);
        clic(a->Tree->viewport(), punto(a->Tree, n), Qt::RightButton, QStringLiteral("pop-up"));
        scelto(voce);
    }
    // Two documents archived from the explorer, all of them shown as a result tree (its
    // toolbar button, then every document), and the first one put on the pre-mastering list from
    // the tree's pop-up. Its key; `a` is the tree.
    QString unoNellElenco(FrmQueryTv *&a)
    {
        const QStringList file = creaCartellaMista(percorso(QStringLiteral("documenti")));
        avvia();
        // What the run would show in another program is not opened: no test starts one.
        Accesso::strade().ShellExecute = [](const QString &, const QString &) { return 42; };
        Accesso::strade().Avvia = [](const QString &, const QStringList &) { return true; };
        EXPECT_NE(explorer(), nullptr);
        nuovaCartella(QStringLiteral("Clienti"));
        archivia(QStringLiteral("Clienti"), {file.at(0), file.at(1)},
                 QStringLiteral("Disco locale"));
        pulsante(9);
        menu("MnuvisTutti");
        QTreeWidgetItem *n = primoDocumento(a, QFileInfo(file.at(0)).completeBaseName());
        EXPECT_NE(n, nullptr);
        if (!n)
            return QString();
        const QString chiave = FrmQueryTv::Chiave(n);
        dalPopup(a, n, "mnuMasterizza2");
        script().verify();
        return chiave;
    }
    int nellElenco()
    {
        db::Recordset rs = MainDb::DbAppoggio.OpenRecordset(
            QStringLiteral("SELECT COUNT(*) FROM EXPORT"), {}, db::dbOpenSnapshot);
        return rs.value(0).toInt();
    }
};

} // namespace

TEST_P(Masterizzazione, ADocumentPutOnTheListAndTakenOffAndTheBurntDocumentsCommands)
{
    FrmQueryTv *a = nullptr;
    const QString chiave = unoNellElenco(a);
    ASSERT_FALSE(chiave.isEmpty());
    EXPECT_EQ(nellElenco(), 1);

    // The list in its own tree; the document taken off it.
    menu("MnuMostraM");
    FrmQueryTv *elenco = nullptr;
    QTreeWidgetItem *n = primoDocumento(elenco);
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(elenco->PerCdrom);
    EXPECT_EQ(FrmQueryTv::Chiave(n), chiave);
    dalPopup(elenco, n, "mnuEliminaM");
    script().verify();
    EXPECT_EQ(nellElenco(), 0);
    EXPECT_EQ(elenco->Nodo(chiave), nullptr);

    // Nothing is burnt yet: both commands ask, then say so.
    for (const char *voce : {"MnuAnnullaFlag", "mnuEliminaMast"}) {
        script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
        menu(voce);
        script().verify();
        EXPECT_EQ(script().last().text, testo(420)) << voce;
    }
}

TEST_P(Masterizzazione, AMasteringRunFromTheMenuWritesAVolumeFolderAndOpensThePhase)
{
    const QString cd = percorso(QStringLiteral("cd"));
    QDir().mkpath(cd);
    // The wizard's answers: volume folders into "cd", mode 1.
    const QString wizard = percorso(QStringLiteral("wizard.sh"));
    QFile w(wizard);
    ASSERT_TRUE(w.open(QIODevice::WriteOnly));
    w.write("#!/bin/sh\nprintf '%s;1,cartelle,700\\r\\n' '" + QFile::encodeName(cd) +
            "' > \"$VELMORA_DATA_HOME/passa.log\"\n");
    w.close();
    w.setPermissions(w.permissions() | QFileDevice::ExeOwner);
    qputenv("VELMORA_WIZARD", QFile::encodeName(wizard));

    FrmQueryTv *a = nullptr;
    const std::int32_t codice = unoNellElenco(a).mid(1).toInt();
    ASSERT_GT(codice, 0);
    ASSERT_EQ(nellElenco(), 1);
    // The folder's documents in the full-text index, from the explorer.
    clicNodo(QStringLiteral("Clienti"));
    dettagli();
    clicDocumento(QStringLiteral("appunti"));
    tasto(explorer_->ListView1, Qt::Key_A, QStringLiteral("select all"), Qt::ControlModifier);
    premi("INDEXDOC");
    script().verify();
    ASSERT_EQ(
        campo(QStringLiteral("SELECT COUNT(*) FROM TfullText WHERE coddocumento = ?"), {codice})
            .toInt(),
        1);

    // The run holds the archive alone: the user closes the windows first, then asks.
    passo(QStringLiteral("windows closed"), [&] { main_->mdiArea()->closeAllSubWindows(); });
    script().answerMsgBox(ui::vbYes);
    menu("MnuWizardMasterizzazione");
    script().verify();
    qunsetenv("VELMORA_WIZARD");
    const QString domanda = script().shown().last().text;
    EXPECT_EQ(domanda, testo(1026) + QStringLiteral(" 1\n") + testo(1043));
    EXPECT_EQ(domanda.section(QLatin1Char('\n'), 0, 0),
              lingua() == Inglese ? QStringLiteral("Documents to write on CD-ROM are: 1")
                                  : QStringLiteral("I documenti da premasterizzare sono 1"));

    const QStringList volumi = QDir(cd).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(volumi.size(), 1);
    const QString volume = cd + QLatin1Char('/') + volumi.first();
    EXPECT_TRUE(QFileInfo(volume + QStringLiteral("/import.txt")).isFile());
    EXPECT_TRUE(QFileInfo(volume + QStringLiteral("/VOLUME.MDB")).isFile());
    EXPECT_EQ(nellElenco(), 0);
    db::Recordset rs = MainDb::DbArchivio.OpenRecordset(
        QStringLiteral("SELECT masterizzato FROM Tdocumenti WHERE coddocumento = ?"),
        QVariantList{codice}, db::dbOpenSnapshot);
    EXPECT_EQ(rs.value(0).toString(), QStringLiteral("M"));
    rs.Close();
    EXPECT_TRUE(Generiche::FaseMasterizzazioneAperta);
    EXPECT_FALSE(MainDb::DbArchivio.Exclusive());

    // The burnt document deleted from the mastering menu while another workstation writes the
    // full-text index: its row of the index's table goes with the document all the same.
    velmora::fulltext::MotoreFullText altra;
    altra.Collega(MainDb::CatalogoFullText());
    ASSERT_EQ(altra.IniziaScrittura(MainDb::PathIndiceFullText, false), -1);
    script().answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
    menu("mnuEliminaMast");
    script().verify();
    altra.FineScrittura();
    altra.Rilascia();
    EXPECT_EQ(
        campo(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti WHERE coddocumento = ?"), {codice})
            .toInt(),
        0);
    EXPECT_EQ(
        campo(QStringLiteral("SELECT COUNT(*) FROM TfullText WHERE coddocumento = ?"), {codice})
            .toInt(),
        0);
}

TEST_P(Masterizzazione, TheRealWizardWritesAnImageAndTheProgramEndsAfterTheRun)
{
    const QString immagini = percorso(QStringLiteral("immagini"));
    QDir().mkpath(immagini);
    FrmQueryTv *a = nullptr;
    const std::int32_t codice = unoNellElenco(a).mid(1).toInt();
    ASSERT_GT(codice, 0);

    // The wizard of the program folder, its window driven by its controls' names: ISO images,
    // into the folder typed (Next waits for it), on CDs, and the mastering phase.
    const QByteArray righe = "program WIZARD.EXE\n"
                             "title OptImmagini " +
                             testo(899).toUtf8() +
                             "\n"
                             "click OptImmagini\n"
                             "click CmdAvanti\n"
                             "disabled CmdAvanti\n"
                             "type TxtDestinazione " +
                             immagini.toUtf8() +
                             "\n"
                             "click CmdAvanti\n"
                             "click OptCD\n"
                             "click CmdAvanti\n"
                             "enabled OptModo1\n"
                             "click CmdFine\n";
    const QString guida = guidaFinestre(QStringLiteral("wizard.guida"), righe);
    ASSERT_FALSE(guida.isEmpty());
    passo(QStringLiteral("windows closed"), [&] { main_->mdiArea()->closeAllSubWindows(); });
    script().answerMsgBox(ui::vbYes);
    menu("MnuWizardMasterizzazione");
    lasciaGuida();
    script().verify();
    QFile rapporto(guida + QStringLiteral(".report"));
    ASSERT_TRUE(rapporto.open(QIODevice::ReadOnly)) << "the wizard was not driven";
    const QString fatto = QString::fromUtf8(rapporto.readAll());
    EXPECT_TRUE(fatto.endsWith(QStringLiteral("ok click CmdFine\ndone\n"))) << fatto.toStdString();

    // The answers the wizard left in the data root, and what the run made of them.
    QFile passa(
        QDir(qEnvironmentVariable("VELMORA_DATA_HOME")).filePath(QStringLiteral("passa.log")));
    ASSERT_TRUE(passa.open(QIODevice::ReadOnly));
    const Master::Passa risposte = Master::LeggiPassa(passa.readAll());
    EXPECT_EQ(risposte.destinazione, immagini);
    EXPECT_EQ(risposte.uscita, Master::Uscita::Immagini);
    EXPECT_EQ(risposte.modo, 1);
    const QStringList iso = QDir(immagini).entryList({QStringLiteral("*.iso")}, QDir::Files);
    ASSERT_EQ(iso.size(), 1);
    QProcess x;
    x.start(QStringLiteral("xorriso"),
            {QStringLiteral("-indev"),
             QStringLiteral("stdio:") + immagini + QLatin1Char('/') + iso.first(),
             QStringLiteral("-find"), QStringLiteral("/"), QStringLiteral("-type"),
             QStringLiteral("f")});
    ASSERT_TRUE(x.waitForFinished(-1));
    const QString contenuto = QString::fromLocal8Bit(x.readAllStandardOutput());
    EXPECT_TRUE(contenuto.contains(QStringLiteral("/VOLUME.MDB"))) << contenuto.toStdString();
    EXPECT_TRUE(contenuto.contains(QStringLiteral("/import.txt"))) << contenuto.toStdString();
    EXPECT_EQ(nellElenco(), 0);
    EXPECT_EQ(campo(QStringLiteral("SELECT masterizzato FROM Tdocumenti WHERE coddocumento = ?"),
                    {codice})
                  .toString(),
              QStringLiteral("M"));
    EXPECT_TRUE(Generiche::FaseMasterizzazioneAperta);

    // The main window holds no window; the user leaves with Ctrl+Q, and the program ends as it
    // should (the run's progress window, shown in the empty main window, had its focus).
    EXPECT_TRUE(main_->mdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(esci(true), 0);
}

INSTANTIATE_TEST_SUITE_P(Lingue, Masterizzazione, lingueEMotori(), nomeLingua);
