// A window whose own part of the program is still to be built: it has its class name, its
// caption and the members that other windows already call, and shows nothing else.
#pragma once

#include "platform/ui/Forms.h"

class FinestraSegnaposto : public ui::Form
{
    Q_OBJECT
public:
    explicit FinestraSegnaposto(ui::FormKind kind = ui::FormKind::Window);

protected:
    void Form_Load() override;
};
