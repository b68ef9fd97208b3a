// The search dialog and the result grid driven through their controls on a small archive: the
// criteria the dialog hands over, the pickers' answers, reset, close and reopen, the field checks
// of the protocol and date boxes, and the grid's columns, order, detail panel and delete.
#include "access/FrmGsDocum.h"
#include "catalogue/FrmAutori.h"
#include "common/Date.h"
#include "common/FinestreAperte.h"
#include "database/tests/ArchivioFixture.h"
#include "platform/db/RecordsetModel.h"
#include "platform/registry/Registry.h"
#include "search/Attesa.h"
#include "search/FrmGrid.h"
#include "search/FrmOpzVis.h"
#include "search/FrmQueryTv.h"
#include "search/FrmRicDoc.h"
#include "search/FrmTxtEsteso.h"
#include "search/ModQuery.h"
#include "search/frmCriterio.h"
#include "search/tests/StradeProva.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace
{

using archivio_test::Archivio;
using velmora::test::DialogKind;
using velmora::test::script;

class FinestreRicerca : public Archivio
{
protected:
    void SetUp() override
    {
        Archivio::SetUp();
        apri();
        MainApi2::ImpostaFormatoData(QStringLiteral("dd/MM/yyyy"));
        cdunita = unita();
        // Two folders of both kinds sharing code 1, a subfolder, an author, a document type.
        esegui("INSERT INTO Tnomi (cdprop, tipo, descrizione) VALUES ('1', 'F', 'FATTURE')");
        esegui("INSERT INTO Tnomi (cdprop, tipo, descrizione) VALUES ('1', 'M', 'MANUALI')");
        esegui("INSERT INTO TSottoCartella (tipo, cartella, descrizione, scartella) VALUES "
               "('F', '1', 'ACQUISTI', 10)");
        esegui("INSERT INTO TAutori (cdautore, descrizione) VALUES (5, 'ROSSI')");
        esegui("INSERT INTO Ttipodoc (descrizione, tipodocumento, applicazione, shdescrizione) "
               "VALUES ('Fattura di acquisto', 3, '', 'FAT')");
        // 1: every catalogue entry, a protocol entry and additional data.
        documento(1, "1", "F", 10, 5, 3, "Fattura uno", "20240105", cdunita);
        esegui("INSERT INTO Protocolli (Protocollo, Anno, Coddocumento, Serie) VALUES "
               "(12, 2024, 1, 'A')");
        esegui("INSERT INTO Dati_Aggiuntivi (Coddocumento, Data_Emissione, Data_ricezione, "
               "Mittente, Destinatario, Nota, Numero_Documento, Ubicazione_Documento) VALUES "
               "(1, '20240102', '20240104', 'CITTÀ SPA', 'UFFICIO', 'Urgente', '000000345B', "
               "'Armadio 3')");
        // 2: subfolder 0, type 0, no author, in the other folder of code 1, on a unit that is
        // not listed.
        documento(2, "1", "M", 0, 0, 0, "Manuale d'uso", "20230710", 999);
        documento(3, "1", "F", 10, 5, 3, "Bolla", "20240301", cdunita);
        // 4: a linked copy (no unit).
        documento(4, "1", "F", 0, 5, 0, "Copia di fattura", "20240105", -1);
        MainDb::DbArchivio.Execute(
            QStringLiteral("INSERT INTO Tcommenti (coddocumento, nriga, Testo) VALUES (1, 1, ?)"),
            {QStringLiteral("Pagata con bonifico")}, db::dbFailOnError);
    }

    static void esegui(const char *sql)
    {
        MainDb::DbArchivio.Execute(QString::fromUtf8(sql), db::dbFailOnError);
    }
    static void documento(int codice, const QString &cdprop, const QString &tipo, int sotto,
                          int autore, int tipoDoc, const QString &titolo, const QString &data,
                          int cdunita)
    {
        MainDb::DbArchivio.Execute(
            QStringLiteral("INSERT INTO Tdocumenti (coddocumento, cdprop, tipoprop, sottocartella, "
                           "cdautore, tipodocumento, titolo, dtdocumento, dtcreazione, "
                           "dtultlettura, cdunita, pagina, provenienza, path) VALUES (?, ?, ?, ?, "
                           "?, ?, ?, ?, ?, ?, ?, 1, ?, ?)"),
            {codice, cdprop, tipo, sotto, autore, tipoDoc, titolo, data, data, data, cdunita,
             cdunita == -1 ? QStringLiteral("LESTE") : QStringLiteral("ESTER"),
             QStringLiteral("doc%1.txt").arg(codice)},
            db::dbFailOnError);
    }

    // A result table of the work database holding `codici`, as the search engine leaves one.
    static QString risultato(int n, const QList<int> &codici)
    {
        const QString nome = QStringLiteral("Temp%1").arg(n);
        MainDb::DbAppoggio.Execute(QStringLiteral("CREATE TABLE %1 (coddocumento LONG NOT NULL, "
                                                  "Hits LONG, CONSTRAINT Primarykey PRIMARY KEY "
                                                  "(coddocumento))")
                                       .arg(nome),
                                   db::dbFailOnError);
        for (int c : codici)
            MainDb::DbAppoggio.Execute(
                QStringLiteral("INSERT INTO %1 (coddocumento) VALUES (?)").arg(nome), {c},
                db::dbFailOnError);
        return nome;
    }

    // A result grid on a result table, as the search engine opens it.
    static FrmGrid *griglia(int n, const QList<int> &codici)
    {
        auto *g = ui::Forms::create<FrmGrid>();
        g->numero = QString::number(n);
        g->temp = risultato(n, codici);
        g->AttivaForm(std::int32_t(codici.size()));
        return g;
    }

    template <class T = QLineEdit> static T *c(ui::FormBase *f, const QString &nome)
    {
        T *w = f->control<T>(nome);
        EXPECT_NE(w, nullptr) << nome.toStdString();
        return w;
    }
    static QString t(ui::FormBase *f, const QString &nome) { return c(f, nome)->displayText(); }
    static void scrivi(ui::FormBase *f, const QString &nome, const QString &testo)
    {
        QLineEdit *box = c(f, nome);
        box->setText(testo);
    }
    // Leaving a box for another box of the dialog.
    static void lascia(ui::FormBase *f, const QString &nome)
    {
        QFocusEvent uscita(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(c(f, nome), &uscita);
    }

    // The values of one grid column as shown, top to bottom.
    static QStringList colonna(FrmGrid *g, const QString &titolo)
    {
        QStringList out;
        auto *m = g->DbQuery;
        int col = -1;
        for (int i = 0; i < m->columnCount(); ++i)
            if (!g->GridTrovati->isColumnHidden(i) &&
                m->headerData(i, Qt::Horizontal).toString() == titolo)
                col = i;
        EXPECT_GE(col, 0) << titolo.toStdString();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->data(m->index(r, col)).toString();
        return out;
    }
    // The captions of the visible columns, left to right.
    static QStringList intestazioni(FrmGrid *g)
    {
        QStringList out;
        QHeaderView *h = g->GridTrovati->horizontalHeader();
        for (int v = 0; v < h->count(); ++v) {
            const int l = h->logicalIndex(v);
            if (!g->GridTrovati->isColumnHidden(l))
                out << g->DbQuery->headerData(l, Qt::Horizontal).toString();
        }
        return out;
    }
    static QList<int> codici(FrmGrid *g)
    {
        QList<int> out;
        for (int r = 0; r < g->DbQuery->rowCount(); ++r)
            out << g->DbQuery->data(g->DbQuery->index(r, 0)).toInt();
        return out;
    }

    std::int32_t cdunita = 0;
};

// --- The search dialog ---

TEST_F(FinestreRicerca, AnUntouchedDialogHandsOverTheEmptyCriteria)
{
    auto *f = ui::Forms::instance<FrmRicDoc>();
    EXPECT_EQ(f->Caption(), MainApi::Testo(524));
    EXPECT_EQ(c<QTabWidget>(f, "SSTab1")->count(), 4);
    EXPECT_EQ(t(f, "Anno_MEB(0)"), QStringLiteral("____"));
    EXPECT_EQ(t(f, "DocData_MEB(1)"), QStringLiteral("__-__-____"));
    EXPECT_FALSE(c<QPushButton>(f, "CmdSubRicerca")->isVisibleTo(f));
    ASSERT_TRUE(f->CtrlRicerca());
    const CriteriRicerca k = f->Criteri(QStringLiteral("I"));
    EXPECT_EQ(f->DecodificaTesto(), QString());
    EXPECT_EQ(k.autore, QStringLiteral("0"));
    EXPECT_EQ(k.tipoDocumento, QStringLiteral("0"));
    EXPECT_TRUE(k.cartellaCodice);
    EXPECT_EQ(k.cartella, QStringLiteral("0"));
    EXPECT_EQ(k.tipoCartella, QString());
    EXPECT_EQ(k.sottoCartella, QStringLiteral("0"));
    EXPECT_EQ(k.dataDa, QStringLiteral("00000000"));
    EXPECT_EQ(k.dataA, QStringLiteral("00000000"));
    EXPECT_EQ(k.modo, QStringLiteral("I"));
    EXPECT_EQ(k.unita, 0);
    EXPECT_EQ(k.annoDa, 0);
    EXPECT_EQ(k.annoA, 0);
    EXPECT_EQ(k.protocolloDa, 0);
    EXPECT_EQ(k.protocolloA, 0);
    EXPECT_EQ(k.serie, QString());
    EXPECT_EQ(k.numeroDa, QString(10, QLatin1Char(' ')));
    EXPECT_EQ(k.numeroA, QString(10, QLatin1Char(' ')));
    for (const QString &d : {k.emissioneDa, k.emissioneA, k.ricezioneDa, k.ricezioneA})
        EXPECT_EQ(d, QStringLiteral("00000000"));
    EXPECT_EQ(k.mittente, QString());
    EXPECT_EQ(k.destinatario, QString());
    EXPECT_FALSE(k.collegati);
    EXPECT_EQ(k.parole, QStringList(6));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(k.connettori[i], 0);
    EXPECT_EQ(k.operatoreChiavi, 0);
    EXPECT_EQ(k.operatoreFullText, 0);
    EXPECT_EQ(c<QComboBox>(f, "CmbFullText(4)")->count(), 3);
    EXPECT_EQ(c<QComboBox>(f, "List(0)")->itemText(1), MainApi::Testo(251));
    // With no criterion at all the search finds nothing: text 420 and the dialog again.
    f->Show();
    script().answerMsgBox(ui::vbOK);
    script().answerModal(QStringLiteral("FrmRicDoc"), [](ui::FormBase &d) {
        d.control<QPushButton>(QStringLiteral("CmdAnnulla"))->click();
    });
    c<QPushButton>(f, "CmdOk")->click();
    EXPECT_EQ(script().shown().at(0).text, MainApi::Testo(420));
    EXPECT_FALSE(f->Visible());
}

TEST_F(FinestreRicerca, NamesTypedBecomeCodesOrStayTexts)
{
    auto *f = ui::Forms::instance<FrmRicDoc>();
    scrivi(f, "TxtCartella", "MANUALI");
    scrivi(f, "TxtAutore", "ROSSI");
    scrivi(f, "TxtTipoDocumento", "FAT");
    ASSERT_TRUE(f->CtrlRicerca());
    CriteriRicerca k = f->Criteri(QStringLiteral("S"));
    EXPECT_TRUE(k.cartellaCodice);
    EXPECT_EQ(k.cartella, QStringLiteral("1"));
    EXPECT_EQ(k.tipoCartella, QStringLiteral("M"));
    EXPECT_EQ(k.autore, QStringLiteral("5"));
    EXPECT_EQ(k.tipoDocumento, QStringLiteral("3"));
    EXPECT_EQ(k.modo, QStringLiteral("S"));

    // The subfolder is found within the folder of the kind found.
    scrivi(f, "TxtCartella", "FATTURE");
    scrivi(f, "TxtSCartella", "ACQUISTI");
    ASSERT_TRUE(f->CtrlRicerca());
    k = f->Criteri(QStringLiteral("I"));
    EXPECT_EQ(k.tipoCartella, QStringLiteral("F"));
    EXPECT_EQ(k.sottoCartella, QStringLiteral("10"));

    // Names that match no row go over as their trimmed texts; a type by its long name is no
    // match (types go by short name).
    scrivi(f, "TxtCartella", " FATT ");
    scrivi(f, "TxtSCartella", " ACQ ");
    scrivi(f, "TxtAutore", " ros ");
    scrivi(f, "TxtTipoDocumento", "Fattura di acquisto");
    ASSERT_TRUE(f->CtrlRicerca());
    k = f->Criteri(QStringLiteral("I"));
    EXPECT_FALSE(k.cartellaCodice);
    EXPECT_EQ(k.cartella, QStringLiteral("FATT"));
    EXPECT_EQ(k.sottoCartella, QStringLiteral("ACQ"));
    EXPECT_EQ(k.autore, QStringLiteral("ros"));
    EXPECT_EQ(k.tipoDocumento, QStringLiteral("Fattura di acquisto"));

    // A subfolder typed with the folder box blank goes over as its text.
    scrivi(f, "TxtCartella", "");
    scrivi(f, "TxtSCartella", "ACQUISTI");
    ASSERT_TRUE(f->CtrlRicerca());
    EXPECT_EQ(f->Criteri(QStringLiteral("I")).sottoCartella, QStringLiteral("ACQUISTI"));
}

TEST_F(FinestreRicerca, DocumentNumbersWithAndWithoutSeries)
{
    struct Caso {
        const char *numero, *serie, *atteso;
    };
    const Caso casi[] = {
        {"12", "", "000000012 "}, {"12", "A", "000000012A"},        {"", "B", "B         "},
        {"", "", "          "},   {"987654321", "Z", "987654321Z"},
    };
    auto *f = ui::Forms::instance<FrmRicDoc>();
    for (const Caso &k : casi) {
        scrivi(f, "DocNumero_TB(0)", k.numero);
        scrivi(f, "DocSerie_TB(2)", k.serie);
        scrivi(f, "DocNumero_TB(1)", k.numero);
        scrivi(f, "DocSerie_TB(3)", k.serie);
        const CriteriRicerca r = f->Criteri(QStringLiteral("I"));
        EXPECT_EQ(r.numeroDa, QLatin1String(k.atteso)) << k.numero << "/" << k.serie;
        EXPECT_EQ(r.numeroA, QLatin1String(k.atteso)) << k.numero << "/" << k.serie;
    }
}

TEST_F(FinestreRicerca, AUnitTypedByHandStopsTheSearchAndAPickedOneRuns)
{
    auto *f = ui::Forms::instance<FrmRicDoc>();
    scrivi(f, "TxtDispositivo", "Disco di prova");
    script().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(f->CtrlRicerca());
    EXPECT_EQ(script().last().text, MainApi::Testo(429));
    EXPECT_EQ(script().last().title, QStringLiteral("Velmora"));
    EXPECT_EQ(script().last().buttons, ui::vbOKOnly);

    // Through the search button: the message, no search, the dialog stays hidden.
    f->Show();
    script().answerMsgBox(ui::vbOK);
    c<QPushButton>(f, "CmdOk")->click();
    EXPECT_EQ(script().last().text, MainApi::Testo(429));
    EXPECT_FALSE(f->Visible());

    f->Ritorno(QStringLiteral("Disco di prova"), QStringLiteral("DEVICE"), cdunita);
    ASSERT_TRUE(f->CtrlRicerca());
    EXPECT_EQ(f->Criteri(QStringLiteral("I")).unita, cdunita);

    // Edited after the choice: refused again.
    scrivi(f, "TxtDispositivo", "Disco di prova 2");
    script().answerMsgBox(ui::vbOK);
    EXPECT_FALSE(f->CtrlRicerca());

    // Emptied: the unit criterion is dropped.
    scrivi(f, "TxtDispositivo", "  ");
    ASSERT_TRUE(f->CtrlRicerca());
    EXPECT_EQ(f->Criteri(QStringLiteral("I")).unita, 0);
}

TEST_F(FinestreRicerca, EachPickerAnswerFillsItsBox)
{
    struct Caso {
        const char *testo, *argomento;
        QVariant codice;
        const char *box, *atteso;
    };
    const Caso casi[] = {
        {"FATTURE", "CARTELLA", {}, "TxtCartella", "FATTURE"},
        {"ROSSI", "autore", {}, "TxtAutore", "ROSSI"},
        {"FAT", "DOCUMENTO", {}, "TxtTipoDocumento", "FAT"},
        {"Disco di prova", "DEVICE", 7, "TxtDispositivo", "Disco di prova"},
        {" DEFAULT ", "CARTELLA", {}, "TxtCartella", ""},
        {"DEFAULT", "AUTORE", {}, "TxtAutore", ""},
        {"DEFAULT", "DOCUMENTO", {}, "TxtTipoDocumento", ""},
        {"DEFAULT", "DEVICE", {}, "TxtDispositivo", ""},
    };
    auto *f = ui::Forms::instance<FrmRicDoc>();
    for (const Caso &k : casi) {
        scrivi(f, k.box, "prima");
        f->Ritorno(QLatin1String(k.testo), QLatin1String(k.argomento), k.codice);
        EXPECT_EQ(t(f, k.box), QLatin1String(k.atteso)) << k.testo << " " << k.argomento;
    }
    EXPECT_EQ(f->CodUnitaCorrente(), 0); // the last DEVICE answer came without a code

    // A subfolder key fills both boxes; a key that does not split, or names no row, changes
    // nothing; an unknown kind word changes nothing.
    scrivi(f, "TxtCartella", "x");
    scrivi(f, "TxtSCartella", "y");
    f->Ritorno(QStringLiteral("F;1;10"), QStringLiteral("SOTTOCARTELLA"));
    EXPECT_EQ(t(f, "TxtCartella"), QStringLiteral("FATTURE"));
    EXPECT_EQ(t(f, "TxtSCartella"), QStringLiteral("ACQUISTI"));
    for (const char *chiave : {"F;1;11", "M;7;10", "F1", "F;1;x"}) {
        f->Ritorno(QLatin1String(chiave), QStringLiteral("SOTTOCARTELLA"));
        EXPECT_EQ(t(f, "TxtCartella"), QStringLiteral("FATTURE")) << chiave;
        EXPECT_EQ(t(f, "TxtSCartella"), QStringLiteral("ACQUISTI")) << chiave;
    }
    f->Ritorno(QStringLiteral("z"), QStringLiteral("ALTRO"));
    EXPECT_EQ(t(f, "TxtCartella"), QStringLiteral("FATTURE"));
}

TEST_F(FinestreRicerca, AuthorPickerAnswersTheDialog)
{
    auto *f = ui::Forms::instance<FrmRicDoc>();
    scrivi(f, "TxtAutore", "RO");
    script().answerModal(QStringLiteral("FrmRicDoc"), [](ui::FormBase &d) {
        script().answerModal(QStringLiteral("FrmAutori"), [](ui::FormBase &elenco) {
            auto *e = static_cast<FrmAutori *>(&elenco);
            ASSERT_EQ(e->DbNominativi->model()->rowCount(), 1);
            e->control<QPushButton>(QStringLiteral("CmdOk"))->click();
        });
        d.control<QPushButton>(QStringLiteral("Cmdautore"))->click();
    });
    f->Show(ui::vbModal);
    EXPECT_EQ(t(f, "TxtAutore"), QStringLiteral("ROSSI"));
}

TEST_F(FinestreRicerca, ResetCloseAndReopen)
{
    auto *f = ui::Forms::instance<FrmRicDoc>();
    for (const char *box : {"TxtCartella", "TxtSCartella", "TxtAutore", "TxtTipoDocumento",
                            "TxtDispositivo", "TxtCommento(0)", "TxtCommento(5)", "TxtfullText(0)",
                            "TxtfullText(5)", "Protocollo_TB(0)", "Protocollo_TB(1)", "TxtSerie",
                            "DocNumero_TB(0)", "DocSerie_TB(3)", "Mittente_TB", "Destinatario_TB"})
        scrivi(f, box, "1");
    scrivi(f, "Anno_MEB(0)", "2024");
    scrivi(f, "DocData_MEB(0)", "01-02-2024");
    scrivi(f, "DataRicezione_MEB(1)", "01-02-2024");
    for (const char *l : {"List(0)", "List(4)", "CmbChiavi", "CmbChiavi2", "CmbFullText(3)"})
        c<QComboBox>(f, l)->setCurrentIndex(1);
    c<QCheckBox>(f, "ChkCollegati")->setChecked(true);

    // Esc / Esci hides the dialog and keeps everything.
    f->Show();
    c<QPushButton>(f, "CmdAnnulla")->click();
    EXPECT_FALSE(f->Visible());
    EXPECT_EQ(ui::Forms::instance<FrmRicDoc>(), f);
    EXPECT_EQ(t(f, "TxtCartella"), QStringLiteral("1"));
    EXPECT_EQ(c<QComboBox>(f, "List(4)")->currentIndex(), 1);

    c<QPushButton>(f, "CmdAzzera")->click();
    for (const char *box : {"TxtCartella", "TxtSCartella", "TxtAutore", "TxtTipoDocumento",
                            "TxtDispositivo", "TxtCommento(0)", "TxtCommento(5)", "TxtfullText(0)",
                            "TxtfullText(5)", "Protocollo_TB(0)", "Protocollo_TB(1)", "TxtSerie",
                            "DocNumero_TB(0)", "DocSerie_TB(3)", "Mittente_TB", "Destinatario_TB"})
        EXPECT_EQ(t(f, box), QString()) << box;
    for (const char *anno : {"Anno_MEB(0)", "Anno_MEB(1)"})
        EXPECT_EQ(t(f, anno), QStringLiteral("0000"));
    for (const char *d : {"DocData_MEB(0)", "DocData_MEB(1)", "DataEmissione_MEB(0)",
                          "DataEmissione_MEB(1)", "DataRicezione_MEB(0)", "DataRicezione_MEB(1)"})
        EXPECT_EQ(t(f, d), QStringLiteral("00-00-0000")) << d;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(c<QComboBox>(f, QStringLiteral("List(%1)").arg(i))->currentIndex(), 0);
        EXPECT_EQ(c<QComboBox>(f, QStringLiteral("CmbFullText(%1)").arg(i))->currentIndex(), 0);
    }
    EXPECT_EQ(c<QComboBox>(f, "CmbChiavi")->currentIndex(), 0);
    EXPECT_EQ(c<QComboBox>(f, "CmbChiavi2")->currentIndex(), 0);
    EXPECT_TRUE(c<QCheckBox>(f, "ChkCollegati")->isChecked());
    // The zeros read as no year and no date.
    const CriteriRicerca k = f->Criteri(QStringLiteral("I"));
    EXPECT_EQ(k.annoDa, 0);
    EXPECT_EQ(k.dataDa, QStringLiteral("00000000"));

    // The close box unloads it; the next opening starts empty.
    scrivi(f, "TxtCartella", "FATTURE");
    ASSERT_TRUE(ui::Forms::unload(f));
    auto *nuovo = ui::Forms::instance<FrmRicDoc>();
    EXPECT_EQ(t(nuovo, "TxtCartella"), QString());
    EXPECT_EQ(t(nuovo, "Anno_MEB(0)"), QStringLiteral("____"));
    EXPECT_FALSE(c<QCheckBox>(nuovo, "ChkCollegati")->isChecked());
    EXPECT_EQ(c<QComboBox>(nuovo, "List(4)")->currentIndex(), 0);
}

TEST_F(FinestreRicerca, SubSearchButtonFollowsTheEngineFlag)
{
    auto *f = ui::Forms::instance<FrmRicDoc>();
    ModQuery::SubRicercaAttiva = true;
    script().answerModal(QStringLiteral("FrmRicDoc"), [](ui::FormBase &d) {
        EXPECT_TRUE(d.control<QPushButton>(QStringLiteral("CmdSubRicerca"))->isVisible());
        d.control<QPushButton>(QStringLiteral("CmdOk"))->click();
    });
    // The search finds nothing (no criterion): text 420 and the dialog again, now without the
    // sub-search button.
    script().answerMsgBox(ui::vbOK);
    script().answerModal(QStringLiteral("FrmRicDoc"), [](ui::FormBase &d) {
        EXPECT_FALSE(d.control<QPushButton>(QStringLiteral("CmdSubRicerca"))->isVisible());
    });
    f->Show(ui::vbModal);
    // The search button starts a new search: no result to narrow any more.
    EXPECT_FALSE(ModQuery::SubRicercaAttiva);
    EXPECT_FALSE(f->Visible());
}

// The field checks: each row types into boxes, leaves one box (or types keys), and reads them.
TEST_F(FinestreRicerca, FieldChecks)
{
    struct Caso {
        const char *descrizione;
        const char *da, *a;           // boxes of the pair (a may be empty for a single box)
        const char *testoDa, *testoA; // nullptr: untouched
        const char *lasciato;         // box left; nullptr: keys typed into `da`
        const char *tasti;            // typed into `da` when lasciato is nullptr
        const char *attesoDa, *attesoA;
    };
    const Caso casi[] = {
        {"key filter: protocol", "Protocollo_TB(0)", nullptr, "", nullptr, nullptr, "1:2-3.4a b5",
         "12345", nullptr},
        {"key filter: document", "DocNumero_TB(1)", nullptr, "", nullptr, nullptr, "x9-8.7", "987",
         nullptr},
        {"key filter: at most nine digits", "Protocollo_TB(1)", nullptr, "", nullptr, nullptr,
         "12345678901", "123456789", nullptr},
        {"protocol: empty upper takes lower", "Protocollo_TB(0)", "Protocollo_TB(1)", "7", "",
         "Protocollo_TB(1)", nullptr, "7", "7"},
        {"protocol: swapped", "Protocollo_TB(0)", "Protocollo_TB(1)", "9", "5", "Protocollo_TB(1)",
         nullptr, "5", "9"},
        {"protocol: in order", "Protocollo_TB(0)", "Protocollo_TB(1)", "5", "9", "Protocollo_TB(1)",
         nullptr, "5", "9"},
        {"protocol: numbers not texts", "Protocollo_TB(0)", "Protocollo_TB(1)", "10", "9",
         "Protocollo_TB(1)", nullptr, "9", "10"},
        {"protocol: empty lower stays", "Protocollo_TB(0)", "Protocollo_TB(1)", "", "5",
         "Protocollo_TB(1)", nullptr, "", "5"},
        {"protocol: leaving the lower does nothing", "Protocollo_TB(0)", "Protocollo_TB(1)", "9",
         "5", "Protocollo_TB(0)", nullptr, "9", "5"},
        {"year: zeros take lower", "Anno_MEB(0)", "Anno_MEB(1)", "2021", "0000", "Anno_MEB(1)",
         nullptr, "2021", "2021"},
        {"year: untouched takes lower", "Anno_MEB(0)", "Anno_MEB(1)", "2021", nullptr,
         "Anno_MEB(1)", nullptr, "2021", "2021"},
        {"year: swapped", "Anno_MEB(0)", "Anno_MEB(1)", "2024", "2020", "Anno_MEB(1)", nullptr,
         "2020", "2024"},
        {"date: no date takes lower", "DocData_MEB(0)", "DocData_MEB(1)", "05-03-2024", nullptr,
         "DocData_MEB(1)", nullptr, "05-03-2024", "05-03-2024"},
        {"date: zeros take lower", "DocData_MEB(0)", "DocData_MEB(1)", "05-03-2024", "00-00-0000",
         "DocData_MEB(1)", nullptr, "05-03-2024", "05-03-2024"},
        {"date: partly typed takes lower", "DocData_MEB(0)", "DocData_MEB(1)", "05-03-2024",
         "12-04", "DocData_MEB(1)", nullptr, "05-03-2024", "05-03-2024"},
        {"date: swapped by date, not text", "DocData_MEB(0)", "DocData_MEB(1)", "05-03-2024",
         "28-02-2024", "DocData_MEB(1)", nullptr, "28-02-2024", "05-03-2024"},
        {"date: in order across years", "DocData_MEB(0)", "DocData_MEB(1)", "31-12-2023",
         "01-01-2024", "DocData_MEB(1)", nullptr, "31-12-2023", "01-01-2024"},
        {"issue date: swapped", "DataEmissione_MEB(0)", "DataEmissione_MEB(1)", "02-01-2024",
         "01-01-2024", "DataEmissione_MEB(1)", nullptr, "01-01-2024", "02-01-2024"},
        {"receipt date: takes lower", "DataRicezione_MEB(0)", "DataRicezione_MEB(1)", "02-01-2024",
         nullptr, "DataRicezione_MEB(1)", nullptr, "02-01-2024", "02-01-2024"},
        {"document number: swapped", "DocNumero_TB(0)", "DocNumero_TB(1)", "5", "3",
         "DocNumero_TB(1)", nullptr, "3", "5"},
        {"document number: empty upper takes lower", "DocNumero_TB(0)", "DocNumero_TB(1)", "5", "",
         "DocNumero_TB(1)", nullptr, "5", "5"},
        {"series: lower to capitals", "DocSerie_TB(2)", "DocSerie_TB(3)", "b", "", "DocSerie_TB(2)",
         nullptr, "B", ""},
        {"series: upper capitals and swap", "DocSerie_TB(2)", "DocSerie_TB(3)", "B", "a",
         "DocSerie_TB(3)", nullptr, "A", "B"},
        {"series: empty upper takes lower", "DocSerie_TB(2)", "DocSerie_TB(3)", "C", "",
         "DocSerie_TB(3)", nullptr, "C", "C"},
        {"protocol series: capitals", "TxtSerie", nullptr, "x", nullptr, "TxtSerie", nullptr, "X",
         nullptr},
        {"sender: capitals", "Mittente_TB", nullptr, "città spa", nullptr, "Mittente_TB", nullptr,
         "CITTÀ SPA", nullptr},
        {"addressee: capitals", "Destinatario_TB", nullptr, "ufficio", nullptr, "Destinatario_TB",
         nullptr, "UFFICIO", nullptr},
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.descrizione);
        auto *f = ui::Forms::instance<FrmRicDoc>();
        if (k.testoDa)
            scrivi(f, k.da, QString::fromUtf8(k.testoDa));
        if (k.a && k.testoA)
            scrivi(f, k.a, QString::fromUtf8(k.testoA));
        if (k.lasciato)
            lascia(f, k.lasciato);
        else
            QTest::keyClicks(c(f, k.da), QString::fromUtf8(k.tasti));
        EXPECT_EQ(t(f, k.da), QString::fromUtf8(k.attesoDa));
        if (k.a)
            EXPECT_EQ(t(f, k.a), QString::fromUtf8(k.attesoA));
        ui::Forms::unload(f);
    }

    // Backspace passes the key filter.
    auto *f = ui::Forms::instance<FrmRicDoc>();
    QTest::keyClicks(c(f, "Protocollo_TB(0)"), QStringLiteral("123"));
    QTest::keyClick(c(f, "Protocollo_TB(0)"), Qt::Key_Backspace);
    EXPECT_EQ(t(f, "Protocollo_TB(0)"), QStringLiteral("12"));
    // Numbers and series are put in order separately: 5 A to 3 B gives 3 to 5 and A to B.
    scrivi(f, "DocNumero_TB(0)", "5");
    scrivi(f, "DocSerie_TB(2)", "A");
    scrivi(f, "DocNumero_TB(1)", "3");
    scrivi(f, "DocSerie_TB(3)", "B");
    lascia(f, "DocNumero_TB(1)");
    lascia(f, "DocSerie_TB(3)");
    EXPECT_EQ(f->Criteri(QStringLiteral("I")).numeroDa, QStringLiteral("000000003A"));
    EXPECT_EQ(f->Criteri(QStringLiteral("I")).numeroA, QStringLiteral("000000005B"));

    // Free words: an odd number of double quotes is refused with text 180.
    scrivi(f, "TxtCommento(2)", "\"fattura");
    script().answerMsgBox(ui::vbOK);
    lascia(f, "TxtCommento(2)");
    EXPECT_EQ(script().last().text, MainApi::Testo(180));
    EXPECT_EQ(script().shown().size(), 1);
    for (const char *ok : {"\"fattura uno\"", "   ", ""}) {
        scrivi(f, "TxtCommento(2)", ok);
        lascia(f, "TxtCommento(2)");
    }
    EXPECT_EQ(script().shown().size(), 1);
    EXPECT_FALSE(f->TxtCommento_LostFocus(2) == false);

    // The search puts the ranges in order before it reads them; sender and addressee are sent
    // as typed when their box was not left.
    scrivi(f, "Protocollo_TB(0)", "9");
    scrivi(f, "Protocollo_TB(1)", "");
    scrivi(f, "Anno_MEB(0)", "2024");
    scrivi(f, "TxtSerie", "b");
    scrivi(f, "Mittente_TB", "rossi");
    script().answerMsgBox(ui::vbOK);
    script().answerModal(QStringLiteral("FrmRicDoc"), [](ui::FormBase &) {});
    f->Ricerca(QStringLiteral("I"));
    const CriteriRicerca r = f->Criteri(QStringLiteral("I"));
    EXPECT_EQ(r.protocolloDa, 9);
    EXPECT_EQ(r.protocolloA, 9);
    EXPECT_EQ(r.annoA, 2024);
    EXPECT_EQ(r.serie, QStringLiteral("B"));
    EXPECT_EQ(r.mittente, QStringLiteral("rossi"));
}

