// The constants of the database layer, with the values the program was written against.
#pragma once

namespace db
{

// Recordset types (OpenRecordset). 0 lets the layer choose: a table opens as a table-type
// recordset, SQL text as a dynaset.
enum RecordsetTypeEnum {
    dbOpenTable = 1,
    dbOpenDynaset = 2,
    dbOpenSnapshot = 4,
    dbOpenForwardOnly = 8,
};

// Options of OpenRecordset and Execute.
enum RecordsetOptionEnum {
    dbDenyWrite = 1,     // others may not open the table for writing while it is open
    dbDenyRead = 2,      // accepted; the layer treats it as dbDenyWrite
    dbReadOnly = 4,      // the recordset cannot change data
    dbAppendOnly = 8,    // accepted, no effect
    dbFailOnError = 128, // Execute: any failing row fails the statement and undoes it
    dbSeeChanges = 512,  // accepted, no effect
};

// LockEdits values of OpenRecordset's lockEdit argument.
enum LockTypeEnum {
    dbPessimistic = 2,
    dbOptimistic = 3,
};

// EditMode.
enum EditModeEnum {
    dbEditNone = 0,
    dbEditInProgress = 1,
    dbEditAdd = 2,
};

// Field types.
enum DataTypeEnum {
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3, // 16-bit
    dbLong = 4,    // 32-bit
    dbCurrency = 5,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,
    dbText = 10, // Text(n)
    dbLongBinary = 11,
    dbMemo = 12,
    dbBigInt = 16,
};

// DBEngine::Idle.
constexpr int dbFreeLocks = 1;

} // namespace db
