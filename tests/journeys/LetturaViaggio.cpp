// What a user reads and sets. The explorer as the program opens it (filling the main window,
// with the window of archived documents the settings ask for), its large icons with long titles,
// a result tree and the pre-mastering list wide enough for their status lines and showing the
// catalogue's texts as they are stored, a document of the tree dragged onto a folder and linked
// there, and the full-text indexing of a selection: its status line while it examines the
// documents and the report it offers, named for what it is. The settings form: the archive list
// renames in place but never edits a folder, a new archive over an existing one asks for the
// folder's name in the program's language, the register switched on numbers by the first kind.
// The register window: a date box that refused a date gives the reset text back selected, and
// the numbers not used over the whole archive count every series.
#include "tests/journeys/FileProva.h"
#include "tests/journeys/ViaggioExplorer.h"

#include "access/FrmPercorso.h"
#include "intake/FrmStory.h"
#include "printouts/VistaTesto.h"
#include "printouts/frmBigFoot.h"
#include "protocol/CaselleRegistro.h"
#include "protocol/FrmDatiAggiuntivi.h"
#include "protocol/ModDatiAgg.h"
#include "search/FrmQueryTv.h"
#include "search/FrmRicDoc.h"

#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTabBar>
#include <QToolTip>

#include <memory>

using namespace viaggi;

namespace
{

class Lettura : public ViaggioExplorer
{
protected:
    // The keyboard and the boxes that edit in place work in the active window: the window
    // system makes the main window active when the user clicks into it.
    void attiva()
    {
        passo(QStringLiteral("the main window active"), [&] {
            main_->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(main_));
        });
    }

    // A result tree reads whole: its status line on one line, its caption in its title bar.
    static void leggibile(FrmQueryTv *a)
    {
        const QString stato = a->PnlStatus->text();
        EXPECT_LE(a->PnlStatus->fontMetrics().horizontalAdvance(stato),
                  a->PnlStatus->contentsRect().width())
            << "status line cut or wrapped: " << stato.toStdString();
        QFont titolo = QApplication::font("QMdiSubWindowTitleBar");
        titolo.setBold(true);
        EXPECT_LT(QFontMetrics(titolo).horizontalAdvance(a->Caption()),
                  a->outerWindow()->width() -
                      3 * a->outerWindow()->style()->pixelMetric(QStyle::PM_TitleBarButtonSize))
            << "caption cut: " << a->Caption().toStdString();
    }

    // The nodes of a tree under `padre` (the root when null), by their text as shown.
    static QTreeWidgetItem *figlio(QTreeWidget *t, QTreeWidgetItem *padre, const QString &testo)
    {
        const int n = padre ? padre->childCount() : t->topLevelItemCount();
        for (int i = 0; i < n; ++i) {
            QTreeWidgetItem *c = padre ? padre->child(i) : t->topLevelItem(i);
            if (c->text(0) == testo)
                return c;
        }
        return nullptr;
    }
};

} // namespace

