// The log category of the main window, start-up and shut-down: what this folder deals with without
// telling the user (a failure skipped, a fallback taken) goes to the program's log under
// "velmora.shell" (platform/system/Log.h).
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcShell)
