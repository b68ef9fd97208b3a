/*
 * Turns a list of files into archive rows under one target and reports the outcome for each file.
 * InserimentoDoc confirms that the target exists, takes its starting number, then passes each file
 * through the intake check and registration while a shared transaction collects the results. The
 * open transaction and the list of documents waiting in it change together: a commit empties both
 * and then protects the files, while an exception takes the waiting documents back out of the
 * result. Refusals go to FileMessaggi, whose file lies in the user's private folder. The helpers
 * that parse tree keys and name the author can be used without a batch.
 */
#include "explorer/Archiviazione.h"

#include "access/MainApi.h"
#include "common/Errori.h"
#include "common/Generiche.h"
#include "common/MainApi.h"
#include "common/Percorsi.h"
#include "database/CartellaPrivata.h"
#include "database/MainDb.h"
#include "explorer/MiniatureInAnticipo.h"
#include "intake/TransazioneIntake.h"
#include "platform/db/Transaction.h"
#include "platform/system/Shares.h"
#include "platform/ui/Dialogs.h"
#include "protocol/FrmNumerazione.h"
#include "protocol/ModDatiAgg.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <optional>
#include <utility>

#include <pwd.h>
#include <unistd.h>

namespace explorer
{

namespace
{

// Whether the target's folder (and subfolder) rows exist, by their codes.
bool esisteDestinazione(const Destinazione &d)
{
    db::Recordset rs = MainDb::DbArchivio.OpenRecordset(
        QStringLiteral("SELECT COUNT(*) FROM Tnomi WHERE cdprop = ? AND tipo = ?"),
        QVariantList{d.CodCartella.trimmed(), d.TipoCartella}, db::dbOpenSnapshot);
    if (rs.value(0).toInt() == 0)
        return false;
    rs.Close();
    // Subfolder code 0 means the folder itself, so the folder row is enough. Otherwise the
    // subfolder must belong to this same folder and kind; its code alone does not match.
    if (d.CodScartella == 0)
        return true;
    rs = MainDb::DbArchivio.OpenRecordset(
        QStringLiteral("SELECT COUNT(*) FROM TSottoCartella WHERE scartella = ? AND cartella = ? "
                       "AND tipo = ?"),
        QVariantList{d.CodScartella, d.CodCartella.trimmed(), d.TipoCartella}, db::dbOpenSnapshot);
    return rs.value(0).toInt() > 0;
}

} // namespace

Destinazione DestinazioneDaChiavi(const QString &chiave, const QString &testo,
                                  const QString &chiavePadre, const QString &testoPadre)
{
    Destinazione d;
    // A subfolder key carries only its own code, so kind and folder code come from the parent:
    // "S12" under "CA7" gives kind "A", folder "7", subfolder 12. "CA7" alone gives the same
    // folder with subfolder 0. A key with no code after the kind, such as "CA", leaves the target
    // empty, and valida() then refuses it.
    if (chiave.startsWith(QLatin1Char('S')) && chiavePadre.startsWith(QLatin1Char('C')) &&
        chiavePadre.size() > 2) {
        d.Cartella = testoPadre;
        d.SottoCartella = testo;
        d.TipoCartella = chiavePadre.mid(1, 1);
        d.CodCartella = chiavePadre.mid(2);
        d.CodScartella = chiave.mid(1).toInt();
    } else if (chiave.startsWith(QLatin1Char('C')) && chiave.size() > 2) {
        d.Cartella = testo;
        d.TipoCartella = chiave.mid(1, 1);
        d.CodCartella = chiave.mid(2);
    }
    return d;
}

QString NomeUtente()
{
    QString nome;
    // The effective user id decides the name, and a missing account entry leaves it empty for the
    // fallback below.
    if (const passwd *pw = ::getpwuid(::geteuid()))
        nome = QString::fromLocal8Bit(pw->pw_name);
    if (nome.trimmed().isEmpty())
        nome = velmora::system::computerName();
    return nome.left(10);
}

QString CartellaMessaggi()
{
    const QString cartella = MainDb::CartellaPrivata() + QStringLiteral("/messaggi");
    QDir().mkpath(cartella);
    // Permissions are set on each call, so a folder that already existed with wider access is
    // narrowed too. A folder that mkpath could not create also ends here, because setting its
    // permissions fails.
    if (!QFile::setPermissions(cartella, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw std::runtime_error("the message folder cannot be made private");
    return cartella;
}

struct FileMessaggi::Impl {
    QFile file;
};

// A null impl_ marks that no file is open, and scrivi then shows its lines on screen. Opening
// truncates, so the lines of an earlier batch with the same name are gone.
FileMessaggi::FileMessaggi(const QString &nome)
{
    try {
        percorso_ = CartellaMessaggi() + QLatin1Char('/') + nome;
        impl_ = new Impl;
        impl_->file.setFileName(percorso_);
        if (!impl_->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            delete impl_;
            impl_ = nullptr;
        }
    } catch (const std::exception &) {
        // An empty path tells the caller that there is no message file to show.
        percorso_.clear();
    }
}

FileMessaggi::~FileMessaggi()
{
    delete impl_;
}

void FileMessaggi::scrivi(const QString &riga)
{
    // Counted before the branch, so lines shown in a message box count as well.
    ++righe_;
    if (!impl_) {
        ui::MsgBox(riga, ui::vbOKOnly, ui::ProductName);
        return;
    }
    impl_->file.write((riga + QStringLiteral("\r\n")).toUtf8());
    // The file stays open until the object is destroyed, yet InserimentoDoc lets the user view it
    // before that; flushing makes each line readable at once.
    impl_->file.flush();
}

EsitoLotto InserimentoDoc(const QStringList &NomiFile, const Destinazione &destinazione,
                          const QStringList &Commenti, const OpzioniLotto &opzioni,
                          const std::function<void(const QString &)> &mostraMessaggi)
{
    EsitoLotto esito;
    const std::int32_t n = std::int32_t(NomiFile.size());
    // Filled before the first return, so a refused batch still gives one zero for each file.
    esito.codici.fill(0, n);
    try {
        if (!destinazione.valida() || !esisteDestinazione(destinazione)) {
            ui::MsgBox(MainApi::Testo(64), ui::vbInformation, ui::ProductName);
            return esito;
        }
    } catch (const std::exception &e) {
        Errori::Mostra(e, QString(), ui::vbExclamation, ui::ProductName);
        return esito;
    }

    // The register numbers the batch: the counters are held open for the whole batch, and the
    // starting number is asked once, before anything changes.
    std::optional<ModDatiAgg::ContatoriProtocollo> contatori;
    std::int32_t protocollo = opzioni.protocolloIniziale;
    if (ModDatiAgg::ProtocolloAttivo && ModDatiAgg::ProtocolloAutomatico) {
        try {
            contatori.emplace();
        } catch (const std::exception &e) {
            Errori::Mostra(e, QString(), ui::vbExclamation, ui::ProductName);
            return esito;
        }
        std::int32_t numero = 0;
        // A starting number supplied by the caller skips the question. If the question is
        // annulled, protocollo stays 0 and the batch runs without numbers.
        if (protocollo == 0 && ModDatiAgg::ChiediProtocolloIniziale(
                                   destinazione.TipoCartella, destinazione.CodCartella.trimmed(),
                                   destinazione.CodScartella, numero))
            protocollo = numero;
    }

    FileMessaggi log(QStringLiteral("noacquisiti"));
    esito.fileMessaggi = log.percorso();

    // The target is known by its codes: the checks keep them for every file.
    intake::StatoIntake stato;
    stato.SaltaControlli = true;
    stato.CodiceCartella = destinazione.CodCartella.trimmed();
    stato.TipoCartella = destinazione.TipoCartella;
    stato.CodiceSottoCartella = destinazione.CodScartella;
    stato.Registro = [&log](const QString &riga) { log.scrivi(riga); };

    // Holds copies, because stato is reused for the following files while protection waits for the
    // commit. The index leads back to the file's entry in esito.codici if the group is lost.
    struct Archiviato {
        std::int32_t indice;
        intake::DatiIntake dati;
        intake::StatoIntake stato;
        QString provenienza;
    };
    std::optional<db::Transaction> gruppo;
    QList<Archiviato> nelGruppo;
    auto chiudiGruppo = [&] {
        if (!gruppo)
            return;
        gruppo->commit();
        gruppo.reset();
        db::DBEngine::Idle(db::dbFreeLocks);
        // The list is emptied only after the commit and before protection starts. If the commit
        // throws, the documents are still listed and the handler withdraws them; if protection
        // throws, they are already permanent and must not be withdrawn.
        const QList<Archiviato> fatti = std::exchange(nelGruppo, {});
        for (const Archiviato &a : fatti)
            intake::ProteggiDopoArchiviazione(a.dati, a.stato, a.provenienza);
    };
    // Intake can call this in the middle of a file, so gruppo may be empty after any call that
    // receives stato.
    stato.PrimaDiDomandare = chiudiGruppo;

    const QDate oggi = QDate::currentDate();
    const QString autore = NomeUtente();
    bool numerato = false; // a document of the batch received a number
    // Each folder's unit is looked up once; its files take it with their own names.
    intake::EsameCartelle esami;
    // A stop asked before the batch began (Esc, a click in the tree) is not this batch's: it is
    // read and dropped, so the batch starts with no stop request.
    if (opzioni.richiestaStop)
        opzioni.richiestaStop();
    // The images' thumbnails are decoded ahead on a few threads while the rows are written here.
    std::optional<Postit::MiniatureInAnticipo> anticipo;
    const int fili = opzioni.filiMiniature < 0 ? Postit::MiniatureInAnticipo::FiliDellaMacchina()
                                               : opzioni.filiMiniature;
    if (fili > 0 && n > 1 && Generiche::AutoThumb && Generiche::ThumbnailAttivi)
        anticipo.emplace(NomiFile, fili);
    try {
        for (std::int32_t i = 0; i < n; ++i) {
            if (anticipo)
                anticipo->Avanza(i);
            const QString f = NomiFile.at(i);
            if (MainApi::ControllaFile(f, false) != 0) {
                log.scrivi(Generiche::PercorsoVisibile(f) + MainApi::Testo(696));
                ++esito.messaggi;
            } else {
                if (opzioni.avanzamento)
                    opzioni.avanzamento(i + 1, n);
                QString nome, estensione, cartella, directory, nomeCompleto;
                Generiche::DividiPercorso(f, nome, estensione, cartella, directory, nomeCompleto);
                intake::DatiIntake dati;
                dati.Percorso = f;
                dati.Titolo = nome;
                dati.TipoDocumento = estensione.trimmed();
                dati.Cartella = destinazione.Cartella;
                dati.SottoCartella = destinazione.SottoCartella;
                dati.Autore = autore;
                dati.Commento = Commenti.value(i);
                dati.DataDocumento = oggi;
                dati.DataCreazione = oggi;
                dati.Esaminato = esami.esamina(f);
                if (!intake::Controlla(dati, stato, true)) {
                    ++esito.messaggi;
                } else {
                    // Opened only for a file that passed the checks, after any question they asked
                    // has closed the previous group.
                    if (!gruppo)
                        gruppo.emplace(MainDb::SpazioLavoro);
                    QString provenienza;
                    // A positive result is the new document's code, 0 is a refusal that is only
                    // counted here, and a negative one also writes a line and may use up a number.
                    // Starting from 100: a negative result on the first file keeps 100, the second
                    // file takes 100, a negative result on the third uses up 101, and the fourth
                    // takes 102.
                    const std::int32_t r =
                        intake::RegistraDocumento(dati, stato, protocollo, provenienza);
                    if (r == 0) {
                        ++esito.messaggi;
                    } else if (r < 0) {
                        log.scrivi(f + MainApi::Testo(937));
                        // The confirmed starting number waits for the first document that
                        // really receives a number; a later number that fails is used up.
                        if (numerato)
                            ++protocollo;
                        ++esito.messaggi;
                    } else {
                        // In a batch without numbers protocollo must remain 0; numerato then stays
                        // false too, so a failure cannot start the numbering.
                        if (protocollo != 0) {
                            ++protocollo;
                            numerato = true;
                        }
                        esito.codici[i] = r;
                        ++esito.archiviati;
                        // A question during registration may have closed the group. No later
                        // commit would then reach this document, so its protection runs at once.
                        if (gruppo)
                            nelGruppo.append({i, dati, stato, provenienza});
                        else
                            intake::ProteggiDopoArchiviazione(dati, stato, provenienza);
                        // Only archived documents count towards the size; refused files do not
                        // bring the commit closer.
                        if (nelGruppo.size() >= opzioni.dimensioneGruppo)
                            chiudiGruppo();
                    }
                }
            }
            if (opzioni.richiestaStop && opzioni.richiestaStop()) {
                // Committed before asking, so no transaction stays open while the user decides. On
                // No, the next accepted file opens a new group.
                chiudiGruppo();
                if (ui::MsgBox(MainApi::Testo(789), ui::vbYesNo + ui::vbInformation,
                               ui::ProductName) == ui::vbYes) {
                    esito.interrotto = true;
                    break;
                }
            }
        }
        // Commits the last, partly filled group: 600 archived files in groups of 250, with no
        // questions, leave 100 for this call.
        chiudiGruppo();
    } catch (const std::exception &e) {
        // The open group is rolled back: its documents are not archived.
        for (const Archiviato &a : std::as_const(nelGruppo)) {
            // Only the uncommitted documents are withdrawn. With groups of 250 and an exception on
            // file 301, after 300 successes, the first 250 codes stay, 50 return to 0 and
            // archiviati drops from 300 to 250.
            esito.codici[a.indice] = 0;
            --esito.archiviati;
            ++esito.messaggi;
        }
        nelGruppo.clear();
        gruppo.reset();
        db::DBEngine::Idle(db::dbFreeLocks);
        Errori::Mostra(e, QString(), ui::vbExclamation, ui::ProductName);
    }

    if (anticipo) {
        // The count must be read before the object is destroyed.
        esito.miniatureAnticipate = anticipo->Anticipate();
        anticipo.reset();
    }
    // The counters are released before the closing question, so they are not held while the user
    // answers.
    contatori.reset();
    if (esito.messaggi > 0 &&
        ui::MsgBox(MainApi::Testo(790), ui::vbYesNo + ui::vbQuestion + ui::vbSystemModal,
                   ui::ProductName) == ui::vbYes &&
        mostraMessaggi && !esito.fileMessaggi.isEmpty())
        mostraMessaggi(esito.fileMessaggi);
    return esito;
}

} // namespace explorer
