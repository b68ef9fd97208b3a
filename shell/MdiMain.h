// MdiMain: the program's main window, an MDI frame. Its load handler is where the start-up runs;
// menus, the picture toolbar and the status bar are added here as the program grows.
#pragma once

#include "platform/ui/Forms.h"

class MdiMain : public ui::MdiForm
{
    Q_OBJECT
public:
    MdiMain();

protected:
    void MDIForm_Load() override;
};
