#include "common/Testi.h"
#include "platform/db/Dao.h"
#include "shell/MdiMain.h"
