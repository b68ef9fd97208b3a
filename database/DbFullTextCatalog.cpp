/*
 * Builds the catalog over the open archive's shared handle and workspace, a new object per call.
 */
#include "database/DbFullTextCatalog.h"

#include "database/MainDb.h"
#include "platform/fulltext/DbCatalog.h"

namespace MainDb
{

std::shared_ptr<velmora::fulltext::FullTextCatalog> CatalogoFullText()
{
    return std::make_shared<velmora::fulltext::DbCatalog>(DbArchivio, SpazioLavoro);
}

} // namespace MainDb
