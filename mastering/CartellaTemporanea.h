// The user's private temporary folder: "tmp" in the data root, made on first use with mode 0700.
// The mastering files that live between the program and its outside helpers go there.
#pragma once

#include <QString>

namespace Master
{

// The folder's path (no final "/"); made when missing, its mode set to 0700.
QString CartellaTemporanea();

} // namespace Master
