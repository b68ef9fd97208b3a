#include "search/ModQuery.h"

#include "common/Errori.h"
#include "common/FinestreAperte.h"
#include "common/Generiche.h"
#include "common/MainApi.h"
#include "common/StatoModuli.h"
#include "database/EventiArchivio.h"
#include "database/MainDb.h"
#include "platform/db/Db.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Screen.h"
#include "search/Attesa.h"
#include "search/FrmGrid.h"
#include "search/FrmQueryTv.h"
#include "search/FrmRicDoc.h"
#include "search/ModQueryInterno.h"

#include <QLabel>
#include <QScopeGuard>
#include <QStringList>

#include <exception>
#include <stdexcept>

namespace ModQuery
{

std::int16_t ContatoreTemp = 0;
std::int16_t NumTempCorrente = 0;
QString TempCorrente;
bool SubRicercaAttiva = false;

namespace
{
const bool azzerato = StatoModuli::registra([] {
    ContatoreTemp = 0;
    NumTempCorrente = 0;
    TempCorrente.clear();
    SubRicercaAttiva = false;
});
// The work database goes with the archive (the next opening makes it anew): no result table is
// current any more, and there is no result left to search within. The tables keep their numbers
// for the run.
const QMetaObject::Connection dimenticaRisultati =
    QObject::connect(&EventiArchivio::istanza(), &EventiArchivio::archivioChiuso, [] {
        NumTempCorrente = 0;
        TempCorrente.clear();
        SubRicercaAttiva = false;
    });
} // namespace

namespace
{
// The failures met while a search holds its transaction on the work database: shown once it has
// ended, so no message waits for the user while the files are locked. Each keeps the place where
// it was met, which the log names when it is shown.
struct ErroreRinviato {
    Errori::Descrizione errore;
    std::source_location dove;
};
QList<ErroreRinviato> *gErroriRinviati = nullptr;

void MostraRinviato(const ErroreRinviato &r)
{
    Errori::Mostra(r.errore.testo, r.errore.numero, ui::vbOKOnly, ui::ProductName, r.dove);
}
} // namespace

namespace interno
{

QString NomeTemp(std::int16_t numero)
{
    return QStringLiteral("Temp") + QString::number(numero);
}

void MostraORinvia(const std::exception &e, std::source_location dove)
{
    const ErroreRinviato errore{Errori::Descrivi(e), dove};
    if (gErroriRinviati)
        gErroriRinviati->append(errore);
    else
        MostraRinviato(errore);
}

QString NuovaTemp()
{
    // The counter is 16 bits: once it is full no table can be numbered any more.
    if (ContatoreTemp == 32767)
        throw std::overflow_error("Overflow");
    ++ContatoreTemp;
    Attesa::LasciaScorrere();
    MainDb::DbAppoggio.Execute(
        QStringLiteral("CREATE TABLE %1 (coddocumento LONG NOT NULL, Hits LONG, "
                       "CONSTRAINT Primarykey PRIMARY KEY (coddocumento))")
            .arg(NomeTemp(ContatoreTemp)),
        db::dbFailOnError);
    return NomeTemp(ContatoreTemp);
}

std::int32_t Inserisci(const QString &Istruzione, const QVariantList &Parametri, bool Accoda,
                       ConHits hits)
{
    std::int32_t inseriti = 0;
    try {
        db::Database appo = MainDb::DbAppoggio;
        if (!Accoda || ContatoreTemp == 0)
            NuovaTemp();
        Attesa::LasciaScorrere();
        // Hits is copied only from a statement that delivers it (a copy of a result table). A
        // statement of our own says so itself; any other is asked once, without reading a row.
        bool conHits = hits == ConHits::Si;
        if (hits == ConHits::Guarda) {
            db::Recordset rs = appo.OpenRecordset(QStringLiteral("SELECT * FROM (") + Istruzione +
                                                      QStringLiteral(") LIMIT 0"),
                                                  Parametri, db::dbOpenSnapshot);
            conHits = rs.Fields().contains(QStringLiteral("Hits"));
        }
        const QString colonne =
            conHits ? QStringLiteral("coddocumento, Hits") : QStringLiteral("coddocumento");
        // Without the fail-on-error option a code the table holds already is skipped.
        appo.Execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM (%3)")
                         .arg(NomeTemp(ContatoreTemp), colonne, Istruzione),
                     Parametri);
        inseriti = appo.RecordsAffected();
        if (inseriti != 0) {
            NumTempCorrente = ContatoreTemp;
            TempCorrente = NomeTemp(ContatoreTemp);
        }
    } catch (const std::exception &e) {
        MostraORinvia(e);
    }
    return inseriti;
}

EsitoStadio Memorizza(const QString &sql, const QVariantList &parametri)
{
    const std::int16_t prima = ContatoreTemp;
    EsitoStadio esito;
    esito.conteggio = Inserisci(sql, parametri, false, ConHits::No);
    if (ContatoreTemp != prima)
        esito.tabella = NomeTemp(ContatoreTemp);
    return esito;
}

QString Codici(const EsitoStadio &esito)
{
    if (esito.tabella.isEmpty())
        return QStringLiteral("SELECT 0 AS coddocumento WHERE 0");
    return QStringLiteral("SELECT coddocumento FROM ") + esito.tabella;
}

QString Unisci(const QString &a, int operatore, const QString &b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    if (operatore == 1)
        return QStringLiteral("SELECT coddocumento FROM (") + a +
               QStringLiteral(") UNION SELECT coddocumento FROM (") + b + QLatin1Char(')');
    // "And": each code of the first looked up in the second (a result table's key), never the
    // second sorted whole.
    return QStringLiteral("SELECT x.coddocumento AS coddocumento FROM (") + a +
           QStringLiteral(") AS x WHERE EXISTS (SELECT 1 FROM (") + b +
           QStringLiteral(") AS y WHERE y.coddocumento = x.coddocumento)");
}

} // namespace interno

