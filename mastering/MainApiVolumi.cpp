/*
 * Defines the seven CD-volume options, zero at start, and hands StatoModuli a callback that sets
 * them all back to zero.
 */
#include "mastering/MainApiVolumi.h"

#include "common/StatoModuli.h"

namespace MainApi
{

std::int32_t CompressTarget = 0;
std::int32_t RemoveOriginal = 0;
std::int32_t MakeVolumes = 0;
std::int32_t VolumeSize = 0;
std::int32_t OverWriteOld = 0;
std::int32_t OverWritePrompt = 0;
std::int32_t IgnoreOffLine = 0;

namespace
{
// The constant exists for its initializer, which does the registering during static
// initialization.
const bool registrato = StatoModuli::registra([] {
    CompressTarget = RemoveOriginal = MakeVolumes = VolumeSize = 0;
    OverWriteOld = OverWritePrompt = IgnoreOffLine = 0;
});
} // namespace

} // namespace MainApi
