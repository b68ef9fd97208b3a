// The mastering run: the wizard leaves its answers in passa.log, the engine builds the volumes from
// the burn list, and by the chosen mode the volumes get their catalogues and a mastering phase
// opens or the volumes are read back at once. The archive is held exclusively for the run and
// opened again for shared use on every way out.
#include "mastering/Masterizzazione.h"
#include "mastering/CartellaTemporanea.h"
#include "mastering/Generiche.h"
#include "mastering/Master.h"
#include "mastering/Praxo.h"
#include "mastering/Strade.h"

#include "common/Errori.h"
#include "common/Folders.h"
#include "common/MainApi.h"
#include "database/MainDb.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Screen.h"
#include "search/Attesa.h"
#include "search/Strade.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include <csignal>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <utility>

namespace
{

QString testo(int numero)
{
    return MainApi::Testo(numero);
}

// How long a program asked to end by Cancel has before it is killed.
constexpr int kAttesaFine = 3000;

// The mastering run under way, from the menu command to its end.
struct Corsa {
    bool annullata = false;
    // Once the engine is to run: the destination folder (none for discs), and the entries of the
    // destination and of the engine's work folder before the engine first ran, which a Cancel
    // never touches.
    bool motore = false;
    QString destinazione;
    QSet<QString> primaDestinazione;
    QSet<QString> primaLavoro;
    // The labels of the volumes finished whole, which a Cancel keeps.
    QSet<QString> finiti;
};

Corsa *gCorsa = nullptr;

// The wait under way for an outside program, while EseguiEAttendi waits.
struct AttesaProgramma {
    QProcess *processo = nullptr;
    QTimer *uccidi = nullptr;
    pid_t gruppo = 0; // the program's process group
    bool annullato = false;

    // The group asked to end; killed if the program has not ended after kAttesaFine. A Cancel of
    // the wait is the run's Cancel.
    void annulla()
    {
        if (gCorsa)
            gCorsa->annullata = true;
        if (annullato)
            return;
        annullato = true;
        if (processo->state() == QProcess::NotRunning)
            return;
        ::kill(-gruppo, SIGTERM);
        uccidi->start();
    }
};

AttesaProgramma *gAttesa = nullptr;

// The engine's work folder in the data root.
QString cartellaLavoro()
{
    return QDir(common::dataHome()).filePath(QLatin1String(Master::kCartellaLavoro));
}

// The names of a folder's entries.
QSet<QString> voci(const QString &cartella)
{
    if (cartella.isEmpty())
        return {};
    const QStringList nomi = QDir(cartella).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                      QDir::Hidden | QDir::System);
    return QSet<QString>(nomi.cbegin(), nomi.cend());
}

// The label of a volume the engine names (a folder, an image, an image being written), or empty
// for a name the engine never gives.
QString etichettaVolume(const QString &nome)
{
    static const QRegularExpression volume(
        QStringLiteral("^(VM[0-9]{12}[A-Z]*_[0-9]{2,})(\\.iso(\\.part)?)?$"));
    const QRegularExpressionMatch m = volume.match(nome);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Removes from `cartella` what the cancelled run made there: the volumes the engine names that
// were not there before and were not finished whole.
void togliVolumi(const QString &cartella, const QSet<QString> &prima, const QSet<QString> &finiti)
{
    if (cartella.isEmpty())
        return;
    for (const QString &nome : voci(cartella)) {
        const QString etichetta = etichettaVolume(nome);
        if (etichetta.isEmpty() || prima.contains(nome) || finiti.contains(etichetta))
            continue;
        const QString percorso = QDir(cartella).filePath(nome);
        if (QFileInfo(percorso).isDir() && !QFileInfo(percorso).isSymLink())
            QDir(percorso).removeRecursively();
        else
            QFile::remove(percorso);
    }
}

// What a cancelled run leaves: nothing of its own but the volumes it finished. The exchange
// files are this run's alone; the engine's work folder goes when nothing else is in it.
void togliCorsaAnnullata(const Corsa &corsa)
{
    if (corsa.motore) {
        togliVolumi(corsa.destinazione, corsa.primaDestinazione, corsa.finiti);
        togliVolumi(cartellaLavoro(), corsa.primaLavoro, corsa.finiti);
    }
    QDir().rmdir(cartellaLavoro());
    QFile::remove(Master::FileDati(Master::kPassaLog));
    QFile::remove(Master::FileDati(Master::kExportTxt));
    QFile::remove(Master::FileVolumi());
}

} // namespace

