/*
 * Defines the intake log category, with debug messages off by default.
 */
#include "intake/Registro.h"

Q_LOGGING_CATEGORY(lcAcquisizione, "velmora.intake", QtInfoMsg)