TEST_P(Lettura, TheExplorerFillsTheWindowAndTreesAndReportsReadWhole)
{
    const QString cartella = percorso(QStringLiteral("documenti")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(cartella));
    const QString zero = cartella + QStringLiteral("007.txt");
    const QString lungo =
        cartella + QStringLiteral("Contratto di locazione degli uffici di via Roma.txt");
    const QString lettera = cartella + QStringLiteral("lettera.txt");
    ASSERT_TRUE(creaTesto(zero, "Codice della pratica\n"));
    ASSERT_TRUE(creaTesto(lungo, "Locazione\n"));
    ASSERT_TRUE(creaTesto(lettera, "Gentile cliente\n"));
    // The window of archived documents, asked for in the settings.
    ASSERT_TRUE(registry::saveSetting(QStringLiteral("Opzioni"), QStringLiteral("ListaDoc"),
                                      QStringLiteral("SI")));
    avvia();
    ASSERT_NE(explorer(), nullptr);

    // --- At start the explorer fills the main window's area, and the window of archived
    // documents stands above it.
    EXPECT_EQ(explorer_->outerWindow()->geometry(), main_->mdiArea()->viewport()->rect());
    auto *storia = forma<FrmStory>();
    ASSERT_NE(storia, nullptr) << "no window of archived documents";
    EXPECT_TRUE(storia->isVisible());
    EXPECT_EQ(storia->Caption(), testo(247));

    // --- A folder with a subfolder named after a year; a title of digits and a long one in it.
    nuovaCartella(QStringLiteral("Archivio storico"));
    nuovaCartella(QStringLiteral("Raccolta"));
    clicNodo(QStringLiteral("Archivio storico"));
    script().answerInput(QStringLiteral("2023"));
    scegli("MnuNuovaSCartella");
    clicNodo(QStringLiteral("Archivio storico"), Qt::RightButton);
    scelto("MnuNuovaSCartella");
    script().verify();
    ASSERT_NE(nodo(QStringLiteral("2023")), nullptr);
    archivia(QStringLiteral("2023"), {zero, lungo}, QStringLiteral("Disco locale"));

    // --- Large icons: the long title is cut in the middle, and shows whole as the tip.
    if (explorer_->ModoCorrente() != VistaIconeGrandi)
        premi("LGICON");
    QListView *icone = explorer_->IconeView1;
    const QString titoloLungo = QFileInfo(lungo).completeBaseName();
    QModelIndex indice;
    for (int r = 0; r < icone->model()->rowCount(); ++r)
        if (icone->model()->index(r, 0).data().toString() == titoloLungo)
            indice = icone->model()->index(r, 0);
    ASSERT_TRUE(indice.isValid());
    EXPECT_EQ(icone->textElideMode(), Qt::ElideMiddle);
    EXPECT_FALSE(icone->wordWrap());
    passo(QStringLiteral("the pointer rests on the long title"), [&] {
        const QPoint p = icone->visualRect(indice).center();
        QHelpEvent aiuto(QEvent::ToolTip, p, icone->viewport()->mapToGlobal(p));
        QApplication::sendEvent(icone->viewport(), &aiuto);
    });
    EXPECT_EQ(QToolTip::text(), titoloLungo);
    QToolTip::hideText();

    // --- The folder's documents in a result tree: wide enough to read, the texts as stored.
    pulsante(9);
    auto *a = dynamic_cast<FrmQueryTv *>(cercaCartella(QStringLiteral("Archivio storico")));
    ASSERT_NE(a, nullptr) << "no result tree";
    leggibile(a);
    passo(QStringLiteral("tree expanded"), [&] { a->Tree->expandAll(); });
    QTreeWidgetItem *gruppo =
        figlio(a->Tree, a->Tree->topLevelItem(0), QStringLiteral("Archivio storico"));
    ASSERT_NE(gruppo, nullptr);
    QTreeWidgetItem *anno = figlio(a->Tree, gruppo, QStringLiteral("2023"));
    ASSERT_NE(anno, nullptr) << "the subfolder is not shown as it is named";
    ASSERT_EQ(anno->childCount(), 1); // one document type
    QTreeWidgetItem *documento = figlio(a->Tree, anno->child(0), QStringLiteral("007"));
    ASSERT_NE(documento, nullptr) << "the title is not shown as it is stored";

    // --- That document dragged onto the other folder: linked there. The offscreen platform ends
    // every drag at once, so the drop is delivered as the window system would.
    const std::int32_t codice = FrmQueryTv::Chiave(documento).mid(1).toInt();
    {
        a->Tree->scrollToItem(documento);
        std::unique_ptr<QMimeData> dati;
        passo(QStringLiteral("drag 007"), [&] {
            premiEMuovi(a->Tree, documento);
            dati.reset(a->DatiTrascinamento());
        });
        ASSERT_NE(dati, nullptr);
        QTreeWidgetItem *raccolta = nodo(QStringLiteral("Raccolta"));
        ASSERT_NE(raccolta, nullptr);
        passo(QStringLiteral("drop 007 on Raccolta"), [&] { lascia(*dati, raccolta); });
        script().verify();
    }
    EXPECT_EQ(
        campo(QStringLiteral("SELECT COUNT(*) FROM TLink WHERE cdpadre = ?"), {codice}).toInt(), 1);
    // Every document linked: no message; the list reloaded on the folder takes the focus, so the
    // explorer comes to the front with the linked copy in view.
    EXPECT_EQ(main_->ActiveForm(), explorer_);
    EXPECT_EQ(explorer_->NodoSelezionato(), nodo(QStringLiteral("Raccolta")));
    EXPECT_NE(ViaggioExplorer::documento(QStringLiteral("Collegamento a 007")), nullptr);

    // --- The document on the pre-mastering list, then the list: as wide as its status line.
    a->Tree->scrollToItem(documento);
    clic(a->Tree->viewport(), punto(a->Tree, documento), Qt::LeftButton, QStringLiteral("007"));
    scegli("mnuMasterizza2");
    clic(a->Tree->viewport(), punto(a->Tree, documento), Qt::RightButton,
         QStringLiteral("pop-up of 007"));
    scelto("mnuMasterizza2");
    script().verify();
    menu("MnuMostraM");
    auto *elenco = dynamic_cast<FrmQueryTv *>(main_->ActiveForm());
    ASSERT_NE(elenco, nullptr) << "no pre-mastering list";
    EXPECT_TRUE(elenco->PerCdrom);
    leggibile(elenco);

    // --- Full-text indexing of the other folder's two documents: the link is refused with a
    // line, the letter's file is gone. While the letter is examined the status line names it;
    // the report offered at the end is named for what it is.
    archivia(QStringLiteral("Raccolta"), {lettera}, QString());
    ASSERT_TRUE(QFile::remove(lettera));
    dettagli();
    ASSERT_EQ(explorer_->ListView1->topLevelItemCount(), 2);
    clicDocumento(QStringLiteral("lettera"));
    tasto(explorer_->ListView1, Qt::Key_A, QStringLiteral("select all"), Qt::ControlModifier);
    QString statoEsame;
    script().answerMsgBox(ui::vbOK); // the letter's file is not found
    modale<FrmPercorso>("FrmPercorso", [&](FrmPercorso &p) {
        statoEsame = explorer_->Pannello1->text();
        p.CmdAnnulla->click();
    });
    script().answerMsgBox(ui::vbYes); // the report, shown
    premi("INDEXDOC");
    script().verify();
    EXPECT_EQ(statoEsame, testo(940) + QStringLiteral(" lettera ") + testo(939));
    EXPECT_TRUE(explorer_->Pannello1->text().isEmpty());
    auto *rapporto = dynamic_cast<frmBigFoot *>(main_->ActiveForm());
    ASSERT_NE(rapporto, nullptr) << "no report";
    EXPECT_EQ(rapporto->Caption(), testo(762) + QStringLiteral(" - Noindicizzati"));
    EXPECT_TRUE(rapporto->TxtFile->toPlainText().contains(testo(941)));

    // --- The explorer closed takes the window of archived documents with it.
    passo(QStringLiteral("close the explorer"), [&] { explorer_->outerWindow()->close(); });
    EXPECT_EQ(forma<FrmStory>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Lingue, Lettura, lingueEMotori(), nomeLingua);

namespace
{

class LetturaImpostazioni : public Lettura
{
};

class LetturaRegistro : public Lettura
{
};

} // namespace

TEST_P(LetturaImpostazioni, TheArchiveListKeepsItsFoldersAndTheRegisterSwitchesOnWithAKind)
{
    avvia();
    ASSERT_NE(main_, nullptr);
    menu("MnuImpGenerali");
    auto *f = forma<FrmImpostazioni>();
    ASSERT_NE(f, nullptr);
    passo("archives tab", [&] { f->TabOpzioni->setCurrentIndex(0); });
    QTreeWidget *l = f->ListView1;
    ASSERT_GE(l->topLevelItemCount(), 1);
    attiva();
    QTreeWidgetItem *voce = l->topLevelItem(0);
    const QString cartellaPrima = voce->text(1);

    // A box to type in, open on the list.
    auto modifica = [l] {
        for (const QLineEdit *e : l->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                return true;
        return false;
    };

    // --- A click, then another on an archive's folder: no box to type in; on its description
    // a click on the selected entry renames in place, as ever.
    // True when a box to type in opened after the first click or the second (further apart
    // than a double click: a box opens that long after its click). Where one is `dovuta`, it is
    // waited for however long a slow machine takes.
    auto dueClic = [&](int colonna, bool dovuta) {
        const QPoint p(l->header()->sectionViewportPosition(colonna) + 8,
                       l->visualItemRect(voce).center().y());
        bool aperta = false;
        for (int volta = 1; volta <= 2 && !aperta; ++volta) {
            clic(l->viewport(), p, Qt::LeftButton,
                 QStringLiteral("archive list, column %1, click %2").arg(colonna).arg(volta));
            QTest::qWait(QApplication::doubleClickInterval() + 150);
            aperta = modifica();
        }
        return aperta || (dovuta && aspetta(modifica, 60000));
    };
    EXPECT_FALSE(dueClic(1, false)) << "the folder is edited in place";
    EXPECT_EQ(voce->text(1), cartellaPrima);
    ASSERT_TRUE(dueClic(0, true)) << "the description is not renamed in place";
    QWidget *casella = QApplication::focusWidget();
    ASSERT_NE(casella, nullptr);
    tasto(casella, Qt::Key_Escape, QStringLiteral("rename left"));
    EXPECT_FALSE(modifica());

    // --- A new archive in a folder that holds one: the folder's name is asked for, in the
    // program's language; a wrong one makes nothing.
    const QString altro = percorso(QStringLiteral("Altro archivio"));
    ASSERT_TRUE(QDir().mkpath(altro));
    ASSERT_TRUE(QFile::copy(archivioIniziale() + QStringLiteral("/velmora32.mdb"),
                            altro + QStringLiteral("/velmora32.mdb")));
    const int archivi = l->topLevelItemCount();
    script().answerFolder(altro).answerInput(QStringLiteral("sbagliato"));
    scegli("mnuCreadatabase");
    clic(l->viewport(), QPoint(5, l->viewport()->height() - 3), Qt::RightButton,
         QStringLiteral("archive list, below the entries"));
    scelto("mnuCreadatabase");
    script().verify();
    EXPECT_EQ(script().last().kind, velmora::test::DialogKind::InputBox);
    EXPECT_EQ(script().last().text, testo(337) + QStringLiteral(" velmora32.mdb ") + testo(687) +
                                        QStringLiteral("\r\n") + testo(691) +
                                        QStringLiteral(" (Altro archivio):"));
    EXPECT_EQ(l->topLevelItemCount(), archivi);

    // --- The register switched on, no kind of numbering ever chosen: the first is, and OK
    // takes it. (The made archive numbers already.)
    if (!grande()) {
        passo("register tab", [&] { f->TabOpzioni->setCurrentIndex(6); });
        ASSERT_FALSE(f->ChkAttivaProtocollo->isChecked());
        for (QRadioButton *o : f->OptNumera)
            ASSERT_FALSE(o->isChecked());
        clicca(f->ChkAttivaProtocollo, QStringLiteral("register on"));
        EXPECT_TRUE(f->OptNumera[0]->isChecked());
        passo("year", [&] { f->MskAnno->setText(QStringLiteral("2024")); });
        clicca(f->CmdOk, QStringLiteral("settings OK"));
        script().verify();
        EXPECT_EQ(forma<FrmImpostazioni>(), nullptr);
        EXPECT_TRUE(ModDatiAgg::ProtocolloAttivo);
        EXPECT_EQ(ModDatiAgg::TipoNumerazione, 0);
    }
}

TEST_P(LetturaRegistro, ARefusedDateComesBackSelectedAndUnusedNumbersCountEverySeries)
{
    const QString cartella = percorso(QStringLiteral("posta"));
    QDir().mkpath(cartella);
    QStringList file;
    for (const char *nome : {"domanda", "ricevuta", "verbale"}) {
        file << cartella + QLatin1Char('/') + QLatin1String(nome) + QStringLiteral(".txt");
        ASSERT_TRUE(creaTesto(file.last(), QByteArray("Testo di ") + nome + '\n'));
    }
    avvia();
    ASSERT_NE(explorer(), nullptr);
    // Numbering over the whole archive, the batch numbered as it is archived.
    registroAcceso([this] { menu("MnuImpGenerali"); });
    nuovaCartella(QStringLiteral("Protocollo generale"));
    archivia(QStringLiteral("Protocollo generale"), file, QStringLiteral("Disco locale"), true);

    // --- The register window on the three, every document listed.
    dettagli();
    clicDocumento(QStringLiteral("domanda"));
    tasto(explorer_->ListView1, Qt::Key_A, QStringLiteral("select all"), Qt::ControlModifier);
    premi("DATIAGGIUNTIVI");
    auto *f = forma<FrmDatiAggiuntivi>();
    ASSERT_NE(f, nullptr);
    clicca(f->OptOpzioni[2], QStringLiteral("every document"));
    ASSERT_EQ(f->ListView1->topLevelItemCount(), 3);
    clic(f->ListView1->viewport(), punto(f->ListView1, f->ListView1->topLevelItem(0)),
         Qt::LeftButton, QStringLiteral("register row 1"));

    // --- An impossible document date: refused, reset, and the box has the focus back with its
    // text selected, so the next digits replace it.
    attiva();
    registro::CasellaData *data = f->DocData_MEB;
    passo("the date box", [&] {
        data->setFocus();
        QTest::mouseClick(data, Qt::LeftButton, {}, QPoint(4, data->height() / 2));
    });
    ASSERT_TRUE(data->hasFocus());
    passo("an impossible date typed", [&] {
        data->selectAll();
        QTest::keyClicks(data, QStringLiteral("31022024"));
    });
    script().answerMsgBox(ui::vbOK);
    tasto(data, Qt::Key_Tab, QStringLiteral("leave the date"));
    passo("the focus comes back", [&] { QTest::qWait(50); });
    script().verify();
    EXPECT_EQ(script().last().text, testo(226));
    EXPECT_TRUE(data->hasFocus());
    EXPECT_EQ(data->Testo(), QStringLiteral("00-00-0000"));
    EXPECT_EQ(data->selectedText(), QStringLiteral("00-00-0000"));
    passo("a date typed over it", [&] { QTest::keyClicks(data, QStringLiteral("05032024")); });
    EXPECT_EQ(data->Testo(), QStringLiteral("05-03-2024"));

    // --- The numbers not used, for a series nobody numbers in: over the whole archive every
    // series counts, so the report lists the gaps of all the numbers, under that series' name.
    QList<qint64> usati;
    {
        db::Recordset rs = MainDb::DbArchivio.OpenRecordset(
            QStringLiteral("SELECT DISTINCT Protocollo FROM Protocolli ORDER BY Protocollo"), {},
            db::dbOpenSnapshot);
        for (; !rs.EOF_(); rs.MoveNext())
            usati << rs.value(0).toLongLong();
    }
    ASSERT_FALSE(usati.isEmpty());
    QStringList attesi;
    for (qint64 n = 1, i = 0; i < usati.size();) {
        if (usati.at(i) == n) {
            ++i;
            ++n;
        } else if (n < usati.at(i)) {
            attesi << QStringLiteral("%1").arg(n++, 9, 10, QLatin1Char('0'));
        } else {
            ++i;
        }
    }
    QTabBar *barra = f->SSTab1->tabBar();
    clic(barra, barra->tabRect(2).center(), Qt::LeftButton, QStringLiteral("printouts tab"));
    clicca(f->OptStampa[0], QStringLiteral("numbers not used"));
    passo("series Z", [&] { f->Serie_TB->setText(QStringLiteral("Z")); });
    clicca(f->CmdStampa, QStringLiteral("print"));
    script().verify();
    auto *viewer = dynamic_cast<frmBigFoot *>(main_->ActiveForm());
    ASSERT_NE(viewer, nullptr) << "no report";
    QStringList righe = viewer->TxtFile->toPlainText().split(QLatin1Char('\n'));
    while (!righe.isEmpty() && righe.last().trimmed().isEmpty())
        righe.removeLast();
    ASSERT_GE(righe.size(), 3);
    EXPECT_EQ(righe.at(1).trimmed(), (testo(1039) + QStringLiteral("Z")).trimmed());
    QStringList numeri;
    for (const QString &r : std::as_const(righe))
        if (const QString t = r.trimmed(); t.size() == 9 && t.at(0).isDigit())
            numeri << t;
    EXPECT_EQ(numeri, attesi);
}

INSTANTIATE_TEST_SUITE_P(Lingue, LetturaImpostazioni, lingueInCartella(), nomeLingua);
INSTANTIATE_TEST_SUITE_P(Lingue, LetturaRegistro, lingueEMotori(), nomeLingua);
