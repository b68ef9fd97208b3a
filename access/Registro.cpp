/*
 * Defines the log category; messages below info level are off by default.
 */
#include "access/Registro.h"

Q_LOGGING_CATEGORY(lcAccesso, "velmora.access", QtInfoMsg)
