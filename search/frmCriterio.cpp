/*
 * Builds a full-text query as plain text in txtCriterio, term by term. The constructor makes and
 * connects the widgets, Form_Load opens the word list and sets the captions, and Form_Unload hands
 * the text over and releases the engine. The text is the only record of the query: calcola and
 * operatore look at its last character to decide whether an operator is due. The option boxes
 * drive one another through their toggled signals, and the event filter gives Enter, Tab and Esc
 * their meaning.
 */
#include "search/frmCriterio.h"

#include "common/MainApi.h"
#include "common/VbNumbers.h"
#include "database/MainDb.h"
#include "platform/fulltext/MotoreFullText.h"
#include "platform/ui/Screen.h"
#include "search/FrmRicDoc.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

QString testo(int id)
{
    return MainApi::Testo(id);
}

// Makes a child of `genitore`, which owns and deletes it, so the form's widget pointers need no
// cleanup of their own.
template <class T> T *crea(QWidget *genitore, const char *nome)
{
    auto *w = new T(genitore);
    w->setObjectName(QLatin1String(nome));
    return w;
}

// Looks at the very last character, so callers pass trimmed text: "casa &" gives true, "casa & "
// and the empty string give false.
bool finisceConOperatore(const QString &t)
{
    return t.endsWith(QLatin1Char('&')) || t.endsWith(QLatin1Char('|')) ||
           t.endsWith(QLatin1Char('^'));
}

} // namespace

