// The viewer's own texts, by their resource ids. They are Italian; a translation file VSLANG.DLL in
// the program folder, when present, gives them in another language (CVistoroApp::InitInstance).
#pragma once

#include <QString>

namespace vistoro
{

enum Testo {
    IDS_OLE_INIT_FAILED = 100,
    IDR_MAINFRAME = 128,
    IDS_NON_TROVATO = 130,
    IDS_DALLA_PRIMA = 131,
    IDS_DALL_ULTIMA = 132,
    IDS_DALL_INIZIO = 133,
    IDS_DALLA_FINE = 134,
    IDS_NESSUNA_ANNOTAZIONE = 135,
    IDS_ATTENZIONE = 136,
    AFX_IDS_APP_TITLE = 57344,
    AFX_IDS_IDLEMESSAGE = 57345,
    ID_INDICATOR_CAPS = 59137,
    ID_INDICATOR_NUM = 59138,
    ID_INDICATOR_SCRL = 59139,
};

// A text of the string table (the status prompt and tooltip of a command are its id's text, split
// at "\n"). Empty for an unknown id.
QString testo(int id);

// The command ids of the menus, the toolbar and the accelerators.
enum Comando {
    ID_EDIT_SELECT_ALL = 32772,
    ID_EDIT_FIND = 32773,
    ID_EDIT_FIND_NEXT = 32774,
    ID_NEXT_ANNOTATION = 32776,
    ID_PREV_ANNOTATION = 32777,
    ID_CLEAR_ANNOTATIONS = 32781,
    ID_WINDOW_ONTOP = 32782,
    ID_WINDOW_CLOSE_ALL = 32786,
    ID_HELP_ADVANCED = 32787,
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_FILE_MRU_FILE1 = 57616,
    ID_EDIT_COPY = 57634,
    ID_WINDOW_ARRANGE = 57649,
    ID_WINDOW_CASCADE = 57650,
    ID_WINDOW_TILE_HORZ = 57651,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
};

// The name of a command as its action's objectName ("ID_EDIT_FIND").
QString nomeComando(int id);

} // namespace vistoro
