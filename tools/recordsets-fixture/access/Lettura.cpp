#include "database/MainDb.h"
// RsDocumentiVecchio is another name and passes.
QString titolo()
{
    return MainDb::RsDocumenti.value("titolo").toString();
}