frmCriterio::frmCriterio() : ui::Form(ui::FormKind::Dialog)
{
    setObjectName(QStringLiteral("frmCriterio"));
    setCaption(QStringLiteral("Full-Text Wizard"));
    QPalette blu = palette();
    blu.setColor(QPalette::Text, Qt::blue);

    Frame1 = crea<QGroupBox>(this, "Frame1");
    Label1 = crea<QLabel>(Frame1, "Label1");
    txtFrase = crea<QLineEdit>(Frame1, "txtFrase");
    txtFrase->setMaxLength(100);
    txtFrase->setPalette(blu);
    Label1->setBuddy(txtFrase);
    cmdSorted = crea<QCheckBox>(Frame1, "cmdSorted");
    cmdProximity = crea<QCheckBox>(Frame1, "cmdProximity");
    cmdSaltare = crea<QCheckBox>(Frame1, "cmdSaltare");
    // The distance and the skip take two digits.
    auto *cifre =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), this);
    txtProssimita = crea<QLineEdit>(Frame1, "txtProssimita");
    txtsaltare = crea<QLineEdit>(Frame1, "txtsaltare");
    lblParole1 = crea<QLabel>(Frame1, "lblParole1");
    lblParole2 = crea<QLabel>(Frame1, "lblParole2");
    for (QLineEdit *numero : {txtProssimita, txtsaltare}) {
        numero->setMaxLength(2);
        numero->setValidator(cifre);
        numero->setFixedWidth(ui::toPixels(420));
    }
    Command1 = crea<QPushButton>(Frame1, "Command1");
    Label2 = crea<QLabel>(Frame1, "Label2");
    LstWordList = crea<QListWidget>(Frame1, "LstWordList");
    Label2->setBuddy(LstWordList);

    // Columns 0 to 2 hold the phrase and its options; column 3 holds the word list, which spans
    // rows 1 to 5 beside them.
    auto *frase = new QGridLayout(Frame1);
    frase->addWidget(Label1, 0, 0, 1, 3);
    frase->addWidget(txtFrase, 1, 0, 1, 3);
    frase->addWidget(cmdSorted, 2, 0, 1, 3);
    frase->addWidget(cmdProximity, 3, 0);
    frase->addWidget(txtProssimita, 3, 1);
    frase->addWidget(lblParole1, 3, 2);
    frase->addWidget(cmdSaltare, 4, 0);
    frase->addWidget(txtsaltare, 4, 1);
    frase->addWidget(lblParole2, 4, 2);
    frase->addWidget(Command1, 5, 0, 1, 3, Qt::AlignLeft);
    frase->addWidget(Label2, 0, 3);
    frase->addWidget(LstWordList, 1, 3, 5, 1);
    frase->setColumnStretch(2, 1);
    frase->setColumnStretch(3, 1);

    lblCriterio = crea<QLabel>(this, "lblCriterio");
    txtCriterio = crea<QPlainTextEdit>(this, "txtCriterio");
    txtCriterio->setPalette(blu);
    // Tab leaves the criterion box instead of being typed into the query.
    txtCriterio->setTabChangesFocus(true);
    lblCriterio->setBuddy(txtCriterio);
    cmdAnd = crea<QPushButton>(this, "cmdAnd");
    cmdOr = crea<QPushButton>(this, "cmdOr");
    cmdNot = crea<QPushButton>(this, "cmdNot");
    Command2 = crea<QPushButton>(this, "Command2");
    Command2->setText(QStringLiteral("&OK"));
    Command2->setEnabled(false);
    cmdEsci = crea<QPushButton>(this, "cmdEsci");

    auto *colonna = new QVBoxLayout(this);
    colonna->addWidget(Frame1);
    colonna->addWidget(lblCriterio);
    auto *sotto = new QHBoxLayout;
    sotto->addWidget(txtCriterio, 1);
    auto *operatori = new QVBoxLayout;
    for (QPushButton *b : {cmdAnd, cmdOr, cmdNot})
        operatori->addWidget(b);
    operatori->addStretch();
    sotto->addLayout(operatori);
    colonna->addLayout(sotto, 1);
    auto *fondo = new QHBoxLayout;
    fondo->addStretch();
    fondo->addWidget(Command2);
    fondo->addWidget(cmdEsci);
    colonna->addLayout(fondo);
    // In a Qt dialog an auto-default button can be pressed by Enter. Here Enter inserts a phrase
    // or moves the focus (see eventFilter), so the property goes off on every button; the loop
    // must come after the last button is made.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
    setMinimumSize(ui::toPixels(6810), ui::toPixels(3945));

    // The menu that calcola pops up between two terms. Its actions have no text until Form_Load
    // sets it.
    mnuscelta = new QMenu(QStringLiteral("mnuScelta"), this);
    mnuscelta->setObjectName(QStringLiteral("mnuscelta"));
    mnuAnd = mnuscelta->addAction(QString());
    mnuAnd->setObjectName(QStringLiteral("mnuAnd"));
    mnuOr = mnuscelta->addAction(QString());
    mnuOr->setObjectName(QStringLiteral("mnuOr"));
    mnuNot = mnuscelta->addAction(QString());
    mnuNot->setObjectName(QStringLiteral("mnuNot"));

    connect(Command1, &QPushButton::clicked, this, &frmCriterio::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmCriterio::Command2_Click);
    connect(cmdEsci, &QPushButton::clicked, this, &frmCriterio::cmdEsci_Click);
    connect(cmdAnd, &QPushButton::clicked, this, &frmCriterio::cmdAnd_Click);
    connect(cmdOr, &QPushButton::clicked, this, &frmCriterio::cmdOr_Click);
    connect(cmdNot, &QPushButton::clicked, this, &frmCriterio::cmdNot_Click);
    connect(mnuAnd, &QAction::triggered, this, &frmCriterio::mnuAnd_Click);
    connect(mnuOr, &QAction::triggered, this, &frmCriterio::mnuOr_Click);
    connect(mnuNot, &QAction::triggered, this, &frmCriterio::mnuNot_Click);
    // A box's rule runs whenever its state changes, by a click or from another rule.
    connect(cmdSorted, &QCheckBox::toggled, this, &frmCriterio::cmdSorted_Click);
    // toggled is emitted only on a real change, so a rule that sets a box to the state it already
    // has starts no further rule and the chain ends.
    connect(cmdProximity, &QCheckBox::toggled, this, &frmCriterio::cmdProximity_Click);
    connect(cmdSaltare, &QCheckBox::toggled, this, &frmCriterio::cmdSaltare_Click);
    // textChanged also fires for setText and clear from code, so a word taken from the list and
    // the clearing after an insertion both pass through txtFrase_Change.
    connect(txtFrase, &QLineEdit::textChanged, this, &frmCriterio::txtFrase_Change);
    connect(txtCriterio, &QPlainTextEdit::textChanged, this, &frmCriterio::txtCriterio_Change);
    connect(LstWordList, &QListWidget::itemDoubleClicked, this, &frmCriterio::LstWordList_DblClick);
    for (QWidget *w : {static_cast<QWidget *>(txtFrase), static_cast<QWidget *>(txtCriterio),
                       static_cast<QWidget *>(LstWordList)})
        w->installEventFilter(this);
    // The form filters its own events too: an Esc that the focused child leaves unhandled comes up
    // to it and is taken as a cancel.
    installEventFilter(this);
}

