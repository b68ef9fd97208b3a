// The database layer's category in the program's log ("velmora.database"). Its lines name what
// failed and the error's number; never a password, a connection string or a document's text.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDatabase)
