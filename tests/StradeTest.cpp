// The roads between the subsystems in the started program: after start-up every road is
// installed; a document opened through document access reaches the other subsystem's real window;
// a road left uninstalled is an error the user sees.
#include "shell/tests/FinestraPrincipaleFixture.h"

#include "access/MainApi.h"
#include "access/StatoAccesso.h"
#include "common/FinestreAperte.h"
#include "common/Strada.h"
#include "explorer/FrmExplorer.h"
#include "imaging/LEAD.h"
#include "imaging/Viewer.h"
#include "imaging/tests/ImmaginiProva.h"
#include "intake/FrmAcqEsterno.h"
#include "platform/db/Servers.h"
#include "platform/system/Volumes.h"
#include "printouts/VistaTesto.h"
#include "printouts/frmBigFoot.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace finestra_principale_test;

namespace
{

// Each test runs the started program with a temporary folder standing in as its only volume and
// registered in the archive as unit 77. Tests put a file in that folder, add a Tdocumenti row that
// points to it and open it through MainApi, or go through a road or the archiving window directly.
// They then check the real window, list or message that results, while the script supplies the
// answers to dialogs.
class Strade : public ProgrammaAvviato
{
protected:
    // The order matters: the volume provider is in place before avvia() starts the program, and
    // the unit's row can be inserted only once start-up has opened the archive.
    void SetUp() override
    {
        ProgrammaAvviato::SetUp();
        ASSERT_TRUE(unita_.isValid());
        const QString f = unita_.path();
        // The lambda holds its own copy of the path, so it doesn't refer back to the fixture.
        velmora::system::setVolumeProvider([f] {
            return QList<velmora::system::Volume>{{f,
                                                   f,
                                                   {},
                                                   QStringLiteral(" "),
                                                   QStringLiteral("ext4"),
                                                   QStringLiteral("/dev/sda1"),
                                                   velmora::system::DriveFixed}};
        });
        avvia();
        ASSERT_FALSE(MainDb::DbArchivio.isNothing());
        MainDb::DbArchivio.Execute(
            QStringLiteral("INSERT INTO Tdevice (cdunita, unita, label, tipo, provenienza, "
                           "descrizione) VALUES (?, ?, ' ', '', 'A', 'disco')"),
            {kUnita, f});
    }

    // The program is shut down while its volume is still there; only then is the provider emptied,
    // so that later tests don't inherit this one.
    void TearDown() override
    {
        ProgrammaAvviato::TearDown();
        velmora::system::setVolumeProvider({});
    }

    // A document of the test's unit stored at `path` inside it, with its provenance.
    static std::int32_t documento(const QString &path, const QString &provenienza,
                                  const QString &titolo)
    {
        // The next free code is the highest one plus one: 12 gives 13, and an empty table gives 1
        // because COALESCE turns the null maximum into 0. Only the row is made here; the file has
        // to be written separately.
        const std::int32_t codice =
            conta(QStringLiteral("SELECT COALESCE(MAX(coddocumento), 0) FROM Tdocumenti")) + 1;
        MainDb::DbArchivio.Execute(
            QStringLiteral("INSERT INTO Tdocumenti (coddocumento, cdunita, path, provenienza, "
                           "titolo, dtultlettura) VALUES (?, ?, ?, ?, ?, '00000000')"),
            {codice, kUnita, path, provenienza, titolo});
        return codice;
    }

    // Writes a file of the test's unit.
    QString scrivi(const QString &path, const QByteArray &dati) const
    {
        const QString pieno = unita_.filePath(path);
        // QFile doesn't create missing folders, so they are made first. EXPECT is used because
        // ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(QDir().mkpath(QFileInfo(pieno).path()));
        QFile f(pieno);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dati);
        // The file is closed, and its data flushed, when f goes out of scope on return.
        return pieno;
    }

    // The Tdevice row and the documents' rows must carry the same number, since it ties a
    // document's relative path to the temporary folder.
    static constexpr int kUnita = 77;
    QTemporaryDir unita_;
};

