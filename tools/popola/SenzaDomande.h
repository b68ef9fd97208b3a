// An interaction for a run that nobody watches (make-archive, the benchmarks): no dialog is
// shown; each message and question is printed on stderr, a message box gets the one answer the
// run chose, an input box is cancelled, every other dialog returns as cancelled and a modal form
// returns at once.
#pragma once

#include "platform/ui/Interaction.h"

namespace popola
{

class SenzaDomande : public ui::Interaction
{
public:
    // `risposta`: what every message box answers (ui::vbNo, ui::vbCancel ...); `aCapo`: each
    // printed line starts on a new line (after a progress line rewritten in place).
    explicit SenzaDomande(int risposta, bool aCapo = false) : risposta_(risposta), aCapo_(aCapo) {}

    int messageBox(const ui::MsgBoxRequest &r) override;
    std::optional<QString> inputBox(const ui::InputBoxRequest &r) override;
    ui::FileDialogAnswer fileDialog(const ui::FileDialogRequest &) override { return {}; }
    ui::PrinterAnswer printerDialog(const ui::PrinterRequest &) override { return {}; }
    ui::ColorAnswer colorDialog(const ui::ColorRequest &) override { return {}; }
    ui::FontAnswer fontDialog(const ui::FontRequest &) override { return {}; }
    void help(const ui::HelpRequest &) override {}
    QString browseForFolder(const ui::FolderRequest &) override { return {}; }
    void showModal(ui::FormBase &) override {}
    QVariant custom(const ui::CustomRequest &) override { return {}; }

private:
    int risposta_;
    bool aCapo_;
};

} // namespace popola
