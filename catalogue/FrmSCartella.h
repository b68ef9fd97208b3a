// FrmSCartella: the tree of folders and their subfolders, for management and as the subfolder
// picker. The catalogue's own issue fills it.
#pragma once

#include "common/FinestraSegnaposto.h"

#include <QVariantList>

class FrmSCartella : public FinestraSegnaposto
{
    Q_OBJECT
public:
    FrmSCartella();

    ui::FormBase *FormProvenienza = nullptr; // the calling window; unset for management

    // Builds the tree from the folders and subfolders that `WhereCommand` (SQL with "?" for each
    // of `Parametri`, "" for all) lets through; false, after message 434, when none does.
    bool AttivaForm(const QString &WhereCommand, const QVariantList &Parametri = {});
    QString WhereCommand() const { return where_; }
    QVariantList Parametri() const { return parametri_; }

private:
    QString where_;
    QVariantList parametri_;
};
