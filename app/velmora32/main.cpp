// velmora32: the archive program. The main window is its first object; its load handler runs
// the start-up, and the program then lives in the event loop until the main window is unloaded
// or the desktop session ends.
#include "common/CommandLine.h"
#include "common/Errori.h"
#include "common/Folders.h"
#include "platform/system/Log.h"
#include "platform/ui/Application.h"
#include "shell/FineSessione.h"
#include "shell/MdiMain.h"
#include "shell/Registro.h"

namespace
{

const char kUsage[] =
    "Usage: velmora32 [--help]\n"
    "\n"
    "Velmora, the document archive: catalogues, files, scans, finds and views an office's\n"
    "documents. Started without arguments it opens the current archive (on a first start it\n"
    "makes the default archive) in its main window.\n"
    "\n"
    "Options:\n"
    "  -h, --help   print this text and end\n"
    "  Qt's own options (-platform, -style, -session ...) are accepted as well.\n"
    "\n"
    "Where things live:\n"
    "  data root     $VELMORA_DATA_HOME, default ~/.local/share/Velmora: the default archive\n"
    "                DATABASE, the work files and the program's log velmora32.log (rotated at\n"
    "                1 MiB, three older files kept)\n"
    "  settings      $VELMORA_CONFIG_HOME, default ~/.config/Velmora: the file Velmora.conf\n"
    "  program folder  the folder of the executable (string table, help pages, icons, database\n"
    "                templates, the viewer Vistoro and the mastering programs)\n"
    "\n"
    "Environment:\n"
    "  VELMORA_DATA_HOME, VELMORA_CONFIG_HOME   as above\n"
    "  VELMORA_PROGRAM_DIR   another program folder in place of the executable's own\n"
    "  VELMORA_WIZARD        another mastering wizard in place of the program folder's WIZARD.EXE\n"
    "  LC_ALL, LC_MESSAGES, LANG   the language of a first start (Italian or English)\n"
    "  PGPASSFILE            libpq's password file for archives kept on a PostgreSQL server\n"
    "  XDG_RUNTIME_DIR       where the desktop mounts network shares (its gvfs folder)\n"
    "  VELMORA_IMAGE_DEBUG   when set, the image coders report their work on stderr\n";

} // namespace

int main(int argc, char **argv)
{
    if (const auto code = common::helpRequested(argc, argv, QString::fromUtf8(kUsage)))
        return *code;
    ui::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    // The program takes no argument of its own.
    if (const auto code =
            common::refusedArguments(QStringLiteral("velmora32"), app.arguments().mid(1),
                                     [](const QString &) { return false; }))
        return *code;
    velmora::log::install(common::dataHome(), QLatin1String(velmora::log::kVelmora32));
    // No failure that leaves an event handler ends the program: it is shown and the program goes
    // on.
    Errori::MostraNonIntercettate(lcShell());
    shell::SeguiFineSessione();
    MdiMain *frame = ui::Forms::instance<MdiMain>();
    if (frame->isLoaded())
        frame->Show();
    return app.exec();
}
