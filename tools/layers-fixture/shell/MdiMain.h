#include "database/MainDb.h"
