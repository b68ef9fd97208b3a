// FrmExplorer: the archive explorer, a child window of the main window. Its tree, list and
// commands come with the explorer.
#pragma once

#include "platform/ui/Forms.h"

class FrmExplorer : public ui::Form
{
    Q_OBJECT
public:
    FrmExplorer();

    // Rebuilds the folder tree of the open archive and empties the document list.
    void AttivaExplorer();
};
