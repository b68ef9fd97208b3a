#include "platform/db/Dao.h"
