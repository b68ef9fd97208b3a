/*
 * Reads the version numbers from the build's version string, splitting it anew on each call.
 */
#include "common/App.h"

#include "common/StatoModuli.h"

#include <QStringList>

namespace App
{

QString HelpFile;

namespace
{
const bool registrato = StatoModuli::registra([] { HelpFile.clear(); });

// A part that is missing or not a number gives 0.
int part(int i)
{
    const QStringList parts = QStringLiteral(VELMORA_VERSION).split(QLatin1Char('.'));
    return i < parts.size() ? parts.at(i).toInt() : 0;
}
} // namespace

int Major()
{
    return part(0);
}

int Minor()
{
    return part(1);
}

int Revision()
{
    return part(2);
}

} // namespace App
