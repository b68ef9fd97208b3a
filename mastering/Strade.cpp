#include "mastering/Strade.h"

namespace Master
{

namespace
{
// Made when the program starts, so the road is in StradaBase::tutte() before the shell installs
// it.
Strade &stradeMaster = strade();
} // namespace

Strade &strade()
{
    static Strade s;
    return s;
}

} // namespace Master
