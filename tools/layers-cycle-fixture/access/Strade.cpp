#include "explorer/FrmPreview.h"
