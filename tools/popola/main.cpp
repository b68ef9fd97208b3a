// make-archive N DIR: makes DIR a new archive holding N documents (see Popola.h). Run through
// tools/make-archive, which builds it and names the program folder. The user's own settings and
// data folders are never touched: the run keeps its own, removed at the end. A run that is killed
// leaves DIR half filled: run again into a new DIR.
#include "tools/popola/Popola.h"
#include "tools/popola/SenzaDomande.h"

#include "common/MainApi.h"
#include "platform/ui/Constants.h"
#include "shell/Generiche.h"
#include "shell/StradeProgramma.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace
{

int uso(const char *motivo)
{
    std::fprintf(stderr,
                 "make-archive: %s\n"
                 "usage: make-archive N DIR\n"
                 "  makes DIR (missing or empty) a new archive with N documents (N from 1 to "
                 "1000000)\n",
                 motivo);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return uso("two arguments are needed");
    bool numero = false;
    const long long n = QByteArray(argv[1]).toLongLong(&numero);
    if (!numero || n < 1 || n > 1000000)
        return uso("N must be a whole number from 1 to 1000000");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir privata;
    if (!privata.isValid()) {
        std::fprintf(stderr, "make-archive: no temporary folder can be made\n");
        return 1;
    }
    qputenv("VELMORA_DATA_HOME", privata.filePath(QStringLiteral("data")).toUtf8());
    qputenv("VELMORA_CONFIG_HOME", privata.filePath(QStringLiteral("config")).toUtf8());
    QApplication app(argc, argv);
    const QString cartella = QString::fromLocal8Bit(argv[2]);
    // No one is asked anything: each question is printed and answered no (cancel where there
    // is no no).
    popola::SenzaDomande senzaDomande(ui::vbNo, true);
    ui::setInteraction(&senzaDomande);
    if (qEnvironmentVariableIsEmpty("VELMORA_PROGRAM_DIR"))
        qputenv("VELMORA_PROGRAM_DIR", QCoreApplication::applicationDirPath().toUtf8());
    StradeProgramma::Installa();
    Generiche::CaricaImpostazioni();
    MainApi::BaseLingua = 0;

    QElapsedTimer orologio;
    orologio.start();
    // One line per step, rewritten in place: done/N and the step's rate.
    QByteArray passoCorrente;
    QElapsedTimer orologioPasso;
    const auto avanzamento = [&](const char *passo, std::int32_t fatti) {
        if (passoCorrente != passo) {
            if (!passoCorrente.isEmpty())
                std::fprintf(stderr, "\n");
            passoCorrente = passo;
            orologioPasso.start();
        }
        const double secondi = std::max(0.001, orologioPasso.elapsed() / 1000.0);
        std::fprintf(stderr, "\r%s: %d/%lld documents, %.0f documents/s   ", passo, fatti, n,
                     fatti / secondi);
        std::fflush(stderr);
    };
    const popola::Esito e = popola::Genera(std::int32_t(n), cartella, avanzamento);
    std::fprintf(stderr, "\n");
    if (!e.ok) {
        std::fprintf(stderr, "make-archive: %s\n", qPrintable(e.errore));
        return 1;
    }
    std::printf("%s: %d documents (%d files, %d in the full-text index) in %.1f s\n",
                qPrintable(cartella), e.documenti, e.piano.file, e.indicizzati,
                orologio.elapsed() / 1000.0);
    return 0;
}
