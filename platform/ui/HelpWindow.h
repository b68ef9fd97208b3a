// The program's help window: shows a help file (HTML, whatever its extension) in a simple
// browser window. One window serves the whole program.
#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

namespace ui
{

class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    // Shows `file` for a help command: cdlHelpContents (the top of the file), cdlHelpContext
    // (the anchor named "ctx<context>", else the top), cdlHelpKey / cdlHelpPartialKey (the first
    // place where `key` appears); cdlHelpQuit closes the window. Returns the window, nullptr
    // when it was closed or the file cannot be read.
    static HelpWindow *showHelp(const QString &file, int command, long context = 0,
                                const QString &key = QString());
    // The open help window, nullptr when none.
    static HelpWindow *current();

    QString file() const { return file_; }
    QTextBrowser *browser() const { return browser_; }

private:
    HelpWindow();
    QTextBrowser *browser_;
    QString file_;
};

} // namespace ui