// Defined here, where MotoreFullText is a complete type, because the unique_ptr member needs that
// to delete it; the header only declares the class.
frmCriterio::~frmCriterio() = default;

void frmCriterio::Form_Load()
{
    // The word list of the open archive's index; without an index the wizard works without it.
    motore_ = std::make_unique<velmora::fulltext::MotoreFullText>();
    motore_->Collega(MainDb::DbArchivio, MainDb::DbAppoggio, MainDb::SpazioLavoro);
    motore_->ApriIndice(MainDb::PathIndiceFullText, true);
    motore_->PreparaElencoParole();
    // How many words the list shows at once, passed to the engine with the callback. If the height
    // came to 121 pixels and the font to 15, 121 / 17 would give 7 rows; a large font still gets
    // 5.
    const int righe = std::max(5, ui::toPixels(1815) / (LstWordList->fontMetrics().height() + 2));
    // The callback replaces the whole list with the words it is given and selects the first. It
    // captures `this`, so Form_Unload detaches it before the form goes.
    motore_->CollegaElencoParole(
        [this](const QStringList &parole) {
            LstWordList->clear();
            LstWordList->addItems(parole);
            if (LstWordList->count() > 0)
                LstWordList->setCurrentRow(0);
        },
        righe);
    // Only the index is closed here: motore_ stays set, so the later tests on the pointer still
    // pass and Form_Unload still releases it.
    if (motore_->StatoElencoParole() == 0)
        motore_->ChiudiIndice();

    Annulla = false;
    Label1->setText(testo(949));
    cmdSorted->setText(testo(951));
    cmdSorted->setToolTip(testo(945));
    cmdProximity->setText(testo(952));
    cmdProximity->setToolTip(testo(946));
    txtProssimita->setToolTip(testo(947));
    lblParole1->setText(testo(1030));
    cmdSaltare->setText(testo(953));
    cmdSaltare->setToolTip(testo(948));
    txtsaltare->setToolTip(testo(948));
    lblParole2->setText(testo(1030));
    Command1->setText(testo(954));
    Label2->setText(testo(950));
    lblCriterio->setText(testo(955));
    cmdAnd->setText(testo(386));
    cmdOr->setText(testo(251));
    cmdNot->setText(testo(781));
    cmdEsci->setText(testo(273));
    mnuAnd->setText(testo(386));
    mnuOr->setText(testo(251));
    mnuNot->setText(testo(781));
    // The phrase's options start unavailable and clear.
    for (QWidget *w : {static_cast<QWidget *>(cmdSorted), static_cast<QWidget *>(cmdProximity),
                       static_cast<QWidget *>(txtProssimita), static_cast<QWidget *>(cmdSaltare),
                       static_cast<QWidget *>(txtsaltare), static_cast<QWidget *>(lblParole1),
                       static_cast<QWidget *>(lblParole2)})
        w->setEnabled(false);
    txtProssimita->setText(QStringLiteral("20"));
    txtsaltare->setText(QStringLiteral("0"));
    // Called directly because textChanged comes only with a change; this sets the OK button to
    // match the text the box holds at load.
    txtCriterio_Change();
}

