/*
 * Debug lines of this category stay off by default; info and above are written.
 */
#include "database/Registro.h"

Q_LOGGING_CATEGORY(lcDatabase, "velmora.database", QtInfoMsg)
