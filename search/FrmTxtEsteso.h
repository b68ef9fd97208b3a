// FrmTxtEsteso: a document's comment in a large read-only box, over the main window.
#pragma once

#include "platform/ui/Forms.h"

class QPlainTextEdit;

class FrmTxtEsteso : public ui::Form
{
    Q_OBJECT
public:
    FrmTxtEsteso();

    QPlainTextEdit *TxtCommento = nullptr;

protected:
    void Form_Load() override;
};