// Changes the cursor on top of Qt's override stack rather than popping it, so the stack keeps its
// depth and the code that set the hourglass can still restore it.
void frmCriterio::Form_Activate()
{
    // The search dialog showed the hourglass while the wizard loaded.
    if (QApplication::overrideCursor())
        QApplication::changeOverrideCursor(QCursor(Qt::ArrowCursor));
}

// Hands the criterion over on any close that did not pass through cmdEsci_Click. The text goes as
// it stands, trailing space included, and only if a search dialog is loaded. The close is never
// refused, as the Cancel argument is left alone.
void frmCriterio::Form_Unload(int &)
{
    const QString c = criterio();
    if (!Annulla && !c.trimmed().isEmpty())
        if (FrmRicDoc *ricerca = ui::Forms::loadedInstance<FrmRicDoc>())
            ricerca->RiceviCriterio(c);
    if (motore_) {
        // The callback goes first, while the list it fills still exists, then the index, then the
        // engine's hold on the databases.
        motore_->RilasciaElencoParole();
        motore_->ChiudiIndice();
        motore_->Rilascia();
    }
}

QString frmCriterio::criterio() const
{
    return txtCriterio->toPlainText();
}

void frmCriterio::caretInFondo()
{
    QTextCursor c = txtCriterio->textCursor();
    c.movePosition(QTextCursor::End);
    txtCriterio->setTextCursor(c);
}

void frmCriterio::aggiungi(const QString &testo)
{
    // setPlainText puts the caret back at the start, hence the move to the end. It also emits
    // textChanged, which brings the OK button up to date.
    txtCriterio->setPlainText(criterio() + testo);
    caretInFondo();
}

// --- Building the criterion ---

void frmCriterio::calcola()
{
    // Square brackets mark words that are near each other in any order; quotes mark a plain phrase
    // or, with cmdSorted, a near phrase in the typed order.
    const bool quadre =
        cmdProximity->isChecked() && vb::Val(txtProssimita->text()) > 0 && !cmdSorted->isChecked();
    const QChar apre = quadre ? QLatin1Char('[') : QLatin1Char('"');
    const QChar chiude = quadre ? QLatin1Char(']') : QLatin1Char('"');

    // Terms and operators are parted by one space, so the operator slots below can append "& "
    // without looking at what comes before.
    if (!criterio().isEmpty() && !criterio().endsWith(QLatin1Char(' ')))
        aggiungi(QStringLiteral(" "));
    if (!criterio().trimmed().isEmpty() && !finisceConOperatore(criterio().trimmed())) {
        // exec waits for the choice. The mnu*_Click slot has already appended its operator when it
        // returns, so the test that follows can tell a choice from a dismissal.
        mnuscelta->exec(txtFrase->mapToGlobal(QPoint(0, 0)));
        // Dismissing the menu means "and".
        if (!finisceConOperatore(criterio().trimmed()))
            aggiungi(QStringLiteral("& "));
    }
    const QString frase = txtFrase->text();
    if (frase.isEmpty())
        return;
    // A space inside the trimmed text makes it a phrase. "contratto casa" with distance 20 gives
    // [contratto casa :20], with a skip of 1 [contratto casa :20:1], with cmdSorted "contratto
    // casa :20" in quotes, and with no option "contratto casa". A single word goes in bare.
    const QString parole = frase.trimmed();
    if (parole.contains(QLatin1Char(' '))) {
        QString termine = apre + parole;
        if (cmdProximity->isChecked()) {
            termine += QStringLiteral(" :") +
                       QString::number(static_cast<qint64>(vb::Val(txtProssimita->text())));
            QString salto = txtsaltare->text();
            while (salto.startsWith(QLatin1Char(' ')))
                salto.remove(0, 1);
            if (vb::Val(salto) > 0 && cmdSaltare->isChecked())
                termine += QLatin1Char(':') + salto;
        }
        aggiungi(termine + chiude + QLatin1Char(' '));
    } else {
        aggiungi(frase + QLatin1Char(' '));
    }
    // Must follow the building of the term: emptying the box runs txtFrase_Change, which unchecks
    // the options and puts the distance back to 20 for the next phrase.
    txtFrase->clear();
    txtCriterio->setFocus();
    caretInFondo();
}

