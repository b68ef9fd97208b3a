/*
 * Shows the progress of a long operation and notes a request to stop it. The window only holds the
 * controls and the Cancella flag; the code running the work fills the list and bars and has to
 * read the flag.
 */
#include "access/FrmIndexTime.h"

#include "common/MainApi.h"
#include "platform/ui/Screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

FrmIndexTime::FrmIndexTime() : ui::Form(ui::FormKind::Window)
{
    // No caption bar; the window stays above the program while the library works.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint);
    // Blocks input to the program's other windows while Command1 stays usable.
    setWindowModality(Qt::ApplicationModal);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    LblStatus = new QLabel(this);
    LblStatus->setObjectName(QStringLiteral("LblStatus"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // Texts are set here because this form has no Form_Load of its own.
    LblDocumenti = new QLabel(MainApi::Testo(725), this);
    LblDocumenti->setObjectName(QStringLiteral("LblDocumenti"));
    PrgBDocumenti = new QProgressBar(this);
    PrgBDocumenti->setObjectName(QStringLiteral("PrgBDocumenti"));
    Command1 = new QPushButton(MainApi::Testo(25), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);

    auto *colonna = new QVBoxLayout(this);
    colonna->addWidget(List1, 1);
    colonna->addWidget(LblStatus);
    colonna->addWidget(ProgressBar1);
    auto *documenti = new QHBoxLayout;
    documenti->addWidget(LblDocumenti);
    documenti->addWidget(PrgBDocumenti, 1);
    colonna->addLayout(documenti);
    auto *riga = new QHBoxLayout;
    riga->addStretch();
    riga->addWidget(Command1);
    colonna->addLayout(riga);
    resize(ui::toPixels(7200), ui::toPixels(3000));
    connect(Command1, &QPushButton::clicked, this, &FrmIndexTime::Command1_Click);
}

// Only raises the flag: nothing is stopped or closed here. The click arrives only if events are
// processed during the work.
void FrmIndexTime::Command1_Click()
{
    Cancella = true;
}
