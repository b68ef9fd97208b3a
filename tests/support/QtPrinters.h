// Lets GoogleTest print Qt texts readably in failure messages (QStringList included).
#pragma once

#include <QString>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
