// WIZARD.EXE: the mastering wizard the archive starts from its program folder. It runs in the
// environment it inherits (the data root and the settings, hence the language).
#include "tools/wizard/FrmWizardMaster.h"

#include "common/Folders.h"
#include "common/Lingua.h"
#include "platform/system/Log.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    velmora::log::install(common::dataHome(), QLatin1String(velmora::log::kWizard));
    common::setLanguage(common::storedLanguage());
    auto *wizard = ui::Forms::instance<FrmWizardMaster>();
    wizard->Show();
    QObject::connect(wizard, &QObject::destroyed, &app, &QApplication::quit);
    return app.exec();
}
