// Choosing a volume's catalogue, aligning the archive to a volume and reading the volumes of the
// volume list one by one.
#include "mastering/Volumi.h"

#include "mastering/CatalogoVolume.h"
#include "mastering/Generiche.h"
#include "mastering/Masterizzazione.h"
#include "mastering/Praxo.h"

#include "access/MainApi.h"
#include "access/StatoAccesso.h"
#include "common/Errori.h"
#include "common/Folders.h"
#include "common/MainApi.h"
#include "common/MainDbOpzioni.h"
#include "common/Percorsi.h"
#include "database/MainDb.h"
#include "database/Righe.h"
#include "database/Schema.h"
#include "platform/db/Transaction.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

#include <QFileInfo>
#include <QPushButton>

#include <stdexcept>

namespace
{

QString testo(int numero)
{
    return MainApi::Testo(numero);
}

} // namespace

namespace Master
{

QString FileDatiVolumi(const char *nome)
{
    return common::dataHome() + QLatin1Char('/') + QLatin1String(nome);
}

// Throws when the file cannot be opened, with its path and the system's reason in the text, so a
// caller inside a try block can show both.
LogVolume::LogVolume(const QString &percorso) : file_(percorso)
{
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(
            (percorso + QStringLiteral(": ") + file_.errorString()).toStdString());
}

void LogVolume::Scrivi(const QString &riga)
{
    // Once Chiudi has run, further lines are dropped without an error, so write everything before
    // closing.
    if (file_.isOpen())
        file_.write((riga + QStringLiteral("\r\n")).toUtf8());
}

void ApriLogVolume(const QString &percorso)
{
    Accesso::strade().Avvia(Accesso::ProgrammaTesto(), {percorso});
}

std::unique_ptr<Ricerca::Avanzamento> AvanzamentoVolume(const QString &titolo)
{
    std::unique_ptr<Ricerca::Avanzamento> avanzamento = Ricerca::strade().ApriAvanzamento(titolo);
    // The button is looked up by its object name; a missing progress object, window or button is
    // accepted, and the work then runs without that part.
    if (QWidget *finestra = avanzamento ? avanzamento->Finestra() : nullptr)
        if (auto *annulla = finestra->findChild<QPushButton *>(QStringLiteral("Command1")))
            annulla->setEnabled(false);
    if (avanzamento)
        avanzamento->Valore(0);
    return avanzamento;
}

std::int32_t UnitaRegistrata()
{
    // Reads the unit and label from MainApi's shared values, so the examination of the wanted
    // place must be the last one made before this call.
    const std::optional<MainDb::DatiUnita> unita = MainDb::UnitaRegistrata(
        QStringLiteral("A"), MainApi::UnitaCorrente, MainApi::EtichettaVolume);
    return unita ? unita->cdunita : 0;
}

std::int32_t UnitaVolume(const QString &posto)
{
    // The examination must come first, since it fills the shared values used by the lookup and the
    // registration below. A result under 2 counts as no unit and ends here.
    if (MainApi::LeggiInfoUnita(posto, false).toInt() < 2)
        return 0;
    // A unit already registered is reused; NuovoVolume is reached only when the lookup gives 0, so
    // aligning the same volume twice does not register it twice.
    if (const std::int32_t codice = UnitaRegistrata())
        return codice;
    QString descrizione = MainApi::DescrizioneVolume;
    return MainDb::NuovoVolume(MainApi::UnitaCorrente, MainApi::EtichettaVolume, descrizione,
                               MainApi::TipoUnitaEsaminata, QStringLiteral("A"), 1);
}

} // namespace Master