// --- The result grid ---

TEST_F(FinestreRicerca, GridDefaultColumnsOrderAndHeaderClick)
{
    ASSERT_EQ(MainDb::CampiGriglia, MainDb::CampiGrigliaPredefiniti);
    FrmGrid *g = griglia(1, {1, 2, 3, 4});
    g->Show();
    EXPECT_EQ(g->Caption(), MainApi::Testo(539));
    EXPECT_EQ(intestazioni(g), (QStringList{MainDb::CampiTitolo[4], MainDb::CampiTitolo[1],
                                            MainDb::CampiTitolo[2], MainDb::CampiTitolo[3],
                                            MainDb::CampiTitolo[5], MainDb::CampiTitolo[6]}));
    QStringList campi;
    for (int i = 0; i < g->DbQuery->columnCount(); ++i)
        campi << g->DbQuery->recordset().Fields()[i].Name();
    EXPECT_EQ(campi, (QStringList{"coddocumento", "desautore", "descartella", "DesScartella",
                                  "desdocum", "Mtitolo", "Mdtdocumento"}));
    // Documents with subfolder 0, type 0, no author or an unlisted unit are all listed, and the
    // count equals the rows.
    EXPECT_EQ(g->Righe(), 4);
    EXPECT_EQ(g->control<QLabel>(QStringLiteral("PnlMax"))->text(), QStringLiteral("4"));
    // First by author: the empty name of no author, then DEFAULT... then ROSSI; ties by code.
    EXPECT_EQ(codici(g), (QList<int>{2, 1, 3, 4}));
    EXPECT_EQ(colonna(g, MainDb::CampiTitolo[4]),
              (QStringList{"DEFAULT", "ROSSI", "ROSSI", "ROSSI"}));
    EXPECT_EQ(g->control<QLabel>(QStringLiteral("PnlDesOrdinamento"))->text(),
              MainDb::CampiTitolo[4]);
    // The folder kind keeps the two folders of code 1 apart.
    EXPECT_EQ(colonna(g, MainDb::CampiTitolo[1]),
              (QStringList{"MANUALI", "FATTURE", "FATTURE", "FATTURE"}));

    // A click on the title header orders by title.
    g->GridTrovati->horizontalHeader()->sectionClicked(
        g->GridTrovati->horizontalHeader()->logicalIndex(4));
    EXPECT_EQ(g->control<QLabel>(QStringLiteral("PnlDesOrdinamento"))->text(),
              MainDb::CampiTitolo[5]);
    EXPECT_EQ(colonna(g, MainDb::CampiTitolo[5]),
              (QStringList{"Bolla", "Copia di fattura", "Fattura uno", "Manuale d'uso"}));
    EXPECT_EQ(intestazioni(g).size(), 6);
    // The first row is current after each query.
    EXPECT_EQ(Generiche::CodDocumentoCorrente, 3);

    // Activating the grid makes its table the current one.
    ModQuery::NumTempCorrente = 0;
    QEvent attivazione(QEvent::WindowActivate);
    QCoreApplication::sendEvent(g, &attivazione);
    EXPECT_EQ(ModQuery::NumTempCorrente, 1);
}

