// The full-text engine's bookkeeping table TfullText of the open archive, written through
// MainDb::DbArchivio in MainDb::SpazioLavoro, so its rows change inside the caller's transaction.
// The engine is attached to it with MotoreFullText::Collega.
#pragma once

#include "platform/fulltext/FullTextCatalog.h"

#include <memory>

namespace MainDb
{

// A catalog on the open archive (DbArchivio in SpazioLavoro; the index beside the archive file).
std::shared_ptr<velmora::fulltext::FullTextCatalog> CatalogoFullText();

} // namespace MainDb
