#include "shell/FrmStatus.h"

#include "common/MainApi.h"
#include "platform/ui/Screen.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <qdrawutil.h>

#include <algorithm>

FrmStatus::FrmStatus() : ui::Form(ui::FormKind::Dialog)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Inside the main window the window system draws no caption: the window shows its own.
    titolo_ = new QLabel(this);
    titolo_->setObjectName(QStringLiteral("Caption"));
    titolo_->setAutoFillBackground(true);
    titolo_->setBackgroundRole(QPalette::Highlight);
    titolo_->setForegroundRole(QPalette::HighlightedText);
    titolo_->setContentsMargins(4, 2, 4, 2);
    titolo_->hide();
    Pbar = new QProgressBar(this);
    Pbar->setObjectName(QStringLiteral("Pbar"));
    Pbar->setRange(0, 100);
    Command1 = new QPushButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));

    auto *colonna = new QVBoxLayout(this);
    colonna->setContentsMargins(0, 0, 0, 6);
    colonna->addWidget(titolo_);
    auto *riga = new QHBoxLayout;
    riga->setContentsMargins(8, 6, 8, 0);
    riga->addWidget(Pbar, 1);
    riga->addWidget(Command1);
    colonna->addLayout(riga);
    resize(ui::toPixels(6360), ui::toPixels(1080));
    connect(Command1, &QPushButton::clicked, this, &FrmStatus::Command1_Click);
    // The keyboard as a user expects of a progress window: Return (and Enter) on the focused
    // Cancel presses it, and Escape cancels wherever the focus stands in the window that shows it.
    Command1->setAutoDefault(true);
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setObjectName(QStringLiteral("Escape"));
    esc->setContext(Qt::WindowShortcut);
    connect(esc, &QShortcut::activated, Command1, &QPushButton::click);
}

void FrmStatus::Form_Load()
{
    Cancella = 0;
    setCaption(MainApi::Testo(143));
    Command1->setText(MainApi::Testo(25));
    // A child of the main window: shown inside its area, centred there, moving with it.
    if (QMainWindow *main = ui::Forms::mainForm()) {
        setParent(main, Qt::Widget);
        titolo_->show();
        adjustSize();
        resize(std::max(width(), ui::toPixels(6360)), height());
        move((main->width() - width()) / 2, (main->height() - height()) / 2);
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        move(screen->geometry().center() - rect().center());
    }
}

void FrmStatus::Form_Unload(int &)
{
    // Back to the desktop before it closes. Its button may hold the main window's focus (shown
    // in an empty main window, it takes it): the focus is let go first, inside the main window.
    // Once this is a window of its own, the button's going no longer reaches the main window,
    // which would then hand its next key to a control that is gone.
    if (parentWidget() && !isWindow()) {
        QWidget *fuoco = window()->focusWidget();
        if (fuoco && (fuoco == this || isAncestorOf(fuoco)))
            fuoco->clearFocus();
        setParent(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    }
}

bool FrmStatus::event(QEvent *e)
{
    if (e->type() == QEvent::WindowTitleChange)
        titolo_->setText(windowTitle());
    else if (e->type() == QEvent::Paint && !isWindow()) {
        const bool r = ui::Form::event(e);
        QPainter p(this);
        qDrawWinPanel(&p, rect(), palette(), false);
        return r;
    }
    return ui::Form::event(e);
}

void FrmStatus::Command1_Click()
{
    Cancella = -1;
}