TEST_F(FinestreRicerca, GridColumnsFromTheSetting)
{
    MainDb::CampiGriglia = QStringLiteral("05,xx,13,14,12");
    FrmGrid *g = griglia(2, {1, 2, 3});
    // A field number that is no number adds no column and leaves no gap.
    EXPECT_EQ(g->Campi(), (QList<int>{5, 13, 14, 12}));
    EXPECT_EQ(intestazioni(g).size(), 4);
    EXPECT_EQ(colonna(g, MainDb::CampiTitolo[5]),
              (QStringList{"Bolla", "Fattura uno", "Manuale d'uso"}));
    EXPECT_EQ(colonna(g, MainDb::CampiTitolo[14]), (QStringList{"", "2024-00000000012/A", ""}));
    EXPECT_EQ(colonna(g, MainDb::CampiTitolo[12]),
              (QStringList{"Disco di prova", "Disco di prova", ""}));
    // Most hits first.
    MainDb::DbAppoggio.Execute(QStringLiteral("UPDATE Temp2 SET Hits = coddocumento * 10"),
                               db::dbFailOnError);
    g->GridTrovati_HeadClick(1);
    EXPECT_EQ(codici(g), (QList<int>{3, 2, 1}));
}

// The grid keeps the sizes its header sections and labels measure for the next windows: a
// second window, a label whose text grows and a header over other rows still measure exactly
// as the plain widgets do.
TEST_F(FinestreRicerca, GridSizesAreThoseOfThePlainWidgets)
{
    int n = 0;
    for (const QList<int> &codici : {QList<int>{1, 2, 3, 4}, QList<int>{1, 2}, QList<int>{1, 2}}) {
        FrmGrid *g = griglia(++n, codici);
        g->Show();
        QLabel *pnlMax = g->control<QLabel>(QStringLiteral("PnlMax"));
        pnlMax->setText(QString(n * 12, QLatin1Char('8')));
        for (QLabel *l : g->widget()->findChildren<QLabel *>()) {
            QLabel piano(l->text());
            piano.setFont(l->font());
            piano.setFrameShape(l->frameShape());
            piano.setFrameShadow(l->frameShadow());
            piano.setAlignment(l->alignment());
            piano.setBuddy(l->buddy());
            piano.setMinimumSize(l->minimumSize());
            piano.setMaximumSize(l->maximumSize());
            EXPECT_EQ(l->sizeHint(), piano.sizeHint()) << l->objectName().toStdString();
            EXPECT_EQ(l->minimumSizeHint(), piano.minimumSizeHint())
                << l->objectName().toStdString();
        }
        for (QHeaderView *h :
             {g->GridTrovati->horizontalHeader(), g->GridTrovati->verticalHeader()}) {
            QHeaderView piano(h->orientation());
            piano.setFont(h->font());
            piano.setModel(h->model());
            for (int i = 0; i < h->count(); ++i)
                piano.setSectionHidden(i, h->isSectionHidden(i));
            EXPECT_EQ(h->sizeHint(), piano.sizeHint()) << int(h->orientation());
        }
        g->Unload();
    }
}

