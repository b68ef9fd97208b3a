// Batch archiving: a list of files archived one after the other into one folder or subfolder.
// Each file is examined where it lies (its own unit and path), checked and archived by the intake
// services. The documents of a batch are committed in groups: each document in a savepoint of its
// own, so a failure undoes that document alone; the group's commit makes its documents permanent
// together, and before any question the open group is committed, so no transaction waits for the
// user. A kill loses at most the documents of the group not yet committed (rows only: the files
// are never touched before their protection, which runs after the group's commit).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace explorer
{

// The target of a batch, a link or a move: the folder (kind and code) and the subfolder (code, 0
// for the folder itself) with their descriptions.
struct Destinazione {
    QString Cartella;      // folder description
    QString SottoCartella; // subfolder description, empty for the folder itself
    QString TipoCartella;  // one character
    QString CodCartella;   // Tnomi.cdprop
    std::int32_t CodScartella = 0;
    // A folder or a subfolder is named (not the root, not nothing).
    bool valida() const
    {
        return !TipoCartella.trimmed().isEmpty() && !CodCartella.trimmed().isEmpty();
    }
};

// The target of a tree key ("C<kind><code>" a folder, "S<code>" a subfolder under the folder key
// `chiavePadre`), with the node texts; any other key gives an empty target.
Destinazione DestinazioneDaChiavi(const QString &chiave, const QString &testo,
                                  const QString &chiavePadre = QString(),
                                  const QString &testoPadre = QString());

struct OpzioniLotto {
    std::int32_t dimensioneGruppo = 250; // documents per commit
    // The confirmed starting protocol number; 0: asked in FrmNumerazione when the register numbers
    // batches (ModDatiAgg::ProtocolloAttivo and ProtocolloAutomatico), else none.
    std::int32_t protocolloIniziale = 0;
    // The file in hand (index from 1) and the number of files.
    std::function<void(std::int32_t i, std::int32_t n)> avanzamento;
    // Read after every file: true when the user asked to stop (the batch then asks text 789).
    // Reading it clears the request; the batch reads it once when it starts and drops the answer.
    std::function<bool()> richiestaStop;
    // The threads that decode the images' thumbnails ahead of the rows (automatic thumbnails on):
    // -1 one for each of the machine's cores, at most 4; 0 none, each made when its row is.
    std::int32_t filiMiniature = -1;
};

struct EsitoLotto {
    QList<std::int32_t> codici; // per file, same order: the new code, 0 when not archived
    std::int32_t archiviati = 0;
    std::int32_t messaggi = 0; // files not archived
    bool interrotto = false;
    QString fileMessaggi;                 // the message file of the batch
    std::int32_t miniatureAnticipate = 0; // thumbnails stored as the threads made them ahead
};

// The author of new documents: the user's login name (the computer's name when there is none),
// at most 10 characters.
QString NomeUtente();

// A folder private to the user (mode 0700) for the message files of the explorer's commands.
// Raises std::runtime_error when it cannot be made.
QString CartellaMessaggi();
// Opens (empties) message file `nome` in that folder; false when it cannot.
class FileMessaggi
{
public:
    explicit FileMessaggi(const QString &nome);
    ~FileMessaggi();
    FileMessaggi(const FileMessaggi &) = delete;
    FileMessaggi &operator=(const FileMessaggi &) = delete;
    void scrivi(const QString &riga); // one line ended by CR LF
    QString percorso() const { return percorso_; }
    std::int32_t righe() const { return righe_; }

private:
    QString percorso_;
    struct Impl;
    Impl *impl_ = nullptr;
    std::int32_t righe_ = 0;
};

// Archives `NomiFile` into `destinazione` (refused with a message, nothing archived, when the
// target names no folder). When the register numbers batches, the starting number is asked once
// for the target's folder kind, code and subfolder, and the documents get it and the numbers
// after it in file order; a document whose number cannot be assigned is not archived and uses its
// number up; annulling the question archives without numbers. `Commenti` has the same indexes
// (missing: empty comments). Refusals are lines of the message file "noacquisiti"; at the end, when
// there are messages, the user is asked (text 790) and `mostraMessaggi` shows the file on Yes.
EsitoLotto InserimentoDoc(const QStringList &NomiFile, const Destinazione &destinazione,
                          const QStringList &Commenti = {}, const OpzioniLotto &opzioni = {},
                          const std::function<void(const QString &file)> &mostraMessaggi = {});

} // namespace explorer
