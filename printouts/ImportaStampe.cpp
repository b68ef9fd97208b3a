// The printout import run: one document of provenance "PRAXO" per kept record of the data file.
#include "printouts/MainApi2.h"

#include "access/MainApi.h"
#include "common/Errori.h"
#include "common/MainApi.h"
#include "common/Percorsi.h"
#include "database/MainDb.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "printouts/RecordStampa.h"
#include "printouts/Registro.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QRegularExpression>

#include <cmath>

namespace
{

// Description of the subfolder that CercaSottoCartella looks up and creates. Both steps use this
// constant, so a subfolder created for one group is found again by the next search.
const QString kMelvaris = QStringLiteral("MELVARIS");

// A fixed-width field without the blanks that pad it: the archive compares texts with their
// trailing blanks, so "C1" and "C1" padded to 16 would be two folders.
QString Campo(const QString &campo)
{
    // Only trailing blanks go. Leading and inner ones stay, and an all-blank field becomes empty.
    QString t = campo;
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    return t;
}

// Shows the program text with number `testo` in a box with just an OK button.
void Avviso(int testo)
{
    ui::MsgBox(MainApi::Testo(testo), ui::vbOKOnly, ui::ProductName);
}

// The document date: the month's last day for types 0002 and 0006 with a period month of 1 to
// 12, else 31 December; of the record's year. An invalid year gives no date.
QDate DataDocumento(const RecordStampa &r)
{
    bool ok = false;
    const int anno = r.Anno.trimmed().toInt(&ok);
    if (!ok || anno < 1)
        return {};
    // Characters 2 to 5 of the period hold the month, so "00002" gives 2. Text that is no number
    // gives 0, which fails the range test below and falls through to 31 December.
    const int mese = r.Periodo.mid(1, 4).trimmed().toInt();
    // The type is compared as text, so only the zero-filled four-character form matches.
    if ((r.NumeroTipo == QLatin1String("0002") || r.NumeroTipo == QLatin1String("0006")) &&
        mese >= 1 && mese <= 12) {
        const QDate primo(anno, mese, 1);
        // Counts from the first of the month so that leap years come out right: type "0002",
        // period "00002", year 1996 gives 1 February plus 28 days, 29 February.
        return primo.addDays(primo.daysInMonth() - 1);
    }
    return QDate(anno, 12, 31);
}

// The creation date: day, month and year with any one separator; anything else is no date.
QDate DataCreazione(const QString &testo)
{
    // The two separators may differ from each other, but the year needs four digits. A match can
    // still name an impossible day such as 31/02/1995, for which QDate is invalid too.
    static const QRegularExpression forma(QStringLiteral("^(\\d{1,2})\\D(\\d{1,2})\\D(\\d{4})$"));
    const auto m = forma.match(testo.trimmed());
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

// A print path that stays inside the data file's folder: not absolute, no ".." part.
bool PercorsoInterno(const QString &relativo)
{
    // The colon test also refuses drive letters. Parts are split at "/" alone, which is why
    // Importa passes the path through NormalizzaPercorso first. A name that merely contains two
    // dots, such as "a..b", is accepted.
    if (relativo.startsWith(QLatin1Char('/')) || relativo.contains(QLatin1Char(':')))
        return false;
    return !relativo.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

// The author's code and stored name, found by name or created.
std::int32_t Autore(QString &nome)
{
    // `nome` is input and output: when the author exists it takes the stored text, which Importa
    // then indexes. The caller's transaction must be open, because a missing author is inserted
    // here. 0 means that no author could be had.
    db::Recordset rs = MainDb::DbArchivio.OpenRecordset(
        QStringLiteral("SELECT cdautore, descrizione FROM TAutori WHERE descrizione = ?"), {nome},
        db::dbOpenSnapshot);
    if (!rs.EOF_()) {
        nome = rs.value(1).toString();
        return rs.value(0).toInt();
    }
    return MainApi2::CreaAutore(nome, true);
}

// What consecutive records of one folder share. VerificaCartella may change the first three
// members. With `ammesso` false the group's records are still read and counted, but Importa
// refuses each of them.
struct Gruppo {
    QString codice, tipo, nome;
    std::int32_t sottocartella = 0;
    bool ammesso = false;
};

// State of one run, kept across folder groups: the storage unit, the directory that print paths
// are relative to, and the counts behind the final totals.
struct Corsa {
    std::int32_t cdunita = 0;
    QString radice;
    std::int32_t scritti = 0, scartati = 0;

    // One kind "B" record in a transaction of its own: true when its document was written.
    bool Importa(const RecordStampa &r, const Gruppo &g, std::int32_t tipoDoc, bool tipoEsiste,
                 const QString &descrTipo)
    {
        // The path is checked while still relative, before `radice` is put in front. The two are
        // joined without adding a separator.
        const QString relativo = Generiche::NormalizzaPercorso(r.PercorsoStampa);
        // These refusals need no database work, so they come before the transaction. The caller
        // counts a false result as a skipped record.
        if (!g.ammesso || !tipoEsiste || !PercorsoInterno(relativo))
            return false;
        const QString percorso = (radice + relativo).left(160);
        QString nome, estensione, cartella, directory, file;
        Generiche::DividiPercorso(percorso, nome, estensione, cartella, directory, file);
        // Author, path, document and index entries belong together. Each failure below returns
        // before commit(), so a document is not committed without the rest.
        db::Transaction t(MainDb::SpazioLavoro);
        // A print already catalogued on this unit is skipped without a message, so importing the
        // same file again does not duplicate its documents.
        if (MainDb::EsistePathDocumento(cdunita, directory, file))
            return false;
        // Autore may replace this text with the stored name, and the indexing below uses the
        // result.
        QString autore = Campo(r.Autore);
        const std::int32_t cdautore = Autore(autore);
        if (cdautore == 0)
            return false;
        std::int32_t cdpercorso = MainDb::CodicePercorso(directory);
        if (cdpercorso == 0) {
            Avviso(499);
            return false;
        }
        const QVariant creazione = DataCreazione(r.DataCreazione);
        const std::int32_t cod = MainDb::InserisciDocumento(
            g.codice, g.tipo, g.sottocartella, percorso, tipoDoc, cdautore, Campo(r.Titolo),
            DataDocumento(r), creazione, cdunita, QStringLiteral("PRAXO"), cdpercorso, file);
        if (cod == 0) {
            Avviso(500);
            return false;
        }
        // Indexing needs the new document's code, so it follows the insertion, yet it still
        // decides whether the insertion is committed.
        if (!Praxo::IndicizzaDocumentoStampa(cod, Campo(r.Titolo), g.nome, autore, descrTipo)) {
            Avviso(507);
            return false;
        }
        t.commit();
        return true;
    }
};

// Opens the archive for shared use again when the run ends, whichever way.
struct RiaperturaCondivisa {
    // ImportaStampe creates this object only after it has obtained exclusive use. From then on an
    // early return or an exception reopens the archive as well.
    ~RiaperturaCondivisa() { MainDb::RiapriDatabase(true); }
};

} // namespace

namespace Praxo
{

// Has to run before the first CercaTipoDocumento of an import. Codes are stored as numbers: a
// record's "0002" is converted to 2 before it is looked up.
void CreaTipiDocumentoStampe()
{
    static const struct {
        int codice;
        const char *descrizione, *breve;
    } tipi[] = {
        {1, "LIBRO GIORNALE", "GIORNALE"},
        {2, "REGISTRI IVA", "IVA"},
        {3, "PARTITARI", "PARTITARI"},
        {4, "DICHIARAZIONE ICIAP", "ICIAP"},
        {5, "DICHIARAZIONE MOD.11", "IVA 11"},
        {6, "REGISTRI CORRISPETTIVI", "CORRISPETTIVI"},
        {7, "BILANCI", "BILANCI"},
        {12, "DICHIARAZIONE 740", "740"},
        {13, "DICHIARAZIONE ICI 740", "ICI 740"},
        {14, "DICHIARAZIONE 750", "750"},
        {15, "DICHIARAZIONE ICI 750", "ICI 750"},
        {16, "DICHIARAZIONE 760", "760"},
        {17, "DICHIARAZIONE ICI 760", "ICI 760"},
        {18, "PARCELLE STUDIO", "PARCELLE"},
        {19, "DICHIARAZIONE 770", "770"},
        {20, "DICHIARAZIONE 770 SUPPORTO MAGNETICO", "770SM"},
    };
    for (const auto &t : tipi) {
        // The try is inside the loop, so a refused row does not keep the following types from
        // being added.
        try {
            MainDb::DbAppoggio.Execute(
                QStringLiteral("INSERT INTO Ttipodoc (descrizione, tipodocumento, applicazione, "
                               "shdescrizione) VALUES (?, ?, 'PRAXO', ?)"),
                {QString::fromLatin1(t.descrizione), t.codice, QString::fromLatin1(t.breve)},
                db::dbFailOnError);
        } catch (const std::exception &) {
            // A type the table holds already stays as it is.
        }
    }
}

// Relies on the unit, label and description that the last unit examination left in MainApi.
// ImportaStampe ends the run on 0.
std::int32_t CodiceUnitaStampe()
{
    try {
        // ifnull turns a missing label into empty text on both sides, since in SQL a null equals
        // nothing and the unit would not be found again.
        db::Recordset rs = MainDb::DbArchivio.OpenRecordset(
            // Labels compare trimmed: a unit without a label is stored and read as blank or empty.
            QStringLiteral("SELECT cdunita FROM Tdevice WHERE provenienza = 'T' AND unita = ? "
                           "AND trim(ifnull(label, '')) = trim(ifnull(?, ''))"),
            {MainApi::UnitaCorrente, MainApi::EtichettaVolume}, db::dbOpenSnapshot);
        if (!rs.EOF_()) {
            const std::int32_t codice = rs.value(0).toInt();
            // The unit is known already, so the user decides whether to go on with it. "No"
            // returns 0, the same result as a failure.
            if (ui::MsgBox(MainApi::Testo(798), ui::vbYesNo + ui::vbInformation, ui::ProductName) ==
                ui::vbNo)
                return 0;
            return codice;
        }
        QString descrizione = MainApi::DescrizioneVolume;
        const std::int32_t codice =
            MainDb::NuovoVolume(MainApi::UnitaCorrente, MainApi::EtichettaVolume, descrizione,
                                MainApi::TipoUnitaEsaminata, QStringLiteral("T"), 0);
        if (codice == 0)
            Avviso(477);
        return codice;
    } catch (const std::exception &) {
        return 0;
    }
}

// The second call runs only if the first succeeded. An exception becomes false, so that Importa
// can show message 507 and leave its transaction uncommitted.
bool IndicizzaDocumentoStampa(std::int32_t coddocumento, const QString &titolo,
                              const QString &cartella, const QString &autore, const QString &tipo)
{
    try {
        const QString t = QStringLiteral("T");
        return MainDb::IndicizzaTesto(coddocumento, titolo, t, false, false) &&
               MainDb::IndicizzaTesto(
                   coddocumento, cartella + QLatin1Char(' ') + autore + QLatin1Char(' ') + tipo, t,
                   false, false);
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace Praxo

namespace MainApi2
{

// `descrizione` is set only when the result is true. ImportaStampe calls this once per run of
// equal type numbers, so an unknown type is announced once for that run and not for each record.
bool CercaTipoDocumento(std::int32_t tipo, QString &descrizione)
{
    try {
        db::Recordset rs = MainDb::DbArchivio.OpenRecordset(
            QStringLiteral("SELECT descrizione FROM Ttipodoc WHERE tipodocumento = ?"),
            QVariantList{tipo}, db::dbOpenSnapshot);
        if (!rs.EOF_()) {
            descrizione = rs.value(0).toString();
            return true;
        }
        ui::MsgBox(MainApi::Testo(169) + QLatin1Char(' ') + QString::number(tipo) +
                       MainApi::Testo(696),
                   ui::vbOKOnly, ui::ProductName);
    } catch (const std::exception &e) {
        // A database failure is only logged, without a box. The caller sees false, as for an
        // unknown type.
        Errori::Registra(lcStampe(), e, QStringLiteral("reading the document type"));
    }
    return false;
}

std::int32_t CreaAutore(const QString &nome, bool mostraMessaggio)
{
    // The code is drawn from the counter before the insertion; without one nothing is inserted and
    // no message appears here.
    const std::int32_t codice = MainDb::ProssimoProgressivo(QStringLiteral("A"));
    if (codice == 0)
        return 0;
    try {
        MainDb::DbArchivio.Execute(
            QStringLiteral("INSERT INTO TAutori (cdautore, descrizione) VALUES (?, ?)"),
            {codice, nome}, db::dbFailOnError);
        return codice;
    } catch (const std::exception &e) {
        if (mostraMessaggio)
            Errori::Mostra(MainApi::Testo(506) + nome + QLatin1Char('\n') + MainApi::Testo(697),
                           Errori::Descrivi(e).numero, ui::vbOKOnly, ui::ProductName);
        return 0;
    }
}

// The search covers description, type and folder together, so each folder has a subfolder of its
// own under the same description. On 0 ImportaStampe no longer admits the group.
std::int32_t CercaSottoCartella(const QString &tipo, const QString &cartella)
{
    try {
        db::Recordset rs = MainDb::DbArchivio.OpenRecordset(
            QStringLiteral("SELECT scartella FROM TSottoCartella WHERE descrizione = ? AND "
                           "tipo = ? AND cartella = ?"),
            {kMelvaris, tipo, cartella}, db::dbOpenSnapshot);
        if (!rs.EOF_())
            return rs.value(0).toInt();
        return MainDb::NuovaSottoCartella(kMelvaris, tipo, cartella, false);
    } catch (const std::exception &e) {
        Errori::Mostra(e, MainApi::Testo(250), ui::vbOKOnly);
        return 0;
    }
}

void StatoImportazione(const QString &modo, double scritti, double scartati, double totale)
{
    if (modo == QLatin1String("V")) {
        // The caller passes the record count times 518, and the division takes the factor out
        // again. With 10 records `totale` is 5180, so 3 handled records give 100 * 3 / 10 = 30
        // percent.
        if (ui::FormBase *stato = ui::Forms::find(QStringLiteral("FrmStatus")))
            if (auto *barra = stato->control<QProgressBar>(QStringLiteral("Pbar")))
                barra->setValue(int(std::floor(100.0 * (scritti + scartati) / (totale / 518))));
        return;
    }
    if (scartati != 0)
        ui::MsgBox(MainApi::Testo(596) + QLatin1Char(' ') + QString::number(scritti) +
                       QLatin1Char('\n') + MainApi::Testo(699) + QLatin1Char(' ') +
                       QString::number(scartati) + QLatin1Char('\n'),
                   ui::vbInformation, ui::ProductName);
}

bool ImportaStampe(const QString &percorso)
{
    QFile dati(percorso);
    if (!QFileInfo(percorso).isFile() || dati.size() == 0 || !dati.open(QIODevice::ReadOnly)) {
        Avviso(171);
        return false;
    }
    // Measuring moves the read position, hence the seek back to 0; otherwise the first records
    // would be lost. The length must be above zero because it is a divisor further down.
    const std::int32_t lunghezza = Praxo::LunghezzaRecordStampa(dati.read(1100));
    if (lunghezza <= 0 || !dati.seek(0)) {
        Avviso(294);
        return false;
    }
    // The import has the archive alone: the reopening closes the windows that go with the archive
    // and refuses, naming them, while the user's work is open.
    if (!MainDb::RiapriDatabase(false))
        return false;
    RiaperturaCondivisa riapri;
    Praxo::CreaTipiDocumentoStampe();

    Corsa corsa;
    corsa.cdunita = Praxo::CodiceUnitaStampe();
    if (corsa.cdunita == 0)
        return false;
    QString nome, estensione, cartella, file;
    // Only the directory is wanted here: it becomes `corsa.radice`, in front of every print path.
    Generiche::DividiPercorso(MainApi::PercorsoRelativo, nome, estensione, cartella, corsa.radice,
                              file);
    // The integer division drops an incomplete record at the end: 5600 bytes at 550 per record
    // count as 10.
    const double totale = double(dati.size() / lunghezza) * 518;
    // Records discarded while reading are counted apart. They move the progress bar, but enter
    // neither the final totals nor the test for an empty run.
    std::int32_t scartatiLettura = 0;

    RecordStampa r;
    // Reads one record ahead: `r` holds the next record to handle as long as `fine` is false. The
    // three loops below test `fine` first, because `r` keeps old contents at the end.
    bool fine = LeggiRecordStampa(dati, r, scartatiLettura, lunghezza);
    while (!fine) {
        Gruppo g;
        // The text as read marks the group's end. VerificaCartella may change `g.codice`, and
        // Campo has trimmed it; comparing with that could leave the inner loop unentered and the
        // outer one repeating the same record forever.
        const QString codiceLetto = r.CodiceCartella;
        g.codice = Campo(codiceLetto);
        g.tipo = QStringLiteral("M");
        g.nome = Campo(r.NomeCartella.left(40));
        g.ammesso = VerificaCartella(g.codice, g.nome, g.tipo);
        if (g.ammesso) {
            g.sottocartella = CercaSottoCartella(g.tipo, g.codice);
            g.ammesso = g.sottocartella != 0;
        }
        // Groups consist of neighbouring records only: a folder that returns later in the file is
        // checked again. A refused group also passes through here, so that its records are
        // consumed and counted.
        while (!fine && r.CodiceCartella == codiceLetto) {
            // Text that is no number gives type 0. The innermost loop compares numbers too, so
            // differently written forms of one number stay together.
            const std::int32_t tipoDoc = r.NumeroTipo.trimmed().toInt();
            QString descrTipo;
            const bool tipoEsiste = CercaTipoDocumento(tipoDoc, descrTipo);
            while (!fine && r.CodiceCartella == codiceLetto &&
                   r.NumeroTipo.trimmed().toInt() == tipoDoc) {
                // A kept record of kind "A" has no document to write: it is counted as skipped.
                bool scritto = false;
                if (r.Tipo == QLatin1String("B")) {
                    // An exception costs this record alone: it is shown, `scritto` stays false and
                    // the run goes on with the next record.
                    try {
                        scritto = corsa.Importa(r, g, tipoDoc, tipoEsiste, descrTipo);
                    } catch (const std::exception &e) {
                        Errori::Mostra(e, QString(), ui::vbOKOnly);
                    }
                }
                ++(scritto ? corsa.scritti : corsa.scartati);
                // The bar uses the sum of both counts, so adding the discarded records to the
                // first one lets it reach the file's end.
                StatoImportazione(QStringLiteral("V"), corsa.scritti + scartatiLettura,
                                  corsa.scartati, totale);
                fine = LeggiRecordStampa(dati, r, scartatiLettura, lunghezza);
            }
        }
    }
    dati.close();
    // Also reached when the file held nothing but discarded records.
    if (corsa.scritti == 0 && corsa.scartati == 0) {
        Avviso(294);
        return false;
    }
    StatoImportazione(QStringLiteral("S"), corsa.scritti, corsa.scartati, totale);
    return true;
}

} // namespace MainApi2
