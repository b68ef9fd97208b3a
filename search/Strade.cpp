/*
 * Keeps the one shared set of roads, made on first use.
 */
#include "search/Strade.h"

namespace Ricerca
{

Strade &strade()
{
    static Strade s;
    return s;
}

} // namespace Ricerca
