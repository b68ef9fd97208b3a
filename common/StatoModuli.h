// The module variables of the program live for the whole process. Each module that keeps some
// registers how to put them back as they are when the program starts; the test support calls
// azzeraTutti() between tests, so a test program gives the same results run whole or one test a
// process.
#pragma once

#include <functional>

namespace StatoModuli
{

// Registers a reset; returns true so a module can register from a static initializer.
bool registra(std::function<void()> azzera);

// Runs every registered reset, in the order they were registered.
void azzeraTutti();

} // namespace StatoModuli
