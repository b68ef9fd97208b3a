// Control names. A control's objectName is its name; element i of a control array is named
// "Name(i)", so "Toolbar1(8)" is element 8 of the array Toolbar1.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <algorithm>

namespace ui
{

// "Name(index)".
QString arrayName(const QString &name, int index);
// Splits "Name(index)" into its parts; false for a name that is no array element.
bool splitArrayName(const QString &objectName, QString *name, int *index);
// The array index of a control (from its objectName), -1 when it is no array element.
int controlIndex(const QObject *control);

// The elements of a control array found under `parent`, in index order.
template <class T> QList<T *> controlArray(const QObject *parent, const QString &name)
{
    QList<T *> out;
    for (T *c : parent->findChildren<T *>()) {
        QString base;
        int index = 0;
        if (splitArrayName(c->objectName(), &base, &index) && base == name)
            out.append(c);
    }
    std::sort(out.begin(), out.end(),
              [](const T *a, const T *b) { return controlIndex(a) < controlIndex(b); });
    return out;
}

} // namespace ui
