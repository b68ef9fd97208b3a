#include "common/Strada.h"

#include "common/StatoModuli.h"

namespace
{

QList<StradaBase *> &registro()
{
    static QList<StradaBase *> strade;
    return strade;
}

// Between tests every road goes back to uninstalled; the shell's installer, once it has run,
// installs the program's roads again after this.
const bool azzerate = StatoModuli::registra([] {
    for (StradaBase *s : registro())
        s->disinstalla();
});

} // namespace

StradaNonInstallata::StradaNonInstallata(const QString &nome)
    : std::runtime_error(
          QStringLiteral("Internal error: the road %1 is not installed.").arg(nome).toStdString())
{
}

StradaBase::StradaBase(QString nome) : nome_(std::move(nome))
{
    registro().append(this);
}

StradaBase::~StradaBase()
{
    registro().removeOne(this);
}

QList<StradaBase *> StradaBase::tutte()
{
    return registro();
}

StradaBase *StradaBase::trova(const QString &nome)
{
    for (StradaBase *s : registro())
        if (s->nome() == nome)
            return s;
    return nullptr;
}
