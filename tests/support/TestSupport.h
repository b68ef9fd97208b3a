// Shared test support: what every test program sets up around its tests. Dialogs are answered by
// the scripted interaction (tests/support/ScriptedInteraction.h, `script()`); QtPrinters.h makes
// failure messages print Qt texts.
#pragma once

#include "platform/system/Volumes.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace velmora::test
{

// Called once before the tests run: installs the scripted interaction and the like.
void installTestSupport();

// Called before and after every test: scripted answers left unused fail the test; then the
// script, the loaded forms, the help window and any wait cursor are forgotten.
void resetBetweenTests();

// Adds a step to resetBetweenTests (the module state of the program's own layers).
void addResetHook(std::function<void()> hook);

// Makes the desktop's language that of `locale` ("it_IT.UTF-8"): LANG, with LC_ALL and
// LC_MESSAGES unset, for the rest of the test; every test starts with "C.UTF-8", English.
void setDesktopLocale(const QString &locale);

// The program folder the tests run against (the build's bin folder).
QString programDir();

// Fixed volumes of the workstation, each a folder `root`/<label> made now, then the root file
// system "/" without a label; pass them to velmora::system::setVolumeProvider.
QList<velmora::system::Volume> fixedVolumes(const QString &root, const QStringList &labels);

} // namespace velmora::test
