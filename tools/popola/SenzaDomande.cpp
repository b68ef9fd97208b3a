/*
 * Both overrides write the prompt to stderr before answering, with a leading newline when aCapo_
 * is set so the progress line stays readable.
 */
#include "tools/popola/SenzaDomande.h"

#include <cstdio>

namespace popola
{

int SenzaDomande::messageBox(const ui::MsgBoxRequest &r)
{
    std::fprintf(stderr, "%smessage: %s\n", aCapo_ ? "\n" : "", qPrintable(r.prompt));
    return risposta_;
}

std::optional<QString> SenzaDomande::inputBox(const ui::InputBoxRequest &r)
{
    std::fprintf(stderr, "%squestion: %s\n", aCapo_ ? "\n" : "", qPrintable(r.prompt));
    return std::nullopt;
}

} // namespace popola
