// The search dialog and the result grid driven through their controls on a small archive: the
// criteria the dialog hands over, the pickers' answers, reset, close and reopen, the field checks
// of the protocol and date boxes, and the grid's columns, order, detail panel and delete.
#include "access/FrmGsDocum.h"
#include "catalogue/FrmAutori.h"
#include "common/Date.h"
#include "database/tests/ArchivioFixture.h"
#include "platform/db/RecordsetModel.h"
#include "search/FrmGrid.h"
#include "search/FrmRicDoc.h"
#include "search/FrmTxtEsteso.h"
#include "search/ModQuery.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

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

} // namespace