namespace Master
{

QString FileDati(const char *nome)
{
    const QString radice = common::dataHome();
    QDir().mkpath(radice);
    return QDir(radice).filePath(QString::fromLatin1(nome));
}

QString FileVolumi()
{
    return QDir(CartellaTemporanea()).filePath(QString::fromLatin1(kVolumesLog));
}

QString ProgrammaWizard()
{
    // Another wizard may stand in for ours (tests give one that answers as they choose).
    const QString altro = qEnvironmentVariable("VELMORA_WIZARD");
    if (!altro.isEmpty())
        return altro;
    return QDir(common::programFolder()).filePath(QStringLiteral("WIZARD.EXE"));
}

QString ProgrammaMotore()
{
    return QDir(common::programFolder()).filePath(QStringLiteral("cdforge32.exe"));
}

bool DestinazioneValida(const Passa &risposte)
{
    const QString d = risposte.destinazione.trimmed();
    if (d.isEmpty())
        return false;
    if (risposte.uscita != Uscita::Dischi)
        return QFileInfo(d).isDir();
    if (d.startsWith(QLatin1String("stdio:")))
        return QFileInfo(d.mid(6)).isFile();
    // An optical drive: a block device the kernel names sr<n>.
    struct stat st {
    };
    const QString reale = QFileInfo(d).canonicalFilePath();
    if (reale.isEmpty() || ::stat(QFile::encodeName(reale).constData(), &st) != 0 ||
        !S_ISBLK(st.st_mode))
        return false;
    static const QRegularExpression ottico(QStringLiteral("^/dev/sr[0-9]+$"));
    return ottico.match(reale).hasMatch();
}

bool EseguiEAttendi(const QString &Programma, const QStringList &Argomenti, int StileFinestra,
                    const QString &Titolo, int *CodiceUscita)
{
    Q_UNUSED(StileFinestra); // the program shows its own window
    // A run already cancelled starts nothing more.
    if (gCorsa && gCorsa->annullata) {
        if (CodiceUscita)
            *CodiceUscita = kAnnullato;
        return false;
    }
    QProcess processo;
    processo.setProgram(Programma);
    processo.setArguments(Argomenti);
    processo.setProcessChannelMode(QProcess::ForwardedChannels);
    // The program leads a process group of its own, which Cancel ends as one, and is told of the
    // archive's end (SIGTERM), however the archive ends. Only async-signal-safe calls here.
    processo.setChildProcessModifier([genitore = ::getpid()] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The archive ended before the request took hold: nothing is started for nobody.
        if (::getppid() != genitore)
            ::_exit(127);
    });
    processo.start();
    if (!processo.waitForStarted())
        return false;
    const pid_t gruppo = pid_t(processo.processId());
    // Never this program's own group, nor every process (0 and -1 would name those).
    if (gruppo <= 1) {
        processo.kill();
        processo.waitForFinished(-1);
        return false;
    }
    // The progress window keeps the program painted; its Cancel ends the outside program. Without
    // it the run still waits, the program painted all the same.
    std::unique_ptr<Ricerca::Avanzamento> avanzamento;
    try {
        avanzamento = Ricerca::strade().ApriAvanzamento(Titolo);
        if (QWidget *f = avanzamento->Finestra())
            if (auto *barra = f->findChild<QProgressBar *>(QStringLiteral("Pbar")))
                barra->setRange(0, 0);
    } catch (const std::exception &) {
        // Without the progress window the run waits all the same (above).
    }
    // The program's end is awaited with the event loop running, so every window answers at once
    // (a screen reader among them). The input is held for the whole wait as a long step holds it
    // (Attesa::LasciaScorrere): only the progress window gets its own, the rest is handed back at
    // the end; without the window the window system's input stays in its queue.
    QWidget *finestra = avanzamento ? avanzamento->Finestra() : nullptr;
    const QEventLoop::ProcessEventsFlags modo =
        finestra ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
    QTimer uccidi;
    uccidi.setSingleShot(true);
    uccidi.setInterval(kAttesaFine);
    QObject::connect(&uccidi, &QTimer::timeout, &processo, [gruppo] { ::kill(-gruppo, SIGKILL); });
    AttesaProgramma attesa{&processo, &uccidi, gruppo};
    {
        struct Registrata {
            AttesaProgramma *prima;
            ~Registrata() { gAttesa = prima; }
        } registrata{std::exchange(gAttesa, &attesa)};
        Attesa::TrattieniInput trattieni(finestra);
        // Cancel is read whenever events have run, and on this beat too: a progress window may be
        // cancelled with no event of the loop to say so.
        QTimer battito;
        battito.setInterval(50);
        if (avanzamento)
            battito.start();
        // Each turn sleeps until an event comes: the program's end, input for the progress window,
        // a repaint, a timer. It never waits on the program alone. Not a QEventLoop's exec: once
        // the application is asked to quit that returns at once, and the program is still ours.
        while (processo.state() != QProcess::NotRunning) {
            QCoreApplication::processEvents(modo | QEventLoop::WaitForMoreEvents);
            if (!attesa.annullato &&
                ((avanzamento && avanzamento->Annullato()) || (gCorsa && gCorsa->annullata)))
                attesa.annulla();
            if (attesa.annullato)
                battito.stop();
        }
    }
    // Nothing the program started outlives it: what is left of its group (a child it left
    // behind, now the init process's) is killed at once, before the group's number can be
    // given again.
    ::kill(-gruppo, SIGKILL);
    const bool annullato = attesa.annullato;
    avanzamento.reset();
    ui::WaitCursor normale(ui::vbDefault);
    if (annullato && CodiceUscita)
        *CodiceUscita = kAnnullato;
    if (annullato || processo.exitStatus() != QProcess::NormalExit)
        return false;
    if (CodiceUscita)
        *CodiceUscita = processo.exitCode();
    return true;
}

