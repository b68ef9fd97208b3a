// The common dialog: one object with the familiar properties, shown as an open, save, printer,
// colour, font or help dialog. Properties keep their values between uses, so a dialog shared by
// several windows shows what the last user left in what it does not set itself.
//
//   ui::CommonDialog dlg;
//   dlg.Filter = "Text files (*.txt)|*.txt|All (*.*)|*.*";
//   dlg.Flags = ui::cdlOFNFileMustExist | ui::cdlOFNHideReadOnly;
//   dlg.CancelError = true;
//   try { dlg.ShowOpen(); use(dlg.FileName); } catch (const ui::CancelError &) { ... }
#pragma once

#include "platform/ui/Constants.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

class QPrinter;

namespace ui
{

// A run-time error with its number, as the caller's error handler tests it.
class VbError : public std::runtime_error
{
public:
    VbError(int number, const QString &description)
        : std::runtime_error(description.toStdString()), Number(number), Description(description)
    {
    }
    int Number;
    QString Description;
};

// The user pressed Cancel in a common dialog whose CancelError is true (error 32755).
class CancelError : public VbError
{
public:
    CancelError() : VbError(cdlCancel, QStringLiteral("Cancel was selected.")) {}
};

// The printer that the program prints on; the printer dialog's choices are applied to it.
QPrinter &printer();

class CommonDialog
{
public:
    // File dialogs.
    QString FileName;    // in: proposed name; out: the chosen file (see multi-select below)
    QString FileTitle;   // out: the chosen file's name without its folder
    QString Filter;      // "Description|patterns|Description|patterns", patterns "*.a;*.b"
    int FilterIndex = 0; // 1-based; out: the filter chosen
    QString InitDir;
    QString DefaultExt;     // added to a typed name that has no extension ("txt")
    long MaxFileSize = 260; // the longest FileName the caller accepts (error 20476 beyond)
    // Common to all.
    QString DialogTitle;
    long Flags = 0;
    bool CancelError = false; // Cancel throws ui::CancelError instead of returning false
    // Colour dialog: a colour in RGB() form.
    long Color = 0;
    // Font dialog.
    QString FontName;
    double FontSize = 0;
    bool FontBold = false;
    bool FontItalic = false;
    bool FontUnderline = false;
    bool FontStrikethru = false;
    int Min = 0; // also the printer dialog's page limits
    int Max = 0;
    // Printer dialog.
    int Copies = 1;
    int Orientation = cdlPortrait;
    int FromPage = 0;
    int ToPage = 0;
    // Help.
    QString HelpFile; // an HTML help file
    int HelpCommand = 0;
    long HelpContext = 0;
    QString HelpKey;

    // Each returns true when the user confirmed, false on Cancel (or throws CancelError when
    // CancelError is set). On Cancel the properties keep their previous values.
    //
    // Multi-select (cdlOFNAllowMultiselect): with one file chosen FileName is its full path; with
    // several it is the folder followed by the file names, each after a NUL character. FileNames()
    // gives the full paths in both cases.
    bool ShowOpen();
    bool ShowSave();
    bool ShowPrinter();
    bool ShowColor();
    bool ShowFont();
    // Shows the help file (HelpCommand cdlHelpContents, cdlHelpContext, cdlHelpKey) in the
    // program's help window; cdlHelpQuit closes it.
    void ShowHelp();

    // The full paths of the files chosen by the last ShowOpen or ShowSave.
    QStringList FileNames() const { return files_; }

private:
    bool showFile(bool save);
    bool cancelled();
    QStringList files_;
};

// The filter of the common dialog ("Text (*.txt)|*.txt") as Qt name filters ("Text (*.txt)").
QStringList qtNameFilters(const QString &filter);

} // namespace ui