void frmCriterio::operatore(QChar x)
{
    QString c = criterio();
    if (!c.isEmpty() && !c.endsWith(QLatin1Char(' ')))
        c += QLatin1Char(' ');
    const QString t = c.trimmed();
    if (t.isEmpty()) {
        txtCriterio->setPlainText(c);
        return;
    }
    if (finisceConOperatore(t) && !t.endsWith(x)) {
        // Another operator ends the criterion: this one takes its place.
        qsizetype ultimo = -1;
        for (const QChar o : {QLatin1Char('&'), QLatin1Char('|'), QLatin1Char('^')})
            if (o != x)
                ultimo = std::max(ultimo, c.lastIndexOf(o));
        // Only spaces follow the trailing operator, so the last one found is the one to replace.
        // With "casa & " and `|`, the position is 5, the text before it is "casa " and the result
        // is "casa | ".
        c = c.left(ultimo) + x + QLatin1Char(' ');
    } else if (!t.endsWith(x)) {
        c += x + QLatin1Char(' ');
    }
    txtCriterio->setPlainText(c);
    txtCriterio->setFocus();
    caretInFondo();
}

// --- Buttons and menu ---

void frmCriterio::Command1_Click()
{
    calcola();
}

void frmCriterio::Command2_Click()
{
    // Unloading is enough: Form_Unload does the handing over.
    Unload();
}

void frmCriterio::cmdEsci_Click()
{
    // Set before Unload, since Form_Unload reads it to decide whether to hand the criterion over.
    Annulla = true;
    Unload();
}

void frmCriterio::cmdAnd_Click()
{
    operatore(QLatin1Char('&'));
}

void frmCriterio::cmdOr_Click()
{
    operatore(QLatin1Char('|'));
}

void frmCriterio::cmdNot_Click()
{
    operatore(QLatin1Char('^'));
}

void frmCriterio::mnuAnd_Click()
{
    // Appends without the checks of operatore: the menu opens only when calcola has found no
    // operator at the end and has added the parting space.
    aggiungi(QStringLiteral("& "));
}

void frmCriterio::mnuOr_Click()
{
    aggiungi(QStringLiteral("| "));
}

void frmCriterio::mnuNot_Click()
{
    aggiungi(QStringLiteral("^ "));
}

// --- The phrase's options ---

void frmCriterio::cmdSorted_Click()
{
    // The typed order is written together with a distance, so proximity follows this box both
    // ways. Proximity can still be unchecked alone afterwards; calcola then writes a plain quoted
    // phrase.
    cmdProximity->setChecked(cmdSorted->isChecked());
}

void frmCriterio::cmdProximity_Click()
{
    if (cmdProximity->isChecked()) {
        // Enabled before the focus moves, as a disabled widget cannot take it.
        txtProssimita->setEnabled(true);
        cmdSaltare->setEnabled(true);
        lblParole1->setEnabled(true);
        txtProssimita->selectAll();
        txtProssimita->setFocus();
        return;
    }
    // Unchecking runs cmdSaltare_Click, which puts the skip back to 0 and disables its field and
    // label.
    cmdSaltare->setChecked(false);
    cmdSaltare->setEnabled(false);
    txtProssimita->setText(QStringLiteral("20"));
    txtProssimita->setEnabled(false);
    lblParole1->setEnabled(false);
}