bool AttesaInCorso()
{
    return gAttesa != nullptr;
}

void AnnullaAttesa()
{
    if (gAttesa)
        gAttesa->annulla();
}

bool CorsaInCorso()
{
    return gCorsa != nullptr;
}

void AnnullaCorsa()
{
    if (!gCorsa)
        return;
    gCorsa->annullata = true;
    AnnullaAttesa();
}

bool CorsaAnnullata()
{
    return gCorsa && gCorsa->annullata;
}

void FermaSeAnnullata(Ricerca::Avanzamento *avanzamento)
{
    if (avanzamento && avanzamento->Annullato() && gCorsa)
        gCorsa->annullata = true;
    if (CorsaAnnullata())
        throw CorsaInterrotta{};
}

void VolumeFinito(const QString &cartella)
{
    if (gCorsa)
        gCorsa->finiti.insert(QFileInfo(cartella).fileName());
}

void AvviaWizardMasterizzazione()
{
    if (!MainDb::RiapriDatabase())
        return;
    // The run under way, for its Cancel at any stage, and the clicks and keys of the windows on
    // show now held for the whole run: handed back once it is over, never between its stages.
    Corsa corsa;
    struct Registrata {
        Corsa *prima;
        ~Registrata() { gCorsa = prima; }
    } registrata{std::exchange(gCorsa, &corsa)};
    Attesa::TrattieniInput trattieni;
    // From here every way out removes what a cancelled run wrote, then opens the archive again
    // for shared use.
    auto riapri = [&corsa] {
        if (corsa.annullata)
            togliCorsaAnnullata(corsa);
        try {
            MainDb::ChiudiDatabase();
            strade().ApriArchivio();
        } catch (const std::exception &e) {
            Errori::Mostra(e, QString(), ui::vbExclamation, ui::ProductName);
        }
    };
    try {
        const QString passa = FileDati(kPassaLog);
        QFile::remove(passa);
        int esito = 0;
        if (!EseguiEAttendi(ProgrammaWizard(), {}, 1, testo(899), &esito)) {
            // Cancelled: whatever answers the wizard left are not this run's to follow.
            if (esito == kAnnullato) {
                riapri();
                return;
            }
            ui::MsgBox(testo(761), ui::vbInformation, ui::ProductName);
        }
        QFile file(passa);
        if (!file.exists()) {
            riapri();
            return;
        }
        Passa risposte;
        if (file.open(QIODevice::ReadOnly))
            risposte = LeggiPassa(file.readAll());
        file.close();
        if (ui::MdiForm *principale = ui::Forms::mainForm())
            principale->show();
        ui::DoEvents();
        FermaSeAnnullata();
        if (!DestinazioneValida(risposte)) {
            ui::MsgBox(testo(1021), ui::vbExclamation, ui::ProductName);
            riapri();
            return;
        }
        // What the destination and the work folder hold before the engine, which a Cancel keeps.
        corsa.motore = true;
        corsa.destinazione = risposte.uscita == Uscita::Dischi ? QString() : risposte.destinazione;
        corsa.primaDestinazione = voci(corsa.destinazione);
        corsa.primaLavoro = voci(cartellaLavoro());
        if (Praxo::PreparaMasterizzazione(risposte.destinazione)) {
            // Images and discs keep no folder to read back: they are aligned later.
            const int modo = risposte.modo == 2 && risposte.uscita != Uscita::Cartelle
                                 ? 1
                                 : (risposte.modoValido ? risposte.modo : -1);
            switch (modo) {
            case 0:
                Praxo::CreaCataloghiVolumi(0, risposte);
                break;
            case 1:
                if (Praxo::CreaCataloghiVolumi(1, risposte))
                    Generiche::ScriviLogMaster(risposte.destinazione, QStringLiteral("M"));
                break;
            case 2:
                if (Praxo::CreaCataloghiVolumi(1, risposte))
                    Praxo::LeggiVolumi();
                break;
            default:
                break;
            }
        }
    } catch (const CorsaInterrotta &) {
        // Cancelled: said by the user, nothing more to say.
    } catch (const std::exception &e) {
        Errori::Mostra(e, QString(), ui::vbExclamation, ui::ProductName);
    }
    riapri();
}

} // namespace Master
