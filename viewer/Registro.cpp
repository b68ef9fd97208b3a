/*
 * Defines the viewer's log category, with messages below info off by default.
 */
#include "viewer/Registro.h"

Q_LOGGING_CATEGORY(lcVistoro, "velmora.viewer", QtInfoMsg)
