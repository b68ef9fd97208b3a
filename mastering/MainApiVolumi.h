// The CD-volume options that the settings loader reads and the settings form writes: six check
// box states (0 or 1) and the volume size in megabytes (at most 1800).
#pragma once

#include <cstdint>

namespace MainApi
{

extern std::int32_t CompressTarget;
extern std::int32_t RemoveOriginal;
extern std::int32_t MakeVolumes;
extern std::int32_t VolumeSize;
extern std::int32_t OverWriteOld;
extern std::int32_t OverWritePrompt;
extern std::int32_t IgnoreOffLine;

} // namespace MainApi
