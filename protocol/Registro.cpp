/*
 * Defines the logging category lcProtocollo, whose debug messages are off by default.
 */
#include "protocol/Registro.h"

Q_LOGGING_CATEGORY(lcProtocollo, "velmora.protocol", QtInfoMsg)