TEST_F(FinestreRicerca, GridDetailPanel)
{
    FrmGrid *g = griglia(3, {1, 2});
    g->Show();
    auto panel = [&](const char *nome) {
        return g->control<QLineEdit>(QLatin1String(nome))->text();
    };
    // Order by author: 2 (no author) first.
    ASSERT_EQ(g->CodiceCorrente(), 2);
    EXPECT_EQ(Generiche::CodDocumentoCorrente, 2);
    EXPECT_EQ(panel("DocData_MEB"), QStringLiteral("10-07-2023"));
    for (const char *vuoto : {"DocNumero_TB", "DocSerie_TB", "DocUbicazione_TB", "TxtDestinatario",
                              "TxtMittente", "TxtNote", "MskNrProtocollo", "TxtSerie"})
        EXPECT_EQ(panel(vuoto), QString()) << vuoto;
    EXPECT_EQ(panel("MskDtEmesso"), QStringLiteral("00-00-0000"));
    EXPECT_EQ(panel("MskDtRicevuto"), QStringLiteral("00-00-0000"));
    EXPECT_EQ(panel("MskAnno"), QStringLiteral("0"));
    EXPECT_EQ(g->TxtCommento->toPlainText(), QString());
    EXPECT_FALSE(g->Frame1->isEnabled());

    g->GridTrovati->setCurrentIndex(g->DbQuery->index(1, 0));
    ASSERT_EQ(g->CodiceCorrente(), 1);
    EXPECT_EQ(Generiche::CodDocumentoCorrente, 1);
    EXPECT_EQ(panel("DocData_MEB"), QStringLiteral("05-01-2024"));
    EXPECT_EQ(panel("DocNumero_TB"), QStringLiteral("000000345"));
    EXPECT_EQ(panel("DocSerie_TB"), QStringLiteral("B"));
    EXPECT_EQ(panel("DocUbicazione_TB"), QStringLiteral("Armadio 3"));
    EXPECT_EQ(panel("MskDtEmesso"), QStringLiteral("02-01-2024"));
    EXPECT_EQ(panel("MskDtRicevuto"), QStringLiteral("04-01-2024"));
    EXPECT_EQ(panel("TxtMittente"), QStringLiteral("CITTÀ SPA"));
    EXPECT_EQ(panel("TxtDestinatario"), QStringLiteral("UFFICIO"));
    EXPECT_EQ(panel("TxtNote"), QStringLiteral("Urgente"));
    EXPECT_EQ(panel("MskNrProtocollo"), QStringLiteral("12"));
    EXPECT_EQ(panel("MskAnno"), QStringLiteral("2024"));
    EXPECT_EQ(panel("TxtSerie"), QStringLiteral("A"));
    EXPECT_EQ(g->TxtCommento->toPlainText(), QStringLiteral("Pagata con bonifico"));
    EXPECT_EQ(g->GridTrovati->selectionModel()->selectedRows().size(), 1);

    // The comment opens large on a double click; an empty one opens nothing.
    script().answerModal(QStringLiteral("FrmTxtEsteso"), [](ui::FormBase &e) {
        auto *t = static_cast<FrmTxtEsteso &>(e).TxtCommento;
        EXPECT_EQ(t->toPlainText(), QStringLiteral("Pagata con bonifico"));
        EXPECT_TRUE(t->isReadOnly());
        EXPECT_EQ(e.Caption(), MainApi::Testo(584));
    });
    g->TxtCommento_DblClick();
    g->GridTrovati->setCurrentIndex(g->DbQuery->index(0, 0));
    g->TxtCommento_DblClick();
    EXPECT_EQ(script().shown().size(), 1);

    // Information opens the document dialog on the current document, whose file it looks for
    // (its unit is not registered here).
    script().answerMsgBox(ui::vbOK);
    script().answerModal(QStringLiteral("FrmGsDocum"), [](ui::FormBase &) {});
    g->control<QPushButton>(QStringLiteral("CmdVaria"))->click();
    EXPECT_EQ(ui::Forms::loadedInstance<FrmGsDocum>()->CodiceDocumento, 2);

    // Esc closes the window; closing forgets the current document.
    QTest::keyClick(g->GridTrovati, Qt::Key_Escape);
    EXPECT_FALSE(ui::Forms::isLoaded(g));
    EXPECT_EQ(Generiche::CodDocumentoCorrente, 0);
}

