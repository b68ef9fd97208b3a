// Vistoro: the document viewer that velmora32 drives.
#include "common/CommandLine.h"
#include "common/Errori.h"
#include "common/Folders.h"
#include "common/Lingua.h"
#include "common/MainApi.h"
#include "platform/system/Log.h"
#include "platform/ui/Application.h"
#include "viewer/CMainFrame.h"
#include "viewer/CVistoroApp.h"
#include "viewer/Registro.h"

namespace
{

const char kUsage[] =
    "Usage: Vistoro [/Embedding | /Automation | /Switch] [--help]\n"
    "\n"
    "Vistoro, Velmora's document viewer: shows the documents velmora32 opens for viewing, with\n"
    "the full-text hits marked. velmora32 starts it on demand over the session D-Bus (service\n"
    "Vistoro.Document); it is not started by hand.\n"
    "\n"
    "Options:\n"
    "  /Embedding, /Automation   run as the automation server on the session bus (also written\n"
    "                            -Embedding, -Automation)\n"
    "  -h, --help                print this text and end\n"
    "  Without a switch, or with any other (/Regserver, /Unregserver ..., written with \"/\" or\n"
    "  \"-\"), it registers itself (writes its D-Bus service file) and ends. An option written\n"
    "  --name is refused.\n"
    "  Qt's own options (-platform, -style ...) are accepted as well.\n"
    "\n"
    "Where things live:\n"
    "  settings      $VELMORA_CONFIG_HOME, default ~/.config/Velmora: the sections Vistoro of\n"
    "                Velmora.conf (window position, recent files); the language is velmora32's,\n"
    "                key Lingua of section Opzioni (0 Italian, 5000 English)\n"
    "  service file  $XDG_DATA_HOME/dbus-1/services/Vistoro.Document.service, default\n"
    "                ~/.local/share/dbus-1/services\n"
    "  log           $VELMORA_DATA_HOME, default ~/.local/share/Velmora: Vistoro.log\n"
    "  program folder  the folder of the executable (VSLANG.DLL, when present, the translation)\n"
    "\n"
    "Environment:\n"
    "  VELMORA_CONFIG_HOME, XDG_DATA_HOME   as above\n"
    "  VELMORA_PROGRAM_DIR   another program folder in place of the executable's own\n"
    "  VELMORA_IMAGE_DEBUG   when set, the image coders report their work on stderr\n";

// A switch is written /Name or -Name: /Embedding and /Automation serve, every other one
// (/Regserver, /Unregserver, /Register ...) writes the registration, as no switch does. Only a
// long option written --name, which no switch is, is refused.
bool accepted(const QString &arg)
{
    return !arg.startsWith(QLatin1String("--"));
}

} // namespace

int main(int argc, char **argv)
{
    if (const auto code = common::helpRequested(argc, argv, QString::fromUtf8(kUsage)))
        return *code;
    ui::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vistoro"));
    if (const auto code =
            common::refusedArguments(QStringLiteral("Vistoro"), app.arguments().mid(1), accepted))
        return *code;
    velmora::log::install(common::dataHome(), QLatin1String(velmora::log::kVistoro));
    // No failure that leaves an event handler ends the viewer: it is shown and the viewer goes on.
    // The one text it takes from the program's string table then (an error of no known kind) is
    // in the language velmora32 runs in, as the viewer's own texts are.
    MainApi::BaseLingua = common::storedLanguage();
    Errori::MostraNonIntercettate(lcVistoro());
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(vistoro::programIcon());
    vistoro::CVistoroApp theApp;
    if (!theApp.InitInstance(app.arguments().mid(1))) {
        return theApp.ExitInstance();
    }
    theApp.setQuitWhenUnused(true);
    const int code = QApplication::exec();
    theApp.ExitInstance();
    return code;
}
