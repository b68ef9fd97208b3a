// The explorer window driven by its control names on an archive the test fills: the tree's keys
// and texts, the list in each view mode, the filter and the find, folder editing with its
// refusals, the thumbnail store and grid, and the floating preview.
#include "access/StatoAccesso.h"
#include "common/Menu.h"
#include "database/EventiArchivio.h"
#include "database/tests/ArchivioFixture.h"
#include "explorer/FrmCerca.h"
#include "explorer/FrmExplorer.h"
#include "explorer/FrmFiltro.h"
#include "explorer/FrmPreview.h"
#include "explorer/Postit.h"
#include "imaging/LEAD.h"
#include "platform/registry/Registry.h"
#include "protocol/FrmDatiAggiuntivi.h"
#include "protocol/ModDatiAgg.h"
#include "search/ModQuery.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

#include <cstdlib>

namespace
{

using archivio_test::Archivio;
using velmora::test::script;

// Fixture that writes catalogue and document rows straight into the tables, so each test chooses
// its own codes, and then reads the explorer window through its controls. Nodes and list entries
// are recognised by the key stored under Qt::UserRole, not by their text, because texts are
// padded, cut or trimmed for display.
class Explorer : public Archivio
{
protected:
    void SetUp() override
    {
        Archivio::SetUp();
        apri();
        // Cells of 100 pixels with 10 between them: the grid tests count on a step of 110, so the
        // second cell of a row starts at 10 + 110 = 120.
        Generiche::DimThumb = 100;
        Generiche::ThOffset = 10;
    }

    static void esegui(const QString &sql, const QVariantList &p = {})
    {
        MainDb::DbArchivio.Execute(sql, p, db::dbFailOnError);
    }
    static void cartella(const QString &codice, const QString &tipo, const QString &nome)
    {
        esegui(QStringLiteral("INSERT INTO Tnomi (cdprop, tipo, descrizione) VALUES (?, ?, ?)"),
               {codice, tipo, nome});
    }
    // The arguments come in the order of the call, the bound values in the order of the columns:
    // the code goes last, into scartella.
    static void sotto(int codice, const QString &tipo, const QString &cartella, const QString &nome)
    {
        esegui(QStringLiteral("INSERT INTO TSottoCartella (tipo, cartella, descrizione, "
                              "scartella) VALUES (?, ?, ?, ?)"),
               {tipo, cartella, nome, codice});
    }
    static void autore(int codice, const QString &nome)
    {
        esegui(QStringLiteral("INSERT INTO TAutori (cdautore, descrizione) VALUES (?, ?)"),
               {codice, nome});
    }
    static void tipoDoc(int codice, const QString &nome)
    {
        esegui(QStringLiteral("INSERT INTO Ttipodoc (descrizione, tipodocumento, applicazione, "
                              "shdescrizione) VALUES (?, ?, ' ', ?)"),
               {nome, codice, nome});
    }
    // Every row gets the path doc.txt, the creation date 20240607 and a last reading of zeros. The
    // defaults describe an ordinary document on unit 1; a linked copy needs an origin such as
    // "LESTE" and unit -1 passed in.
    static void documento(int codice, const QString &cdprop, const QString &tipo, int sotto,
                          const QString &titolo, int autore = 0, int tipoDoc = 0,
                          const QString &provenienza = "ESTER", int cdunita = 1,
                          const QString &data = "20240305")
    {
        esegui(QStringLiteral(
                   "INSERT INTO Tdocumenti (coddocumento, cdprop, tipoprop, sottocartella, path, "
                   "cdunita, cdautore, tipodocumento, titolo, dtdocumento, dtcreazione, "
                   "dtultlettura, pagina, provenienza) VALUES (?, ?, ?, ?, 'doc.txt', ?, ?, ?, "
                   "?, ?, '20240607', '00000000', 1, ?)"),
               {codice, cdprop, tipo, sotto, cdunita, autore, tipoDoc, titolo, data, provenienza});
    }

