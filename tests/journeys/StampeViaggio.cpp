// Printouts: a print archive of the management suite imported, its data file chosen with Browse
// or its path typed, one printout shown in the text viewer from the explorer and found in.
//
// The import window's menu entry (Melvaris > Archiviazione stampe) is hidden at every start by
// design, and no other control of the program opens the window: the journey clicks the hidden
// entry, the one place where it leaves the user's roads.
#include "tests/journeys/ViaggioExplorer.h"

#include "printouts/FrmPraxo.h"
#include "printouts/FrmTrova.h"
#include "printouts/VistaTesto.h"
#include "printouts/frmBigFoot.h"
#include "printouts/tests/Registrazioni.h"

#include <QLineEdit>
#include <QPushButton>

using namespace viaggi;

namespace
{

class Stampe : public ViaggioExplorer
{
protected:
    // The print archive: a data file of two records, each naming its print file in a folder
    // beside it. Returns the data file's path.
    QString archivioStampe()
    {
        const QString archivio = percorso(QStringLiteral("USR/STORE"));
        QDir().mkpath(archivio + QStringLiteral("/dir1"));
        QByteArray dati;
        const struct {
            const char *titolo, *file, *testo;
        } stampe[] = {{"Fattura 12", "dir1/fattura12.txt",
                       "FATTURA N. 12\r\nCliente: Rossi\r\nTotale: 120,00\r\n\fPagina "
                       "2\r\nScadenza 30 giorni\r\n"},
                      {"Bolla 7", "dir1/bolla7.txt", "BOLLA DI CONSEGNA 7\r\n"}};
        for (const auto &s : stampe) {
            registrazioni::Riga r;
            r.titolo = s.titolo;
            r.percorso = s.file;
            r.codice = "C1";
            r.nome = "CLIENTE UNO";
            dati += registrazioni::record(r);
            QFile f(archivio + QLatin1Char('/') + QString::fromLatin1(s.file));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(s.testo);
        }
        const QString datiFile = archivio + QStringLiteral("/dati01");
        QFile f(datiFile);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dati);
        return datiFile;
    }

    // The import window from its hidden entry.
    FrmPraxo *finestraImporta()
    {
        passo("the hidden import entry",
              [&] { main_->Menu(QStringLiteral("MnuAcqLista"))->trigger(); });
        auto *importa = forma<FrmPraxo>();
        EXPECT_TRUE(importa && importa->Visible());
        return importa;
    }

    // The printout "Fattura 12" in the explorer (F5), in its client's folder's printouts'
    // subfolder, opened by a double click: the text viewer shows its file.
    frmBigFoot *apriFattura()
    {
        menu("MnuExplorer");
        EXPECT_NE(explorer(), nullptr);
        if (!explorer_)
            return nullptr;
        explorer_->TreeView1->expandAll();
        clicNodo(QStringLiteral("MELVARIS"));
        dettagli();
        QTreeWidgetItem *v = documento(QStringLiteral("Fattura 12"));
        EXPECT_NE(v, nullptr);
        if (!v)
            return nullptr;
        doppioClic(explorer_->ListView1->viewport(), punto(explorer_->ListView1, v),
                   QStringLiteral("double click on Fattura 12"));
        auto *viewer = dynamic_cast<frmBigFoot *>(main_->ActiveForm());
        EXPECT_NE(viewer, nullptr) << "the text viewer is not the active window";
        if (viewer) {
            EXPECT_EQ(viewer->Provenienza, QStringLiteral("PRAXO"));
            EXPECT_TRUE(viewer->File.endsWith(QStringLiteral("fattura12.txt")))
                << viewer->File.toStdString();
        }
        return viewer;
    }
};

} // namespace