using interno::NomeTemp;

QString ModelloLike(const QString &Testo)
{
    QString modello;
    modello.reserve(Testo.size() + 4);
    for (const QChar c : Testo) {
        if (c == QLatin1Char('*'))
            modello += QLatin1Char('%');
        else if (c == QLatin1Char('?'))
            modello += QLatin1Char('_');
        else {
            if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
                modello += QLatin1Char('\\');
            modello += c;
        }
    }
    return modello;
}

bool HaJolly(const QString &Testo)
{
    return Testo.contains(QLatin1Char('*')) || Testo.contains(QLatin1Char('?'));
}

std::int32_t InserisciInTemp(const QString &Istruzione, const QVariantList &Parametri, bool Accoda)
{
    return interno::Inserisci(Istruzione, Parametri, Accoda, interno::ConHits::Guarda);
}

QString DaRisultato(const QString &Tabella)
{
    const QString nome =
        QLatin1Char('"') +
        QString(Tabella.trimmed()).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
        QLatin1Char('"');
    // The result table leads the joins (a cross join keeps that order): the rows are read from
    // its documents, never by a pass over every document of the archive.
    return QStringLiteral(" FROM ") + nome +
           QStringLiteral(" CROSS JOIN Tdocumenti ON Tdocumenti.coddocumento = ") + nome +
           QStringLiteral(".coddocumento");
}

