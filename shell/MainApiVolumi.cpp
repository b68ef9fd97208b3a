/*
 * Defines the volume options as program-wide variables, all zero until CaricaImpostazioni passes
 * them to LeggiOpzioniVolumi.
 */
#include "shell/MainApiVolumi.h"

namespace MainApi
{

std::int32_t CompressTarget = 0;
std::int32_t RemoveOriginal = 0;
std::int32_t MakeVolumes = 0;
std::int32_t VolumeSize = 0;
std::int32_t OverWriteOld = 0;
std::int32_t OverWritePrompt = 0;
std::int32_t IgnoreOffLine = 0;

} // namespace MainApi
