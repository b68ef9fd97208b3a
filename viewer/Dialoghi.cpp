/*
 * Builds the viewer's small dialogs: the timed notices, the about box and the find box. The
 * refusal and the advanced-help notice differ only in the icon, text, button and time they pass to
 * CNoticeDlg, which does the layout and closes itself. The find box only collects values: it is
 * filled from a FindValues, and values() gives one back for the caller to store and search with.
 * The child widgets have Qt parents, which delete them, and fixed object names by which they can
 * be found.
 */
#include "viewer/Dialoghi.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <poppler-version.h>
#include <xapian/version.h>

namespace vistoro
{

namespace
{

QString tx(const char *text)
{
    // The Italian text is itself the lookup key, under the context "Vistoro", and is what appears
    // when no translation is found. Changing a single character of a text therefore loses its
    // translation until the translation file follows.
    return QCoreApplication::translate("Vistoro", text);
}

QLabel *iconLabel(QWidget *parent, QStyle::StandardPixmap icon)
{
    auto *l = new QLabel(parent);
    // The icon comes from the parent's style, so it follows the desktop's look; the parent must
    // not be null.
    l->setPixmap(parent->style()->standardIcon(icon).pixmap(32, 32));
    l->setAlignment(Qt::AlignTop);
    return l;
}

} // namespace

// Common body of the notices. The caller passes texts already translated, and the name under which
// the dialog can be found.
CNoticeDlg::CNoticeDlg(QWidget *parent, const QString &name, QStyle::StandardPixmap icon,
                       const QString &text, const QString &button, int timerMs)
    : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(tx("Vistoro"));
    auto *heading = new QLabel(tx("Velmora Viewer"), this);
    heading->setObjectName(QStringLiteral("Heading"));
    QFont bold = heading->font();
    // The label's own font is copied and only its weight changed, so family and size stay those of
    // the application.
    bold.setBold(true);
    heading->setFont(bold);
    heading->setAlignment(Qt::AlignCenter);
    auto *body = new QLabel(text, this);
    body->setObjectName(QStringLiteral("Text"));
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignCenter);
    // A label that wraps can be squeezed very narrow by the layout; the minimum keeps the text to
    // a few readable lines.
    body->setMinimumWidth(260);
    auto *ok = new QPushButton(button, this);
    ok->setObjectName(QStringLiteral("IDOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *texts = new QVBoxLayout;
    texts->addWidget(heading);
    texts->addWidget(body);
    auto *top = new QHBoxLayout;
    top->addWidget(iconLabel(this, icon));
    top->addLayout(texts, 1);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top);
    // Centring keeps the button at its natural size; without an alignment the layout would stretch
    // it across the dialog.
    all->addWidget(ok, 0, Qt::AlignHCenter);

    // Whichever closes it - the button, Escape or the timer - the outcome is the same.
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setInterval(timerMs);
    connect(timer_, &QTimer::timeout, this, &QDialog::accept);
    // The countdown starts in the constructor, not when the dialog is shown, so a notice should be
    // built just before exec(), as IsAuthorised() does. It needs a running event loop to fire,
    // which exec() provides.
    timer_->start();
    QApplication::beep();
}

CRefusalDlg::CRefusalDlg(QWidget *parent)
    : CNoticeDlg(parent, QStringLiteral("CRefusalDlg"), QStyle::SP_MessageBoxCritical, messaggio(),
                 tx("&Esci"), TimerMs)
{
}

QString CRefusalDlg::messaggio()
{
    // Kept apart from the dialog because CVistoroDoc::IsAuthorised() also hands this text to
    // ui::AskCustom(); with one source the two cannot differ.
    return tx("Questa applicazione può essere eseguita solo dall'interno di Velmora.");
}

CAdvancedHelpDlg::CAdvancedHelpDlg(QWidget *parent)
    : CNoticeDlg(parent, QStringLiteral("CAdvancedHelpDlg"), QStyle::SP_MessageBoxInformation,
                 tx("É possibile accedere alle funzioni avanzate premendo il pulsante destro del "
                    "mouse in qualsiasi punto dell'area di visualizzazione del documento."),
                 tx("OK"), TimerMs)
{
}

