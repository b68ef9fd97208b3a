/*
 * Defines the imaging log category; debug messages are off by default.
 */
#include "imaging/Registro.h"

Q_LOGGING_CATEGORY(lcImmagini, "velmora.imaging", QtInfoMsg)
