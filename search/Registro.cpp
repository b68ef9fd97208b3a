/*
 * Defines the search's logging category.
 */
#include "search/Registro.h"

// Debug messages stay off unless a logging rule enables them.
Q_LOGGING_CATEGORY(lcRicerca, "velmora.search", QtInfoMsg)
