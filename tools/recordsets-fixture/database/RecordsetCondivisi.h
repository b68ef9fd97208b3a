#pragma once
#include "platform/db/Dao.h"
namespace MainDb
{
extern db::Recordset RsDocumenti; // Tdocumenti
extern db::Recordset RsDevice;    // Tdevice
} // namespace MainDb
