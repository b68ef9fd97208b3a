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
#include <QTimer>

#include <sys/stat.h>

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

// The wait under way for an outside program, while EseguiEAttendi waits.
struct AttesaProgramma {
    QProcess *processo = nullptr;
    QTimer *uccidi = nullptr;
    bool annullato = false;

    // Asked to end; killed if it has not ended after kAttesaFine.
    void annulla()
    {
        if (annullato)
            return;
        annullato = true;
        if (processo->state() == QProcess::NotRunning)
            return;
        processo->terminate();
        uccidi->start();
    }
};

AttesaProgramma *gAttesa = nullptr;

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
    QProcess processo;
    processo.setProgram(Programma);
    processo.setArguments(Argomenti);
    processo.setProcessChannelMode(QProcess::ForwardedChannels);
    processo.start();
    if (!processo.waitForStarted())
        return false;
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
    QObject::connect(&uccidi, &QTimer::timeout, &processo, &QProcess::kill);
    AttesaProgramma attesa{&processo, &uccidi};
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
            if (!attesa.annullato && avanzamento && avanzamento->Annullato())
                attesa.annulla();
            if (attesa.annullato)
                battito.stop();
        }
    }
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

void AvviaWizardMasterizzazione()
{
    if (!MainDb::RiapriDatabase())
        return;
    // From here every way out opens the archive again for shared use.
    auto riapri = [] {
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
        if (!DestinazioneValida(risposte)) {
            ui::MsgBox(testo(1021), ui::vbExclamation, ui::ProductName);
        } else if (Praxo::PreparaMasterizzazione(risposte.destinazione)) {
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
    } catch (const std::exception &e) {
        Errori::Mostra(e, QString(), ui::vbExclamation, ui::ProductName);
    }
    riapri();
}

} // namespace Master
