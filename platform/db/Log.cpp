#include "platform/db/Log.h"

Q_LOGGING_CATEGORY(lcDb, "velmora.db", QtInfoMsg)
