#include "intake/Strade.h"

namespace intake
{

namespace
{
// Made when the program starts, so every road is in StradaBase::tutte() before the shell installs
// them.
Strade &stradeIntake = strade();
} // namespace

Strade &strade()
{
    static Strade s;
    return s;
}

} // namespace intake
