/*
 * Keeps the numbering settings of the open archive in globals and hands out numbers from the
 * counters in table Progressivi. Year and series are stored in the registry under a key for each
 * archive slot, while the switches and the scope are stored in table Setup. ProssimoProtocollo
 * works on one shared table cursor, so a ContatoriProtocollo must be alive before it is called;
 * those objects count their users and close the cursor with the last. SeguiArchivio ties the
 * loading of the settings to the opening of an archive.
 */
#include "protocol/ModDatiAgg.h"

#include "common/Generiche.h"
#include "common/StatoModuli.h"
#include "database/ElencoArchivi.h"
#include "database/EventiArchivio.h"
#include "database/MainDb.h"
#include "platform/db/Transaction.h"
#include "platform/registry/Registry.h"

#include <QDate>

#include <limits>

namespace ModDatiAgg
{

// The starting values of these five variables are repeated in the reset function registered below;
// change both together.
std::int16_t AnnoProtocollo = 0;
QString SerieProtocollo = QStringLiteral(" ");
bool ProtocolloAttivo = false;
bool ProtocolloAutomatico = false;
std::int32_t TipoNumerazione = 3;

namespace
{
int utentiContatori = 0;   // the ContatoriProtocollo alive on the cursor open now
int aperturaContatori = 0; // which opening of the cursor that is
// The counter cursor: table Progressivi of the open archive, opened deny-write while a
// ContatoriProtocollo lives; it closes with its archive too.
db::Recordset contatori;

Strade stradeRegistro;

// Initialising this constant is what registers the reset function. Raising aperturaContatori there
// makes any ContatoriProtocollo still alive belong to an older opening, so its destructor leaves
// the new count alone.
const bool registrato = StatoModuli::registra([] {
    utentiContatori = 0;
    ++aperturaContatori;
    AnnoProtocollo = 0;
    SerieProtocollo = QStringLiteral(" ");
    ProtocolloAttivo = ProtocolloAutomatico = false;
    TipoNumerazione = 3;
});
} // namespace

Strade &strade()
{
    return stradeRegistro;
}

namespace
{
const QString kDatabase = QStringLiteral("Database");

// The slot is part of the key, so each listed archive keeps its own current year and series.
QString chiaveAnno()
{
    return QStringLiteral("AnnoCorrente") + MainApi2::Slot(MainDb::IndiceDatabase);
}

QString chiaveSerie()
{
    return QStringLiteral("SerieCorrente") + MainApi2::Slot(MainDb::IndiceDatabase);
}
} // namespace

// Year, series and Setup are read in separate try blocks, so a failure in one does not keep the
// others from loading.
void CaricaImpostazioniProtocollo()
{
    try {
        // A value that is no year leaves the year as it was.
        const QString anno = registry::getSetting(kDatabase, chiaveAnno(),
                                                  QString::number(QDate::currentDate().year()));
        bool ok = false;
        const int valore = anno.trimmed().toInt(&ok);
        // The upper bound keeps the cast exact: 40000 is ignored here, where a 16-bit year would
        // turn it into -25536.
        if (ok && valore > 0 && valore < 32768)
            AnnoProtocollo = std::int16_t(valore);
    } catch (const std::exception &) {
        // A setting that cannot be read leaves the year as it was.
    }
    try {
        const QString serie = registry::getSetting(kDatabase, chiaveSerie(), QStringLiteral(" "));
        SerieProtocollo = serie.isEmpty() ? QStringLiteral(" ") : serie.left(1);
    } catch (const std::exception &) {
        SerieProtocollo = QStringLiteral(" ");
    }

    // Set before the query so that an empty Setup table, which raises no error, also ends with
    // these values.
    ProtocolloAttivo = false;
    ProtocolloAutomatico = false;
    TipoNumerazione = 3;
    Generiche::IndicizzaChiavi = true;
    try {
        db::Recordset rs = MainDb::DbArchivio.OpenRecordset(
            QStringLiteral("SELECT Tpa, AttivaProtocollo, AutoProtocollo, SiKey FROM Setup"),
            QVariantList{}, db::dbOpenSnapshot);
        if (!rs.EOF_()) {
            const QVariant tpa = rs.value(0);
            ProtocolloAttivo = rs.value(1).toInt() == 1;
            ProtocolloAutomatico = rs.value(2).toInt() == 1;
            TipoNumerazione = tpa.isValid() ? tpa.toInt() : 3;
            const QVariant siKey = rs.value(3);
            // The option is on by default: only a valid value that converts to 0 turns it off.
            Generiche::IndicizzaChiavi = !(siKey.isValid() && siKey.toInt() == 0);
        }
        rs.Close();
    } catch (const std::exception &) {
        // Set again because the failure may come after some of the variables have already been
        // read from the row.
        ProtocolloAttivo = false;
        ProtocolloAutomatico = false;
        TipoNumerazione = 3;
        Generiche::IndicizzaChiavi = true;
    }
}

void SalvaImpostazioniProtocollo()
{
    db::Recordset rs = MainDb::DbArchivio.OpenRecordset(QStringLiteral("Setup"), db::dbOpenTable);
    if (rs.EOF_())
        rs.AddNew();
    else
        rs.Edit();
    // The switches are written as 1 and 0 because loading takes exactly 1 as on.
    rs(QStringLiteral("AttivaProtocollo")) = ProtocolloAttivo ? 1 : 0;
    rs(QStringLiteral("AutoProtocollo")) = ProtocolloAutomatico ? 1 : 0;
    rs(QStringLiteral("Tpa")) = TipoNumerazione;
    rs(QStringLiteral("SiKey")) = Generiche::IndicizzaChiavi ? 1 : 0;
    rs.Update();
    rs.Close();
    registry::saveSetting(kDatabase, chiaveAnno(), QString::number(AnnoProtocollo));
    registry::saveSetting(kDatabase, chiaveSerie(), SerieProtocollo);
}

void TrovaIndiceDatabase()
{
    MainApi2::AggiornaIndiceDatabase();
}

QString NumeroProtocolloTesto(int Anno, const QString &Serie, qint64 Numero)
{
    // Only values that fit four and ten digits take the fixed layout; others go to the general
    // formatting at the end.
    if (Anno >= 0 && Anno <= 9999 && Numero >= 0 && Numero <= Q_INT64_C(9999999999)) {
        // Written straight, digit by digit: the register's list shows one for every row.
        QString t(17, Qt::Uninitialized);
        QChar *c = t.data();
        // Digits are filled from the right, so leading zeros come by themselves. For 42 the number
        // loop below puts 2 at index 16, 4 at index 15 and zeros from 14 down to 7.
        for (int i = 3; i >= 0; --i, Anno /= 10)
            c[i] = QLatin1Char(char('0' + Anno % 10));
        // Fixed places: year 0 to 3, dash 4, series 5, backslash 6, number 7 to 16. The string
        // starts uninitialised, so all 17 places must be written.
        c[4] = QLatin1Char('-');
        c[5] = Serie.isEmpty() ? QChar(u' ') : Serie.front();
        c[6] = QLatin1Char('\\');
        for (int i = 16; i >= 7; --i, Numero /= 10)
            c[i] = QLatin1Char(char('0' + Numero % 10));
        return t;
    }
    // The widths here are minimums, so a five-digit year is shown whole and the text grows longer
    // than 17 characters.
    return QStringLiteral("%1-%2\\%3")
        .arg(Anno, 4, 10, QLatin1Char('0'))
        .arg(Serie.isEmpty() ? QStringLiteral(" ") : Serie.left(1))
        .arg(Numero, 10, 10, QLatin1Char('0'));
}

void SeguiArchivio()
{
    // The flag lasts for the whole run; a second connection would load the settings and notify the
    // windows twice at each opening.
    static bool collegato = false;
    if (collegato)
        return;
    collegato = true;
    EventiArchivio &eventi = EventiArchivio::istanza();
    // Loading comes before the signal, so whoever receives it already reads the new archive's
    // values.
    QObject::connect(&eventi, &EventiArchivio::archivioAperto, &eventi, [&eventi] {
        CaricaImpostazioniProtocollo();
        Q_EMIT eventi.impostazioniProtocolloCaricate();
    });
}

bool AzzeraProtocolli(QString &Errore)
{
    try {
        db::Transaction transazione(MainDb::SpazioLavoro);
        MainDb::DbArchivio.Execute(QStringLiteral("DELETE FROM Protocolli"), db::dbFailOnError);
        MainDb::DbArchivio.Execute(QStringLiteral("DELETE FROM Progressivi"), db::dbFailOnError);
        // Both deletes take effect together here; an exception before this point skips the commit
        // and leads to the false return.
        transazione.commit();
        return true;
    } catch (const std::exception &e) {
        Errore = db::errorInfo(e).description;
        return false;
    }
}

// --- Numbering ---

namespace
{

// A recordset object can outlive its open state, so testing isNothing is not enough: asking for
// the type raises once the cursor has been closed.
bool cursoreAperto()
{
    try {
        return !contatori.isNothing() && contatori.Type() == db::dbOpenTable;
    } catch (const std::exception &) {
        return false; // closed, also with the archive
    }
}

// Whether a document of the scope holds `numero` in the series and year.
bool numeroOccupato(int anno, std::int32_t numero, const QString &tipo, const QString &cartella,
                    std::int32_t sottocartella, const QString &serie)
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM Protocolli p");
    QVariantList parametri;
    // Entries carry no place of their own, so the place is tested on the joined document. Scope 0
    // needs no place and therefore no join.
    if (TipoNumerazione != 0)
        sql += QStringLiteral(" INNER JOIN Tdocumenti d ON d.coddocumento = p.Coddocumento");
    sql += QStringLiteral(" WHERE p.Protocollo = ? AND p.Serie = ? AND p.Anno = ?");
    // The values must be appended in the order of the question marks, here and in the conditions
    // added below.
    parametri << numero << serie << anno;
    if (TipoNumerazione == 1 || TipoNumerazione == 2) {
        sql += QStringLiteral(" AND d.cdprop = ? AND d.tipoprop = ?");
        parametri << cartella << tipo;
    }
    if (TipoNumerazione == 2) {
        sql += QStringLiteral(" AND d.sottocartella = ?");
        parametri << sottocartella;
    }
    db::Recordset rs = MainDb::DbArchivio.OpenRecordset(sql, parametri, db::dbOpenSnapshot);
    return !rs.EOF_() && rs.value(0).toInt() > 0;
}

} // namespace

