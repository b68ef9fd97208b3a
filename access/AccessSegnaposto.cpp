// Stand-ins of document access until its own issue builds it.
#include "access/MainApi.h"

#include "platform/system/SystemErrors.h"

namespace MainApi
{

bool AccediDocumento(std::int32_t &, const QString &, QString *)
{
    return false;
}

int ControllaFile(const QString &Percorso, bool)
{
    return velmora::system::fileExistenceCode(Percorso);
}

} // namespace MainApi
