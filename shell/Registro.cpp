/*
 * Defines the lcShell category; by default, messages below info level are dropped.
 */
#include "shell/Registro.h"

Q_LOGGING_CATEGORY(lcShell, "velmora.shell", QtInfoMsg)