TEST_P(Stampe, APrintArchiveImportedAndAPrintoutShownAndFoundIn)
{
    const QString datiFile = archivioStampe();
    avvia();
    ASSERT_NE(explorer(), nullptr);
    EXPECT_FALSE(main_->Menu(QStringLiteral("MnuMelvaris"))->isVisible()) << "hidden by design";

    // --- The import window, from its hidden entry; Sfoglia picks the data file, OK imports.
    auto *importa = finestraImporta();
    ASSERT_NE(importa, nullptr);
    script().answerOpen({datiFile});
    clicca(importa->CmdPercorso, QStringLiteral("Sfoglia"));
    script().verify();
    EXPECT_EQ(importa->TxtPercorso->text(), datiFile);
    // The import works on the archive alone: the explorer the start-up opened holds nothing of
    // the user's, so it closes rather than refuse, as for an archive switch.
    script().answerInput(QStringLiteral("Disco stampe")); // the new unit's name
    clicca(importa->CmdOk, QStringLiteral("import OK"));
    script().verify();
    EXPECT_EQ(forma<FrmExplorer>(), nullptr);
    explorer_ = nullptr;
    EXPECT_EQ(campo(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti WHERE provenienza = 'PRAXO'"))
                  .toInt(),
              2);

    // --- The printout in the explorer (F5): the client's folder, its printouts' subfolder.
    frmBigFoot *viewer = apriFattura();
    ASSERT_NE(viewer, nullptr);

    // --- Found in: the viewer's find, then find next.
    ASSERT_TRUE(viewer->mnuTrova->isVisible() && viewer->mnuTrova->isEnabled());
    passo("find", [&] { viewer->mnuTrova->trigger(); });
    auto *trova = forma<FrmTrova>();
    ASSERT_NE(trova, nullptr);
    ASSERT_TRUE(trova->Visible());
    passo("find: text", [&] { trova->TxtTrova->setText(QStringLiteral("Scadenza")); });
    clicca(trova->CmdTrovaSuccessivo, QStringLiteral("find: next"));
    EXPECT_EQ(viewer->StringaCercata, QStringLiteral("Scadenza"));
    EXPECT_GT(viewer->Foundpos, 0);
}

TEST_P(Stampe, ADataFilesPathTypedIntoTheImportWindowIsImportedAndItsPrintoutOpens)
{
    const QString datiFile = archivioStampe();
    avvia();
    ASSERT_NE(explorer(), nullptr);

    // --- The path typed into the box and the box left with Tab: the unit of the data file
    // shows as it does for a file chosen with Browse; OK imports.
    auto *importa = finestraImporta();
    ASSERT_NE(importa, nullptr);
    // The keys go where the window system hands them: to the focus of the active window.
    main_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(main_));
    clic(importa->TxtPercorso, importa->TxtPercorso->rect().center(), Qt::LeftButton,
         QStringLiteral("the path box"));
    ASSERT_TRUE(importa->TxtPercorso->hasFocus());
    passo("the path typed", [&] {
        for (const QChar c : datiFile)
            QTest::keyClick(main_->windowHandle(), c.toLatin1());
    });
    passo("Tab out of the path box", [&] { QTest::keyClick(main_->windowHandle(), Qt::Key_Tab); });
    EXPECT_EQ(importa->TxtPercorso->text(), datiFile);
    EXPECT_FALSE(importa->LblDsUnita->text().isEmpty());
    EXPECT_FALSE(importa->LblDsTipoDrv->text().isEmpty());
    script().answerInput(QStringLiteral("Disco stampe")); // the new unit's name
    clicca(importa->CmdOk, QStringLiteral("import OK"));
    script().verify();
    EXPECT_EQ(forma<FrmPraxo>(), nullptr);
    EXPECT_EQ(forma<FrmExplorer>(), nullptr);
    explorer_ = nullptr;

    // --- The printout opens from the explorer: the stored folder is the data file's.
    frmBigFoot *viewer = apriFattura();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(QFileInfo(viewer->File).canonicalFilePath(),
              QFileInfo(QFileInfo(datiFile).path() + QStringLiteral("/dir1/fattura12.txt"))
                  .canonicalFilePath());
}

INSTANTIATE_TEST_SUITE_P(Lingue, Stampe, lingueEMotori(), nomeLingua);
