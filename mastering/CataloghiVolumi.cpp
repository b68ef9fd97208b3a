// The volume catalogues: every volume the engine made gets VOLUME.MDB, a copy of the template
// CDEMPTY.MDB holding the volume's document rows and the folder, subfolder, type, author and
// comment rows they name, and one row with the archive's identity. For images and discs the engine
// then writes the volume. Only once that has succeeded are the volume's documents flagged as
// burnt and taken off the pre-mastering list, in one transaction, so a failure leaves the archive
// as it was.
#include "mastering/Masterizzazione.h"
#include "mastering/Volumi.h"

#include "access/MainApi.h"
#include "common/Errori.h"
#include "common/Folders.h"
#include "common/MainApi.h"
#include "common/MainDbOpzioni.h"
#include "database/MainDb.h"
#include "database/Schema.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Screen.h"
#include "search/Attesa.h"
#include "search/Strade.h"

#include <QDir>
#include <QFile>

#include <memory>
#include <optional>
#include <stdexcept>

namespace
{

QString testo(int numero)
{
    return MainApi::Testo(numero);
}

// The most volumes one run catalogues.
constexpr int kMassimoVolumi = 100;

// The alias under which a catalogue is attached to the work database.
const QString kAlias = QStringLiteral("volume");

class Fallimento : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

QByteArray leggiFile(const QString &percorso)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        throw Fallimento((percorso + QStringLiteral(": ") + f.errorString()).toStdString());
    return f.readAll();
}

// The volume's catalogue made anew from the template, put in place whole.
QString copiaModello(const QString &cartella)
{
    const QString modello =
        QDir(common::programFolder()).filePath(QLatin1String(Schema::kVolumeTemplate));
    const QString catalogo = QDir(cartella).filePath(QLatin1String(Master::kVolumeMdb));
    const QString nuovo = catalogo + QStringLiteral(".new");
    QFile::remove(nuovo);
    if (!QFile::copy(modello, nuovo))
        throw Fallimento((catalogo + QStringLiteral(": ") + testo(445)).toStdString());
    // A catalogue of another spelling would be found before this one.
    for (const QString &nome : QDir(cartella).entryList(QDir::Files))
        if (nome.compare(QLatin1String(Master::kVolumeMdb), Qt::CaseInsensitive) == 0)
            QFile::remove(QDir(cartella).filePath(nome));
    if (!QFile::rename(nuovo, catalogo))
        throw Fallimento((catalogo + QStringLiteral(": ") + testo(445)).toStdString());
    QFile::setPermissions(catalogo, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                        QFile::ReadOther);
    return catalogo;
}

// The volume's codes in the work table appodoc.
void riempiAppodoc(const QList<std::int32_t> &codici)
{
    db::Database &d = MainDb::DbAppoggio;
    d.Execute(QStringLiteral("DROP TABLE IF EXISTS appodoc"));
    d.Execute(QStringLiteral(
        "CREATE TABLE appodoc (coddocumento LONG CONSTRAINT Primarykey PRIMARY KEY)"));
    db::Transaction t(MainDb::SpazioLavoro);
    for (const std::int32_t codice : codici)
        d.Execute(QStringLiteral("INSERT INTO appodoc (coddocumento) VALUES (?)"),
                  QVariantList{codice}, db::dbFailOnError);
    t.commit();
}

// Where the catalogue's rows go: the catalogue attached to the work database, each table filled
// by one statement; or, where the work database attaches no file (an archive on a database
// server), the catalogue opened on its own in one transaction, each query's rows written into it.
class Destinazione
{
public:
    explicit Destinazione(const QString &catalogo)
    {
        try {
            MainDb::DbAppoggio.AttachDatabase(catalogo, kAlias);
            attaccato_ = true;
        } catch (const db::Error &e) {
            if (e.Number() != db::err::NotSupported)
                throw;
            spazio_ = db::DBEngine::CreateWorkspace();
            catalogo_ = spazio_.OpenDatabase(catalogo);
            transazione_.emplace(spazio_);
        }
    }
    ~Destinazione()
    {
        try {
            if (attaccato_) {
                MainDb::DbAppoggio.DetachDatabase(kAlias);
            } else {
                transazione_.reset();
                catalogo_.Close();
                spazio_.Close();
            }
        } catch (...) {
            // A destructor throws nothing; what stays open is released with the work database.
        }
    }

