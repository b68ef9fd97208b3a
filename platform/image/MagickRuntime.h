#pragma once
// Start-up of the imaging library for the imaging control: the library is pointed at the
// program folder's "magick" folder (our policy) before its first use, its resource limits are
// lowered, and the policy is checked to be in force. Decoding is refused when it is not.

#include <QString>

namespace image
{

// Initialises the imaging library once; safe to call from every control. Returns true when our
// policy is in force.
bool ensureMagick();
// True when the library runs under our policy (only the raster coders, no delegates).
bool policyInForce();
// Whether the library would let a coder read (for tests of the policy).
bool coderReadable(const char *coder);

} // namespace image
