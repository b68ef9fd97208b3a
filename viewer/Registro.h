// The viewer program's log category: what the viewer deals with on its own (a failure shown or
// skipped) goes to its log, Vistoro.log, under "velmora.viewer" (platform/system/Log.h).
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcVistoro)
