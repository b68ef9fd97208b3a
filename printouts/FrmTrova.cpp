/*
 * Runs a text search in the viewer that is active in the main window. The dialog keeps no search
 * state of its own: the text sought, the option bits and the position reached are all written to
 * the viewer. Each click looks the viewer up again through viewerAttivo, so one dialog can serve
 * several viewers in turn. A search hides the dialog with its contents kept, while
 * CmdAnnulla_Click unloads it.
 */
#include "printouts/FrmTrova.h"

#include "common/MainApi.h"
#include "common/TastiDialogo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"
#include "printouts/frmBigFoot.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FrmTrova::FrmTrova() : ui::Form(ui::FormKind::Dialog)
{
    auto *pannello = new QFrame(this);
    pannello->setObjectName(QStringLiteral("SSPanel1"));
    pannello->setFrameShape(QFrame::StyledPanel);
    LblTrova = new QLabel(pannello);
    LblTrova->setObjectName(QStringLiteral("LblTrova"));
    LblTrova->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TxtTrova = new QLineEdit(pannello);
    TxtTrova->setObjectName(QStringLiteral("TxtTrova"));
    QPalette blu = TxtTrova->palette();
    // The palette is a copy, so the colour takes effect only once it is set back on the box.
    blu.setColor(QPalette::Text, Qt::blue);
    TxtTrova->setPalette(blu);
    chkMaiusc = new QCheckBox(pannello);
    chkMaiusc->setObjectName(QStringLiteral("chkMaiusc"));
    chkParolIntere = new QCheckBox(pannello);
    chkParolIntere->setObjectName(QStringLiteral("chkParolIntere"));
    auto *griglia = new QGridLayout(pannello);
    griglia->addWidget(LblTrova, 0, 0);
    griglia->addWidget(TxtTrova, 0, 1);
    griglia->addWidget(chkMaiusc, 1, 0, 1, 2);
    griglia->addWidget(chkParolIntere, 2, 0, 1, 2);

    CmdTrovaSuccessivo = new QPushButton(this);
    CmdTrovaSuccessivo->setObjectName(QStringLiteral("CmdTrovaSuccessivo"));
    CmdAnnulla = new QPushButton(this);
    CmdAnnulla->setObjectName(QStringLiteral("CmdAnnulla"));
    QFont grassetto = font();
    grassetto.setBold(true);
    for (QWidget *w : std::initializer_list<QWidget *>{
             LblTrova, TxtTrova, chkMaiusc, chkParolIntere, CmdTrovaSuccessivo, CmdAnnulla})
        w->setFont(grassetto);
    auto *colonna = new QVBoxLayout(this);
    colonna->addWidget(pannello);
    auto *riga = new QHBoxLayout;
    riga->addStretch();
    riga->addWidget(CmdTrovaSuccessivo);
    riga->addWidget(CmdAnnulla);
    colonna->addLayout(riga);
    setMinimumSize(ui::toPixels(4695), ui::toPixels(1785));

    connect(CmdTrovaSuccessivo, &QPushButton::clicked, this, &FrmTrova::CmdTrovaSuccessivo_Click);
    connect(CmdAnnulla, &QPushButton::clicked, this, &FrmTrova::CmdAnnulla_Click);
    // The clicked signal is raised by the user's clicks and not by setChecked, so setting a box
    // from code does not touch the viewer's options.
    connect(chkMaiusc, &QCheckBox::clicked, this, &FrmTrova::chkMaiusc_Click);
    connect(chkParolIntere, &QCheckBox::clicked, this, &FrmTrova::chkParolIntere_Click);
    new TastiDialogo(this, CmdTrovaSuccessivo, nullptr);
}

void FrmTrova::Form_Load()
{
    setCaption(MainApi::Testo(598));
    LblTrova->setText(MainApi::Testo(600));
    chkMaiusc->setText(MainApi::Testo(66));
    chkParolIntere->setText(MainApi::Testo(78));
    CmdTrovaSuccessivo->setText(MainApi::Testo(108));
    CmdAnnulla->setText(MainApi::Testo(44));
    // The box starts with one space, not empty, so it passes the empty check in
    // CmdTrovaSuccessivo_Click: pressing the button at once searches for a space.
    TxtTrova->setText(QStringLiteral(" "));
}

frmBigFoot *FrmTrova::viewerAttivo()
{
    ui::MdiForm *principale = ui::Forms::mainForm();
    // The cast yields null both when no child is active and when the active one is another kind of
    // form, so callers have a single case to test.
    return principale ? dynamic_cast<frmBigFoot *>(principale->ActiveForm()) : nullptr;
}

void FrmTrova::CmdTrovaSuccessivo_Click()
{
    frmBigFoot *viewer = viewerAttivo();
    // With no viewer or no text the dialog stays open and the viewer's last search is left
    // unchanged.
    if (!viewer || TxtTrova->text().isEmpty())
        return;
    viewer->StringaCercata = TxtTrova->text();
    // The search is given 0, not the viewer's Foundpos, so an earlier result has no influence on
    // this one.
    const std::int32_t p = viewer->Cerca(viewer->StringaCercata, 0);
    // Only a negative result means not found; 0 is a match at the very start of the text.
    if (p < 0) {
        ui::MsgBox(MainApi::Testo(457), ui::vbExclamation, ui::ProductName);
        viewer->Foundpos = 0;
    } else {
        // Foundpos is left just past the match: a four-letter word found at 10 gives 14. After a
        // failed search it goes back to 0.
        viewer->Foundpos = p + std::int32_t(viewer->StringaCercata.size());
    }
    // Reached whether or not the text was found. Hiding keeps the text and the check boxes,
    // whereas an unload would make the next load run Form_Load again.
    Hide();
}

void FrmTrova::CmdAnnulla_Click()
{
    Unload();
}

// Sets or clears one bit of the viewer's options and leaves the others as they are: with options 1
// and flag 2, checking gives 3 and unchecking gives 1 again. Without an active viewer the box
// changes but no option does.
void FrmTrova::impostaFlag(QCheckBox *casella, int flag)
{
    if (frmBigFoot *viewer = viewerAttivo()) {
        // The bitwise operators work in int, hence the cast back to the 16-bit field.
        if (casella->isChecked())
            viewer->OptionSearch = std::int16_t(viewer->OptionSearch | flag);
        else
            viewer->OptionSearch = std::int16_t(viewer->OptionSearch & ~flag);
    }
}

void FrmTrova::chkMaiusc_Click()
{
    impostaFlag(chkMaiusc, frmBigFoot::Maiuscole);
}

void FrmTrova::chkParolIntere_Click()
{
    impostaFlag(chkParolIntere, frmBigFoot::ParoleIntere);
}