TEST_F(FinestreRicerca, GridDelete)
{
    FrmGrid *g = griglia(4, {1, 2, 3});
    g->Show();
    auto *cancella = g->control<QPushButton>(QStringLiteral("CmdCancella"));
    // Rows by author: 2, 1, 3. Cancel keeps everything.
    ASSERT_EQ(codici(g), (QList<int>{2, 1, 3}));
    script().answerMsgBox(ui::vbCancel);
    cancella->click();
    EXPECT_EQ(script().last().text, MainApi::Testo(557));
    EXPECT_EQ(script().last().buttons, ui::vbYesNoCancel + ui::vbQuestion);
    EXPECT_EQ(codici(g), (QList<int>{2, 1, 3}));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti WHERE coddocumento = 2")), 1);

    // No on the first row: the row goes, its file stays; the next row is current; the current
    // document is none until the user moves.
    const QString file2 = file(QStringLiteral("doc2.txt"));
    script().answerMsgBox(ui::vbNo);
    cancella->click();
    EXPECT_EQ(codici(g), (QList<int>{1, 3}));
    EXPECT_EQ(g->CodiceCorrente(), 1);
    EXPECT_EQ(g->control<QLabel>(QStringLiteral("PnlMax"))->text(), QStringLiteral("2"));
    EXPECT_EQ(Generiche::CodDocumentoCorrente, 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti WHERE coddocumento = 2")), 0);
    EXPECT_TRUE(QFile::exists(home + QLatin1Char('/') + file2));

    // Yes on the last row: the row and its file go; the first row is current.
    const QString file3 = file(QStringLiteral("doc3.txt"));
    g->GridTrovati->setCurrentIndex(g->DbQuery->index(1, 0));
    ASSERT_EQ(g->CodiceCorrente(), 3);
    script().answerMsgBox(ui::vbYes);
    cancella->click();
    EXPECT_EQ(codici(g), (QList<int>{1}));
    EXPECT_EQ(g->CodiceCorrente(), 1);
    EXPECT_EQ(Generiche::CodDocumentoCorrente, 0);
    EXPECT_FALSE(QFile::exists(home + QLatin1Char('/') + file3));

    // The only row: an empty grid, count 0, on which delete does nothing.
    script().answerMsgBox(ui::vbNo);
    cancella->click();
    EXPECT_EQ(g->Righe(), 0);
    EXPECT_EQ(g->control<QLabel>(QStringLiteral("PnlMax"))->text(), QStringLiteral("0"));
    EXPECT_EQ(g->CodiceCorrente(), 0);
    cancella->click();
    g->control<QPushButton>(QStringLiteral("CmdVaria"))->click();
    g->control<QPushButton>(QStringLiteral("CmdStampa"))->click();
    EXPECT_EQ(Generiche::CodDocumentoCorrente, 0);
}

// --- The full-text criterion ---

TEST_F(FinestreRicerca, TheFullTextCriterionFromTheSimpleBoxes)
{
    struct Caso {
        const char *nome;
        QStringList caselle;  // boxes 0 to 5 as typed
        QList<int> operatori; // the lists beside boxes 0 to 4
        QString criterio;
        QStringList dopo; // the boxes afterwards
    };
    const QString quaranta(40, QLatin1Char('x'));
    const QList<Caso> casi = {
        {"terms in boxes 0 and 2: the list beside box 1 joins them",
         {"alfa", "", "beta"},
         {2, 1},
         "\"alfa\" | \"beta\"",
         {"\"alfa\"", "", "\"beta\""}},
        {"a term holding an operator is taken as typed",
         {"alfa & beta", "gamma"},
         {2},
         "alfa & beta ^ \"gamma\"",
         {"alfa & beta", "\"gamma\""}},
        {"brackets and quotes close a term",
         {"[alfa beta :5]", "\"gamma\"", "[delta", "epsilon]"},
         {1, 0, 0},
         "[alfa beta :5] | \"gamma\" & [delta\" & \"epsilon]",
         {"[alfa beta :5]", "\"gamma\"", "[delta\"", "\"epsilon]"}},
        {"blanks stay inside the quotes", {" alfa "}, {}, "\" alfa \"", {"\" alfa \""}},
        {"a box of blanks is no term",
         {"alfa", "   ", "beta"},
         {0, 2},
         "\"alfa\" ^ \"beta\"",
         {"\"alfa\"", "   ", "\"beta\""}},
        {"a full box keeps every character",
         {quaranta},
         {},
         "\"" + quaranta + "\"",
         {"\"" + quaranta + "\""}},
        {"no term", {}, {}, "", {}},
    };
    auto *f = ui::Forms::instance<FrmRicDoc>();
    EXPECT_EQ(f->TxtfullText[0]->maxLength(), 40);
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        f->CmdAzzera_Click();
        Generiche::CriterioFullText = QStringLiteral("prima");
        for (int i = 0; i < caso.caselle.size(); ++i)
            f->TxtfullText[i]->setText(caso.caselle[i]);
        for (int i = 0; i < caso.operatori.size(); ++i)
            f->CmbFullText[i]->setCurrentIndex(caso.operatori[i]);
        EXPECT_EQ(f->DecodificaTesto(), caso.criterio);
        EXPECT_EQ(Generiche::CriterioFullText, caso.criterio);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(f->TxtfullText[i]->text(), caso.dopo.value(i)) << i;
        // A second search builds the same criterion from the quoted boxes.
        EXPECT_EQ(f->DecodificaTesto(), caso.criterio);
        // The tooltip of a box is its text.
        EXPECT_EQ(f->TxtfullText[0]->toolTip(), f->TxtfullText[0]->text());
    }
}

