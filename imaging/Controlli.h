// The image windows' controls made at a place and size given in twips, named for their callers.
#pragma once

#include "platform/ui/Screen.h"

#include <QString>
#include <QWidget>

namespace imaging
{

template <class T> T *crea(QWidget *genitore, const QString &nome, int x, int y, int w, int h)
{
    auto *c = new T(genitore);
    c->setObjectName(nome);
    c->setGeometry(ui::toPixels(x), ui::toPixels(y), ui::toPixels(w), ui::toPixels(h));
    return c;
}

template <class T> T *crea(QWidget *genitore, const char *nome, int x, int y, int w, int h)
{
    return crea<T>(genitore, QString::fromLatin1(nome), x, y, w, h);
}

} // namespace imaging
