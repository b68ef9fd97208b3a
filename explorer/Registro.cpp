/*
 * Defines the explorer's logging category, with messages below info off by default.
 */
#include "explorer/Registro.h"

Q_LOGGING_CATEGORY(lcExplorer, "velmora.explorer", QtInfoMsg)
