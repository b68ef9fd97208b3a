// Inner entry points of the library, for its tests and its fuzz target.
#pragma once

#include "platform/crypt/Velmora32.h"

#include <cstddef>
#include <cstdint>

namespace Velmora32::detail
{

// Encode with other key-stretching limits (the tests and the fuzz target use the smallest ones,
// so that thousands of files take seconds). Decode reads the limits from the file.
qint32 encodeWithLimits(const QString &file, const QString &password,
                        const ProgressRoutine &progress, std::uint64_t opsLimit,
                        std::size_t memLimit);

} // namespace Velmora32::detail
