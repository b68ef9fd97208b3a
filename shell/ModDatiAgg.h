// ModDatiAgg: what the shell needs of the protocol register's module now.
#pragma once

namespace ModDatiAgg
{

// Sets MainDb::IndiceDatabase to the first slot 1..999 of the list of archives whose folder is
// not empty and equals the stored Database\Master exactly (the default data folder when none is
// stored); 0 when none does.
// (The protocol settings of an archive come with the protocol register.)
void TrovaIndiceDatabase();

} // namespace ModDatiAgg
