// FrmBookMark: the list of bookmarks. The catalogue's own issue fills it.
#pragma once

#include "common/FinestraSegnaposto.h"

class FrmBookMark : public FinestraSegnaposto
{
    Q_OBJECT
public:
    FrmBookMark() : FinestraSegnaposto(ui::FormKind::Dialog) {}

    // Binds the bookmark grid to the open archive (once per load).
    void AttivaForm() {}
};