TEST_F(FinestreRicerca, TheAdvancedModeWithTheWizardsAnswers)
{
    auto *f = ui::Forms::instance<FrmRicDoc>();
    f->TxtfullText[0]->setText(QStringLiteral("alfa"));
    f->TxtfullText[1]->setText(QStringLiteral("beta"));
    f->CmbFullText[0]->setCurrentIndex(1);
    auto wizard = [](ui::FormBase &w) -> frmCriterio & { return static_cast<frmCriterio &>(w); };

    // Entering: the wizard gets the criterion the boxes build and answers with another.
    script().answerModal(QStringLiteral("frmCriterio"), [&](ui::FormBase &w) {
        EXPECT_EQ(w.Caption(), QStringLiteral("Full-Text Wizard"));
        EXPECT_EQ(wizard(w).txtCriterio->toPlainText(), QStringLiteral("\"alfa\" | \"beta\""));
        wizard(w).txtCriterio->setPlainText(QStringLiteral("[alfa beta :20] "));
        wizard(w).Command2->click();
    });
    f->CmbAvanzata->click();
    script().verify();
    EXPECT_TRUE(f->ModoAvanzato());
    EXPECT_EQ(f->CmbAvanzata->text(), MainApi::Testo(780));
    EXPECT_EQ(Generiche::CriterioFullText, QStringLiteral("\"alfa\" | \"beta\""));
    EXPECT_EQ(f->TxtfullText[0]->text(), QStringLiteral("[alfa beta :20] "));
    EXPECT_EQ(f->TxtfullText[0]->maxLength(), 254);
    EXPECT_TRUE(f->cmdModifica->isEnabled());
    for (int i = 1; i < 6; ++i) {
        EXPECT_TRUE(f->TxtfullText[i]->text().isEmpty());
        EXPECT_TRUE(f->TxtfullText[i]->isHidden());
        EXPECT_TRUE(f->CmbFullText[i - 1]->isHidden());
    }
    EXPECT_EQ(f->DecodificaTesto(), QStringLiteral("[alfa beta :20] "));

    // Changing it: the wizard gets box 0 as it stands; its exit button hands nothing back, its
    // close box hands its criterion back as OK does.
    script().answerModal(QStringLiteral("frmCriterio"), [&](ui::FormBase &w) {
        EXPECT_EQ(wizard(w).txtCriterio->toPlainText(), QStringLiteral("[alfa beta :20] "));
        wizard(w).txtCriterio->setPlainText(QStringLiteral("perso "));
        wizard(w).cmdEsci->click();
    });
    f->cmdModifica->click();
    EXPECT_EQ(f->TxtfullText[0]->text(), QStringLiteral("[alfa beta :20] "));
    const QString lungo = QStringLiteral("[alfa beta :20] | ") + QString(300, QLatin1Char('g'));
    script().answerModal(QStringLiteral("frmCriterio"), [&](ui::FormBase &w) {
        wizard(w).txtCriterio->setPlainText(lungo);
        w.widget()->close();
    });
    f->cmdModifica->click();
    script().verify();
    EXPECT_EQ(f->TxtfullText[0]->text(), lungo) << "a long criterion is kept whole";

    // Leaving: boxes 1 to 5 empty again, box 0 keeps the criterion, the edit button is off.
    f->CmbAvanzata->click();
    EXPECT_FALSE(f->ModoAvanzato());
    EXPECT_EQ(f->CmbAvanzata->text(), MainApi::Testo(779));
    EXPECT_FALSE(f->cmdModifica->isEnabled());
    EXPECT_EQ(f->TxtfullText[0]->text(), lungo);
    for (int i = 1; i < 6; ++i) {
        EXPECT_FALSE(f->TxtfullText[i]->isHidden());
        EXPECT_FALSE(f->CmbFullText[i - 1]->isHidden());
        EXPECT_TRUE(f->TxtfullText[i]->text().isEmpty());
    }

    // Entering with the wizard cancelled: the advanced mode all the same, box 0 holding the
    // first term quoted, the edit button still off.
    f->TxtfullText[0]->setText(QStringLiteral("gamma"));
    f->TxtfullText[1]->setText(QStringLiteral("delta"));
    script().answerModal(QStringLiteral("frmCriterio"),
                         [&](ui::FormBase &w) { wizard(w).cmdEsci->click(); });
    f->CmbAvanzata->click();
    EXPECT_TRUE(f->ModoAvanzato());
    EXPECT_EQ(f->TxtfullText[0]->text(), QStringLiteral("\"gamma\""));
    EXPECT_TRUE(f->TxtfullText[1]->text().isEmpty());
    EXPECT_FALSE(f->cmdModifica->isEnabled());
    EXPECT_EQ(Generiche::CriterioFullText, QStringLiteral("\"gamma\" | \"delta\""));
    // The reset keeps the mode.
    f->CmdAzzera_Click();
    EXPECT_TRUE(f->ModoAvanzato());
}

