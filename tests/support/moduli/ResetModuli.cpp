// Linked into the test programs of the program's own layers: between tests the module variables
// go back to what they are when the program starts, so a test program gives the same results
// run whole or one test a process.
#include "common/StatoModuli.h"
#include "tests/support/TestSupport.h"

namespace
{
const bool installato = [] {
    velmora::test::addResetHook([] { StatoModuli::azzeraTutti(); });
    return true;
}();
} // namespace
