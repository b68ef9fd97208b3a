// The log category of intake: what this folder deals with without telling the user (a failure
// skipped, a fallback taken) goes to the program's log under "velmora.intake"
// (platform/system/Log.h).
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcAcquisizione)
