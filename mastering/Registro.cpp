/*
 * Defines the logging category of CD mastering, enabled from informational messages upward by
 * default.
 */
#include "mastering/Registro.h"

Q_LOGGING_CATEGORY(lcMaster, "velmora.mastering", QtInfoMsg)