CAboutDlg::CAboutDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CAboutDlg"));
    setWindowTitle(tx("Informazioni su Vistoro"));
    auto *name = new QLabel(tx("Vistoro versione %1").arg(QStringLiteral(VELMORA_VERSION)), this);
    name->setObjectName(QStringLiteral("Versione"));
    auto *maker = new QLabel(tx("Velmora - archivio documentale"), this);
    maker->setObjectName(QStringLiteral("Autore"));
    auto *credit =
        new QLabel(tx("Visualizzazione con Qt %1, Poppler %2 e ImageMagick; testo con Xapian %3.")
                       .arg(QString::fromLatin1(qVersion()), Poppler::Version::string(),
                            QStringLiteral(XAPIAN_VERSION)),
                   this);
    credit->setObjectName(QStringLiteral("Crediti"));
    credit->setWordWrap(true);
    auto *ok = new QPushButton(tx("OK"), this);
    ok->setObjectName(QStringLiteral("IDOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *texts = new QVBoxLayout;
    texts->addWidget(name);
    texts->addWidget(maker);
    texts->addWidget(credit);
    auto *top = new QHBoxLayout;
    top->addWidget(iconLabel(this, QStyle::SP_FileDialogContentsView));
    top->addLayout(texts, 1);
    top->addWidget(ok, 0, Qt::AlignTop);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top);
    setMinimumWidth(380);
}

CFindDlg::CFindDlg(const FindValues &v, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CFindDlg"));
    setWindowTitle(tx("Trova"));
    auto *label = new QLabel(tx("Testo da trovare:"), this);
    text_ = new QLineEdit(v.text, this); // scrolls; no limit of its own
    text_->setObjectName(QStringLiteral("Edit1006"));
    label->setBuddy(text_);
    ignoreCase_ = new QCheckBox(tx("Ignora &maiuscole/minuscole"), this);
    ignoreCase_->setObjectName(QStringLiteral("Check1002"));
    ignoreCase_->setChecked(v.ignoreCase);
    fromStart_ = new QCheckBox(tx("Ricerca dall'&inizio"), this);
    fromStart_->setObjectName(QStringLiteral("Check1007"));
    fromStart_->setChecked(v.fromStart);
    backward_ = new QCheckBox(tx("Ricerca all'in&dietro"), this);
    backward_->setObjectName(QStringLiteral("Check1009"));
    backward_->setChecked(v.backward);
    auto *find = new QPushButton(tx("&Trova"), this);
    find->setObjectName(QStringLiteral("IDOK"));
    // As default button it answers Enter in the text field, so a search can be started without the
    // mouse.
    find->setDefault(true);
    auto *cancel = new QPushButton(tx("A&nnulla"), this);
    cancel->setObjectName(QStringLiteral("IDCANCEL"));
    connect(find, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *grid = new QGridLayout(this);
    // The icon spans the rows of label and field, the button column all five rows; a further
    // option needs a new row and a longer span for the buttons.
    grid->addWidget(iconLabel(this, QStyle::SP_FileDialogContentsView), 0, 0, 2, 1);
    grid->addWidget(label, 0, 1);
    grid->addWidget(text_, 1, 1);
    grid->addWidget(ignoreCase_, 2, 1);
    grid->addWidget(fromStart_, 3, 1);
    grid->addWidget(backward_, 4, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(find);
    buttons->addWidget(cancel);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 5, 1);
    setMinimumWidth(380);
}

FindValues CFindDlg::values() const
{
    // The order must follow the fields of FindValues: the last three are all booleans, so a swap
    // would compile and quietly exchange the options. OnEditFind() fills the structure in the same
    // order.
    return {text_->text(), ignoreCase_->isChecked(), fromStart_->isChecked(),
            backward_->isChecked()};
}

} // namespace vistoro