// The first user opens the cursor and later ones share it. If the opening raises, the counts are
// still unchanged and no object exists whose destructor could lower them.
ContatoriProtocollo::ContatoriProtocollo()
{
    if (utentiContatori == 0 || !cursoreAperto()) {
        // Closed with its archive, the cursor is opened anew: the users of the old one no longer
        // count.
        contatori = MainDb::DbArchivio.OpenRecordset(QStringLiteral("Progressivi"), db::dbOpenTable,
                                                     db::dbDenyWrite);
        utentiContatori = 0;
        ++aperturaContatori;
    }
    apertura_ = aperturaContatori;
    ++utentiContatori;
}

bool ContatoriAperti()
{
    return cursoreAperto();
}

ContatoriProtocollo::~ContatoriProtocollo()
{
    // The order of the tests matters: an object from an older opening must return before the
    // decrement, or it would take away a user of the current cursor. With two users, the first to
    // go leaves 1 and returns; the second reaches 0 and closes.
    if (apertura_ != aperturaContatori || --utentiContatori > 0)
        return;
    try {
        if (cursoreAperto())
            contatori.Close();
    } catch (const std::exception &) {
        // A destructor throws nothing; the cursor goes with the line below.
    }
    contatori = db::Recordset();
}

bool ProssimoProtocollo(int Anno, std::int32_t &NrProtocollo, const QString &TipoCartella,
                        const QString &Cartella, std::int32_t SottoCartella, const QString &Serie,
                        bool &Aggiorna)
{
    // The place, reduced by the scope.
    QString tipo = TipoCartella, cartella = Cartella;
    std::int32_t sottocartella = SottoCartella;
    // Calls that differ only in parts outside the scope must end up with the same key. Scope 1
    // sets the subfolder to 0, so all subfolders of a folder share one counter; scope 0 replaces
    // the whole place with fixed values.
    switch (TipoNumerazione) {
    case 0:
        tipo = cartella = QStringLiteral(" ");
        sottocartella = 0;
        break;
    case 1:
        tipo = tipo.trimmed();
        cartella = cartella.trimmed();
        sottocartella = 0;
        break;
    case 2:
        tipo = tipo.trimmed();
        cartella = cartella.trimmed();
        break;
    default:
        break;
    }
    const QString serie = Serie.isEmpty() ? QStringLiteral(" ") : Serie.left(1);

    db::Recordset &rs = contatori;
    // A negative number is refused before the cursor is touched.
    if (NrProtocollo < 0 || !cursoreAperto())
        return false;
    try {
        rs.setIndex(QStringLiteral("PrimaryKey"));
        // Seeking with >= can land on the row of another counter when the wanted one does not
        // exist, hence the field by field comparison that follows.
        rs.Seek(QStringLiteral(">="), QVariantList{Anno, tipo, cartella, sottocartella, serie, 0});
        auto uguale = [](const QVariant &v, const QString &t) {
            return QString::compare(v.toString(), t, Qt::CaseInsensitive) == 0;
        };
        const bool esiste = !rs.NoMatch() && rs.value(QStringLiteral("Anno")).toInt() == Anno &&
                            uguale(rs.value(QStringLiteral("TipoCartella")), tipo) &&
                            uguale(rs.value(QStringLiteral("Cartella")), cartella) &&
                            rs.value(QStringLiteral("SottoCartella")).toInt() == sottocartella &&
                            uguale(rs.value(QStringLiteral("Serie")), serie);
        // A counter without a row counts as having 0 as its last number, so its first proposal is
        // 1.
        std::int64_t ultimo = 0;
        if (esiste) {
            // The row is read in edit, so the number read and the number stored are one row's.
            rs.Edit();
            ultimo = rs.value(QStringLiteral("Protocollo")).toLongLong();
        }
        bool risultato = true;
        // A number at or below the last never moves the counter back. Clearing Aggiorna tells the
        // caller so and also lets this case pass the limit test below even when the counter is
        // full.
        if (NrProtocollo != 0 && NrProtocollo <= ultimo) {
            Aggiorna = false;
            risultato = !numeroOccupato(Anno, NrProtocollo, tipo, cartella, sottocartella, serie);
        }
        // With a last number of 41, a request of 0 gives 42 and a request of 50 gives 50, skipping
        // 42 to 49. The sum is made in 64 bits so that 2147483647 + 1 can be seen as too high
        // instead of overflowing.
        const std::int64_t prossimo =
            NrProtocollo > ultimo ? std::int64_t(NrProtocollo) : ultimo + 1;
        // The limit matters only when the next number is returned or stored; the edit opened on
        // the row is cancelled before leaving.
        if ((NrProtocollo == 0 || Aggiorna) &&
            prossimo > std::numeric_limits<std::int32_t>::max()) {
            if (rs.EditMode() != db::dbEditNone)
                rs.CancelUpdate();
            return false;
        }
        if (Aggiorna) {
            // A row that exists is already in edit from above, so only its number is written; a
            // new one needs its key fields too.
            if (!esiste) {
                rs.AddNew();
                rs(QStringLiteral("Anno")) = Anno;
                rs(QStringLiteral("TipoCartella")) = tipo;
                rs(QStringLiteral("Cartella")) = cartella;
                rs(QStringLiteral("SottoCartella")) = sottocartella;
                rs(QStringLiteral("Serie")) = serie;
            }
            rs(QStringLiteral("Protocollo")) = qint64(prossimo);
            rs.Update();
        } else if (rs.EditMode() != db::dbEditNone) {
            // A proposal or a test must give up the edit begun for reading, or the shared cursor
            // would stay in edit for the next call.
            rs.CancelUpdate();
        }
        // Assigned only after the update has succeeded, so a failure leaves the caller's number as
        // it was.
        if (NrProtocollo == 0)
            NrProtocollo = std::int32_t(prossimo);
        return risultato;
    } catch (const std::exception &) {
        try {
            // The failure may have come in the middle of an edit or an addition; cancelling it
            // leaves the shared cursor usable and stores nothing.
            if (rs.EditMode() != db::dbEditNone)
                rs.CancelUpdate();
        } catch (const std::exception &) {
            // Clean-up after the failure being handled: the caller is told by the false.
        }
        return false;
    }
}

} // namespace ModDatiAgg
