/*
 * Gives every caller the same event object, built on first use.
 */
#include "database/EventiArchivio.h"

EventiArchivio &EventiArchivio::istanza()
{
    static EventiArchivio eventi;
    return eventi;
}
