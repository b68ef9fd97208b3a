// The windows of document access make each control with its name, by which their code, the
// pictures and the tests find it.
#pragma once

#include <QString>
#include <QWidget>

namespace accesso
{

template <class T> T *controllo(QWidget *padre, const QString &nome)
{
    auto *c = new T(padre);
    c->setObjectName(nome);
    return c;
}

template <class T> T *controllo(QWidget *padre, const char *nome)
{
    return controllo<T>(padre, QString::fromLatin1(nome));
}

} // namespace accesso
