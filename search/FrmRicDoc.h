// FrmRicDoc: the search dialog. Loaded hidden when an archive is opened and kept loaded; its
// controls and search come with the document search.
#pragma once

#include "platform/ui/Forms.h"

class FrmRicDoc : public ui::Form
{
    Q_OBJECT
public:
    FrmRicDoc();

    // What the search engine asks of the dialog: show "search within the result" once a
    // search has shown results, and show the dialog again, modal, when a search found nothing.
    void MostraSubRicerca(bool Visibile);
    void MostraDiNuovo();
};
