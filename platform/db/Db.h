// The database layer in one include: the engine's objects (Dao.h), its errors (Error.h), the
// transaction scope (Transaction.h), the catalogue text order (TextCompare.h) and the item model
// for data-bound views (RecordsetModel.h).
#pragma once

#include "platform/db/Constants.h"
#include "platform/db/Dao.h"
#include "platform/db/Error.h"
#include "platform/db/RecordsetModel.h"
#include "platform/db/TextCompare.h"
#include "platform/db/Transaction.h"
