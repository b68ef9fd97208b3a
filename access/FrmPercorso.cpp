/*
 * Two dialogs for a document whose file is not where the archive says: FrmPercorso lets the user
 * browse for the file, FrmCambioDev compares the stored unit with the one examined now. Neither
 * changes the archive itself. Each leaves its answer in LastCommand and hides instead of
 * unloading, so the caller can still read the answer and the fields before closing it.
 */
#include "access/FrmPercorso.h"
#include "access/Controllo.h"
#include "access/FrmCambioDev.h"
#include "access/MainApi.h"

#include "common/MainApi.h"
#include "common/Percorsi.h"
#include "common/TastiDialogo.h"
#include "platform/system/Volumes.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using accesso::controllo;

namespace
{

// A framed label for a value, with text the user can select and copy. The minimum width keeps an
// empty value visible as a box.
QLabel *valore(QWidget *padre, const QString &nome)
{
    auto *l = controllo<QLabel>(padre, nome);
    l->setFrameShape(QFrame::StyledPanel);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setMinimumWidth(ui::toPixels(2400));
    return l;
}

} // namespace

// --- FrmPercorso ---

FrmPercorso::FrmPercorso() : ui::Form(ui::FormKind::Dialog)
{
    // A read-only line edit in spite of its name, so a long document name can be scrolled.
    LblDocumento = controllo<QLineEdit>(this, QStringLiteral("LblDocumento"));
    LblDocumento->setReadOnly(true);
    LblWarning = controllo<QLabel>(this, QStringLiteral("LblWarning"));
    LblWarning->setWordWrap(true);
    LblWarning->setMinimumHeight(ui::toPixels(900));
    LblWarning->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LblUnita = controllo<QLabel>(this, QStringLiteral("LblUnita"));
    LblDsUnita = valore(this, QStringLiteral("LblDsUnita"));
    Label2 = controllo<QLabel>(this, QStringLiteral("Label2"));
    LblDescrizione = valore(this, QStringLiteral("LblDescrizione"));
    LblLabel = controllo<QLabel>(this, QStringLiteral("LblLabel"));
    LblDsLabel = valore(this, QStringLiteral("LblDsLabel"));
    LblTipoDrv = controllo<QLabel>(this, QStringLiteral("LblTipoDrv"));
    LblDsTipoDrv = valore(this, QStringLiteral("LblDsTipoDrv"));
    CmdSfoglia = controllo<QPushButton>(this, QStringLiteral("CmdSfoglia"));
    CmdOk = controllo<QPushButton>(this, QStringLiteral("CmdOk"));
    CmdAnnulla = controllo<QPushButton>(this, QStringLiteral("CmdAnnulla"));

    auto *colonna = new QVBoxLayout(this);
    colonna->addWidget(LblDocumento);
    colonna->addWidget(LblWarning);
    auto *dati = new QFormLayout;
    dati->addRow(LblUnita, LblDsUnita);
    dati->addRow(Label2, LblDescrizione);
    dati->addRow(LblLabel, LblDsLabel);
    dati->addRow(LblTipoDrv, LblDsTipoDrv);
    colonna->addLayout(dati);
    auto *riga = new QHBoxLayout;
    riga->addWidget(CmdSfoglia);
    riga->addStretch();
    riga->addWidget(CmdOk);
    riga->addWidget(CmdAnnulla);
    colonna->addLayout(riga);
    setMinimumWidth(ui::toPixels(6600));

    connect(CmdSfoglia, &QPushButton::clicked, this, &FrmPercorso::CmdSfoglia_Click);
    connect(CmdOk, &QPushButton::clicked, this, &FrmPercorso::CmdOk_Click);
    connect(CmdAnnulla, &QPushButton::clicked, this, &FrmPercorso::CmdAnnulla_Click);
    CmdOk->setDefault(true);
    new TastiDialogo(this, CmdOk, CmdAnnulla);
}

void FrmPercorso::Form_Load()
{
    // Set before the user can act, so closing the window without a button reads as cancel.
    LastCommand = QStringLiteral("ANNULLA");
    setCaption(MainApi::Testo(129));
    LblUnita->setText(MainApi::Testo(610));
    Label2->setText(MainApi::Testo(236));
    LblLabel->setText(MainApi::Testo(399));
    LblTipoDrv->setText(MainApi::Testo(592));
    CmdSfoglia->setText(MainApi::Testo(100));
    CmdOk->setText(MainApi::Testo(74));
    CmdAnnulla->setText(MainApi::Testo(25));
    // OK stays disabled until a browse has produced a file that passes the check.
    CmdOk->setEnabled(false);
}