TEST_F(FinestreRicerca, TheFullTextTabShowsOnlyWithAnIndex)
{
    auto *f = ui::Forms::instance<FrmRicDoc>();
    for (const bool assente : {false, true, false}) {
        MainDb::IndiceFullTextAssente = assente;
        script().answerModal(QStringLiteral("FrmRicDoc"), [&](ui::FormBase &) {
            EXPECT_EQ(f->SSTab1->isTabVisible(3), !assente);
        });
        f->Show(ui::vbModal);
    }
}

// --- The result tree ---

namespace
{

// The nodes of a tree in their order, each as its key and text, indented by its depth.
QStringList nodi(const QTreeWidget *albero)
{
    QStringList out;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(albero)); *it; ++it) {
        int livello = 0;
        for (QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent())
            ++livello;
        out << QString(2 * livello, QLatin1Char(' ')) + FrmQueryTv::Chiave(*it) + QLatin1Char(' ') +
                   (*it)->text(0);
    }
    return out;
}

} // namespace

class AlberoRicerca : public FinestreRicerca
{
protected:
    void SetUp() override
    {
        FinestreRicerca::SetUp();
        strade.installa();
    }
    // A result tree of `codici` grouped by `campi`, as the search engine opens it.
    FrmQueryTv *albero(int n, const QList<int> &codici, const QString &campi)
    {
        MainDb::CampiAlbero = campi;
        auto *a = ui::Forms::create<FrmQueryTv>();
        a->numero = QString::number(n);
        a->temp = risultato(n, codici);
        a->TotRec = std::int32_t(codici.size());
        a->AttivaForm();
        return a;
    }
    ricerca_test::StradeProva strade;
};

TEST_F(AlberoRicerca, LevelsKeysAndTexts)
{
    // Two documents of 1999, one without date.
    documento(5, "1", "F", 10, 5, 3, "Vecchia", "19990501", cdunita);
    documento(6, "1", "F", 10, 5, 3, "Antica", "19991231", cdunita);
    documento(7, "1", "M", 0, 0, 0, "Senza data", "00000000", cdunita);
    // Texts that read as numbers: a subfolder named after a year, a title with leading zeros.
    esegui("INSERT INTO TSottoCartella (tipo, cartella, descrizione, scartella) VALUES "
           "('F', '1', '2023', 11)");
    documento(8, "1", "F", 11, 5, 3, "007", "20230101", cdunita);
    const QString ordinamento = MainApi::Testo(452);
    const struct {
        const char *campi;
        QList<int> codici;
        QStringList nodi;
        QString stato;
    } casi[] = {
        // Folders of one code and two kinds apart; documents without subfolder have no
        // subfolder group: their types hang under the folder, beside its subfolders, the first
        // rows too.
        {"01,02,03,05",
         {1, 2, 3, 4},
         {"ROOT " + MainApi::Testo(247), "  A2 FATTURE", "    C3 DEFAULT",
          "      D4 Copia di fattura", "    B4 ACQUISTI", "      C5 FAT", "        D3 Bolla",
          "        D1 Fattura uno", "  A6 MANUALI", "    C7 DEFAULT", "      D2 Manuale d'uso"},
         ordinamento + " " + MainDb::CampiTitolo[1] + "; " + MainDb::CampiTitolo[2] + "; " +
             MainDb::CampiTitolo[3] + "; " + MainDb::CampiTitolo[5]},
        {"05",
         {1, 2, 3, 4},
         {"ROOT " + MainApi::Testo(247), "  D3 Bolla", "  D4 Copia di fattura", "  D1 Fattura uno",
          "  D2 Manuale d'uso"},
         ordinamento + " " + MainDb::CampiTitolo[5]},
        // Years as numbers: a leading blank, and " 0" for no date.
        {"10,05",
         {1, 2, 5, 6, 7},
         {"ROOT " + MainApi::Testo(247), "  A2  0", "    D7 Senza data", "  A3  1999",
          "    D6 Antica", "    D5 Vecchia", "  A4  2023", "    D2 Manuale d'uso", "  A5  2024",
          "    D1 Fattura uno"},
         ordinamento + " " + MainDb::CampiTitolo[10] + "; " + MainDb::CampiTitolo[5]},
        // Texts stay as stored, even when they read as numbers; the year is a number.
        {"02,05",
         {1, 8},
         {"ROOT " + MainApi::Testo(247), "  A2 2023", "    D8 007", "  A3 ACQUISTI",
          "    D1 Fattura uno"},
         ordinamento + " " + MainDb::CampiTitolo[2] + "; " + MainDb::CampiTitolo[5]},
        {"10,05",
         {8},
         {"ROOT " + MainApi::Testo(247), "  A2  2023", "    D8 007"},
         ordinamento + " " + MainDb::CampiTitolo[10] + "; " + MainDb::CampiTitolo[5]},
        // The document code as a level: the title still labels the documents.
        {"09,05",
         {2, 3},
         {"ROOT " + MainApi::Testo(247), "  A2  2", "    D2 Manuale d'uso", "  A3  3",
          "    D3 Bolla"},
         ordinamento + " " + MainDb::CampiTitolo[9] + "; " + MainDb::CampiTitolo[5]},
    };
    int n = 10;
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.campi);
        strade.titoli.clear();
        FrmQueryTv *a = albero(++n, caso.codici, QLatin1String(caso.campi));
        EXPECT_EQ(nodi(a->Tree), caso.nodi);
        EXPECT_EQ(a->PnlStatus->text(), caso.stato);
        EXPECT_TRUE(a->Tree->topLevelItem(0)->isExpanded());
        EXPECT_EQ(strade.titoli,
                  QStringList{ordinamento + QStringLiteral("[ %1 ] ").arg(caso.codici.size())});
        EXPECT_EQ(strade.aperte, 0) << "the progress window is gone";
        EXPECT_EQ(strade.valori.last(), 100);
    }
    EXPECT_TRUE(script().shown().isEmpty());
}

