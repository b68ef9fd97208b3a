// The CD-volume options: DWORD values of the settings key Master.
#include "mastering/Generiche.h"

#include "common/VbNumbers.h"
#include "platform/registry/Registry.h"

#include <cstdint>

namespace Generiche
{

namespace
{

const QString kMasterKey = QString::fromLatin1(registry::kProgramArea) + QStringLiteral("\\Master");
// Reading divides by the factor that saving multiplies by, so a size saved in whole megabytes
// reads back the same.
constexpr std::int32_t kMegabyte = 1048576;

} // namespace

void LeggiOpzioniVolumi(std::int32_t &CompressTarget, std::int32_t &RemoveOriginal,
                        std::int32_t &MakeVolumes, std::int32_t &VolumeSize,
                        std::int32_t &OverWriteOld, std::int32_t &OverWritePrompt,
                        std::int32_t &IgnoreOffLine)
{
    using registry::Root;
    // Without the key, all seven arguments keep the caller's values and no megabyte conversion
    // takes place.
    if (!registry::keyExists(Root::CurrentUser, kMasterKey))
        return;
    // Each value is looked up on its own, so one that is missing does not stop those after it.
    auto read = [](const char *name, std::int32_t &target) {
        if (const auto v =
                registry::readDword(Root::CurrentUser, kMasterKey, QString::fromLatin1(name)))
            target = *v;
    };
    read("VolumeSize", VolumeSize);
    // The division is done in double so that the rounding sees the fraction: 2621440 bytes are 2.5
    // and give 2, while 681574400 give exactly 650.
    VolumeSize = std::int32_t(vb::RoundHalfEven(double(VolumeSize) / kMegabyte));
    read("RemoveOriginal", RemoveOriginal);
    read("MakeVolumes", MakeVolumes);
    read("CompressTarget", CompressTarget);
    read("OverWriteOld", OverWriteOld);
    read("OverWritePrompt", OverWritePrompt);
    read("IgnoreOffLine", IgnoreOffLine);
}

void SalvaOpzioniVolumi(std::int32_t CompressTarget, std::int32_t RemoveOriginal,
                        std::int32_t MakeVolumes, std::int32_t VolumeSize,
                        std::int32_t OverWriteOld, std::int32_t OverWritePrompt,
                        std::int32_t IgnoreOffLine)
{
    using registry::Root;
    // The value is taken as long long so that the size in bytes arrives whole and can be checked
    // before it is narrowed to 32 bits.
    auto write = [](const char *name, long long value) {
        // 2047 megabytes make 2146435072 and pass; 2048 make 2147483648, one too many, so nothing
        // is written and false ends the && chain below. CompressTarget, RemoveOriginal and
        // MakeVolumes are then already stored, which makes the order of the chain matter.
        if (value < INT32_MIN || value > INT32_MAX)
            return false;
        return registry::writeDword(Root::CurrentUser, kMasterKey, QString::fromLatin1(name),
                                    std::int32_t(value));
    };
    // The first failure ends the saving; the values not yet written keep what they held.
    write("CompressTarget", CompressTarget) && write("RemoveOriginal", RemoveOriginal) &&
        write("MakeVolumes", MakeVolumes) &&
        write("VolumeSize", static_cast<long long>(VolumeSize) * kMegabyte) &&
        write("OverWriteOld", OverWriteOld) && write("OverWritePrompt", OverWritePrompt) &&
        write("IgnoreOffLine", IgnoreOffLine);
}

} // namespace Generiche
