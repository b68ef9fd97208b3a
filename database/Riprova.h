// Generiche: the question asked when another program holds a lock on the archive.
#pragma once

namespace Generiche
{

// The lock-retry question for the engine's errors 3186, 3197 and 3260: asks message 694 with the
// error number, Yes and No; true on Yes. Any other number: false, nothing asked.
bool RiprovaSeBloccato(int NumeroErrore);

} // namespace Generiche