void FrmPercorso::CmdSfoglia_Click()
{
    // The browse opens in the folder where the file was; a cancelled browse examines the name
    // the dialog still holds.
    const int barra = Path.lastIndexOf(QLatin1Char('/'));
    // Keeps the folder with its final slash: for \"dir/sub/a.txt\" the last slash is at 7 and the
    // first 8 characters give \"dir/sub/\". With no slash the index is -1 and the folder is empty.
    const QString cartella = Path.left(barra + 1);
    // A cancelled browse raises no error, so the code after ShowOpen runs in that case too, with
    // the name preset on the next line.
    Cmdfile.CancelError = false;
    Cmdfile.FileName = Path;
    // The unit comes from the label's text, so the caller must have filled that and Path before
    // the user browses.
    Cmdfile.InitDir = velmora::system::joinUnitPath(LblDsUnita->text().trimmed(), cartella);
    Cmdfile.Flags = ui::cdlOFNHideReadOnly;
    Cmdfile.ShowOpen();
    // A name with a line break or another control character is never stored as the document's
    // place; OK then takes nothing from an earlier browse either.
    if (Generiche::CaratteriDiControllo(Cmdfile.FileName)) {
        CmdOk->setEnabled(false);
        // The refused name is shown through PercorsoVisibile and not as it is, since it contains
        // control characters.
        ui::MsgBox(MainApi::Testo(765) + QStringLiteral("\r\n") +
                       Generiche::PercorsoVisibile(Cmdfile.FileName),
                   ui::vbOKOnly, ui::ProductName);
        return;
    }
    MainApi::LeggiInfoUnita(Cmdfile.FileName, false);
    // 0 is the result that accepts the file, and this is the only place that enables OK.
    if (MainApi::ControllaFile(Cmdfile.FileName, false) == 0)
        CmdOk->setEnabled(true);
    else
        ui::MsgBox(MainApi::Testo(172), ui::vbOKOnly, ui::ProductName);
}

void FrmPercorso::CmdOk_Click()
{
    // The chosen name stays in Cmdfile.FileName for the caller; nothing is copied or stored here.
    LastCommand = QStringLiteral("OK");
    Hide();
}

void FrmPercorso::CmdAnnulla_Click()
{
    LastCommand = QStringLiteral("ANNULLA");
    Hide();
}

// --- FrmCambioDev ---

FrmCambioDev::FrmCambioDev() : ui::Form(ui::FormKind::Dialog)
{
    SSFrame2 = controllo<QGroupBox>(this, QStringLiteral("SSFrame2"));
    SSFrame1 = controllo<QGroupBox>(this, QStringLiteral("SSFrame1"));
    auto *riquadri = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        // Index 0 goes with SSFrame2 and index 1 with SSFrame1, the reverse of what the numbers
        // suggest. Since the frames are added in loop order, the stored unit stands on the left.
        QGroupBox *riquadro = i == 0 ? SSFrame2 : SSFrame1;
        auto nome = [i](const char *base) {
            // Gives the two sets of labels distinct object names: \"LblUnita\" with i = 1 becomes
            // \"LblUnita(1)\".
            return QStringLiteral("%1(%2)").arg(QLatin1String(base)).arg(i);
        };
        LblUnita[i] = controllo<QLabel>(riquadro, nome("LblUnita"));
        LblDsUnita[i] = valore(riquadro, nome("LblDsUnita"));
        LblLabel[i] = controllo<QLabel>(riquadro, nome("LblLabel"));
        LblDsLabel[i] = valore(riquadro, nome("LblDsLabel"));
        LblTipoDrv[i] = controllo<QLabel>(riquadro, nome("LblTipoDrv"));
        LblDsTipoDrv[i] = valore(riquadro, nome("LblDsTipoDrv"));
        auto *dati = new QFormLayout(riquadro);
        dati->addRow(LblUnita[i], LblDsUnita[i]);
        dati->addRow(LblLabel[i], LblDsLabel[i]);
        dati->addRow(LblTipoDrv[i], LblDsTipoDrv[i]);
        riquadri->addWidget(riquadro);
    }
    Label1 = controllo<QLabel>(this, QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    CmdOk = controllo<QPushButton>(this, QStringLiteral("CmdOk"));
    CmdAnnulla = controllo<QPushButton>(this, QStringLiteral("CmdAnnulla"));
    auto *colonna = new QVBoxLayout(this);
    colonna->addLayout(riquadri);
    colonna->addWidget(Label1);
    auto *riga = new QHBoxLayout;
    riga->addStretch();
    riga->addWidget(CmdOk);
    riga->addWidget(CmdAnnulla);
    colonna->addLayout(riga);

    connect(CmdOk, &QPushButton::clicked, this, &FrmCambioDev::CmdOk_Click);
    connect(CmdAnnulla, &QPushButton::clicked, this, &FrmCambioDev::CmdAnnulla_Click);
    // Unlike in FrmPercorso, OK is available from the start, so Enter accepts the move at once.
    CmdOk->setDefault(true);
    new TastiDialogo(this, CmdOk, CmdAnnulla);
}

void FrmCambioDev::Form_Load()
{
    // The same rule as in FrmPercorso: without a click on OK the answer is cancel.
    LastCommand = QStringLiteral("ANNULLA");
    setCaption(MainApi::Testo(193));
    SSFrame2->setTitle(MainApi::Testo(616));
    SSFrame1->setTitle(MainApi::Testo(441));
    // Both columns get the same captions; only the frame titles tell the stored unit from the
    // present one. The values beside them are not filled here.
    for (int i = 0; i < 2; ++i) {
        LblUnita[i]->setText(MainApi::Testo(601));
        LblLabel[i]->setText(MainApi::Testo(398));
        LblTipoDrv[i]->setText(MainApi::Testo(585));
    }
    Label1->setText(MainApi::Testo(296));
    CmdOk->setText(MainApi::Testo(74));
    CmdAnnulla->setText(MainApi::Testo(25));
}

void FrmCambioDev::CmdOk_Click()
{
    // Records consent only. Moving the unit is left to the caller, which must test for \"OK\".
    LastCommand = QStringLiteral("OK");
    Hide();
}

void FrmCambioDev::CmdAnnulla_Click()
{
    // Set again and not left to Form_Load, so a cancel after an earlier OK on the same object does
    // not keep the old answer.
    LastCommand = QStringLiteral("ANNULLA");
    Hide();
}
