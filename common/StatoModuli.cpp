/*
 * Keeps the reset functions in one list and runs them in order.
 */
#include "common/StatoModuli.h"

#include <vector>

namespace StatoModuli
{

namespace
{
std::vector<std::function<void()>> &azzeramenti()
{
    // Created on first use, because other files register during static initialization.
    static std::vector<std::function<void()>> lista;
    return lista;
}
} // namespace

bool registra(std::function<void()> azzera)
{
    azzeramenti().push_back(std::move(azzera));
    return true;
}

void azzeraTutti()
{
    for (const auto &azzera : azzeramenti())
        azzera();
}

} // namespace StatoModuli
