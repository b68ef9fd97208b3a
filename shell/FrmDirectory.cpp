/*
 * Lets the user type a directory name under a starting path shown read-only. Form_Load sets
 * LastCommand to ANNULLA and CmdOk_Click alone changes it to OK; both buttons then hide the form,
 * so the caller can still read the boxes. As the value is set back only on load, the caller must
 * unload the form before asking again.
 */
#include "shell/FrmDirectory.h"

#include "common/MainApi.h"
#include "common/TastiDialogo.h"
#include "platform/ui/Screen.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

FrmDirectory::FrmDirectory() : ui::Form(ui::FormKind::Dialog)
{
    using ui::toPixels;
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The geometry below is fixed, so the font is set too instead of following the system's.
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(8.25);
    setFont(arial);
    QFont grassetto = arial;
    grassetto.setBold(true);

    // Children of the panel are placed from its corner, the two buttons from the form's.
    auto *pannello = new QFrame(this);
    pannello->setObjectName(QStringLiteral("SSPanel1"));
    pannello->setFrameShape(QFrame::StyledPanel);
    pannello->setGeometry(0, 0, toPixels(5115), toPixels(1275));
    LblPercorso = new QLabel(pannello);
    LblPercorso->setObjectName(QStringLiteral("LblPercorso"));
    LblPercorso->setFont(grassetto);
    LblPercorso->setGeometry(toPixels(120), toPixels(120), toPixels(4785), toPixels(225));
    TxtPathIni = new QLineEdit(pannello);
    TxtPathIni->setObjectName(QStringLiteral("TxtPathIni"));
    TxtPathIni->setReadOnly(true);
    TxtPathIni->setGeometry(toPixels(90), toPixels(390), toPixels(4785), toPixels(315));
    TxtPercorso = new QLineEdit(pannello);
    TxtPercorso->setObjectName(QStringLiteral("TxtPercorso"));
    TxtPercorso->setGeometry(toPixels(90), toPixels(840), toPixels(4785), toPixels(315));
    QPalette blu = TxtPercorso->palette();
    blu.setColor(QPalette::Text, Qt::blue);
    TxtPercorso->setPalette(blu);

    CmdAnnulla = new QPushButton(this);
    CmdAnnulla->setObjectName(QStringLiteral("CmdAnnulla"));
    CmdAnnulla->setFont(grassetto);
    CmdAnnulla->setGeometry(toPixels(2970), toPixels(1290), toPixels(1065), toPixels(405));
    CmdOk = new QPushButton(this);
    CmdOk->setObjectName(QStringLiteral("CmdOk"));
    CmdOk->setFont(grassetto);
    CmdOk->setGeometry(toPixels(4050), toPixels(1290), toPixels(1065), toPixels(405));
    // No layout moves the controls, so the size is fixed. It just holds them: the buttons end at
    // 1290 + 405 = 1695 down and CmdOk at 4050 + 1065 = 5115 across.
    setFixedSize(toPixels(5130), toPixels(1695));

    connect(CmdOk, &QPushButton::clicked, this, &FrmDirectory::CmdOk_Click);
    connect(CmdAnnulla, &QPushButton::clicked, this, &FrmDirectory::CmdAnnulla_Click);
    new TastiDialogo(this, CmdOk, nullptr);
}

void FrmDirectory::Form_Load()
{
    setCaption(MainApi::Testo(439));
    CmdAnnulla->setText(MainApi::Testo(44));
    CmdOk->setText(MainApi::Testo(74));
    LblPercorso->setText(MainApi::Testo(467));
    LastCommand = QStringLiteral("ANNULLA");
}

void FrmDirectory::CmdOk_Click()
{
    LastCommand = QStringLiteral("OK");
    Hide();
}

// Leaves LastCommand at the ANNULLA of Form_Load, as does closing by the title bar.
void FrmDirectory::CmdAnnulla_Click()
{
    Hide();
}