void frmCriterio::cmdSaltare_Click()
{
    txtsaltare->setText(QStringLiteral("0"));
    txtsaltare->setEnabled(cmdSaltare->isChecked());
    lblParole2->setEnabled(cmdSaltare->isChecked());
    if (cmdSaltare->isChecked()) {
        txtsaltare->selectAll();
        txtsaltare->setFocus();
    }
}

void frmCriterio::txtFrase_Change()
{
    // "casa " is still one word and "casa m" is a phrase. Going back to one word unchecks the
    // boxes before they are disabled, so no option stays set out of reach; the second setChecked
    // covers proximity checked without cmdSorted.
    const bool frase = txtFrase->text().trimmed().contains(QLatin1Char(' '));
    if (!frase) {
        cmdSorted->setChecked(false);
        cmdProximity->setChecked(false);
    }
    cmdSorted->setEnabled(frase);
    cmdProximity->setEnabled(frase);
    // The engine exists only from Form_Load on; from then the word list follows each change of the
    // text.
    if (motore_)
        motore_->PosizionaElencoParole(txtFrase->text());
}

void frmCriterio::txtCriterio_Change()
{
    Command2->setEnabled(!criterio().trimmed().isEmpty());
}

void frmCriterio::LstWordList_DblClick()
{
    if (QListWidgetItem *voce = LstWordList->currentItem())
        txtFrase->setText(voce->text());
}

// --- Keys and focus ---

bool frmCriterio::eventFilter(QObject *watched, QEvent *event)
{
    // The cast holds only for key events, so every use of `tasto` comes after a test for KeyPress.
    const auto tasto = [event] { return static_cast<QKeyEvent *>(event)->key(); };
    const bool invio = event->type() == QEvent::KeyPress &&
                       (tasto() == Qt::Key_Return || tasto() == Qt::Key_Enter);
    if (watched == this && event->type() == QEvent::KeyPress && tasto() == Qt::Key_Escape) {
        cmdEsci_Click();
        return true;
    }
    if (watched == txtFrase && event->type() == QEvent::KeyPress) {
        // Enter inserts the phrase; neither Enter nor Tab is typed: both go to the criterion.
        if (invio)
            calcola();
        // Tab drops what was typed without inserting it; for Enter, calcola has already put it
        // into the criterion.
        if (invio || tasto() == Qt::Key_Tab) {
            txtFrase->clear();
            txtCriterio->setFocus();
            return true;
        }
    } else if (watched == txtCriterio) {
        if (invio) {
            txtFrase->setFocus();
            return true;
        }
        if (event->type() == QEvent::FocusIn)
            caretInFondo();
        if (event->type() == QEvent::FocusOut) {
            // Leaving the criterion empties the phrase box, but not when another window takes over
            // or a popup opens: calcola opens its menu before it reads the phrase, which must
            // survive that.
            const Qt::FocusReason perche = static_cast<QFocusEvent *>(event)->reason();
            if (perche != Qt::ActiveWindowFocusReason && perche != Qt::PopupFocusReason)
                txtFrase->clear();
        }
    } else if (watched == LstWordList && event->type() == QEvent::KeyPress) {
        if (invio) {
            if (QListWidgetItem *voce = LstWordList->currentItem()) {
                // Replaces the whole phrase and selects it, so the next key typed overwrites it
                // and a second Enter inserts it.
                txtFrase->setText(voce->text());
                txtFrase->setFocus();
                txtFrase->selectAll();
            }
            return true;
        }
        // The engine turns its page; the list moves its selection as well.
        if (motore_ && tasto() == Qt::Key_PageDown)
            motore_->PaginaGiu();
        else if (motore_ && tasto() == Qt::Key_PageUp)
            motore_->PaginaSu();
    }
    return ui::Form::eventFilter(watched, event);
}