    // A statement on the catalogue's tables, named as "%1Table".
    void esegui(const QString &sql, const QVariantList &valori = {})
    {
        if (attaccato_)
            MainDb::DbAppoggio.Execute(sql.arg(kAlias + QLatin1Char('.')), valori,
                                       db::dbFailOnError);
        else
            catalogo_.Execute(sql.arg(QString()), valori, db::dbFailOnError);
    }

    // The rows of `select` (on the work database) added to `tabella` of the catalogue, into
    // `colonne` (every column, in order, when empty).
    void aggiungi(const QString &tabella, const QString &colonne, const QString &select)
    {
        const QString lista = colonne.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(colonne);
        if (attaccato_) {
            esegui(QStringLiteral("INSERT INTO %1") + tabella + lista + QLatin1Char(' ') + select);
            return;
        }
        db::Recordset rs =
            MainDb::DbAppoggio.OpenRecordset(select, QVariantList{}, db::dbOpenSnapshot);
        QStringList nomi;
        for (const db::Field &f : rs.Fields())
            nomi << f.Name();
        const QString inserisci =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(tabella, colonne.isEmpty() ? nomi.join(QStringLiteral(", ")) : colonne,
                     QStringList(nomi.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
        for (; !rs.EOF_(); rs.MoveNext()) {
            QVariantList valori;
            for (int i = 0; i < nomi.size(); ++i)
                valori << rs.value(i);
            catalogo_.Execute(inserisci, valori, db::dbFailOnError);
        }
    }

    // Every row written: the catalogue's own transaction committed.
    void fine()
    {
        if (transazione_)
            transazione_->commit();
    }

private:
    bool attaccato_ = false;
    db::Workspace spazio_;
    db::Database catalogo_;
    std::optional<db::Transaction> transazione_;
};

// Writes the catalogue from the archive's rows of the codes in appodoc. The catalogue is named by
// its path as a bound value; the archive's folder enters as a bound value too.
void scriviCatalogo(const QString &catalogo, int flag, Ricerca::Avanzamento *avanzamento)
{
    Destinazione d(catalogo);
    auto valore = [&](int v) {
        if (avanzamento)
            avanzamento->Valore(v);
        if (v >= 30) {
            Attesa::LasciaScorrere(avanzamento ? avanzamento->Finestra() : nullptr);
            // A Cancel of the run stops here, between two statements.
            Master::FermaSeAnnullata(avanzamento);
        }
    };
    d.esegui(QStringLiteral("INSERT INTO %1Tid (des1, des2, des3, des4, des5) "
                            "VALUES (?, '', '', '', '')"),
             QVariantList{MainDb::CartellaDati});
    valore(20);
    d.aggiungi(QStringLiteral("Tdocumenti"), QString(),
               QStringLiteral("SELECT Tdocumenti.* FROM Tdocumenti, appodoc WHERE "
                              "Tdocumenti.coddocumento = appodoc.coddocumento ORDER BY "
                              "Tdocumenti.coddocumento"));
    // The catalogue holds the rows as the run leaves them: flagged when the run flags.
    if (flag != 0)
        d.esegui(QStringLiteral("UPDATE %1Tdocumenti SET masterizzato = 'M'"));
    d.aggiungi(QStringLiteral("Tnomi"), QStringLiteral("descrizione, cdprop, tipo"),
               QStringLiteral("SELECT DISTINCT Tnomi.descrizione, Tdocumenti.cdprop, "
                              "Tdocumenti.tipoprop FROM Tdocumenti, Tnomi, appodoc WHERE "
                              "Tdocumenti.cdprop = Tnomi.cdprop AND Tdocumenti.tipoprop = "
                              "Tnomi.tipo AND Tdocumenti.coddocumento = appodoc.coddocumento"));
    valore(30);
    d.aggiungi(QStringLiteral("TsottoCartella"),
               QStringLiteral("Descrizione, Cartella, Tipo, SCartella"),
               QStringLiteral("SELECT DISTINCT TSottoCartella.descrizione, Tdocumenti.cdprop, "
                              "Tdocumenti.tipoprop, Tdocumenti.sottocartella FROM Tdocumenti, "
                              "TSottoCartella, appodoc WHERE Tdocumenti.sottocartella = "
                              "TSottoCartella.scartella AND Tdocumenti.coddocumento = "
                              "appodoc.coddocumento"));
    valore(40);
    d.aggiungi(QStringLiteral("TTipodoc"),
               QStringLiteral("Descrizione, tipodocumento, applicazione, shdescrizione"),
               QStringLiteral("SELECT DISTINCT Ttipodoc.descrizione, Tdocumenti.tipodocumento, "
                              "Ttipodoc.applicazione, Ttipodoc.shdescrizione FROM Tdocumenti, "
                              "Ttipodoc, appodoc WHERE Tdocumenti.tipodocumento = "
                              "Ttipodoc.tipodocumento AND Tdocumenti.coddocumento = "
                              "appodoc.coddocumento"));
    valore(60);
    d.aggiungi(QStringLiteral("Tautori"), QStringLiteral("cdautore, descrizione"),
               QStringLiteral("SELECT DISTINCT Tdocumenti.cdautore, TAutori.descrizione FROM "
                              "Tdocumenti, TAutori, appodoc WHERE Tdocumenti.cdautore = "
                              "TAutori.cdautore AND Tdocumenti.coddocumento = "
                              "appodoc.coddocumento"));
    valore(70);
    d.aggiungi(QStringLiteral("Tcommenti"), QStringLiteral("coddocumento, nriga, Testo"),
               QStringLiteral("SELECT DISTINCT Tdocumenti.coddocumento, Tcommenti.nriga, "
                              "Tcommenti.testo FROM Tdocumenti, Tcommenti, appodoc WHERE "
                              "Tdocumenti.coddocumento = Tcommenti.coddocumento AND "
                              "Tdocumenti.coddocumento = appodoc.coddocumento"));
    d.fine();
    valore(90);
}

// The volume's documents flagged (with `flag`) and taken off the pre-mastering list, at once.
void segnaMasterizzati(int flag)
{
    db::Transaction t(MainDb::SpazioLavoro);
    if (flag != 0)
        MainDb::DbAppoggio.Execute(
            QStringLiteral("UPDATE Tdocumenti SET masterizzato = 'M' WHERE coddocumento IN "
                           "(SELECT coddocumento FROM appodoc)"),
            db::dbFailOnError);
    MainDb::DbAppoggio.Execute(QStringLiteral("DELETE FROM EXPORT WHERE coddocumento IN "
                                              "(SELECT coddocumento FROM appodoc)"),
                               db::dbFailOnError);
    t.commit();
}

// Asks for the volume in its CD or removable unit until its document list is there. False on
// Cancel.
bool chiediVolume(const QString &cartella, int i, int n)
{
    MainApi::LeggiInfoUnita(cartella, false);
    const QString tipo = MainApi::TipoUnitaEsaminata.trimmed();
    if (tipo != QLatin1String("CD") && tipo != QLatin1String("RE"))
        return true;
    const QString lista = QDir(cartella).filePath(QLatin1String(Master::kImportTxt));
    for (;;) {
        const QString domanda = testo(806) + QStringLiteral("\r\n") + QString::number(i) +
                                QLatin1Char('/') + QString::number(n) + QStringLiteral("\r\n") +
                                QLatin1Char(' ') + testo(610) + cartella.toUpper();
        if (ui::MsgBox(domanda, ui::vbOKCancel + ui::vbInformation, ui::ProductName) != ui::vbOK)
            return false;
        if (MainApi::ControllaFile(lista, true) == 0)
            return true;
    }
}

// The engine writes a finished volume folder as an image or onto a disc, then removes the folder.
// False when it was cancelled: the run stops without a word.
bool scriviVolume(const QString &cartella, const Master::Passa &risposte)
{
    int codice = -1;
    const QStringList argomenti = {QStringLiteral("--scrivi"), cartella, risposte.destinazione,
                                   Master::NomeUscita(risposte.uscita)};
    const bool finito =
        Master::EseguiEAttendi(Master::ProgrammaMotore(), argomenti, 1, testo(476), &codice);
    if (!finito && codice == Master::kAnnullato)
        return false;
    if (!finito || codice != 0)
        throw Fallimento(testo(1021).toStdString());
    return true;
}

} // namespace

namespace Master
{

QString ScriviCatalogoVolume(const QString &cartellaVolume, int flag,
                             Ricerca::Avanzamento *avanzamento)
{
    const QString catalogo = copiaModello(cartellaVolume);
    scriviCatalogo(catalogo, flag, avanzamento);
    return catalogo;
}

} // namespace Master

namespace Praxo
{

bool CreaCataloghiVolumi(int flag, const Master::Passa &Risposte)
{
    std::unique_ptr<Ricerca::Avanzamento> avanzamento;
    std::unique_ptr<ui::WaitCursor> attesa;
    try {
        const Master::ListaVolumi elenco =
            Master::LeggiListaVolumi(leggiFile(Master::FileVolumi()));
        if (elenco.stato == 0 &&
            ui::MsgBox(testo(719) + QStringLiteral("\r\n") + testo(560),
                       ui::vbYesNo + ui::vbQuestion, ui::ProductName) != ui::vbYes)
            return false;
        attesa = std::make_unique<ui::WaitCursor>();
        const int n = elenco.numero;
        for (int i = 1; i <= n; ++i) {
            if (i > kMassimoVolumi)
                throw Fallimento(Master::FileVolumi().toStdString());
            if (i > elenco.cartelle.size())
                throw Fallimento(Master::FileVolumi().toStdString());
            const QString cartella = elenco.cartelle.at(i - 1);
            if (!chiediVolume(cartella, i, n)) {
                attesa.reset();
                return false;
            }
            const QList<std::int32_t> codici = Master::LeggiCodiciImport(
                leggiFile(QDir(cartella).filePath(QLatin1String(Master::kImportTxt))));
            avanzamento = Master::AvanzamentoVolume(
                testo(143) + QStringLiteral(" (") + QString::number(i) + QLatin1Char('/') +
                QLatin1Char(' ') + QString::number(n) + QLatin1Char(')'));
            if (avanzamento)
                avanzamento->Valore(10);
            Attesa::LasciaScorrere(avanzamento ? avanzamento->Finestra() : nullptr);
            Master::FermaSeAnnullata(avanzamento.get());
            riempiAppodoc(codici);
            Master::ScriviCatalogoVolume(cartella, flag, avanzamento.get());
            avanzamento.reset();
            if (Risposte.uscita != Master::Uscita::Cartelle && !scriviVolume(cartella, Risposte)) {
                attesa.reset();
                return false;
            }
            segnaMasterizzati(flag);
            Master::VolumeFinito(cartella);
        }
    } catch (const std::exception &e) {
        avanzamento.reset();
        attesa.reset();
        Errori::Mostra(e, testo(445), ui::vbExclamation, ui::ProductName);
        return false;
    }
    return true;
}

} // namespace Praxo
