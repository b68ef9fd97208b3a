// FrmGrid: the result grid, a child window of the main window, one per result. The document
// search issue fills it.
#pragma once

#include "common/FinestraSegnaposto.h"

#include <cstdint>

class FrmGrid : public FinestraSegnaposto
{
    Q_OBJECT
public:
    FrmGrid() : FinestraSegnaposto(ui::FormKind::MdiChild) {}

    QString numero; // the result's number
    QString temp;   // the result table shown ("Temp<n>")

    // Builds the columns and the result query and shows Max as the number of documents; the
    // search engine calls it once, after setting numero and temp.
    void AttivaForm(std::int32_t Max);

protected:
    void Form_Activate() override;
    void Form_Unload(int &Cancel) override;
};
