// Inner entry points of the library, for its tests and its fuzz target.
#pragma once

#include "platform/crypt/Velmora32.h"

#include <cstddef>
#include <cstdint>

namespace Velmora32::detail
{

// Plain-text bytes per sealed chunk of Encode.
constexpr std::uint32_t DefaultChunkSize = 1u << 18;

// Encode with other key-stretching limits and chunk size (the tests and the fuzz target use the
// smallest ones, so that thousands of files take seconds). Decode reads both from the file.
qint32 encodeWithLimits(const QString &file, const QString &password,
                        const ProgressRoutine &progress, std::uint64_t opsLimit,
                        std::size_t memLimit, std::uint32_t chunkSize = DefaultChunkSize);

} // namespace Velmora32::detail
