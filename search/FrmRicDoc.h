// FrmRicDoc: the search dialog. Loaded hidden when an archive is opened and kept loaded; its
// controls and search come with the document search.
#pragma once

#include "platform/ui/Forms.h"

class FrmRicDoc : public ui::Form
{
    Q_OBJECT
public:
    FrmRicDoc();
};
