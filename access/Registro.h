// The log category of document access: what this folder deals with without telling the user (a
// failure skipped, a fallback taken) goes to the program's log under "velmora.access"
// (platform/system/Log.h).
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcAccesso)
