// Shared test support: what every test program sets up around its tests.
#pragma once

#include <QString>

namespace velmora::test
{

// Called once before the tests run: installs the scripted interaction and the like.
void installTestSupport();

// Called before and after every test: forgets state a test may leave behind (scripted answers,
// cached settings, open forms).
void resetBetweenTests();

// The program folder the tests run against (the build's bin folder).
QString programDir();

} // namespace velmora::test
