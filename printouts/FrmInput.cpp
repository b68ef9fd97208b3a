/*
 * Takes a code and a description from the user and writes them as one new row of kind 'M'. The
 * constructor builds and wires the widgets, and Form_Load fills in their texts and presets
 * LastCommand to the cancelled answer. CmdOk_Click changes that answer only after the row is
 * committed. Both buttons finish by hiding the form, not unloading it, so LastCommand and the
 * typed texts can still be read afterwards.
 */
#include "printouts/FrmInput.h"

#include "common/Errori.h"
#include "common/MainApi.h"
#include "database/MainDb.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

FrmInput::FrmInput() : ui::Form(ui::FormKind::Dialog)
{
    LblCodice = new QLabel(this);
    LblCodice->setObjectName(QStringLiteral("LblCodice"));
    LblDescrizione = new QLabel(this);
    LblDescrizione->setObjectName(QStringLiteral("LblDescrizione"));
    TxtCodice = new QLineEdit(this);
    TxtCodice->setObjectName(QStringLiteral("TxtCodice"));
    TxtCodice->setMaxLength(16);
    TxtDescrizione = new QPlainTextEdit(this);
    TxtDescrizione->setObjectName(QStringLiteral("TxtDescrizione"));
    // Heights and widths here are given in twips: 900 is 60 pixels at 96 dpi.
    TxtDescrizione->setFixedHeight(ui::toPixels(900));
    // At most 40 characters.
    connect(TxtDescrizione, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = TxtDescrizione->toPlainText();
        // A plain text edit has no length limit of its own, so longer text is cut after the
        // change. setPlainText raises textChanged again, but that second pass finds exactly 40
        // characters and stops: 45 pasted characters become 40 in one extra round.
        if (t.size() > 40)
            TxtDescrizione->setPlainText(t.left(40));
    });
    CmdOk = new QPushButton(this);
    CmdOk->setObjectName(QStringLiteral("CmdOk"));
    CmdAnnulla = new QPushButton(this);
    CmdAnnulla->setObjectName(QStringLiteral("CmdAnnulla"));
    auto *griglia = new QGridLayout(this);
    griglia->addWidget(LblCodice, 0, 0);
    griglia->addWidget(TxtCodice, 0, 1);
    griglia->addWidget(LblDescrizione, 1, 0, Qt::AlignTop);
    griglia->addWidget(TxtDescrizione, 1, 1);
    auto *riga = new QHBoxLayout;
    riga->addStretch();
    riga->addWidget(CmdOk);
    riga->addWidget(CmdAnnulla);
    griglia->addLayout(riga, 2, 0, 1, 2);
    setMinimumWidth(ui::toPixels(5000));

    connect(CmdOk, &QPushButton::clicked, this, &FrmInput::CmdOk_Click);
    connect(CmdAnnulla, &QPushButton::clicked, this, &FrmInput::CmdAnnulla_Click);
}

void FrmInput::Form_Load()
{
    // Until an insert succeeds the answer reads as cancelled, so the OK value always means that a
    // row was committed.
    LastCommand = QStringLiteral("ANNULLA");
    setCaption(MainApi::Testo(380));
    LblCodice->setText(MainApi::Testo(214));
    LblDescrizione->setText(MainApi::Testo(239));
    CmdOk->setText(MainApi::Testo(74));
    CmdAnnulla->setText(MainApi::Testo(25));
}

void FrmInput::CmdOk_Click()
{
    try {
        // The transaction lives inside the try block, so on an exception it is destroyed before
        // the handler runs and is not held while the message box waits for the user.
        db::Transaction t(MainDb::SpazioLavoro);
        // The values are bound to the placeholders in order, code then description, so quotes in
        // the typed text cannot alter the statement.
        MainDb::DbArchivio.Execute(
            QStringLiteral("INSERT INTO Tnomi (cdprop, tipo, descrizione) VALUES (?, 'M', ?)"),
            {TxtCodice->text(), TxtDescrizione->toPlainText()}, db::dbFailOnError);
        t.commit();
    } catch (const std::exception &e) {
        Errori::Mostra(e, QString(), ui::vbOKOnly);
        // Returning here skips both the OK answer and Hide, which leaves the typed texts in place
        // to be corrected.
        return;
    }
    LastCommand = QStringLiteral("OK");
    Hide();
}

void FrmInput::CmdAnnulla_Click()
{
    LastCommand = QStringLiteral("ANNULLA");
    Hide();
}
