#include "platform/db/PgDialect.h"

namespace db::detail
{

QString pgStatement(const QString &sql)
{
    return sql;
}

QStringList pgServerKit()
{
    return {QStringLiteral("CREATE COLLATION IF NOT EXISTS vmtext (provider = icu, locale = "
                           "'und-u-ks-level2', deterministic = false)")};
}

} // namespace db::detail
