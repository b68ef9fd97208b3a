/*
 * Reads a record count straight from the shared recordset RsDevice.
 */
#include "database/RecordsetCondivisi.h"
int unita()
{
    return MainDb::RsDevice.RecordCount();
}
