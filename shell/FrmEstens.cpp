/*
 * Takes an extension and a description and appends them as one entry to CmbExt of the loaded
 * settings form. The entry lives in that list alone until the settings are confirmed, so
 * cancelling them drops it. The dialog stays open after an addition, with empty boxes, for the
 * next one.
 */
#include "shell/FrmEstens.h"

#include "common/MainApi.h"
#include "platform/ui/Dialogs.h"
#include "shell/FrmImpostazioni.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

FrmEstens::FrmEstens() : ui::Form(ui::FormKind::Dialog)
{
    auto *g = new QGridLayout(this);
    // Label and box are taken by reference to pointer, so the call fills the form's members.
    auto riga = [&](QLabel *&l, const char *nl, QLineEdit *&t, const char *nt, int max, int r) {
        l = new QLabel(this);
        l->setObjectName(QLatin1String(nl));
        t = new QLineEdit(this);
        t->setObjectName(QLatin1String(nt));
        t->setMaxLength(max);
        t->setStyleSheet(QStringLiteral("color: blue"));
        g->addWidget(l, r, 0);
        g->addWidget(t, r, 1);
    };
    riga(Label1, "Label1", TxtEstensione, "TxtEstensione", 3, 0);
    riga(Label2, "Label2", TxtDesEstensione, "TxtDesEstensione", 20, 1);
    CmdOk = new QPushButton(this);
    CmdOk->setObjectName(QStringLiteral("CmdOk"));
    CmdOk->setDefault(true);
    CmdEsci = new QPushButton(this);
    CmdEsci->setObjectName(QStringLiteral("CmdEsci"));
    g->addWidget(CmdOk, 0, 2);
    g->addWidget(CmdEsci, 1, 2);
    connect(CmdOk, &QPushButton::clicked, this, &FrmEstens::CmdOk_Click);
    connect(CmdEsci, &QPushButton::clicked, this, &FrmEstens::CmdEsci_Click);
}

void FrmEstens::Form_Load()
{
    setCaption(MainApi::Testo(342));
    Label1->setText(MainApi::Testo(278));
    Label2->setText(MainApi::Testo(239));
    CmdOk->setText(MainApi::Testo(74));
    CmdEsci->setText(MainApi::Testo(44));
}

void FrmEstens::CmdOk_Click()
{
    const QString estensione = TxtEstensione->text();
    const QString descrizione = TxtDesEstensione->text();
    auto *impostazioni = ui::Forms::loadedInstance<FrmImpostazioni>();
    // An incomplete entry is ignored without a message; so is the click when the settings form is
    // not loaded.
    if (!impostazioni || estensione.trimmed().isEmpty() || descrizione.trimmed().isEmpty() ||
        estensione.size() != 3)
        return;
    QComboBox *elenco = impostazioni->CmbExt;
    for (int i = 0; i < elenco->count(); ++i) {
        // Entries begin with the extension, so "dwg" is refused while "dwg,Disegno" is listed, but
        // "DWG" counts as another type.
        if (elenco->itemText(i).startsWith(estensione, Qt::CaseSensitive)) {
            ui::MsgBox(MainApi::Testo(392), ui::vbOKOnly, ui::ProductName);
            return;
        }
    }
    // The settings form cuts the entry by position: three characters, the comma, then the
    // description.
    elenco->addItem(estensione + QLatin1Char(',') + descrizione);
    TxtEstensione->clear();
    TxtDesEstensione->clear();
}

void FrmEstens::CmdEsci_Click()
{
    Unload();
}
