/*
 * Defines the logging category for printouts, with debug messages off by default.
 */
#include "printouts/Registro.h"

Q_LOGGING_CATEGORY(lcStampe, "velmora.printouts", QtInfoMsg)