namespace Praxo
{

bool ScegliVolume(ui::CommonDialog &Dialogo, QString &Cartella)
{
    try {
        Dialogo.Filter = QStringLiteral("Volume.Mdb|VOLUME.MDB");
        // Makes Cancel arrive as a ui::CancelError exception, which has its own handler ahead of
        // the general one, so that it ends without a message.
        Dialogo.CancelError = true;
        Dialogo.ShowOpen();
        if (Dialogo.FileName.isEmpty())
            return false;
        const QFileInfo scelto(Dialogo.FileName);
        Cartella = scelto.absolutePath();
        // absolutePath() ends with "/" only for the root, so the test avoids a double one:
        // "/media/cd/VOLUME.MDB" gives "/media/cd/", and "/VOLUME.MDB" gives "/".
        if (!Cartella.endsWith(QLatin1Char('/')))
            Cartella += QLatin1Char('/');
        return true;
    } catch (const ui::CancelError &) {
        return false;
    } catch (const std::exception &e) {
        Errori::Mostra(e, QString(), ui::vbOKOnly, ui::ProductName);
        return false;
    }
}

namespace
{

// One document of the volume re-pointed to the volume's unit.
struct Spostamento {
    std::int32_t codice = 0;
    QString path;      // inside the unit
    QString directory; // its folder path inside the unit
};

// Asks a Yes/No question titled with the product's name.
bool si(const QString &domanda, int icona)
{
    return ui::MsgBox(domanda, icona + ui::vbYesNo, ui::ProductName) == ui::vbYes;
}

} // namespace

// Works in stages: read the catalogue, compare it with the archive, find the unit, collect the
// moves, then write them in one transaction. A return before the last stage leaves the documents
// where they were.
bool AllineaVolume(QString &Cartella)
{
    // Removes one closing separator from the caller's string; the blanks are trimmed only in the
    // local copy below.
    if (Cartella.endsWith(QLatin1Char('/')) || Cartella.endsWith(QLatin1Char('\\')))
        Cartella.chop(1);
    const QString cartella = Cartella.trimmed();
    // Declared outside the try block so that the handler can close the progress window before it
    // shows the error.
    std::unique_ptr<Ricerca::Avanzamento> avanzamento;
    try {
        Master::CatalogoVolume catalogo(cartella);
        QList<Master::DocumentoCatalogo> documenti;
        QString identita;
        {
            ui::WaitCursor attesa;
            documenti = Master::DocumentiCatalogo(catalogo.Database());
            if (!documenti.isEmpty())
                identita = Master::IdentitaCatalogo(catalogo.Database());
        }
        // A catalogue without documents has nothing to align.
        if (documenti.isEmpty()) {
            ui::MsgBox(testo(420), ui::vbInformation, ui::ProductName);
            return false;
        }

        // The check: does the volume belong to this archive?
        const QString tolleranza = Master::FileDatiVolumi("Tolleranza.Log");
        Master::EsitoTolleranza esito;
        {
            // This block ends the wait cursor and closes the log before the questions below, so
            // the text program finds every line already written.
            ui::WaitCursor attesa;
            Master::LogVolume log(tolleranza);
            // The callback gives the check the archive's own path for a code, or false when the
            // archive does not know that code.
            esito = Master::ControllaTolleranza(
                documenti, identita, MainDb::CartellaDati,
                [](std::int32_t codice, QString &path) {
                    const std::optional<MainDb::DatiDocumento> doc = MainDb::Documento(codice);
                    if (!doc)
                        return false;
                    path = doc->path;
                    return true;
                },
                testo(1047));
            for (const QString &riga : esito.righe)
                log.Scrivi(riga);
        }
        const QString a = QStringLiteral("\n");
        // More than half of the sample missing means another archive's volume: with a sample of
        // 10, 5 missing documents go on and 6 end here. The answer only decides whether the log is
        // opened; the aligning is refused either way.
        if (esito.mancanti > esito.campione / 2) {
            if (si(testo(799) + a + testo(800) + a + identita + a + testo(801), ui::vbExclamation))
                Master::ApriLogVolume(tolleranza);
            return false;
        }
        // A count equal to the limit still passes; only one above it refuses the volume.
        if (esito.diversi > esito.limite) {
            if (si(testo(799) + a + testo(802) + a + identita + a + testo(801), ui::vbQuestion))
                Master::ApriLogVolume(tolleranza);
            return false;
        }
        // Differences within the limit do not stop the aligning: this question only offers the
        // log, and the next one decides whether to go on.
        if (esito.diversi > 0 && si(testo(803), ui::vbQuestion))
            Master::ApriLogVolume(tolleranza);
        if (!si(testo(804), ui::vbQuestion))
            return false;

        // The volume's unit (its description asked when it is new).
        Master::LogVolume errori(Master::FileDatiVolumi("Error.Log"));
        // Examines the catalogue file itself to identify the unit. It may ask for a description,
        // so it has to stay ahead of the transaction.
        const std::int32_t unita = Master::UnitaVolume(catalogo.Percorso());
        if (unita == 0) {
            errori.Scrivi(testo(533));
            // Closed before the question so that the line is in the file when the text program
            // opens it.
            errori.Chiudi();
            if (si(testo(719) + a + testo(720), ui::vbExclamation))
                Master::ApriLogVolume(errori.Percorso());
            return false;
        }

        // Where each document lies on the volume, and which cannot be re-pointed: found before
        // anything changes, so that the questions come with no transaction open.
        QList<Spostamento> spostamenti;
        // One failing document does not stop the others: it is logged and left out of the moves,
        // and this flag remembers that there is something to show.
        bool falliti = false;
        avanzamento = Master::AvanzamentoVolume(testo(805));
        int fatti = 0;
        for (const Master::DocumentoCatalogo &d : documenti) {
            const QString posto = Master::PosizioneNelVolume(cartella, d.path);
            bool fallito = false;
            // Tested first because the branches below write names and paths as they are, and a
            // line break in the path would split the log's line.
            if (Generiche::CaratteriDiControllo(d.path)) {
                errori.Scrivi(testo(765) + QLatin1Char(' ') + Generiche::PercorsoVisibile(d.path));
                fallito = true;
            } else if (posto.isEmpty()) {
                errori.Scrivi(testo(984) + QLatin1Char(' ') + d.path);
                fallito = true;
            } else {
                // Refills MainApi's shared values for this document. The folder is read just below
                // and PercorsoRelativo only when the move is added, so no other examination may
                // come between them.
                MainApi::LeggiInfoUnita(posto, false);
                const QString directory = MainApi::DirectoryEsaminata.trimmed();
                // Folder paths of 1 to 250 characters are accepted; an empty one or one of 251 is
                // logged as a failure.
                if (directory.isEmpty() || directory.size() > 250) {
                    errori.Scrivi(testo(529) + QLatin1Char(' ') + MainApi::DirectoryEsaminata);
                    fallito = true;
                } else {
                    if (!MainDb::Documento(d.codice)) {
                        errori.Scrivi(d.titolo + QLatin1Char(' ') + testo(1049));
                        fallito = true;
                    } else if (!MainDb::HaPathDocumento(d.codice)) {
                        errori.Scrivi(d.titolo + testo(984));
                        fallito = true;
                    } else {
                        spostamenti.append(
                            {d.codice, MainApi::PercorsoRelativo.trimmed(), directory});
                    }
                }
            }
            falliti = falliti || fallito;
            // The added 1 keeps the bar short of its end while the update is still to come: with 4
            // documents it shows 20, 40, 60 and 80.
            avanzamento->Valore(int(100 * ++fatti / (documenti.size() + 1)));
            ui::DoEvents();
        }
        avanzamento.reset();
        // Completes the log on disk before the question that may open it.
        errori.Chiudi();
        if (falliti && ui::MsgBox(testo(1019), ui::vbYesNo, ui::ProductName) == ui::vbYes)
            Master::ApriLogVolume(errori.Percorso());
        // The last way out: documents that failed do not prevent the update of the others, and No
        // leaves them all unchanged.
        if (!si(testo(1020), ui::vbQuestion))
            return false;

        // The update, whole or not at all.
        {
            ui::WaitCursor attesa;
            db::Transaction transazione(MainDb::SpazioLavoro);
            for (const Spostamento &s : spostamenti) {
                const std::int32_t cartellaPath = MainDb::CodicePercorso(s.directory);
                // Throwing leaves the block before commit(), so the moves already made are undone
                // too: if the third of five has no folder code, the first two do not stay.
                if (cartellaPath == 0)
                    throw std::runtime_error(
                        (testo(529) + QLatin1Char(' ') + s.directory).toStdString());
                // A document deleted since the check is passed over.
                MainDb::SpostaDocumento(s.codice, unita, s.path, cartellaPath, QString(), true);
            }
            transazione.commit();
        }
        // Reached only after the commit, so a failed update leaves the mastering phase as it was.
        Generiche::AzzeraLogMaster(QStringLiteral("M"));
        return true;
    } catch (const std::exception &e) {
        avanzamento.reset();
        Errori::Mostra(e, QString(), ui::vbInformation, ui::ProductName);
        return false;
    }
}

void LeggiVolumi()
{
    try {
        QFile file(Master::FileVolumi());
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("volumes.log: file not found");
        const Master::ListaVolumi elenco = Master::LeggiListaVolumi(file.readAll());
        // A state of 0 asks before reading on; any other state goes straight to the volumes.
        if (elenco.stato == 0 &&
            !si(testo(719) + QStringLiteral("\n") + testo(560), ui::vbQuestion))
            return;
        // A list shorter than it announces, or a count that is no number of volumes, is read
        // until it ends: the volumes it names are read, then its fault is told.
        const int n = elenco.numero;
        for (int i = 1; i <= n; ++i) {
            // A list that announces 5 volumes but names 3 asks for 1/5, 2/5 and 3/5, then leaves
            // the loop for the error below. A count of 0 or less asks for none.
            if (i > elenco.cartelle.size())
                break;
            // A copy of its own, because AllineaVolume may shorten the string it is given.
            QString cartella = elenco.cartelle.at(i - 1);
            QString descrizione, tipo;
            MainApi2::TipoUnita(MainApi::LeggiInfoUnita(cartella, false).toInt(), descrizione,
                                tipo);
            const bool rimovibile = tipo == QLatin1String("CD") || tipo == QLatin1String("RE");
            // The numbers are filled into the literal before the texts are joined, so a "%1" in a
            // folder's name stays as it is.
            const QString domanda = MainApi::Testo(rimovibile ? 922 : 926) +
                                    QStringLiteral(" %1/%2\n ").arg(i).arg(n) +
                                    MainApi::Testo(610) + cartella.toUpper();
            // Repeats the same volume until it is aligned. Cancel leaves the whole method, so the
            // volumes that follow and the completeness check are skipped too.
            for (;;) {
                if (ui::MsgBox(domanda, ui::vbOKCancel + ui::vbInformation, ui::ProductName) ==
                    ui::vbCancel)
                    return;
                // Without a good result for the volume's import.txt the question is put again, and
                // no aligning is tried.
                if (MainApi::ControllaFile(cartella + QStringLiteral("/import.txt"), true) != 0)
                    continue;
                // False also covers a No to one of the aligning's questions, so declining brings
                // this volume's request back rather than moving on to the next.
                if (AllineaVolume(cartella))
                    break;
            }
        }
        if (!elenco.completo)
            throw std::runtime_error("volumes.log: input past end of file");
    } catch (const std::exception &e) {
        // A list that cannot be read ends the reading; the run that called it goes on.
        Errori::Mostra(e, QString(), ui::vbExclamation, ui::ProductName);
    }
}

} // namespace Praxo