std::int32_t ContaRecord(const QString &Sorgente)
{
    try {
        const QString s = Sorgente.trimmed();
        QString sql;
        if (s.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
            sql = QStringLiteral("SELECT COUNT(*) FROM (") + s + QLatin1Char(')');
        else
            sql = QStringLiteral("SELECT COUNT(*) FROM \"") +
                  QString(s).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        db::Recordset rs = MainDb::DbAppoggio.OpenRecordset(sql, db::dbOpenSnapshot);
        return rs.value(0).toInt();
    } catch (const std::exception &) {
        return 0;
    }
}

void MostraRisultati(std::int32_t Conteggio)
{
    // The window carries the number of the table it shows, so a sub-search started from it
    // narrows that table.
    const QString numero = QString::number(NumTempCorrente);
    switch (Generiche::ModoRisultati) {
    case 2: {
        FrmGrid *griglia = ui::Forms::create<FrmGrid>();
        if (!Generiche::FinestreAperte.contains(numero))
            Generiche::FinestreAperte.insert(numero, griglia);
        griglia->numero = numero;
        griglia->Move(griglia->Left(), 0);
        griglia->temp = TempCorrente;
        griglia->Annotazione = Generiche::CriterioFullText;
        griglia->AttivaForm(Conteggio);
        griglia->MisuraIniziale();
        griglia->Show();
        break;
    }
    case 1:
    case 3:
    case 4: {
        FrmQueryTv *albero = ui::Forms::create<FrmQueryTv>();
        if (Generiche::ModoRisultati == 1 && !Generiche::FinestreAperte.contains(numero))
            Generiche::FinestreAperte.insert(numero, albero);
        if (Generiche::ModoRisultati != 3)
            albero->numero = numero;
        albero->temp = Generiche::ModoRisultati == 3 ? QStringLiteral("EXPORT") : TempCorrente;
        albero->Annotazione = Generiche::CriterioFullText;
        albero->TotRec = Conteggio;
        albero->AttivaForm();
        albero->MisuraIniziale();
        albero->Show();
        break;
    }
    default:
        break;
    }
}

void MostraTutti()
{
    std::int32_t quanti = 0;
    {
        ui::WaitCursor attesa;
        switch (Generiche::ModoRisultati) {
        case 3:
            quanti = ContaRecord(QStringLiteral("EXPORT"));
            break;
        case 4:
            quanti = InserisciInTemp(
                QStringLiteral("SELECT coddocumento FROM Tdocumenti WHERE masterizzato = 'M'"));
            break;
        default:
            quanti = InserisciInTemp(QStringLiteral("SELECT coddocumento FROM Tdocumenti"));
            break;
        }
    }
    if (quanti <= 0) {
        ui::MsgBox(MainApi::Testo(435), ui::vbExclamation, ui::ProductName);
        return;
    }
    MostraRisultati(quanti);
}

void MostraCollegati(std::int32_t CodDocumento, const QString &Lettera)
{
    QString sql;
    const QString l = Lettera.trimmed().toUpper();
    if (l == QLatin1String("O"))
        sql = QStringLiteral("SELECT cdpadre AS coddocumento FROM TLink WHERE cdfiglio = ?");
    else if (l == QLatin1String("L"))
        sql = QStringLiteral("SELECT cdfiglio AS coddocumento FROM TLink WHERE cdpadre = ?");
    else
        return;
    std::int32_t quanti = 0;
    {
        ui::WaitCursor attesa;
        quanti = InserisciInTemp(sql, {CodDocumento});
    }
    if (quanti <= 0) {
        ui::MsgBox(MainApi::Testo(1023), ui::vbInformation, ui::ProductName);
        return;
    }
    MostraRisultati(quanti);
}

namespace
{

using interno::Codici;
using interno::Unisci;

// A present stage's documents as a SELECT; empty for a stage without criterion.
QString insieme(const EsitoStadio &e)
{
    return e.conteggio < 0 ? QString() : Codici(e);
}

// Runs the stages and stores the shown documents in a table of their own: (keys CmbChiavi
// words) CmbChiavi2 full text, where the keys are the documents of both key stages and a stage
// without criterion is left out; a sub-search keeps what lies in the table being narrowed. The
// number of documents shown; -1 when no stage had a criterion outside a sub-search.
std::int32_t esegui(const CriteriRicerca &c, const QString &ristretta)
{
    const int opChiavi = c.operatoreChiavi == 1 ? 1 : 0;
    const int opFullText = c.operatoreFullText == 1 ? 1 : 0;

    const EsitoStadio catalogo = RicercaCatalogo(c);
    EsitoStadio protocollo;
    if (catalogo.conteggio != 0)
        protocollo = RicercaProtocollo(c);
    const bool chiaviVuote = catalogo.conteggio == 0 || protocollo.conteggio == 0;
    const QString chiavi = Unisci(insieme(catalogo), 0, insieme(protocollo));

    // With both operators "and", keys that found nothing decide alone.
    if (chiaviVuote && opChiavi == 0 && opFullText == 0)
        return 0;

    const EsitoStadio parole = RicercaParoleChiave(c);
    QString risultato = Unisci(chiavi, opChiavi, insieme(parole));
    const EsitoStadio fullText = RicercaFullText(c);
    risultato = Unisci(risultato, opFullText, insieme(fullText));

    if (!ristretta.isEmpty())
        risultato = Unisci(risultato, 0, QStringLiteral("SELECT coddocumento FROM ") + ristretta);
    if (risultato.isEmpty())
        return -1;

    // The shown table: the documents that exist, without linked copies unless asked for, each
    // with its full-text hits when that stage stored some. The stages' documents lead the join
    // (a cross join keeps that order): each is looked up by its code, never every document of
    // the archive read to find them.
    const bool conHits = !fullText.tabella.isEmpty();
    QString sql = QStringLiteral("SELECT r.coddocumento AS coddocumento");
    if (conHits)
        sql += QStringLiteral(", f.Hits AS Hits");
    sql += QStringLiteral(" FROM (") + risultato +
           QStringLiteral(") AS r CROSS JOIN Tdocumenti AS d ON d.coddocumento = r.coddocumento");
    if (conHits)
        sql += QStringLiteral(" LEFT JOIN ") + fullText.tabella +
               QStringLiteral(" AS f ON f.coddocumento = r.coddocumento");
    if (!c.collegati)
        sql += QStringLiteral(" WHERE COALESCE(SUBSTR(d.provenienza, 1, 1), '') <> 'L'");
    return interno::Inserisci(sql, {}, false,
                              conHits ? interno::ConHits::Si : interno::ConHits::No);
}

} // namespace

void EseguiRicerca(const CriteriRicerca &Criteri)
{
    Generiche::CriterioFullText = Criteri.fullText.trimmed();
    const std::int16_t numeroPrima = NumTempCorrente;
    const QString tabellaPrima = TempCorrente;
    // A sub-search narrows the table whose number is current (a result grid sets it when it is
    // activated); a new search starts without a current table.
    QString ristretta;
    if (Criteri.modo.trimmed().toUpper() == QLatin1String("S") && NumTempCorrente > 0) {
        TempCorrente = NomeTemp(NumTempCorrente);
        ristretta = TempCorrente;
    } else {
        NumTempCorrente = 0;
        TempCorrente.clear();
    }

    std::int32_t trovati = 0;
    bool interrotta = false;
    QList<ErroreRinviato> errori;
    {
        // Clicks and keys wait until the search has ended.
        Attesa::TrattieniInput trattieni;
        Attesa *attesa = ui::Forms::instance<Attesa>();
        attesa->LblDescrizione->setText(MainApi::Testo(523));
        attesa->Show();
        attesa->repaint();
        Attesa::LasciaScorrere();

        // The whole search is one transaction on the work database: its tables are written to
        // the disk once, at the end, and an error that ends the search leaves none of them
        // behind. Nothing in it waits for the user: its failures are shown after it. It writes
        // the work database alone, so it locks each file as it uses it: the archive, the
        // thumbnails and the service file are only read (other programs keep writing them), and
        // the commit writes the work database alone, without a journal over several files.
        gErroriRinviati = &errori;
        auto rinviati = qScopeGuard([] { gErroriRinviati = nullptr; });
        try {
            db::Transaction transazione(MainDb::SpazioLavoro, db::TransactionLocks::AsUsed);
            trovati = esegui(Criteri, ristretta);
            transazione.commit();
        } catch (const std::exception &e) {
            errori << ErroreRinviato{Errori::Descrivi(e), std::source_location::current()};
            trovati = 0;
            interrotta = true;
        }
        ui::Forms::unload<Attesa>();
    }
    for (const ErroreRinviato &errore : std::as_const(errori))
        MostraRinviato(errore);

    if (trovati > 0) {
        MostraRisultati(trovati);
        SubRicercaAttiva = true;
        ui::Forms::instance<FrmRicDoc>()->MostraSubRicerca(true);
        return;
    }
    // Nothing found, or a failure ended the search (its message says so): the table that was
    // current stays so, for another try at a sub-search.
    NumTempCorrente = numeroPrima;
    TempCorrente = tabellaPrima;
    if (!interrotta)
        ui::MsgBox(MainApi::Testo(420), ui::vbInformation, ui::ProductName);
    ui::Forms::instance<FrmRicDoc>()->MostraDiNuovo();
}

} // namespace ModQuery
