// The viewer's dialogs: the refusal notice, the help notice, the about box and the find dialog.
// Their controls carry their resource ids as names ("IDOK", "Edit1006", "Check1002" ...).
#pragma once

#include <QDialog>
#include <QStyle>

class QCheckBox;
class QLineEdit;
class QTimer;

namespace vistoro
{

// A notice with an icon, a heading, a text and one button, that closes itself after `ms`.
class CNoticeDlg : public QDialog
{
    Q_OBJECT

public:
    CNoticeDlg(QWidget *parent, const QString &name, QStyle::StandardPixmap icon,
               const QString &text, const QString &button, int timerMs);
    QTimer *timer() const { return timer_; }

private:
    QTimer *timer_;
};

// "Questa applicazione può essere eseguita solo dall'interno di Velmora."; closes after 10 s.
class CRefusalDlg : public CNoticeDlg
{
    Q_OBJECT

public:
    static constexpr int TimerMs = 10000;
    explicit CRefusalDlg(QWidget *parent = nullptr);
    static QString messaggio();
};

// How to reach the viewer's own functions; closes after 30 s.
class CAdvancedHelpDlg : public CNoticeDlg
{
    Q_OBJECT

public:
    static constexpr int TimerMs = 30000;
    explicit CAdvancedHelpDlg(QWidget *parent = nullptr);
};

class CAboutDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget *parent = nullptr);
};

// The find dialog's values.
struct FindValues {
    QString text;
    bool ignoreCase = true;
    bool fromStart = false;
    bool backward = false;
};

class CFindDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CFindDlg(const FindValues &values, QWidget *parent = nullptr);
    FindValues values() const;

private:
    QLineEdit *text_;
    QCheckBox *ignoreCase_, *fromStart_, *backward_;
};

} // namespace vistoro
