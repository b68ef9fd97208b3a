// frmBigFoot: the plain-text viewer, a child window of the main window; a new instance for each
// file. The caller sets File (also the caption), Provenienza and Tipo, calls OpenFile and shows
// the window. Edits are never saved, so the text box is read-only; printing without a selection
// prints the file from disk. The text box keeps the bytes read and decodes only the lines in view,
// so a printout of tens of megabytes opens in about the time it takes to read.
#pragma once

#include "common/FinestraNumerata.h"
#include "platform/ui/Forms.h"

#include <cstdint>

class QAction;
class VistaTesto;

class frmBigFoot : public ui::Form, public FinestraNumerata
{
    Q_OBJECT
public:
    frmBigFoot();

    // Search flags of OptionSearch.
    static constexpr std::int16_t ParoleIntere = 2;
    static constexpr std::int16_t Maiuscole = 4;

    QString StringaCercata;    // the text last searched for
    std::int32_t Foundpos = 0; // where the next "find next" starts
    QString File;              // the file shown, also the caption
    QString Tipo;              // the file's unit type, empty for logs
    QString Provenienza;       // "PRAXO" for printouts, empty for logs
    std::int16_t OptionSearch = 0;

    VistaTesto *TxtFile = nullptr;
    QAction *MnuFile = nullptr;
    QAction *MnuImposta = nullptr;
    QAction *MnuStampa = nullptr;
    QAction *MnuEsci = nullptr;
    QAction *MnuCerca = nullptr;
    QAction *mnuTrova = nullptr;
    QAction *mnuTrovasucc = nullptr;

    // Loads File into the text box as plain text (nothing when File is empty); a file that cannot
    // be read throws std::runtime_error to the caller.
    void OpenFile();
    // A new viewer on a log or list of the program (no provenance, no unit type), shown not
    // modal in front; a file that cannot be read throws as OpenFile does.
    static frmBigFoot *MostraLog(const QString &file);
    // Shows every form feed of the loaded text as a line break.
    void mettichr13();

    // The text box's find: from character `inizio` to the end, never wrapping, with the flags of
    // OptionSearch. Selects the match and returns its position, -1 when there is none.
    std::int32_t Cerca(const QString &testo, std::int32_t inizio);
    // Find next (F3).
    void mnuTrovasucc_Click();
    void mnuTrova_Click();
    void MnuStampa_Click();
    void MnuImposta_Click();
    void MnuEsci_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int &Cancel) override;
};
