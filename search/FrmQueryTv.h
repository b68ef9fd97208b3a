// FrmQueryTv: the result tree, a child window of the main window, one per result. The result
// tree's own issue fills it; until then it shows its caption only.
#pragma once

#include "common/FinestraSegnaposto.h"

#include <cstdint>

class FrmQueryTv : public FinestraSegnaposto
{
    Q_OBJECT
public:
    FrmQueryTv() : FinestraSegnaposto(ui::FormKind::MdiChild) {}

    QString numero;          // the result's number ("" for the pre-mastering list)
    QString temp;            // the result table shown ("Temp<n>", or "EXPORT")
    std::int32_t TotRec = 0; // the number of documents shown
    QString Annotazione;     // the full-text criterion of the search that made it

    // Builds the tree from temp and closes the wait box.
    void AttivaForm();

protected:
    void Form_Unload(int &Cancel) override;
};
