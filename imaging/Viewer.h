// Viewer: the image window, a child window of the main window, one per opened image. The image
// windows' own issue fills it (image, zoom, tools, menus); for now it registers itself, takes
// part in the menu state and steps its page number.
#pragma once

#include "common/Comandi.h"
#include "common/FinestraNumerata.h"
#include "common/FinestraSegnaposto.h"
#include "common/Menu.h"

#include <cstdint>

class Viewer : public FinestraSegnaposto,
               public FinestraNumerata,
               public StatoMenu,
               public ComandiPagina
{
    Q_OBJECT
public:
    Viewer();

    // Which view-menu entry carries the check mark.
    bool ViewNormal = true;
    bool ViewZoom = false;
    bool ViewFit = false;
    bool ViewStretch = false;
    bool ViewSnap = false;
    std::int16_t ButtonKeyLf = 0;      // palette button last chosen
    std::int16_t ViewFactor = 1;       // pen width 1 to 99
    std::uint32_t CrcColor = 0;        // pen and text colour (0x00BBGGRR)
    std::uint32_t BrcColor = 0xFFFFFF; // background colour
    std::int16_t MultiPage = 1;        // pages of the file
    std::int16_t CurPagina = 1;        // page shown
    QString Filename;                  // the file shown, empty for an image without a file

    // One page forward (back), never past the last page (below page 1): the caption and the main
    // window's page box follow.
    void AvanzaPagina() override;
    void IndietraPagina() override;
    // Shows page `Pagina`, clamped to 1..MultiPage and written back.
    void VaiAPagina(long &Pagina) override;

    // "D" hides the image menu and the page controls; "A" or "V" sets the view check marks from
    // the window, shows the image menu, brings the tool palette in line when it is open and shows
    // the page controls for a file of more than one page. PopUpDue is hidden.
    void ImpostaMenu(FinestraPrincipale &principale, const QString &Modo) override;

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int &Cancel) override;

private:
    void mostraPagina();
};
