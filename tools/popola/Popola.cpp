/*
 * Makes a new archive and fills it with a chosen number of office-like documents, the same ones
 * for the same plan. Genera draws up the plan with PianoPer, creates and opens the archive, lets
 * riempi fill it and closes it again. Folder, protocol entry, author, type and title all follow
 * from a document's number, so the plan's counts and the filling rest on the same functions.
 * riempi archives the distinct files first, makes the other documents as linked copies of them,
 * then catalogues them all and indexes the text files. The steps share the global settings of
 * MainDb, ModDatiAgg and Generiche, so they run one after another.
 */
#include "tools/popola/Popola.h"

#include "catalogue/Generiche.h"
#include "common/Generiche.h"
#include "common/MainDbOpzioni.h"
#include "database/GestioneArchivi.h"
#include "database/MainDb.h"
#include "explorer/Archiviazione.h"
#include "explorer/IndiceSelezione.h"
#include "explorer/Trascinamento.h"
#include "intake/EsameFile.h"
#include "platform/db/Transaction.h"
#include "protocol/ModDatiAgg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <exception>
#include <map>
#include <optional>

namespace popola
{

namespace
{

// Folders besides the large one. PianoPer adds 1 for the total creaCatalogo makes, while postoDi
// draws from this constant, so the two must stay in step.
constexpr std::int32_t kCartelleMinori = 39;
// A minor folder therefore offers four places: itself and three subfolders.
constexpr std::int32_t kSottoPerCartella = 3;
constexpr std::int32_t kGruppo = 500; // documents per commit of the linking and cataloguing

// The eight entries are tied to the plan's count of types and to the remainders by 8 in scriviFile
// and riempi. A shorter table would be read past its end.
const char *const kTipi[] = {"Fattura",   "Contratto",  "Lettera",   "Verbale",
                             "Relazione", "Preventivo", "Circolare", "Scansione"};
const char *const kCognomi[] = {"Rossi",    "Bianchi", "Romano",   "Colombo",  "Ricci",
                                "Marino",   "Greco",   "Bruno",    "Gallo",    "Conti",
                                "De Luca",  "Mancini", "Costa",    "Giordano", "Rizzo",
                                "Lombardi", "Moretti", "Barbieri", "Fontana",  "Santoro"};
const char *const kNomi[] = {"Anna", "Marco", "Luca", "Giulia", "Paolo"};
const char *const kSegnalibri[] = {"Da rivedere", "Urgente",        "Archivio storico", "Scadenze",
                                   "Riunione",    "Da firmare",     "Clienti",          "Fornitori",
                                   "Personale",   "Amministrazione"};
// Words of the text files: a plain office vocabulary.
const char *const kParole[] = {
    "pratica",   "domanda",   "richiesta", "comune",     "ufficio",       "cliente",  "fornitore",
    "pagamento", "scadenza",  "importo",   "fattura",    "ordine",        "consegna", "merce",
    "progetto",  "cantiere",  "lavori",    "relazione",  "tecnico",       "verifica", "collaudo",
    "riunione",  "verbale",   "consiglio", "assemblea",  "delibera",      "bilancio", "preventivo",
    "offerta",   "sconto",    "garanzia",  "assistenza", "manutenzione",  "impianto", "elettrico",
    "idraulico", "edificio",  "immobile",  "affitto",    "canone",        "deposito", "cauzione",
    "personale", "ferie",     "stipendio", "contributi", "assicurazione", "polizza",  "sinistro",
    "perizia",   "notaio",    "atto",      "registro",   "catasto",       "mappale",  "foglio",
    "provincia", "regione",   "ministero", "circolare",  "norma",         "decreto",  "articolo",
    "comma",     "allegato",  "copia",     "originale",  "firma",         "timbro",   "protocollo",
    "archivio",  "fascicolo", "cartella",  "documento",  "lettera",       "risposta", "sollecito",
    "reclamo",   "rimborso",  "spese",     "trasferta",  "viaggio",       "albergo",  "treno"};
constexpr int kNumParole = int(sizeof kParole / sizeof *kParole);

// A small deterministic generator: the same N gives the same archive.
struct Casuale {
    // Must not be 0, since shifts and exclusive ors would then give 0 for ever. The added 1 turns
    // a seed of 0 into state 1.
    std::uint64_t s;
    explicit Casuale(std::uint64_t seme) : s(seme * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint32_t operator()()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        // Drops the lowest 11 bits and keeps the next 32.
        return std::uint32_t(s >> 11);
    }
    // Gives 0 to n - 1; n must be positive, as 0 would divide by zero.
    int sotto(int n) { return int((*this)() % std::uint32_t(n)); }
};

// Where document `d` goes: folder 0 is the large one (one document in five); the others spread
// over the minor folders and their subfolders (0 the folder itself).
struct Posto {
    int cartella = 0;
    int sotto = 0;
    // Orders by folder, then subfolder, so that a place can be part of the map key that groups the
    // batches in riempi.
    bool operator<(const Posto &o) const
    {
        return cartella != o.cartella ? cartella < o.cartella : sotto < o.sotto;
    }
};

// Depends on the number alone, so the plan, the batches and the cataloguing agree without storing
// the place.
Posto postoDi(std::int32_t d)
{
    if (d % 5 == 0)
        return {0, 0};
    // The multiplication, wrapping at 32 bits, scatters neighbouring numbers. For d = 1, h is
    // 2654435761: the remainder by 39 is 16, hence folder 17, and the quotient 68062455 leaves 3
    // by 4, hence subfolder 3.
    const std::uint32_t h = std::uint32_t(d) * 2654435761u;
    return {1 + int(h % kCartelleMinori), int((h / kCartelleMinori) % (kSottoPerCartella + 1))};
}

// One document in five, never in the large folder, has a protocol entry.
bool protocollato(std::int32_t d)
{
    return d % 5 == 1;
}

// One document in forty: 3, 43, 83 and so on.
bool conSegnalibro(std::int32_t d)
{
    return d % 40 == 3;
}

// Takes a file's number: 9, 19, 29 and so on are page images, which riempi leaves out of the
// full-text index.
bool immagine(std::int32_t f)
{
    return f % 10 == 9;
}

// The first name changes with each number and the surname every five, so number 3 is "Giulia
// Rossi", cut to "Giulia Ros". The plan's 40 authors use eight surnames and stay distinct after
// the cut.
QString nomeAutore(int a)
{
    return QStringLiteral("%1 %2")
        .arg(QLatin1String(kNomi[a % 5]), QLatin1String(kCognomi[(a / 5) % 20]))
        .left(10);
}

// The distinct file `f`: a letter of 40 to 160 words (the probe phrase in every one), or a page
// image. Its name gives the document its first title.
QString scriviFile(const QString &radice, std::int32_t f)
{
    // Seeded from the file's number, so its content does not depend on which files were written
    // before. The order of the draws below is part of the result: moving one changes the names and
    // texts.
    Casuale r(std::uint64_t(f) + 7);
    const QString tipo = QString::fromLatin1(kTipi[f % 8]).toLower();
    // At most 500 files share a folder: file 1234 goes into "02".
    const QString cartella = radice + QStringLiteral("/%1").arg(f / 500, 2, 10, QLatin1Char('0'));
    QDir().mkpath(cartella);
    if (immagine(f)) {
        const QString p =
            cartella + QStringLiteral("/scansione_%1.png").arg(f, 5, 10, QLatin1Char('0'));
        QImage pagina(170, 220, QImage::Format_RGB32);
        pagina.fill(Qt::white);
        QPainter pittore(&pagina);
        // Twelve grey bars stand for lines of text. The widest ends at 16 + 149 = 165 and the
        // lowest at 185 + 6 = 191, inside the page of 170 by 220.
        for (int riga = 0; riga < 12; ++riga)
            pittore.fillRect(16, 20 + riga * 15, 40 + r.sotto(110), 6,
                             QColor::fromHsv((f * 37) % 360, 60, 90));
        // The painter has to let go of the image before it is saved.
        pittore.end();
        // An empty path reports failure, here and for the text files; riempi turns it into an
        // exception.
        return pagina.save(p, "PNG") ? p : QString();
    }
    const QString p = cartella + QStringLiteral("/%1_%2_%3.txt")
                                     .arg(tipo, QString::fromLatin1(kParole[r.sotto(kNumParole)]))
                                     .arg(f, 5, 10, QLatin1Char('0'));
    QString testo;
    // 40 to 159 drawn words. The position of the probe phrase is drawn below that count, so the
    // loop meets it exactly once.
    const int parole = 40 + r.sotto(120);
    const int frase = r.sotto(parole);
    for (int i = 0; i < parole; ++i) {
        if (i == frase)
            testo += QLatin1String(kFraseSonda) + QLatin1Char(' ');
        testo += QLatin1String(kParole[r.sotto(kNumParole)]);
        // Every twelfth word closes a sentence and a line.
        testo += (i % 12 == 11) ? QStringLiteral(".\n") : QStringLiteral(" ");
    }
    QFile file(p);
    if (!file.open(QIODevice::WriteOnly) || file.write(testo.toUtf8()) < 0)
        return QString();
    return p;
}

// The position in each list is the number the plan uses, while the values are the archive's own
// codes. autori and nomiAutori run in parallel.
struct Catalogo {
    QList<explorer::Destinazione> cartelle;     // index: the folder
    QList<QList<explorer::Destinazione>> sotto; // [folder][0..3], 0 the folder itself
    QList<std::int32_t> autori;
    QStringList nomiAutori;
    QList<std::int32_t> tipi;
};

// Folders, subfolders, authors and types, through the catalogue's services.
Catalogo creaCatalogo(const Piano &piano)
{
    Catalogo c;
    // Everything is made in one transaction, committed only after the last check; an exception
    // leaves before the commit.
    db::Transaction t(MainDb::SpazioLavoro);
    for (int i = 0; i < piano.cartelle; ++i) {
        const QString nome = i == 0 ? piano.cartellaGrande
                                    : QStringLiteral("Pratiche %1").arg(i, 2, 10, QLatin1Char('0'));
        QString codice, tipo;
        // Fills in the new folder's code and type, which the subfolders need as well.
        if (!MainDb::NuovaCartella(codice, tipo, nome))
            throw std::runtime_error("a folder cannot be made");
        explorer::Destinazione dc;
        dc.Cartella = nome;
        dc.TipoCartella = tipo;
        dc.CodCartella = codice;
        c.cartelle << dc;
        // Position 0 is the folder itself, matching a Posto whose sotto is 0.
        QList<explorer::Destinazione> sotto{dc};
        // The large folder gets no subfolders, so its list holds position 0 alone, the only one
        // postoDi gives for it. The others get "Anno 2023" to "Anno 2025".
        for (int s = 1; i > 0 && s <= kSottoPerCartella; ++s) {
            explorer::Destinazione ds = dc;
            ds.SottoCartella = QStringLiteral("Anno %1").arg(2022 + s);
            ds.CodScartella = MainDb::NuovaSottoCartella(ds.SottoCartella, tipo, codice, true);
            if (ds.CodScartella == 0)
                throw std::runtime_error("a subfolder cannot be made");
            sotto << ds;
        }
        c.sotto << sotto;
    }
    // The batches and the linked copies file new documents under the user's name first.
    if (MainDb::NuovoAutore(explorer::NomeUtente()) == 0)
        throw std::runtime_error("the user cannot be made an author");
    for (int a = 0; a < piano.autori; ++a) {
        c.nomiAutori << nomeAutore(a);
        c.autori << MainDb::NuovoAutore(c.nomiAutori.last());
    }
    for (int i = 0; i < piano.tipi; ++i)
        c.tipi << MainDb::NuovoTipoDocumento(QString::fromLatin1(kTipi[i]));
    // A code of 0 means that the entry was not made; one check here covers both loops.
    if (c.autori.contains(0) || c.tipi.contains(0))
        throw std::runtime_error("an author or a document type cannot be made");
    t.commit();
    return c;
}

explorer::Destinazione destinazione(const Catalogo &c, std::int32_t d)
{
    const Posto p = postoDi(d);
    return c.sotto.at(p.cartella).at(p.sotto);
}

// The unit that holds the files, registered as the intake examines `file`, so the batches ask
// nothing about it.
void registraUnita(const QString &file)
{
    const intake::LuogoFile l = intake::EsaminaFile(file);
    if (l.tipoDrive <= 1)
        throw std::runtime_error("the files' folder lies on no known unit");
    QString descrizione = QStringLiteral("make-archive");
    db::Transaction t(MainDb::SpazioLavoro);
    // A unit examined without a type is registered as "FI".
    const QString tipo = l.tipoUnita.isEmpty() ? QStringLiteral("FI") : l.tipoUnita;
    if (MainDb::NuovoVolume(l.unita, l.etichetta, descrizione, tipo, QStringLiteral("A"), 0) == 0)
        throw std::runtime_error("the files' unit cannot be registered");
    t.commit();
}

// The title, author and type of document `codice` (number `d` of the plan), with its keywords.
void cataloga(const Catalogo &c, std::int32_t codice, std::int32_t d, const QString &titolo)
{
    // For 40 authors the step is 23: document 1 gets author 23, document 2 author 6. The product
    // is unsigned, so it may wrap for large numbers without undefined behaviour.
    const int a = int((std::uint32_t(d) * 40503u) % std::uint32_t(c.autori.size()));
    // With eight types this is the same remainder riempi uses for the title, so the title's first
    // word names the document's type.
    const int t = d % int(c.tipi.size());
    const explorer::Destinazione dest = destinazione(c, d);
    const QString commento =
        d % 7 == 0 ? QStringLiteral("Pratica seguita da %1").arg(c.nomiAutori.at(a)) : QString();
    // Both the names and the codes of author and type are passed, so each pair must come from the
    // same position.
    if (!MainDb::AggiornaDocumento(codice, titolo, commento, dest.Cartella, c.nomiAutori.at(a),
                                   c.autori.at(a), QString::fromLatin1(kTipi[t]), c.tipi.at(t)))
        throw std::runtime_error("a document cannot be catalogued");
}

void segnalibro(std::int32_t codice, std::int32_t d)
{
    // AggiungiSegnalibro takes no document; it is told which one through this global.
    Generiche::CodDocumentoCorrente = codice;
    const bool ok = Generiche::AggiungiSegnalibro(QString::fromLatin1(kSegnalibri[d % 10]));
    // Cleared before the result is examined, so a failure does not leave a current document
    // behind.
    Generiche::CodDocumentoCorrente = 0;
    if (!ok)
        throw std::runtime_error("a bookmark cannot be stored");
}

// A protocol entry of the current year for a document already archived, numbered by the
// register's counter.
void protocolla(std::int32_t codice, const explorer::Destinazione &dest)
{
    const QString serie = QStringLiteral(" ");
    std::int32_t numero = 0;
    // True takes the number and moves the counter on, so the next call gives another one.
    bool aggiorna = true;
    if (!ModDatiAgg::ProssimoProtocollo(ModDatiAgg::AnnoProtocollo, numero, dest.TipoCartella,
                                        dest.CodCartella, dest.CodScartella, serie, aggiorna))
        throw std::runtime_error("a protocol number cannot be assigned");
    MainDb::DbArchivio.Execute(
        QStringLiteral("INSERT INTO Protocolli (Protocollo, Anno, Coddocumento, Serie) "
                       "VALUES (?, ?, ?, ?)"),
        QVariantList{numero, ModDatiAgg::AnnoProtocollo, codice, serie}, db::dbFailOnError);
}

// The next number the register would give (one counter for the archive).
std::int32_t prossimoNumero()
{
    std::int32_t numero = 0;
    // False only looks: the counter stays where it is and the batch itself uses the number. The
    // folder given does not matter while one counter serves the whole archive.
    bool aggiorna = false;
    ModDatiAgg::ProssimoProtocollo(ModDatiAgg::AnnoProtocollo, numero, QStringLiteral("F"),
                                   QString(), 0, QStringLiteral(" "), aggiorna);
    return numero;
}

// Reports every failure by exception, which Genera catches. The order is fixed: settings,
// catalogue, files, unit, batches, linked copies, cataloguing, index, each step using what the
// earlier ones made.
void riempi(const Piano &piano, const QString &cartella, const Avanzamento &avanzamento,
            Esito &esito)
{
    const QString radiceFile = cartella + QStringLiteral("/files");
    QDir().mkpath(radiceFile);
    // The register on, numbering the whole archive with one counter, in the current year (the
    // settings of the archive as its opening in the program loads them).
    ModDatiAgg::CaricaImpostazioniProtocollo();
    ModDatiAgg::ProtocolloAttivo = true;
    // Off by default; the loop below switches it on just for batches with protocol entries.
    ModDatiAgg::ProtocolloAutomatico = false;
    ModDatiAgg::TipoNumerazione = 0;
    ModDatiAgg::SerieProtocollo = QStringLiteral(" ");
    Generiche::IndicizzaChiavi = true;
    ModDatiAgg::SalvaImpostazioniProtocollo();
    // The files stay plain: neither compressed nor encrypted at archiving, and nothing asked.
    MainDb::ModoCompressione = QStringLiteral("1");
    MainDb::ModoCrittografia = QStringLiteral("1");
    const Catalogo c = creaCatalogo(piano);

    // The distinct files, archived by batches grouped by target and by numbering.
    QList<QString> percorsi(piano.file);
    for (std::int32_t f = 0; f < piano.file; ++f) {
        percorsi[f] = scriviFile(radiceFile, f);
        if (percorsi[f].isEmpty())
            throw std::runtime_error("a file cannot be written in the archive's files folder");
    }
    // first() needs at least one file, which PianoPer ensures for any count Genera accepts.
    registraUnita(percorsi.first());
    // A batch has one target and one numbering setting, hence the key. The first documents of the
    // plan are the files themselves: file f is document f.
    std::map<std::pair<Posto, bool>, QList<std::int32_t>> lotti;
    for (std::int32_t f = 0; f < piano.file; ++f)
        lotti[{postoDi(f), protocollato(f)}] << f;
    // Indexed by the plan's number. The batches fill the first piano.file entries and the linked
    // copies the rest.
    QList<std::int32_t> codici(piano.documenti, 0);
    std::int32_t fatti = 0;
    for (const auto &[chiave, indici] : lotti) {
        QStringList nomi;
        for (std::int32_t f : indici)
            nomi << percorsi.at(f);
        explorer::OpzioniLotto opzioni;
        ModDatiAgg::ProtocolloAutomatico = chiave.second;
        std::optional<ModDatiAgg::ContatoriProtocollo> contatori;
        if (chiave.second) {
            // Made before the first number is read and ended with this round of the loop.
            contatori.emplace();
            opzioni.protocolloIniziale = prossimoNumero();
        }
        const explorer::EsitoLotto e =
            explorer::InserimentoDoc(nomi, destinazione(c, indici.first()), {}, opzioni);
        ModDatiAgg::ProtocolloAutomatico = false;
        // Also guards the pairing below, where the code at position i belongs to the file at
        // position i.
        if (e.archiviati != indici.size())
            throw std::runtime_error("a batch did not archive every file");
        for (int i = 0; i < indici.size(); ++i)
            codici[indici.at(i)] = e.codici.at(i);
        fatti += e.archiviati;
        if (avanzamento)
            avanzamento("archived", fatti);
    }

    // The other documents: linked copies of the files' documents, in groups of a transaction.
    std::optional<ModDatiAgg::ContatoriProtocollo> contatori;
    // Kept over all the groups of linked copies and ended before the cataloguing.
    contatori.emplace();
    // With 200 files and 1,200 documents the groups are 200 to 699 and 700 to 1199. With no more
    // documents than files the loop does not run.
    for (std::int32_t inizio = piano.file; inizio < piano.documenti; inizio += kGruppo) {
        db::Transaction t(MainDb::SpazioLavoro);
        const std::int32_t fine = std::min(piano.documenti, inizio + kGruppo);
        for (std::int32_t d = inizio; d < fine; ++d) {
            const explorer::Destinazione dest = destinazione(c, d);
            const explorer::EsitoCollegamento e =
                explorer::Collega({codici.at(d % piano.file)}, dest);
            if (e.copie.size() != 1)
                throw std::runtime_error("a linked copy cannot be made");
            codici[d] = e.copie.first();
            if (protocollato(d))
                protocolla(codici[d], dest);
        }
        t.commit();
        fatti = fine;
        if (avanzamento)
            avanzamento("archived", fatti);
    }
    contatori.reset();

    // Titles, authors, types, comments and bookmarks, with their keywords.
    for (std::int32_t inizio = 0; inizio < piano.documenti; inizio += kGruppo) {
        db::Transaction t(MainDb::SpazioLavoro);
        const std::int32_t fine = std::min(piano.documenti, inizio + kGruppo);
        for (std::int32_t d = inizio; d < fine; ++d) {
            // Document 17 becomes "Contratto richiesta n. 18": type 17 % 8 = 1, word 17 / 8 = 2,
            // and a number counted from 1. The cut at 30 characters can shorten a long title.
            const QString titolo =
                QStringLiteral("%1 %2 n. %3")
                    .arg(QLatin1String(kTipi[d % 8]), QLatin1String(kParole[(d / 8) % kNumParole]))
                    .arg(d + 1)
                    .left(30);
            cataloga(c, codici.at(d), d, titolo);
            if (conSegnalibro(d))
                segnalibro(codici.at(d), d);
        }
        t.commit();
        if (avanzamento)
            avanzamento("catalogued", fine);
    }

    // The text files' documents in the full-text index.
    QList<explorer::VoceSelezione> voci;
    // Stops at piano.file, so linked copies are not submitted to the index. "D" with the
    // document's code names a document in a selection.
    for (std::int32_t f = 0; f < piano.file; ++f)
        if (!immagine(f))
            voci << explorer::VoceSelezione{QStringLiteral("D%1").arg(codici.at(f)), QString()};
    explorer::ControlloIndicizzazione controllo;
    // Set only when the caller wants progress, since calling an empty function would throw.
    if (avanzamento)
        controllo.avanzamento = [&](std::int32_t i, std::int32_t) {
            avanzamento("in the full-text index", i);
        };
    const explorer::EsitoIndicizzazione fx = explorer::IndicizzaFullText(voci, controllo);
    if (!fx.eseguito || fx.indicizzati.size() != voci.size())
        throw std::runtime_error("the full-text index did not take every text file");
    esito.indicizzati = std::int32_t(fx.indicizzati.size());
    esito.documenti = piano.documenti;
}

} // namespace

Piano PianoPer(std::int32_t documenti, std::int32_t fileMassimi)
{
    Piano p;
    p.documenti = documenti;
    // For 1,000 documents and fileMassimi 200 there are 200 files; for 50 documents, 50. In larger
    // archives a tenth of the documents can exceed fileMassimi, up to kFileGrandi. There are never
    // more files than documents, and a fileMassimi below 1 counts as 1.
    p.file = std::min(documenti,
                      std::max(std::max(1, fileMassimi), std::min(kFileGrandi, documenti / 10)));
    p.cartelle = 1 + kCartelleMinori;
    p.sottoCartelle = kCartelleMinori * kSottoPerCartella;
    p.autori = 40;
    p.tipi = 8;
    p.cartellaGrande = QStringLiteral("Corrispondenza");
    // Counts with the functions riempi itself uses, so the plan foretells the exact numbers. 11
    // documents put 0, 5 and 10 in the large folder, hence 3.
    for (std::int32_t d = 0; d < documenti; ++d) {
        p.protocollati += protocollato(d);
        p.segnalibri += conSegnalibro(d);
        p.nellaGrande += postoDi(d).cartella == 0;
    }
    return p;
}

Esito Genera(std::int32_t documenti, const QString &cartella, const Avanzamento &avanzamento,
             std::int32_t fileMassimi)
{
    Esito esito;
    // Filled in before the checks, so even a refused request returns its plan.
    esito.piano = PianoPer(documenti, fileMassimi);
    QString dati = QDir::cleanPath(QFileInfo(cartella).absoluteFilePath());
    if (documenti < 1) {
        esito.errore = QStringLiteral("the number of documents must be at least 1");
        return esito;
    }
    // An existing folder is accepted only while empty, so a present archive is never filled over.
    if (QFileInfo::exists(dati) && !QDir(dati).isEmpty()) {
        esito.errore = QStringLiteral("%1 exists and is not empty").arg(dati);
        return esito;
    }
    if (!QDir().mkpath(dati) || !MainDb::CreaArchivio(dati, true)) {
        esito.errore = QStringLiteral("the archive cannot be made in %1").arg(dati);
        return esito;
    }
    // Has to be set before ApriDatabase, which is given no folder.
    MainDb::CartellaDati = dati;
    if (!MainDb::ApriDatabase()) {
        esito.errore = QStringLiteral("the new archive does not open");
        return esito;
    }
    try {
        riempi(esito.piano, dati, avanzamento, esito);
        // Reached only when riempi returns normally; an exception leaves its message in errore
        // instead.
        esito.ok = true;
    } catch (const std::exception &e) {
        esito.errore = QString::fromLocal8Bit(e.what());
    }
    // Runs after success and after a caught failure alike. A half-filled archive stays on disk, so
    // another run into the same folder is refused as not empty.
    MainDb::ChiudiDatabase();
    return esito;
}

} // namespace popola
