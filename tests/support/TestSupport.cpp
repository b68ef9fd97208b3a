#include "tests/support/TestSupport.h"

#include <QCoreApplication>

namespace velmora::test {

void installTestSupport() {}

void resetBetweenTests() {}

QString programDir()
{
    const QString fromEnv = qEnvironmentVariable("VELMORA_PROGRAM_DIR");
    return fromEnv.isEmpty() ? QCoreApplication::applicationDirPath() : fromEnv;
}

} // namespace velmora::test
