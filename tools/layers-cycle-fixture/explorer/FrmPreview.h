#pragma once
#include "access/StatoAccesso.h"