TEST_F(AlberoRicerca, CancelNothingFoundAndFailures)
{
    // Cancel after the second row: the nodes made so far stay, the root collapsed.
    strade.annullaDopo = 2;
    FrmQueryTv *a = albero(1, {1, 2, 3, 4}, MainDb::CampiAlberoPredefiniti);
    EXPECT_EQ(nodi(a->Tree).filter(QRegularExpression(QStringLiteral("^ *D"))).size(), 2);
    EXPECT_FALSE(a->Tree->topLevelItem(0)->isExpanded());
    EXPECT_EQ(strade.aperte, 0);
    strade.annullaDopo = -1;

    // A result without rows: text 420 and the root alone.
    script().answerMsgBox(ui::vbOK);
    a = albero(2, {}, MainDb::CampiAlberoPredefiniti);
    EXPECT_EQ(script().last().text, MainApi::Testo(420));
    EXPECT_EQ(script().last().buttons & 0x70, ui::vbInformation);
    EXPECT_EQ(nodi(a->Tree), QStringList{"ROOT " + MainApi::Testo(247)});
    EXPECT_FALSE(a->Tree->topLevelItem(0)->isExpanded());

    // A query the database refuses, a setting without a field, more levels than the tree holds:
    // text 420 with the information icon as well; the wait box goes either way.
    const struct {
        const char *tabella;
        const char *campi;
    } fallimenti[] = {{"NonCe", "01,02,03,05"},
                      {nullptr, "xx"},
                      {nullptr, "01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,05"}};
    for (const auto &f : fallimenti) {
        SCOPED_TRACE(f.campi);
        MainDb::CampiAlbero = QLatin1String(f.campi);
        ui::Forms::instance<Attesa>()->Show();
        script().answerMsgBox(ui::vbOK);
        a = ui::Forms::create<FrmQueryTv>();
        a->temp = f.tabella ? QLatin1String(f.tabella) : risultato(3 + int(&f - fallimenti), {1});
        a->AttivaForm();
        script().verify();
        EXPECT_EQ(script().last().text, MainApi::Testo(420));
        EXPECT_EQ(script().last().buttons & 0x70, ui::vbInformation);
        EXPECT_EQ(ui::Forms::loadedInstance<Attesa>(), nullptr);
        EXPECT_EQ(strade.aperte, 0);
    }
}

TEST_F(AlberoRicerca, ClicksHelpAndClosing)
{
    FrmQueryTv *a = albero(1, {1, 2, 3, 4}, MainDb::CampiAlberoPredefiniti);
    Generiche::FinestreAperte.insert(a->numero, a);
    EXPECT_EQ(a->Caption(), MainApi::Testo(539));
    EXPECT_FALSE(a->PerCdrom);
    EXPECT_EQ(a->Tree->toolTip(), MainApi::Testo(917));
    a->Tree->setCurrentItem(a->Nodo(QStringLiteral("D3")));
    EXPECT_EQ(Generiche::CodDocumentoCorrente, 3);
    a->Tree->setCurrentItem(a->Nodo(QStringLiteral("A2")));
    EXPECT_EQ(Generiche::CodDocumentoCorrente, 0);
    a->cmdHelp->click();
    EXPECT_EQ(strade.informazioni, QStringList{MainApi::Testo(893)});

    // The pre-mastering list: its own caption, no number, not listed; closing it leaves the
    // other result windows listed.
    MainDb::DbAppoggio.Execute(QStringLiteral("INSERT INTO EXPORT (coddocumento) VALUES (1)"));
    Generiche::ModoRisultati = 3;
    ModQuery::MostraTutti();
    const QList<ui::FormBase *> alberi = ui::Forms::findAll(QStringLiteral("FrmQueryTv"));
    ASSERT_EQ(alberi.size(), 2);
    auto *lista = dynamic_cast<FrmQueryTv *>(alberi.last());
    EXPECT_TRUE(lista->PerCdrom);
    EXPECT_EQ(lista->Caption(), MainApi::Testo(476));
    EXPECT_EQ(lista->temp, QStringLiteral("EXPORT"));
    EXPECT_EQ(nodi(lista->Tree).size(), 5);
    lista->Unload();
    EXPECT_TRUE(Generiche::FinestreAperte.contains(a->numero));
    a->Tree->setCurrentItem(a->Nodo(QStringLiteral("D1")));
    a->Unload();
    EXPECT_FALSE(Generiche::FinestreAperte.contains(QStringLiteral("1")));
    EXPECT_EQ(Generiche::CodDocumentoCorrente, 0);
}

// --- The view options ---

TEST_F(FinestreRicerca, ViewOptionsListsButtonsAndRefusals)
{
    auto voci = [](const QListWidget *l) {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    };
    auto campi = [](std::initializer_list<int> n) {
        QStringList out;
        for (int k : n)
            out << MainDb::CampiTitolo[k];
        return out;
    };
    const QString grigliaPrima = MainDb::CampiGriglia;
    auto *o = ui::Forms::instance<FrmOpzVis>();
    EXPECT_EQ(o->Caption(), MainApi::Testo(449));
    EXPECT_EQ(voci(o->FrmLstVis), campi({4, 1, 2, 3, 5, 6}));
    EXPECT_EQ(voci(o->FrmLst1), campi({7, 8, 9, 10, 11, 12, 13, 14}));
    EXPECT_EQ(voci(o->FrmLstOrd), campi({1, 2, 3, 5}));
    // The tree never offers the protocol or the hit count.
    EXPECT_EQ(voci(o->FrmLst2), campi({4, 6, 7, 8, 9, 10, 11, 12}));

    // Adding needs a selection; entries move to the end of the other list.
    o->CmdAgg->click();
    EXPECT_EQ(o->FrmLstVis->count(), 6);
    o->FrmLst1->setCurrentRow(1);
    o->CmdAgg->click();
    EXPECT_EQ(voci(o->FrmLstVis).last(), MainDb::CampiTitolo[8]);
    o->FrmLstVis->setCurrentRow(0);
    o->CmdTogli->click();
    EXPECT_EQ(voci(o->FrmLst1).last(), MainDb::CampiTitolo[4]);
    // Removing all puts every field back in field order.
    o->CmdTogliTutto->click();
    EXPECT_EQ(voci(o->FrmLst1), campi({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    EXPECT_TRUE(voci(o->FrmLstVis).isEmpty());

    // No column: text 422 without icon; nothing saved.
    script().answerMsgBox(ui::vbOK);
    o->CmdOk->click();
    EXPECT_EQ(script().last().text, MainApi::Testo(422));
    EXPECT_EQ(script().last().buttons & 0x70, 0);
    EXPECT_EQ(MainDb::CampiGriglia, grigliaPrima);

    // Columns, no level: the columns are saved, text 422 with the information icon.
    o->FrmLst1->setCurrentRow(4);
    o->CmdAgg->click();
    o->FrmLst1->setCurrentRow(0);
    o->CmdAgg->click();
    o->CmdTogliTutto2->click();
    EXPECT_EQ(voci(o->FrmLst2), campi({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    script().answerMsgBox(ui::vbOK);
    o->CmdOk->click();
    EXPECT_EQ(script().last().buttons & 0x70, ui::vbInformation);
    EXPECT_EQ(MainDb::CampiGriglia, QStringLiteral("05,01"));
    EXPECT_EQ(registry::getSetting(QStringLiteral("Opzioni"), QStringLiteral("Griglia")),
              QStringLiteral("05,01"));
    EXPECT_TRUE(ui::Forms::isLoaded(o));

    // Levels whose last is not the title: texts 351 and 676.
    o->FrmLst2->setCurrentRow(4);
    o->CmdAgg2->click();
    o->FrmLst2->setCurrentRow(0);
    o->CmdAgg2->click();
    script().answerMsgBox(ui::vbOK);
    o->CmdOk->click();
    EXPECT_EQ(script().last().text, MainApi::Testo(351) + '\n' + MainApi::Testo(676));
    EXPECT_EQ(MainDb::CampiAlbero, MainDb::CampiAlberoPredefiniti);
    EXPECT_TRUE(ui::Forms::isLoaded(o));

    // The title last: both saved, the window closed.
    o->FrmLstOrd->setCurrentRow(0);
    o->CmdTogli2->click();
    o->FrmLst2->setCurrentRow(o->FrmLst2->count() - 1);
    o->CmdAgg2->click();
    ASSERT_EQ(voci(o->FrmLstOrd), campi({1, 5}));
    o->CmdOk->click();
    EXPECT_EQ(MainDb::CampiAlbero, QStringLiteral("01,05"));
    EXPECT_EQ(registry::getSetting(QStringLiteral("Opzioni"), QStringLiteral("Tree")),
              QStringLiteral("01,05"));
    EXPECT_FALSE(ui::Forms::isLoaded(o));

    // Fields the tree does not offer stay when the setting names them; Esci saves nothing.
    MainDb::CampiAlbero = QStringLiteral("14,13,05");
    o = ui::Forms::instance<FrmOpzVis>();
    EXPECT_EQ(voci(o->FrmLstOrd), campi({14, 13, 5}));
    EXPECT_FALSE(voci(o->FrmLst2).contains(MainDb::CampiTitolo[13]));
    o->CmdTogliTutto2->click();
    o->CmdAnnulla->click();
    EXPECT_EQ(MainDb::CampiAlbero, QStringLiteral("14,13,05"));
    EXPECT_FALSE(ui::Forms::isLoaded(o));

    // A grid setting that is not field numbers: text 618.
    MainDb::CampiGriglia = QStringLiteral("05,xx");
    script().answerMsgBox(ui::vbOK);
    o = ui::Forms::instance<FrmOpzVis>();
    EXPECT_EQ(script().last().text, MainApi::Testo(618));
    EXPECT_EQ(voci(o->FrmLstVis), campi({5}));
}

} // namespace
