/*
 * Defines the catalogue's logging category, with messages enabled from info level up.
 */
#include "catalogue/Registro.h"

Q_LOGGING_CATEGORY(lcCatalogo, "velmora.catalogue", QtInfoMsg)
