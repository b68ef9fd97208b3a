// frmCriterio: the full-text query wizard. The search dialog loads it, puts its criterion into
// txtCriterio and shows it modal. The user types a word or a phrase (or takes one from the
// index's word list, paged with Page Down and Page Up), says how the words of a phrase must stand
// (in the typed order, near each other, how far apart, how many may be missing) and inserts it;
// between two terms the wizard asks for the operator (and, or, not). Unless the user cancels, the
// wizard hands a criterion that is not blank to the search dialog's first full-text box when it
// closes, and enables the dialog's edit button.
//
// The wizard has its own full-text engine object for the word list; without an index it works on
// with an empty list.
#pragma once

#include "platform/ui/Forms.h"

#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace velmora::fulltext
{
class MotoreFullText;
}

class frmCriterio : public ui::Form
{
    Q_OBJECT
public:
    frmCriterio();
    ~frmCriterio() override;

    // True once the user cancelled (cmdEsci or Esc): nothing is handed over.
    bool Annulla = false;
    // Inserts the phrase box's word or phrase into the criterion, asking for the operator when a
    // term is there already.
    void calcola();

    void Command1_Click();
    void Command2_Click();
    void cmdEsci_Click();
    void cmdAnd_Click();
    void cmdOr_Click();
    void cmdNot_Click();
    void mnuAnd_Click();
    void mnuOr_Click();
    void mnuNot_Click();
    void cmdSorted_Click();
    void cmdProximity_Click();
    void cmdSaltare_Click();
    void txtFrase_Change();
    void txtCriterio_Change();
    void LstWordList_DblClick();

    QGroupBox *Frame1 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *lblCriterio = nullptr, *lblParole1 = nullptr,
           *lblParole2 = nullptr;
    QLineEdit *txtFrase = nullptr, *txtProssimita = nullptr, *txtsaltare = nullptr;
    QCheckBox *cmdSorted = nullptr, *cmdProximity = nullptr, *cmdSaltare = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr, *cmdEsci = nullptr, *cmdAnd = nullptr,
                *cmdOr = nullptr, *cmdNot = nullptr;
    QListWidget *LstWordList = nullptr;
    QPlainTextEdit *txtCriterio = nullptr;
    QMenu *mnuscelta = nullptr;
    QAction *mnuAnd = nullptr, *mnuOr = nullptr, *mnuNot = nullptr;

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int &Cancel) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The operator buttons' rule: `x` replaces a trailing other operator, and is never doubled.
    void operatore(QChar x);
    // Appends `testo` to the criterion and puts the caret at its end.
    void aggiungi(const QString &testo);
    void caretInFondo();
    QString criterio() const;

    std::unique_ptr<velmora::fulltext::MotoreFullText> motore_;
};
