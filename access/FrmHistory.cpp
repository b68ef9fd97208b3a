/*
 * Lists the recently opened documents and views or prints the selected one. AttivaForm refills the
 * list, and each row carries in Qt::UserRole the slot number that slotScelto hands to the view and
 * print calls. Both actions hide the window, do their work and then unload it.
 */
#include "access/FrmHistory.h"

#include "access/Generiche.h"
#include "common/MainApi.h"
#include "common/TastiDialogo.h"
#include "platform/ui/Screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

FrmHistory::FrmHistory() : ui::Form(ui::FormKind::Dialog)
{
    auto *pannello = new QFrame(this);
    pannello->setObjectName(QStringLiteral("SSPanel1"));
    pannello->setFrameShape(QFrame::StyledPanel);
    LstHistory = new QListWidget(pannello);
    LstHistory->setObjectName(QStringLiteral("LstHistory"));
    QPalette blu = LstHistory->palette();
    blu.setColor(QPalette::Text, Qt::blue);
    LstHistory->setPalette(blu);
    auto *dentro = new QVBoxLayout(pannello);
    dentro->addWidget(LstHistory);

    auto pulsante = [this](const char *nome) {
        auto *b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        return b;
    };
    CmdVisualizza = pulsante("CmdVisualizza");
    CmdStampa = pulsante("CmdStampa");
    CmdEsci = pulsante("CmdEsci");
    auto *colonna = new QVBoxLayout(this);
    colonna->addWidget(pannello, 1);
    auto *riga = new QHBoxLayout;
    riga->addStretch();
    riga->addWidget(CmdVisualizza);
    riga->addWidget(CmdStampa);
    riga->addWidget(CmdEsci);
    colonna->addLayout(riga);
    resize(ui::toPixels(4695), ui::toPixels(2610));

    connect(CmdVisualizza, &QPushButton::clicked, this, &FrmHistory::CmdVisualizza_Click);
    connect(CmdStampa, &QPushButton::clicked, this, &FrmHistory::CmdStampa_Click);
    connect(CmdEsci, &QPushButton::clicked, this, &FrmHistory::CmdEsci_Click);
    connect(LstHistory, &QListWidget::itemDoubleClicked, this, &FrmHistory::LstHistory_DblClick);
    // Only the view button is given to the key handler; there is no cancel button to pass.
    new TastiDialogo(this, CmdVisualizza, nullptr);
}

void FrmHistory::Form_Load()
{
    setCaption(MainApi::Testo(321));
    CmdVisualizza->setText(MainApi::Testo(113));
    CmdStampa->setText(MainApi::Testo(102));
    CmdEsci->setText(MainApi::Testo(44));
}

// Clears first, so a repeated call does not list the documents twice.
void FrmHistory::AttivaForm()
{
    LstHistory->clear();
    Generiche::GestisciMru(QStringLiteral("V"), 0, LstHistory);
}

int FrmHistory::slotScelto() const
{
    const QListWidgetItem *riga = LstHistory->currentItem();
    // The current row can be unselected in Qt, and a row can be blank; both give -1, which the
    // callers ignore.
    if (!riga || !riga->isSelected() || riga->text().trimmed().isEmpty())
        return -1;
    // A row without this value would read as 0, a valid slot, so whatever fills the list must set
    // it.
    return riga->data(Qt::UserRole).toInt();
}

void FrmHistory::CmdVisualizza_Click()
{
    const int slot = slotScelto();
    if (slot < 0)
        return;
    // The slot is read before hiding; the window is unloaded only after the viewer call returns.
    Hide();
    Generiche::VisualizzaDaHistory(slot);
    Unload();
}

void FrmHistory::CmdStampa_Click()
{
    const int slot = slotScelto();
    if (slot < 0)
        return;
    Hide();
    Generiche::StampaDaHistory(slot);
    Unload();
}

void FrmHistory::LstHistory_DblClick()
{
    // Takes the button's path, so a double click on a blank row does nothing.
    CmdVisualizza_Click();
}

void FrmHistory::CmdEsci_Click()
{
    Unload();
}