    FrmExplorer *apriExplorer()
    {
        FrmExplorer *f = ui::Forms::instance<FrmExplorer>();
        f->resize(800, 500);
        f->show();
        return f;
    }
    static QTreeWidget *albero(FrmExplorer *f)
    {
        return f->control<QTreeWidget>(QStringLiteral("TreeView1"));
    }
    static QTreeWidget *lista(FrmExplorer *f)
    {
        return f->control<QTreeWidget>(QStringLiteral("ListView1"));
    }
    // Searches the whole tree, children included, and gives null when the key is absent. The
    // filter tests rely on that null to see that a node was left out.
    static QTreeWidgetItem *nodo(FrmExplorer *f, const QString &chiave)
    {
        for (QTreeWidgetItemIterator it(albero(f)); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == chiave)
                return *it;
        return nullptr;
    }
    static QStringList titoli(FrmExplorer *f)
    {
        QStringList t;
        for (int i = 0; i < lista(f)->topLevelItemCount(); ++i)
            t << lista(f)->topLevelItem(i)->text(0);
        return t;
    }
    // Calls the handler itself instead of sending a mouse event. The ASSERT returns only from this
    // helper, so after a missing node the calling test still goes on with the list as it was.
    static void clic(FrmExplorer *f, const QString &chiave)
    {
        QTreeWidgetItem *n = nodo(f, chiave);
        ASSERT_NE(n, nullptr) << chiave.toStdString();
        f->TreeView1_NodeClick(n);
    }
    // A small archive: two folders (one of kind "M" with the same code), subfolders, authors,
    // types and documents.
    void riempi()
    {
        // The codes below stay clear of the counters' next codes.
        esegui("INSERT INTO tprogressivi (tipo, progressivo) VALUES ('C', 100)");
        esegui("INSERT INTO tprogressivi (tipo, progressivo) VALUES ('S', 100)");
        cartella("1", "F", "Fatture");
        cartella("1", "M", "Contratti");
        cartella("2", "F", "Una cartella dal nome molto lungo oltre");
        sotto(5, "F", "1", "Anno 2024");
        sotto(6, "F", "1", "Anno 2023");
        autore(3, "Rossi");
        tipoDoc(4, "FATT");
        // Folder CF1 holds 10, 11 and 14 directly; 12 lies in its subfolder 5, and 13 in the
        // folder of kind "M" that has the same code 1. Document 11 has a date of zeros and 14 is a
        // linked copy, so one click on CF1 meets all these cases.
        documento(10, "1", "F", 0, "Fattura 12", 3, 4);
        documento(11, "1", "F", 0, "fattura 13", 3, 0, "ESTER", 1, "00000000");
        documento(12, "1", "F", 5, "Nel sottocartella", 0, 0);
        documento(13, "1", "M", 0, "Contratto A");
        documento(14, "1", "F", 0, "Copia collegata", 0, 0, "LESTE", -1);
    }
};

// Folder keys are "C", the kind and the code, so code 1 gives CF1 and CM1; subfolder keys are "S"
// and the code alone.
TEST_F(Explorer, TheTreeHasItsKeysAndThirtyCharacterTexts)
{
    riempi();
    FrmExplorer *f = apriExplorer();
    QTreeWidgetItem *radice = nodo(f, "MASTER");
    ASSERT_NE(radice, nullptr);
    EXPECT_EQ(radice->text(0), "Documenti Archiviati");
    EXPECT_EQ(albero(f)->currentItem(), radice);
    // The same code under two kinds gives two folders; names are padded or cut to 30.
    ASSERT_NE(nodo(f, "CF1"), nullptr);
    ASSERT_NE(nodo(f, "CM1"), nullptr);
    EXPECT_EQ(nodo(f, "CF1")->text(0), QString("Fatture").leftJustified(30));
    // "Una cartella dal nome molto lu" is exactly 30 characters, the rest of the name being cut.
    EXPECT_EQ(nodo(f, "CF2")->text(0), "Una cartella dal nome molto lu");
    EXPECT_EQ(nodo(f, "S5")->parent(), nodo(f, "CF1"));
    EXPECT_EQ(nodo(f, "S6")->parent(), nodo(f, "CF1"));
    // Subfolders in name order under their folder.
    EXPECT_EQ(nodo(f, "CF1")->child(0)->data(0, Qt::UserRole).toString(), "S6");
    // The key S5 names neither kind nor folder, so Nodo has to supply both for the subfolder; the
    // checks below expect "F" and "1" beside the code 5.
    const NodoExplorer n = f->Nodo(nodo(f, "S5"));
    EXPECT_EQ(n.Nodo, u'S');
    EXPECT_EQ(n.Tipo, "F");
    EXPECT_EQ(n.Cartella, "1");
    EXPECT_EQ(n.SottoCartella, 5);
}

TEST_F(Explorer, ANodeClickListsItsDocumentsAndTheRebuildClearsTheCurrentOne)
{
    riempi();
    FrmExplorer *f = apriExplorer();
    clic(f, "CF1");
    // The folder itself, not its subfolders; each kind its own documents.
    EXPECT_EQ(titoli(f), (QStringList{"Copia collegata", "Fattura 12", "fattura 13"}));
    // Loading a list makes its first entry current. By title that is "Copia collegata", code 14,
    // although 10 is the lowest code.
    EXPECT_EQ(Generiche::CodDocumentoCorrente, 14);
    EXPECT_EQ(f->control<QLabel>("Pannello2")->text(), "File : 3");
    QTreeWidgetItem *copia = lista(f)->topLevelItem(0);
    EXPECT_EQ(copia->data(0, Qt::UserRole).toString(), "L14");
    QTreeWidgetItem *fattura = lista(f)->topLevelItem(1);
    EXPECT_EQ(fattura->data(0, Qt::UserRole).toString(), "D10");
    const QStringList colonne{fattura->text(1), fattura->text(2), fattura->text(3),
                              fattura->text(4), fattura->text(5), fattura->text(6)};
    // The year comes from the document date 20240305, which is itself shown as 05/03/2024; the
    // last reading, stored as eight zeros, keeps its zeros in the same layout.
    EXPECT_EQ(colonne,
              (QStringList{"FATT", "Rossi", "2024", "05/03/2024", "07/06/2024", "00/00/0000"}));
    // Document 11 has no date: its year is the first four of eight zeros, not an empty text.
    EXPECT_EQ(lista(f)->topLevelItem(2)->text(3), "0000");
    clic(f, "CM1");
    EXPECT_EQ(titoli(f), QStringList{"Contratto A"});
    clic(f, "S5");
    EXPECT_EQ(titoli(f), QStringList{"Nel sottocartella"});
    clic(f, "MASTER");
    EXPECT_TRUE(titoli(f).isEmpty());
    EXPECT_EQ(Generiche::CodDocumentoCorrente, 0);

    // Rebuilding the tree empties the list and no document of it stays current.
    clic(f, "CF1");
    // Without a current document at this point the check for 0 after the rebuild would prove
    // nothing.
    ASSERT_NE(Generiche::CodDocumentoCorrente, 0);
    f->AttivaExplorer();
    EXPECT_EQ(lista(f)->topLevelItemCount(), 0);
    EXPECT_EQ(Generiche::CodDocumentoCorrente, 0);
    // Selection passes on, with the codes in list order.
    clic(f, "CF1");
    f->Selezionatutti();
    EXPECT_EQ(f->DocumentiSelezionati(), (std::vector<std::int32_t>{14, 10, 11}));
    // Row 1 is document 10. With it deselected the selection is 14 and 11, and the inversion must
    // leave 10 alone.
    lista(f)->topLevelItem(1)->setSelected(false);
    f->SelezionaInversa();
    EXPECT_EQ(f->DocumentiSelezionati(), std::vector<std::int32_t>{10});
}

// Texts with blanks or accents at their ends are shown trimmed, a linked copy keeps its key, and
// the icon goes by the origin and the last four characters of the path without its trailing
// blanks (a no-break space among them), accented ones included; rows that share an author, a
// kind or a date show the same texts.
TEST_F(Explorer, TheListTrimsItsTextsAndTakesTheIconFromTheTrimmedPathsEnding)
{
    cartella("3", "F", "Prove");
    autore(7, QStringLiteral(" Città "));
    tipoDoc(8, QStringLiteral("Ò"));
    // `percorso` is the path as stored, blanks included, and `fine` the ending the icon should be
    // chosen by once the path is trimmed.
    struct Riga {
        int codice;
        QString titolo, provenienza, percorso, fine;
        bool collegata;
    };
    // The endings cover separate cases: blanks, a tab or a no-break space after the extension, a
    // name without extension whose last four characters are "rché", and " x ", which trims to a
    // single character, fewer than the four that are taken.
    const Riga righe[] = {
        {20, QStringLiteral("  Àncora "), QStringLiteral("ESTER"), QStringLiteral("a/b.pdf  "),
         QStringLiteral(".pdf"), false},
        {21, QStringLiteral("Bianco"), QStringLiteral("ESTER"), QStringLiteral("a/b.txt"),
         QStringLiteral(".txt"), false},
        {22, QStringLiteral("Conto\t"), QStringLiteral("LESTE"), QStringLiteral("a/città.doc\t"),
         QStringLiteral(".doc"), true},
        {23, QStringLiteral("Dato é"), QStringLiteral("ESTER"), QStringLiteral("a/perché"),
         QStringLiteral("rché"), false},
        {24, QStringLiteral("Elenco"), QStringLiteral("ESTER"), QStringLiteral(" x "),
         QStringLiteral("x"), false},
        {25, QStringLiteral("Foglio"), QStringLiteral("ESTER"), QStringLiteral("a/b.XLS\u00a0"),
         QStringLiteral(".XLS"), false},
    };
    // All rows share author 7 and kind 8, whose stored names have blanks or accents, so the
    // trimming of shared texts is checked on every row.
    for (const Riga &r : righe)
        esegui(QStringLiteral("INSERT INTO Tdocumenti (coddocumento, cdprop, tipoprop, "
                              "sottocartella, path, cdunita, cdautore, tipodocumento, titolo, "
                              "dtdocumento, dtcreazione, dtultlettura, pagina, provenienza) "
                              "VALUES (?, '3', 'F', 0, ?, 1, 7, 8, ?, '20240305', '20240607', "
                              "'00000000', 1, ?)"),
               {r.codice, r.percorso, r.titolo, r.provenienza});
    FrmExplorer *f = apriExplorer();
    clic(f, "CF3");
    ASSERT_EQ(lista(f)->topLevelItemCount(), int(std::size(righe)));
    // In title order: the accented title last.
    EXPECT_EQ(titoli(f), (QStringList{"Bianco", "Conto", "Dato é", "Elenco", "Foglio", "Àncora"}));
    QSet<int> icone;
    for (const Riga &r : righe) {
        // Looked up by code, since the list is in title order and the array is not.
        QTreeWidgetItem *voce = f->VoceDocumento(r.codice);
        ASSERT_NE(voce, nullptr) << r.codice;
        EXPECT_EQ(voce->text(0), r.titolo.trimmed()) << r.codice;
        EXPECT_EQ(voce->text(1), QStringLiteral("Ò")) << r.codice;
        EXPECT_EQ(voce->text(2), QStringLiteral("Città")) << r.codice;
        EXPECT_EQ(voce->text(4), QStringLiteral("05/03/2024")) << r.codice;
        EXPECT_EQ(voce->data(0, Qt::UserRole).toString(),
                  (r.collegata ? QStringLiteral("L") : QStringLiteral("D")) +
                      QString::number(r.codice));
        // The expected index comes from the same function the icons are defined by, so this checks
        // which origin and ending the list uses, not which picture belongs to them.
        const int icona = LEAD::IndiceIcona(r.provenienza.trimmed(), r.fine);
        EXPECT_EQ(voce->data(0, Qt::UserRole + 3).toInt(), icona) << r.codice;
        icone << icona;
    }
    // The endings chosen give icons of their own: a wrong ending shows.
    EXPECT_GE(icone.size(), 4);
}

TEST_F(Explorer, EachViewModeShowsItsControlAndButton)
{
    riempi();
    Generiche::ThumbnailAttivi = true;
    FrmExplorer *f = apriExplorer();
    clic(f, "CF1");
    auto *pila = f->control<QStackedWidget>("PilaLista");
    struct Caso {
        int modo;
        const char *pulsante;
        const char *controllo;
    };
    // Mode 2 comes back after 99 on purpose: leaving the thumbnails has to clear ThumbOn and
    // enable the ELIMINA and FIND buttons again. The three icon and list modes share one control,
    // so only the button tells them apart here.
    for (const Caso &c : {Caso{0, "LGICON", "IconeView1"}, Caso{1, "SMICON", "IconeView1"},
                          Caso{2, "LIST", "IconeView1"}, Caso{3, "DETAIL", "ListView1"},
                          Caso{99, "THUMB", "PctLd"}, Caso{2, "LIST", "IconeView1"}}) {
        f->CambiaVista(c.modo);
        SCOPED_TRACE(c.modo);
        EXPECT_TRUE(f->Pulsante(c.pulsante)->isChecked());
        EXPECT_EQ(pila->currentWidget()->objectName(), c.controllo);
        EXPECT_EQ(f->ThumbOn, c.modo == 99);
        // The thumbnail view disables the commands it does not serve.
        EXPECT_EQ(f->Pulsante("ELIMINA")->isEnabled(), c.modo != 99);
        EXPECT_EQ(f->Pulsante("FIND")->isEnabled(), c.modo != 99);
        // The items and the selection stay whatever the view.
        EXPECT_EQ(lista(f)->topLevelItemCount(), 3);
    }
    f->CambiaVista(3);
    QStringList intestazioni;
    for (int i = 0; i < lista(f)->columnCount(); ++i)
        intestazioni << lista(f)->headerItem()->text(i);
    EXPECT_EQ(intestazioni, (QStringList{"Nome File", "Tipo", "Autore", "Anno competenza",
                                         "Data competenza", "Data creazione", "Data Ult.Lettura"}));
    auto *icone = f->control<QListView>("IconeView1");
    f->CambiaVista(0);
    EXPECT_EQ(icone->viewMode(), QListView::IconMode);
    // Under large and small icons every title has its cell's width before it is cut, whatever
    // the first title's length.
    for (const int modo : {0, 1}) {
        f->CambiaVista(modo);
        // The view lays its items out in events still pending after the mode change; measured
        // before they run, the rectangles could be those of the previous mode.
        QCoreApplication::processEvents();
        for (int r = 0; r < icone->model()->rowCount(); ++r)
            EXPECT_EQ(icone->visualRect(icone->model()->index(r, 0)).width(),
                      icone->gridSize().width())
                << modo << " " << r;
    }
    f->CambiaVista(2);
    EXPECT_EQ(icone->flow(), QListView::TopToBottom);
    EXPECT_EQ(icone->model()->rowCount(), 3);
}

// A main window that records the pop-up menus the explorer shows over it.
class PrincipaleProva : public ui::MdiForm, public FinestraPrincipale
{
public:
    // Names of the menus asked for, in order; a test clears the list before the click it wants to
    // observe.
    QStringList popup;
    QAction *Menu(const QString &) const override { return nullptr; }
    // Only notes the name. Opening a real menu would wait for a choice and hold up the test.
    void PopupMenu(const QString &nome) override { popup << nome; }
    void ControlliPagina(bool) override {}
    QString TestoPagina() const override { return QString(); }
    void ImpostaTestoPagina(const QString &) override {}
    void Abilita(bool) override {}
    void MostraBarraStato(bool) override {}
};

TEST_F(Explorer, TheFirstDocumentTakesAClickADoubleClickAndARightClickInEveryView)
{
    riempi();
    // Two printouts on a unit in the test's folder: viewing one hands its file to the
    // printouts' viewer.
    esegui("INSERT INTO Tdevice (cdunita, unita, label, descrizione, tipo, provenienza) VALUES "
           "(7, ?, ' ', 'Disco', 'FI', 'A')",
           {home});
    // The name has to be doc.txt, the path `documento` gives every row. Unit 7 points at the
    // test's folder, so the viewer is expected to receive that folder plus "/doc.txt".
    QFile file(home + "/doc.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("stampa");
    file.close();
    documento(20, "2", "F", 0, "Alfa", 0, 0, "PRAXO", 7);
    documento(21, "2", "F", 0, "Beta", 0, 0, "PRAXO", 7);
    QStringList visti;
    // Replaces the route to the printouts' viewer with one that records the file, so a double
    // click can be counted without opening a window.
    Accesso::strade().ApriTestoStampa = [&visti](const QString &f, const QString &,
                                                 const QString &) { visti << f; };
    Generiche::ThumbnailAttivi = true;
    auto *principale = ui::Forms::instance<PrincipaleProva>();
    principale->resize(900, 600);
    principale->Show();
    FrmExplorer *f = ui::Forms::instance<FrmExplorer>();
    f->Show();
    auto *icone = f->control<QListView>("IconeView1");
    for (int modo :
         {VistaIconeGrandi, VistaIconePiccole, VistaElenco, VistaDettagli, VistaMiniature}) {
        SCOPED_TRACE(modo);
        f->CambiaVista(modo);
        clic(f, "CF2");
        QCoreApplication::processEvents();
        // The first title, "Alfa", must be current before any mouse event, so that later checks
        // concern the click and not the loading.
        ASSERT_EQ(Generiche::CodDocumentoCorrente, 20);
        // Where the first document lies in this view, and the widget that takes the mouse there.
        QWidget *dove = nullptr;
        QPoint punto;
        if (modo == VistaMiniature) {
            // Cells are numbered from 1, unlike the rows of the list and of the icon model.
            dove = f->Cella(1);
            ASSERT_NE(dove, nullptr);
            punto = dove->rect().center();
        } else if (modo == VistaDettagli) {
            // Item views take their mouse events on the viewport, and the item rectangles are in
            // its coordinates; sending the click to the view itself would miss the item.
            dove = lista(f)->viewport();
            const QRect r = lista(f)->visualItemRect(lista(f)->topLevelItem(0));
            // The rectangle of a tree item spans all its columns, so its centre could fall outside
            // the visible part. Twenty pixels from the left stays on the title.
            punto = QPoint(r.left() + 20, r.center().y());
        } else {
            dove = icone->viewport();
            punto = icone->visualRect(icone->model()->index(0, 0)).center();
        }
        // A point outside the widget would make the following clicks miss, and the failure would
        // look like one of selection.
        ASSERT_TRUE(dove->rect().contains(punto));

        QTest::mouseClick(dove, Qt::LeftButton, {}, punto);
        QCoreApplication::processEvents();
        EXPECT_EQ(Generiche::CodDocumentoCorrente, 20);
        EXPECT_EQ(f->DocumentiSelezionati(), std::vector<std::int32_t>{20});

        // The list is emptied before a plain click and a double click. Exactly one file must
        // follow: the plain click must open nothing, and the double click must open the document
        // once, not twice.
        visti.clear();
        QTest::mouseClick(dove, Qt::LeftButton, {}, punto);
        QTest::mouseDClick(dove, Qt::LeftButton, {}, punto);
        QCoreApplication::processEvents();
        EXPECT_EQ(visti, QStringList{home + "/doc.txt"});

        principale->popup.clear();
        // The right click must ask for the menu exactly once and leave the document under it
        // current.
        QTest::mouseClick(dove, Qt::RightButton, {}, punto);
        QCoreApplication::processEvents();
        EXPECT_EQ(principale->popup, QStringList{"MnuPopUpTre"});
        EXPECT_EQ(Generiche::CodDocumentoCorrente, 20);
    }
    // After Select all, a click on one document selects it alone among the icons too.
    f->CambiaVista(VistaIconeGrandi);
    QCoreApplication::processEvents();
    // Everything is selected first so that a click which merely added to the selection would leave
    // two codes instead of 21 alone.
    f->Selezionatutti();
    QTest::mouseClick(icone->viewport(), Qt::LeftButton, {},
                      icone->visualRect(icone->model()->index(1, 0)).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(f->DocumentiSelezionati(), std::vector<std::int32_t>{21});
    EXPECT_EQ(Generiche::CodDocumentoCorrente, 21);
}

TEST_F(Explorer, TheFilterNarrowsTreeAndListAndIsStored)
{
    riempi();
    // The blank at the end of the title matters: a pattern without a leading "*" is compared with
    // the title as stored, and "Fattura 14" then does not match it.
    documento(15, "1", "F", 0, "Fattura 14 ", 0, 0, "ESTER", 2);
    FrmExplorer *f = apriExplorer();
    // Patterns typed in the pop-up (titled in the program's language); OK applies and stores
    // them.
    script().answerModal("FrmFiltro", [](ui::FormBase &form) {
        EXPECT_EQ(form.outerWindow()->windowTitle(), "Filtro");
        auto &filtro = static_cast<FrmFiltro &>(form);
        // Typed with blanks around it; the stored setting read below must be "*2024" without them.
        filtro.TxtSottocartella->setText("  *2024 ");
        filtro.CmdQuery->click();
    });
    // The button runs the dialog inside this call, so the answer has to be queued beforehand.
    f->Toolbar1_ButtonClick("FILTRO");
    EXPECT_NE(nodo(f, "S5"), nullptr);
    EXPECT_EQ(nodo(f, "S6"), nullptr);
    EXPECT_EQ(nodo(f, "CM1"), nullptr); // no matching subfolder
    EXPECT_EQ(registry::getSetting("Filtro", "SCartella"), "*2024");
    EXPECT_EQ(f->Pulsante("FILTRO")->toolTip(), "Filtro: ON");

    // Title pattern: one beginning with "*" compares the title without its blanks.
    script().answerModal("FrmFiltro", [](ui::FormBase &form) {
        auto &filtro = static_cast<FrmFiltro &>(form);
        // Clears the subfolder pattern left by the previous dialog, which would otherwise go on
        // narrowing the tree together with the title.
        filtro.CmdResetta->click();
        filtro.TxtTitolo->setText("*14");
        filtro.CmdQuery->click();
    });
    f->Toolbar1_ButtonClick("FILTRO");
    clic(f, "CF1");
    EXPECT_EQ(titoli(f), QStringList{"Fattura 14"});
    struct Caso {
        const char *titolo, *autore, *tipo;
        QStringList attesi;
    };
    // "#" stands for one digit and "?" for one character, both ignoring case, so "Fattura 1#"
    // takes 12 and 13 but not "Fattura 14 " with its final blank. In "[e-g]ATT" the range covers
    // the F of FATT, the kind of document 10 alone. The last case has the same final blank and
    // finds nothing.
    for (const Caso &c :
         {Caso{"Fattura 1#", "", "", {"Fattura 12", "fattura 13"}},
          Caso{"", "ros?i", "", {"Fattura 12", "fattura 13"}},
          Caso{"", "", "[e-g]ATT", {"Fattura 12"}}, Caso{"Fattura 14", "", "", {}}}) {
        // Capturing `c` by reference is sound because the dialog runs, and is answered, within the
        // button call of the same turn of the loop.
        script().answerModal("FrmFiltro", [&c](ui::FormBase &form) {
            auto &filtro = static_cast<FrmFiltro &>(form);
            filtro.CmdResetta->click();
            filtro.TxtTitolo->setText(c.titolo);
            filtro.TxtAutore->setText(c.autore);
            filtro.TxtTDocumento->setText(c.tipo);
            filtro.CmdQuery->click();
        });
        f->Toolbar1_ButtonClick("FILTRO");
        clic(f, "CF1");
        EXPECT_EQ(titoli(f), c.attesi) << c.titolo << c.autore << c.tipo;
    }
    // Cancel keeps the filter and still writes it.
    registry::saveSetting("Filtro", "Tipodoc", "x");
    // A stray "x" was just put in the stored kind. Cancelling must discard "nulla" yet write back
    // the filter in force, which is the last case of the loop: the title "Fattura 14" and an empty
    // kind, so the "x" disappears.
    script().answerModal("FrmFiltro", [](ui::FormBase &form) {
        auto &filtro = static_cast<FrmFiltro &>(form);
        filtro.TxtTitolo->setText("nulla");
        filtro.CmdAnnulla->click();
    });
    f->Toolbar1_ButtonClick("FILTRO");
    EXPECT_EQ(registry::getSetting("Filtro", "Titolo"), "Fattura 14");
    EXPECT_EQ(registry::getSetting("Filtro", "Tipodoc"), "");
}

TEST_F(Explorer, TheUnitFilterIsDroppedWhenAnotherArchiveOpens)
{
    riempi();
    documento(15, "1", "F", 0, "Sul disco due", 0, 0, "ESTER", 2);
    esegui("INSERT INTO Tdevice (cdunita, unita, label, descrizione, tipo, provenienza) VALUES "
           "(2, '/mnt/due', 'L', 'Disco due', 'FI', 'A')");
    FrmExplorer *f = apriExplorer();
    script().answerModal("FrmFiltro", [](ui::FormBase &form) {
        auto &filtro = static_cast<FrmFiltro &>(form);
        // The first entry is a blank, the choice of no unit. An ASSERT here leaves only the
        // lambda; the test itself continues.
        ASSERT_EQ(filtro.LstDevice->itemText(0), " ");
        // The entries carry the unit's code as data, so the choice does not depend on the
        // description shown.
        filtro.LstDevice->setCurrentIndex(filtro.LstDevice->findData(2));
        filtro.CmdQuery->click();
    });
    f->Toolbar1_ButtonClick("FILTRO");
    EXPECT_EQ(registry::getSetting("Filtro", "Device"), "2");
    EXPECT_EQ(f->Pulsante("FILTRO")->toolTip(), "Filtro: ON");
    clic(f, "CF1");
    EXPECT_EQ(titoli(f), QStringList{"Sul disco due"});

    // The same archive opened again keeps it; another archive drops it.
    Q_EMIT EventiArchivio::istanza().archivioAperto();
    EXPECT_EQ(registry::getSetting("Filtro", "Device"), "2");
    const QString prima = MainDb::CartellaDati;
    // Another archive is imitated by changing only the data folder while the signal is sent. The
    // database underneath stays the same, which is why the folder is put back at once and the
    // documents can still be listed afterwards.
    MainDb::CartellaDati = prima + "-altro";
    Q_EMIT EventiArchivio::istanza().archivioAperto();
    MainDb::CartellaDati = prima;
    EXPECT_EQ(registry::getSetting("Filtro", "Device"), "0");
    EXPECT_EQ(f->Pulsante("FILTRO")->toolTip(), "Filtro: OFF");
    clic(f, "CF1");
    // The three documents of CF1 on other units are back beside the one on unit 2.
    EXPECT_EQ(titoli(f).size(), 4);
}

TEST_F(Explorer, FindWalksTheTitlesWithItsOptions)
{
    riempi();
    FrmExplorer *f = apriExplorer();
    clic(f, "CF1");
    // One search from the dialog; `fine` answers the end message that it shows.
    auto trova = [&](const QString &testo, bool maiuscole, bool intera, bool fine = false) {
        // The answer runs inside the FIND call below, so the references to the arguments are still
        // alive. All three options are set each time, so nothing carries over from an earlier
        // search.
        script().answerModal("FrmCerca", [&](ui::FormBase &form) {
            auto &cerca = static_cast<FrmCerca &>(form);
            cerca.TxtCerca->setText(testo);
            cerca.ChkMaiuscole->setChecked(maiuscole);
            cerca.chkParolIntere->setChecked(intera);
            cerca.CmdTrovaSuccessivo->click();
        });
        // The end message is shown only when no title matches; queuing its answer just for those
        // searches keeps an unused answer from reaching a later box.
        if (fine)
            script().answerMsgBox(ui::vbOK);
        f->Toolbar1_ButtonClick("FIND");
        // PARTENZA is the position, counted from 1, of the title where the next search begins. A
        // match on row 1, the second title, gives 3; a match on the third gives 4; a search that
        // reaches the end leaves 0.
        return f->PARTENZA;
    };
    // Copia collegata, Fattura 12, fattura 13; the loading selected the first and made it the
    // current document. The title found joins the selection: the first stays selected and stays
    // the current document.
    ASSERT_EQ(f->DocumentiSelezionati(), std::vector<std::int32_t>{14});
    EXPECT_EQ(trova("fatt", false, false), 3);
    EXPECT_EQ(f->DocumentiSelezionati(), (std::vector<std::int32_t>{14, 10}));
    EXPECT_EQ(Generiche::CodDocumentoCorrente, 14);
    // Find next goes on after the title found; a title left unselected stays so.
    lista(f)->topLevelItem(0)->setSelected(false);
    f->Toolbar1_ButtonClick("FindSucc");
    EXPECT_EQ(f->PARTENZA, 4);
    // Document 14 was deselected by hand and stays so, 10 remains from the previous search and 11
    // joins it.
    EXPECT_EQ(f->DocumentiSelezionati(), (std::vector<std::int32_t>{10, 11}));
    EXPECT_EQ(Generiche::CodDocumentoCorrente, 14);
    // The position is now 4, past the last of three titles, so this search finds nothing and shows
    // the end message.
    script().answerMsgBox(ui::vbOK);
    f->Toolbar1_ButtonClick("FindSucc");
    EXPECT_EQ(script().last().text, "Ricerca terminata.");
    EXPECT_EQ(f->PARTENZA, 0);
    f->Toolbar1_ButtonClick("FindSucc"); // from the top again
    EXPECT_EQ(f->PARTENZA, 3);
    // With case respected "fatt" passes over "Fattura 12" and stops at "fattura 13", the third
    // title, hence 4.
    EXPECT_EQ(trova("fatt", true, false), 4);
    // The whole-word option compares the complete title: "Fattura" matches neither "Fattura 12"
    // nor "fattura 13", though it is a word in both.
    EXPECT_EQ(trova("Fattura", false, true, true), 0);
    EXPECT_EQ(trova("fattura 12", false, true), 3);
    // The same text was found when case was ignored; respecting it, the small "f" no longer
    // matches "Fattura 12".
    EXPECT_EQ(trova("fattura 12", true, true, true), 0);
    EXPECT_EQ(trova("F?ttura 1[3-4]", false, false), 4);
    EXPECT_EQ(trova("   ", false, false), 2);        // only blanks: "**" matches the first title
    EXPECT_EQ(trova("[abc", false, false, true), 0); // an open list stands for itself
    // An empty text does nothing and leaves the dialog open.
    script().answerModal("FrmCerca", [](ui::FormBase &form) {
        // The check sits in the answer because the dialog is only known to be open while its modal
        // call runs.
        static_cast<FrmCerca &>(form).CmdTrovaSuccessivo->click();
        EXPECT_TRUE(ui::Forms::isLoaded(&form));
    });
    f->Toolbar1_ButtonClick("FIND");
    // No find changed the current document.
    EXPECT_EQ(Generiche::CodDocumentoCorrente, 14);
}

TEST_F(Explorer, TheRecordButtonOpensTheRegisterOnTheSelectionAndTheNodesCodes)
{
    riempi();
    ModDatiAgg::ProtocolloAttivo = true;
    ModDatiAgg::TipoNumerazione = 1;
    FrmExplorer *f = apriExplorer();
    clic(f, "CF1");
    // No document selected: text 928 and nothing opens.
    lista(f)->clearSelection();
    // Loading CF1 selected its first document, so the selection had to be cleared to reach the
    // case of no document.
    script().answerMsgBox(ui::vbOK);
    f->Toolbar1_ButtonClick("DATIAGGIUNTIVI");
    script().verify();
    EXPECT_EQ(script().last().text, MainApi::Testo(928));
    EXPECT_EQ(ui::Forms::loadedInstance<FrmDatiAggiuntivi>(), nullptr);
    // The root listed: no document, text 928 again.
    clic(f, "MASTER");
    script().answerMsgBox(ui::vbOK);
    f->Toolbar1_ButtonClick("DATIAGGIUNTIVI");
    script().verify();
    EXPECT_EQ(script().last().text, MainApi::Testo(928));
    EXPECT_EQ(ui::Forms::loadedInstance<FrmDatiAggiuntivi>(), nullptr);

    // A folder: its kind and code, the selected codes in a new selection table; a right click
    // on another folder afterwards selects that one in the tree without listing it, and the
    // register still takes the folder whose documents are listed.
    const std::int16_t prima = ModQuery::ContatoreTemp;
    clic(f, "CF1");
    f->Selezionatutti();
    // Row 0 is the linked copy 14; without it the selection table must hold just 10 and 11.
    lista(f)->topLevelItem(0)->setSelected(false);
    // A real mouse event, because the point is what the tree does with the right button: its
    // current node moves to CM1 while the list keeps the documents of CF1.
    QTest::mouseClick(albero(f)->viewport(), Qt::RightButton, {},
                      albero(f)->visualItemRect(nodo(f, "CM1")).center());
    ASSERT_EQ(albero(f)->currentItem(), nodo(f, "CM1"));
    ASSERT_EQ(titoli(f), (QStringList{"Copia collegata", "Fattura 12", "fattura 13"}));
    f->Toolbar1_ButtonClick("DATIAGGIUNTIVI");
    auto *r = ui::Forms::loadedInstance<FrmDatiAggiuntivi>();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->isVisible());
    // Each opening on a selection uses the next number, and the table takes its name from it,
    // "Temp" followed by the counter.
    EXPECT_EQ(ModQuery::ContatoreTemp, prima + 1);
    EXPECT_EQ(r->NomeTemp, QStringLiteral("Temp%1").arg(prima + 1));
    // Kind "F" tells the two folders apart: taken from the tree's current node it would be "M",
    // with the same code 1.
    EXPECT_EQ(std::tuple(r->TipoCartella, r->Cartella, r->SottoCartella),
              std::tuple(QString("F"), QString("1"), 0));
    // Reads back the codes of a selection table from the support database, in code order so the
    // comparison does not depend on the order of insertion. A table name cannot be a bound
    // parameter, hence the concatenation.
    auto codici = [](const QString &tabella) {
        QList<int> c;
        db::Recordset rs = MainDb::DbAppoggio.OpenRecordset(
            "SELECT coddocumento FROM " + tabella + " ORDER BY 1", {}, db::dbOpenSnapshot);
        for (; !rs.EOF_(); rs.MoveNext())
            c << rs.value(0).toInt();
        return c;
    };
    EXPECT_EQ(codici(r->NomeTemp), (QList<int>{10, 11}));
    // The window holds the counters while it is open.
    EXPECT_TRUE(ModDatiAgg::ContatoriAperti());

    // A subfolder: its folder's kind and code with its own code.
    clic(f, "S5");
    f->Selezionatutti();
    f->Toolbar1_ButtonClick("DATIAGGIUNTIVI");
    // `r` is not fetched again: the register already open must take over the new folder and
    // selection instead of a second window being made.
    EXPECT_EQ(std::tuple(r->TipoCartella, r->Cartella, r->SottoCartella),
              std::tuple(QString("F"), QString("1"), 5));
    EXPECT_EQ(r->NomeTemp, QStringLiteral("Temp%1").arg(prima + 2));
    EXPECT_EQ(codici(r->NomeTemp), QList<int>{12});
    // The counters are held only as long as the window lives, so unloading it must release them,
    // as the next check shows.
    ui::Forms::unload(r);
    EXPECT_FALSE(ModDatiAgg::ContatoriAperti());
}

TEST_F(Explorer, FoldersAndSubfoldersAreAddedAndRenamedByTheirCodes)
{
    riempi();
    // Two folders whose node texts are the same: a rename acts on the node's own code.
    cartella("8", "F", "Corrispondenza con lo studio A");
    // "Corrispondenza con lo studio A" is exactly 30 characters, so the 31st, "B", is cut from
    // this node's text and the two nodes look alike.
    cartella("9", "F", "Corrispondenza con lo studio AB");
    FrmExplorer *f = apriExplorer();
    ASSERT_EQ(nodo(f, "CF8")->text(0), nodo(f, "CF9")->text(0));
    albero(f)->setCurrentItem(nodo(f, "CF9"));
    // The return value tells whether the new text is accepted.
    EXPECT_TRUE(f->TreeView1_AfterLabelEdit("Studio B"));
    EXPECT_EQ(
        valore(MainDb::DbArchivio, "SELECT descrizione FROM Tnomi WHERE cdprop = '9'").toString(),
        "Studio B");
    EXPECT_EQ(
        valore(MainDb::DbArchivio, "SELECT descrizione FROM Tnomi WHERE cdprop = '8'").toString(),
        "Corrispondenza con lo studio A");

    // An empty `messaggio` means that no message box may appear, even when the name is refused.
    struct Rinomina {
        const char *chiave;
        QString nome;
        bool accettato;
        QString messaggio;
    };
    // The order counts: "Studio B" is refused for CF1 because folder 9 received that name above.
    // For a folder 3 characters are too few, 31 too many and 30 accepted, while a subfolder takes
    // a single letter and refuses only the empty name here. CF0 and MASTER are turned down without
    // a message.
    for (const Rinomina &r :
         {Rinomina{"CF1", "Fat", false, "La lunghezza della descrizione non è valida!"},
          Rinomina{"CF1", QString(31, 'x'), false, "La lunghezza della descrizione non è valida!"},
          Rinomina{"CF1", "Studio B", false,
                   "Aggiornamento impossibile codice o descrizione gia' esistente"},
          Rinomina{"CF1", QString(30, 'y'), true, ""}, Rinomina{"CF0", "Altro nome", false, ""},
          Rinomina{"MASTER", "Radice", false, ""}, Rinomina{"S5", "Z", true, ""},
          Rinomina{"S6", "", false, "La lunghezza della descrizione non è valida!"}}) {
        SCOPED_TRACE(r.chiave);
        // Clears the record of the previous case, so that a case expecting silence does not read
        // the message of the one before.
        script().clear();
        if (!r.messaggio.isEmpty())
            script().answerMsgBox(ui::vbOK);
        albero(f)->setCurrentItem(nodo(f, r.chiave));
        EXPECT_EQ(f->TreeView1_AfterLabelEdit(r.nome), r.accettato);
        EXPECT_EQ(script().last().text, r.messaggio);
    }
    EXPECT_EQ(valore(MainDb::DbArchivio, "SELECT descrizione FROM TSottoCartella WHERE "
                                         "scartella = 5")
                  .toString(),
              "Z");

    // A new subfolder with a subfolder selected goes under its folder; "default" is refused.
    script().clear();
    // S6 is itself a subfolder; the new one must become its sibling under CF1, not its child.
    albero(f)->setCurrentItem(nodo(f, "S6"));
    script().answerInput("  Anno 2025 ");
    f->AggiungiSCartella();
    QTreeWidgetItem *nuovo = albero(f)->currentItem();
    ASSERT_NE(nuovo, nullptr);
    EXPECT_EQ(nuovo->parent(), nodo(f, "CF1"));
    EXPECT_EQ(nuovo->text(0), QString("Anno 2025").leftJustified(30));
    // Dropping the "S" from the key leaves the code given to the new row, which then finds it in
    // the table.
    const int codice = nuovo->data(0, Qt::UserRole).toString().mid(1).toInt();
    EXPECT_EQ(valore(MainDb::DbArchivio,
                     "SELECT descrizione FROM TSottoCartella WHERE scartella = ?", {codice})
                  .toString(),
              "Anno 2025");
    // Adding a subfolder leaves the list empty, so no documents of another node stay beside the
    // new one.
    EXPECT_EQ(lista(f)->topLevelItemCount(), 0);
    script().answerInput(" default ").answerMsgBox(ui::vbOK);
    f->AggiungiSCartella();
    EXPECT_EQ(script().last().text, "Attenzione sotto-cartella esistente!");
    script().answerInput(QString(31, 'k')).answerMsgBox(ui::vbOK);
    f->AggiungiSCartella();
    EXPECT_EQ(script().last().text, "Sottocartella con descrizione maggiore di 30 caratteri!");

    // A new folder under the root, of kind "F"; too long a name is refused.
    script().answerInput("  Nuova  ");
    f->AggiungiCartella();
    QTreeWidgetItem *cartellaNuova = albero(f)->currentItem();
    ASSERT_NE(cartellaNuova, nullptr);
    EXPECT_EQ(cartellaNuova->parent(), nodo(f, "MASTER"));
    EXPECT_TRUE(cartellaNuova->data(0, Qt::UserRole).toString().startsWith("CF"));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Tnomi WHERE descrizione = 'Nuova'"), 1);
    script().answerInput(QString(31, 'n')).answerMsgBox(ui::vbOK);
    f->AggiungiCartella();
    EXPECT_EQ(script().last().text, "Cartella con descrizione maggiore di 30 caratteri!");
    // Cancelling the name is the last case: no answer for a message box is queued, as none is
    // expected.
    script().cancel();
    f->AggiungiCartella();
}

TEST_F(Explorer, ARenamedFolderIsFoundByKeywordOnlyWhenTheArchiveIndexesCatalogueNames)
{
    riempi();
    FrmExplorer *f = apriExplorer();
    // F2 on the folder's node, the new name typed in the node, Return.
    auto rinomina = [&](const QString &nome) {
        albero(f)->setCurrentItem(nodo(f, "CF1"));
        albero(f)->setFocus();
        // Goes through the tree's own editing, unlike the rename test that calls the handler,
        // because the change has to pass from the typed text to the stored name and the keywords.
        QTest::keyClick(albero(f), Qt::Key_F2);
        // While a node is being edited its editor is a line edit inside the tree. Finding none
        // means F2 did not start the editing, and the ASSERT then leaves only this lambda.
        auto *box = albero(f)->findChild<QLineEdit *>();
        ASSERT_NE(box, nullptr);
        box->setText(nome);
        QTest::keyClick(box, Qt::Key_Return);
        // The tree takes the edit when the events after the key have run.
        QApplication::processEvents();
    };
    // Counts the documents found by one keyword through the program's own search, so it sees what
    // a user would find rather than the index rows.
    auto trovati = [](const QString &parola) {
        CriteriRicerca c;
        c.parole[0] = parola;
        return ModQuery::RicercaParoleChiave(c).conteggio;
    };
    for (const bool indicizza : {false, true}) {
        SCOPED_TRACE(indicizza);
        Generiche::IndicizzaChiavi = indicizza;
        // Each pass has a word of its own. With one name for both, a hit in the second pass could
        // not be told from something left by the first.
        const QString nome = indicizza ? QStringLiteral("Kyoto") : QStringLiteral("Zanzibar");
        rinomina(nome);
        EXPECT_EQ(valore(MainDb::DbArchivio,
                         "SELECT descrizione FROM Tnomi WHERE cdprop = '1' AND tipo = 'F'")
                      .toString(),
                  nome);
        if (indicizza)
            EXPECT_GT(trovati(nome), 0);
        else
            EXPECT_EQ(trovati(nome), 0);
    }
}

TEST(Riduzione, AThumbnailKeepsItsProportionsAndNeverASideBelowOnePixel)
{
    struct Caso {
        QSize pagina, attesa;
    };
    // The longer side becomes 100 and the other follows: 1000 x 3000 gives 33 x 100, and 40 x 20
    // is enlarged to 100 x 50. For 5000 x 18 the short side would be 18 * 100 / 5000 = 0.36, which
    // is raised to 1 because an image with no height could not be stored or drawn.
    for (const Caso &c :
         {Caso{{5000, 18}, {100, 1}}, Caso{{18, 5000}, {1, 100}}, Caso{{2000, 1000}, {100, 50}},
          Caso{{1000, 3000}, {33, 100}}, Caso{{640, 640}, {100, 100}}, Caso{{40, 20}, {100, 50}}}) {
        QImage pagina(c.pagina, QImage::Format_RGB32);
        pagina.fill(Qt::black);
        EXPECT_EQ(Postit::Riduci(pagina).size(), c.attesa) << c.pagina.width();
    }
    // In a cell: an image smaller than the cell keeps its size, a larger one is scaled down.
    QImage piccola(40, 20, QImage::Format_RGB32);
    piccola.fill(Qt::black);
    // The image keeps its 40 x 20 and is centred: (100 - 40) / 2 = 30 and (100 - 20) / 2 = 40. It
    // covers columns 30 to 69 and rows 40 to 59, and the pixels tested lie on both sides of those
    // edges.
    const QImage cella = Postit::ImmagineCella(piccola, 100);
    ASSERT_EQ(cella.size(), QSize(100, 100));
    EXPECT_EQ(cella.pixelColor(30, 40), QColor(Qt::black));
    EXPECT_EQ(cella.pixelColor(69, 59), QColor(Qt::black));
    EXPECT_EQ(cella.pixelColor(29, 40), QColor(Qt::white));
    EXPECT_EQ(cella.pixelColor(70, 40), QColor(Qt::white));
    QImage grande(100, 75, QImage::Format_RGB32);
    grande.fill(Qt::black);
    // 100 x 75 in a cell of 80 becomes 80 x 60, leaving (80 - 60) / 2 = 10 white rows above and
    // below, so the picture fills rows 10 to 69.
    const QImage ridotta = Postit::ImmagineCella(grande, 80);
    EXPECT_EQ(ridotta.pixelColor(40, 9), QColor(Qt::white));
    EXPECT_EQ(ridotta.pixelColor(40, 10), QColor(Qt::black));
    EXPECT_EQ(ridotta.pixelColor(40, 69), QColor(Qt::black));
    EXPECT_EQ(ridotta.pixelColor(40, 70), QColor(Qt::white));
}

// Adds image files to the explorer's fixture. Plain colours make a single pixel enough to tell
// which picture a cell or a stored thumbnail shows.
class Miniature : public Explorer
{
protected:
    // The format follows the extension of `nome`. The tests use PNG, which loses nothing, so
    // colours can be compared exactly after saving and reading.
    QString immagine(const QString &nome, QSize dimensione, QColor colore)
    {
        QImage img(dimensione, QImage::Format_RGB32);
        img.fill(colore);
        const QString percorso = home + "/" + nome;
        img.save(percorso);
        return percorso;
    }
};

TEST_F(Miniature, TheStoreKeepsOneRowPerDocumentAndDrawsItsCells)
{
    ASSERT_TRUE(Generiche::ThumbnailAttivi);
    riempi();
    const QString striscia = immagine("striscia.png", {5000, 18}, Qt::red);
    ASSERT_TRUE(Postit::SalvaThumbnail(striscia, 10, "Striscia"));
    EXPECT_EQ(Postit::LeggiThumbnail(10).size(), QSize(100, 1));
    const QString blu = immagine("blu.png", {300, 200}, Qt::blue);
    // Saving again for the same document replaces the picture in its single row, and the empty
    // title leaves the earlier description "Striscia" in place.
    ASSERT_TRUE(Postit::SalvaThumbnail(blu, 10, ""));
    EXPECT_EQ(contaAppo("SELECT COUNT(*) FROM Immagini WHERE CODICE = 10"), 1);
    EXPECT_EQ(
        valore(MainDb::DbAppoggio, "SELECT DESCRIZIONE FROM Immagini WHERE CODICE = 10").toString(),
        "Striscia");
    // The stored value ends with one byte 0.
    EXPECT_EQ(valore(MainDb::DbAppoggio, "SELECT IMMAGINE FROM Immagini WHERE CODICE = 10")
                  .toByteArray()
                  .back(),
              '\0');
    // A file that cannot be read gives false and must not leave a row without a picture behind.
    EXPECT_FALSE(Postit::SalvaThumbnail(home + "/manca.png", 11, "x"));
    EXPECT_EQ(contaAppo("SELECT COUNT(*) FROM Immagini WHERE CODICE = 11"), 0);

    // A linked copy draws its parent's thumbnail and keeps its own code as tag.
    MainDb::DbArchivio.Execute("INSERT INTO TLink (cdpadre, cdfiglio) VALUES (10, 14)");
    // The link is followed from copy to parent only; a document that is not a copy gives 0.
    EXPECT_EQ(Postit::DocumentoPadre(14), 10);
    EXPECT_EQ(Postit::DocumentoPadre(10), 0);
    CellaMiniatura cella;
    EXPECT_TRUE(Postit::DisegnaThumbnail(14, &cella, false, true, 0, "copia", true));
    EXPECT_EQ(cella.Tag, "14");
    // The blue image of 300 x 200 is about 100 x 67 in the cell, so its centre is well inside the
    // picture and not on the white border.
    EXPECT_EQ(cella.Immagine.pixelColor(50, 50), QColor(Qt::blue));
    // Nothing stored: the icon when asked, false otherwise with the control untouched.
    CellaMiniatura vuota;
    // The fifth argument is the only one that matters between the two calls: 0 reports that
    // nothing is stored, 1 draws the icon in its place.
    EXPECT_FALSE(Postit::DisegnaThumbnail(11, &vuota, false, true, 0, "", false));
    EXPECT_TRUE(vuota.Immagine.isNull());
    EXPECT_TRUE(Postit::DisegnaThumbnail(11, &vuota, false, true, 1, "icona", false));
    EXPECT_EQ(vuota.Immagine.size(), QSize(100, 100));
    EXPECT_EQ(vuota.toolTip(), "icona");
    EXPECT_TRUE(Postit::EliminaThumbnail(10));
    // Deleting a thumbnail that is no longer there counts as success too, so callers need not
    // check first.
    EXPECT_TRUE(Postit::EliminaThumbnail(10));
    EXPECT_EQ(contaAppo("SELECT COUNT(*) FROM Immagini"), 0);
}

TEST_F(Miniature, TheGridDrawsOneCellPerDocumentAndPagesByRows)
{
    riempi();
    ASSERT_TRUE(Postit::SalvaThumbnail(immagine("a.png", {200, 100}, Qt::green), 10, "a"));
    // Codes 100 to 119 with two-digit numbers in the titles, so title order equals code order and
    // a cell's document can be worked out from its position.
    for (int i = 0; i < 20; ++i)
        documento(100 + i, "2", "F", 0, QString("Doc %1").arg(i, 2, 10, QChar('0')));
    FrmExplorer *f = apriExplorer();
    f->CambiaVista(99);
    auto *pannello = f->control<QWidget>("PctLd");
    // 350 x 225 pixels hold three columns and two rows at a step of 110, which gives six cells to
    // a page.
    pannello->parentWidget()->resize(3 * 110 + 20, 2 * 110 + 5);
    pannello->resize(3 * 110 + 20, 2 * 110 + 5);
    clic(f, "CF1");
    EXPECT_EQ(f->NumeroLead, 3);
    EXPECT_EQ(f->Cella(1)->Tag, "14");
    EXPECT_EQ(f->Cella(2)->Tag, "10");
    EXPECT_EQ(f->Cella(2)->Immagine.pixelColor(50, 50), QColor(Qt::green));
    EXPECT_EQ(f->Cella(2)->geometry(), QRect(120, 10, 100, 100));
    EXPECT_TRUE(f->Cella(3)->isVisibleTo(pannello));
    EXPECT_FALSE(f->control<QScrollBar>("VscLd")->isVisibleTo(pannello));

    // 20 documents in a 2 x 3 grid: the bar pages by rows; the last page hides unused cells.
    clic(f, "CF2");
    // NumeroLead counts the cells in use, not the documents: 20 are listed but the page holds 2 x
    // 3.
    EXPECT_EQ(f->NumeroLead, 6);
    for (int i = 4; i <= 6; ++i)
        EXPECT_FALSE(f->Cella(i)->Tag.isEmpty());
    auto *barra = f->control<QScrollBar>("VscLd");
    EXPECT_TRUE(barra->isVisibleTo(pannello));
    // Twenty documents in three columns make 7 rows, of which 2 are visible, so the top row can be
    // any of the first 7 - 2 + 1 = 6. The bar's value is the number of the top row, counted from
    // 1.
    EXPECT_EQ(barra->maximum(), 6);
    barra->setValue(6);
    // With row 6 on top, 5 * 3 = 15 documents come before the first cell. The page then shows 15
    // to 19 in five cells and the sixth stays unused.
    EXPECT_EQ(f->Cella(1)->toolTip(), "Doc 15");
    EXPECT_EQ(f->Cella(5)->toolTip(), "Doc 19");
    EXPECT_FALSE(f->Cella(6)->isVisibleTo(pannello));
    // A cell's press makes its document current and its item the only one selected.
    f->Cella(2)->premuto(2, Qt::LeftButton);
    // Cell 2 on this page is "Doc 16", code 116: the press must reckon with the scrolling and not
    // take the second document of the list.
    EXPECT_EQ(Generiche::CodDocumentoCorrente, 116);
    EXPECT_EQ(f->DocumentiSelezionati(), std::vector<std::int32_t>{116});

    // A shorter list leaves no cell of the longer one.
    clic(f, "CF1");
    EXPECT_EQ(f->NumeroLead, 3);
    EXPECT_FALSE(f->Cella(4)->isVisibleTo(pannello));
    // Hiding the cell is not enough: a tag left over would still name a document of the previous
    // list.
    EXPECT_TRUE(f->Cella(4)->Tag.isEmpty());
    f->CambiaVista(3);
    // Leaving the thumbnails brings the number of cells in use back to 0.
    EXPECT_EQ(f->NumeroLead, 0);
}

TEST_F(Miniature, AFailureWhileDrawingGivesTheWindowBack)
{
    riempi();
    FrmExplorer *f = apriExplorer();
    clic(f, "CF1");
    f->CambiaVista(99);
    // The first drawing must succeed, so that the failure below comes from the missing table and
    // nothing else.
    ASSERT_EQ(f->NumeroLead, 3);
    // The thumbnail table goes away under the grid.
    MainDb::DbAppoggio.Execute("DROP TABLE Immagini");
    script().answerMsgBox(ui::vbOK);
    // Choosing the mode already in force draws the grid again, and this time reading the
    // thumbnails fails.
    f->CambiaVista(99);
    // The buttons value is a set of flags, so only the exclamation icon is tested and the rest may
    // vary.
    EXPECT_EQ(script().last().buttons & ui::vbExclamation, ui::vbExclamation);
    // The failed drawing must not leave the window disabled or the wait cursor on, since the user
    // could then no longer work in it.
    EXPECT_TRUE(f->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(f->Pulsante("THUMB")->isChecked());
}

TEST(Anteprima, APageIsReducedToFitAndCentred)
{
    struct Caso {
        int w, h;
        QRect atteso;
    };
    // The longer side becomes 100 and the picture is centred on x 57 and y 50, half sizes being
    // cut to whole numbers: 1700 x 2200 gives a width of 77 and x = 57 - 38 = 19, while 3000 x
    // 1000 gives a height of 33 and y = 50 - 16 = 34.
    for (const Caso &c : {Caso{1700, 2200, {19, 0, 77, 100}}, Caso{3000, 1000, {7, 34, 100, 33}},
                          Caso{500, 500, {7, 0, 100, 100}}, Caso{5000, 18, {7, 50, 100, 1}}})
        EXPECT_EQ(FrmPreview::Disposizione(c.w, c.h), c.atteso) << c.w << "x" << c.h;
}

TEST(Anteprima, TheWindowWidensToShowItsWholeTitleAndKeepsThePictureInTheMiddle)
{
    FrmPreview *anteprima = ui::Forms::instance<FrmPreview>();
    QFont grassetto = QApplication::font();
    // The measure is taken in bold, which runs wider than the normal weight, so the width demanded
    // below is enough for a title drawn bold, with 12 pixels to spare.
    grassetto.setBold(true);
    const QFontMetrics misura(grassetto);
    const QString lungo = QStringLiteral("Verbale dell'assemblea dei soci");
    for (const QString &titolo :
         {QStringLiteral("Anteprima documento"), QStringLiteral("Document preview"), lungo}) {
        anteprima->setCaption(titolo);
        EXPECT_GE(anteprima->width(), misura.horizontalAdvance(titolo) + 12)
            << titolo.toStdString();
        EXPECT_EQ(anteprima->height(), 120);
        // The tolerance of 8 is what the window has at its own size: a picture 105 wide at x 0 has
        // its centre at 52, and the middle of 120 is 60.
        EXPECT_LE(std::abs(anteprima->Lead1->geometry().center().x() - anteprima->width() / 2), 8)
            << titolo.toStdString();
    }
    // A short title leaves the window its own size, the picture where it was.
    anteprima->setCaption(QStringLiteral("A"));
    // The same window was widened by the long title just before, so this also shows that it
    // shrinks back and does not keep the largest width reached.
    EXPECT_EQ(anteprima->width(), 120);
    EXPECT_EQ(anteprima->Lead1->geometry(), QRect(0, 0, 105, 105));
}

TEST_F(Miniature, ThePreviewShowsAFileAndClears)
{
    FrmPreview *anteprima = ui::Forms::instance<FrmPreview>();
    EXPECT_TRUE(anteprima->isVisible());
    EXPECT_EQ(anteprima->Caption(), "Anteprima documento");
    // The page has the proportions of the first layout case, (19, 0, 77, 100). The expected
    // rectangle is that one moved by half of what the window has beyond its own 120 pixels.
    anteprima->MostraFile(immagine("p.png", {1700, 2200}, Qt::red));
    // In the middle of a window as wide as its title needs.
    EXPECT_EQ(anteprima->Lead1->geometry(),
              QRect(19, 0, 77, 100).translated((anteprima->width() - 120) / 2, 0));
    EXPECT_TRUE(anteprima->Lead1->isVisible());
    // A path of blanks counts as no file: the picture shown before must go and not stay under a
    // document it does not belong to.
    anteprima->MostraFile("   ");
    EXPECT_TRUE(anteprima->Lead1->Immagine.isNull());
    QFile testo(home + "/nota.txt");
    ASSERT_TRUE(testo.open(QIODevice::WriteOnly));
    testo.write("non un'immagine");
    testo.close();
    // The file exists but is no image. The picture is hidden, and the wait cursor must be gone on
    // this path too.
    anteprima->MostraFile(home + "/nota.txt");
    EXPECT_FALSE(anteprima->Lead1->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The explorer's PREVIEW button draws the current document's stored thumbnail.
    riempi();
    ASSERT_TRUE(Postit::SalvaThumbnail(immagine("t.png", {300, 150}, Qt::blue), 10, "t"));
    FrmExplorer *f = apriExplorer();
    clic(f, "CF1");
    // Loading the list made 14 current, and no thumbnail is stored for it; document 10 is set by
    // hand because it has one.
    Generiche::CodDocumentoCorrente = 10;
    // The handler is called directly, so nothing toggles the button. Its state has to be set
    // first, as it decides whether the call opens the preview or closes it.
    f->Pulsante("PREVIEW")->setChecked(true);
    f->Toolbar1_ButtonClick("PREVIEW");
    // Fetched again rather than reusing the earlier pointer, which need not be the window now
    // loaded.
    anteprima = ui::Forms::loadedInstance<FrmPreview>();
    ASSERT_NE(anteprima, nullptr);
    // The stored 300 x 150 image was reduced to 100 x 50, so this size shows that the thumbnail is
    // drawn and not the original file.
    EXPECT_EQ(anteprima->Lead1->Immagine.size(), QSize(100, 50));
    f->Pulsante("PREVIEW")->setChecked(false);
    f->Toolbar1_ButtonClick("PREVIEW");
    EXPECT_EQ(ui::Forms::loadedInstance<FrmPreview>(), nullptr);
}

} // namespace