TEST_F(Strade, AScannedDocumentOpenedForEditingShowsItsPagesInAnImageWindow)
{
    const QString file = unita_.filePath(QStringLiteral("scansioni/tre.tif"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    ASSERT_TRUE(immagini_prova::tiffTrePagine(file));
    std::int32_t codice =
        documento(QStringLiteral("scansioni/tre.tif"), QStringLiteral("SCANN"), "Fattura scansita");

    // Messages from start-up are dropped, so the empty list checked at the end speaks only of this
    // opening.
    script().clear();
    ASSERT_TRUE(MainApi::AccediDocumento(codice, QStringLiteral("V")));
    Viewer *v = LEAD::FinestraAttiva();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Caption(), QStringLiteral("Fattura scansita"));
    EXPECT_EQ(v->Filename, file);
    EXPECT_EQ(v->MultiPage, 3);
    EXPECT_EQ(v->CurPagina, 1);
    EXPECT_EQ(v->immagine().BitmapWidth(), 200);
    EXPECT_TRUE(script().shown().isEmpty());
}

TEST_F(Strade, AfterStartUpEveryRoadIsInstalled)
{
    QStringList nomi;
    for (const StradaBase *s : StradaBase::tutte()) {
        nomi << s->nome();
        EXPECT_TRUE(s->installata()) << qPrintable(s->nome());
    }
    // The roads of every subsystem that calls one are there, each once.
    for (const char *nome :
         {"Accesso::ApriImmagine", "Accesso::Anteprima", "Accesso::ApriTestoStampa",
          "intake::SalvaThumbnail", "Generiche::DialogoPassword", "Ricerca::ApriAvanzamento",
          "Ricerca::Informazioni", "intake::RitornoExplorer", "MainDb::Messaggio", "MainDb::Errore",
          "MainDb::Testo", "MainDb::Cartella"})
        EXPECT_EQ(nomi.count(QString::fromLatin1(nome)), 1) << nome;
    // The database layer reaches only the servers this user accepted: the program's check is
    // in place.
    const db::ServerCheck controllo = db::SetServerCheck({});
    // SetServerCheck returns the check it replaces, so installing an empty one is the way to read
    // the current one, which must then be put back.
    EXPECT_TRUE(bool(controllo));
    db::SetServerCheck(controllo);
}

TEST_F(Strade, ARoadLeftUninstalledIsAnErrorTheUserSees)
{
    const QString file = unita_.filePath(QStringLiteral("s.tif"));
    ASSERT_TRUE(immagini_prova::tiffTrePagine(file));
    std::int32_t codice = documento(QStringLiteral("s.tif"), QStringLiteral("SCANN"), "Scansione");
    // The file and its row are valid, so the removed road is what makes the opening fail. The
    // message must name that road.
    Accesso::strade().ApriImmagine.disinstalla();
    script().clear();
    script().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(MainApi::AccediDocumento(codice, QStringLiteral("V")));
    EXPECT_TRUE(script().last().text.contains(QStringLiteral("Accesso::ApriImmagine")))
        << qPrintable(script().last().text);
    EXPECT_EQ(LEAD::FinestraAttiva(), nullptr);
}

TEST_F(Strade, APrintoutIsShownInANewTextViewer)
{
    const QString pieno = scrivi(QStringLiteral("stampe/s.txt"), "pagina uno\r\n\fpagina due");
    std::int32_t codice =
        documento(QStringLiteral("stampe/s.txt"), QStringLiteral("PRAXO"), "Stampa");
    // Windows may already be open after start-up, so the new viewer is found as the one key that
    // wasn't there before.
    const QStringList prima = Generiche::FinestreAperte.keys();
    EXPECT_TRUE(MainApi::AccediDocumento(codice, QStringLiteral("W")));
    QStringList chiavi = Generiche::FinestreAperte.keys();
    for (const QString &k : prima)
        chiavi.removeOne(k);
    ASSERT_EQ(chiavi.size(), 1);
    auto *v = dynamic_cast<frmBigFoot *>(Generiche::FinestreAperte.value(chiavi.front()));
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(chiavi.front().startsWith(QLatin1Char('T')));
    EXPECT_EQ(v->File, pieno);
    EXPECT_EQ(v->Provenienza, QStringLiteral("PRAXO"));
    EXPECT_TRUE(v->Visible());
    // The carriage return and line feed become one line break and the form feed another, which
    // leaves an empty line between the two pages.
    EXPECT_EQ(v->TxtFile->toPlainText(), QStringLiteral("pagina uno\n\npagina due"));
    // The viewer is unloaded before the failing call, so that the open windows can be compared
    // with the initial list. Equality then shows both that this viewer is gone and that the
    // unreadable file added none.
    ui::Forms::unload(v);

    // A file that cannot be read leaves no viewer behind and goes back to the caller.
    EXPECT_THROW(Accesso::strade().ApriTestoStampa(unita_.filePath(QStringLiteral("manca.txt")),
                                                   QStringLiteral("PRAXO"), {}),
                 std::runtime_error);
    QStringList dopo = Generiche::FinestreAperte.keys();
    EXPECT_EQ(dopo, prima);
}

} // namespace

TEST_F(Strade, TheArchivingWindowAnswersTheExplorerThatHandedItAFile)
{
    const QString file = scrivi(QStringLiteral("lettere/nuova.txt"), "una lettera\n");
    // The explorer must already be loaded by start-up; loadedInstance is checked for null before
    // the window is used.
    FrmExplorer *e = ui::Forms::loadedInstance<FrmExplorer>();
    ASSERT_NE(e, nullptr);
    const int prima = e->ListView1->topLevelItemCount();
    FrmAcqEsterno *a = ui::Forms::instance<FrmAcqEsterno>();
    // The explorer passes itself along with the file, which lets the archiving window report the
    // new document back to it.
    a->AcqDaExplorer(e, file, QStringLiteral("DEFAULT"), QStringLiteral("DEFAULT"));
    a->TxtTitolo->setText(QStringLiteral("Lettera nuova"));
    a->TxtAutore->clear();
    script().clear();
    script().answerInput(QStringLiteral("disco delle lettere")); // the unit's description
    a->CmdOk->click();
    script().verify();
    // conta returns the number the query yields, so here it fetches the document's code rather
    // than a count.
    const std::int32_t codice =
        conta(QStringLiteral("SELECT coddocumento FROM Tdocumenti WHERE titolo = 'Lettera nuova'"));
    ASSERT_GT(codice, 0);
    // One more row shows that the list grew, and the lookup by code shows that the added row is
    // this document.
    EXPECT_EQ(e->ListView1->topLevelItemCount(), prima + 1);
    EXPECT_NE(e->VoceDocumento(codice), nullptr) << "the explorer lists the new document";
}
