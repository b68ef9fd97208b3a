/*
 * Carries out the dialogs of a CommonDialog object by way of interaction(). The Show methods that
 * return a result copy the object's properties into a request, wait for the answer and write it
 * back only once it is accepted, so a cancelled dialog leaves the properties as they were.
 * ShowPrinter() also applies its answer to the one printer that printer() shares. ShowHelp() just
 * passes its request on.
 */
#include "platform/ui/CommonDialog.h"

#include "platform/ui/Interaction.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QRegularExpression>

#include <memory>

namespace ui
{

namespace
{
std::unique_ptr<QPrinter> &thePrinter()
{
    static std::unique_ptr<QPrinter> p;
    return p;
}
} // namespace

QPrinter &printer()
{
    std::unique_ptr<QPrinter> &p = thePrinter();
    // Made on first demand. The cleanup is registered together with the creation, and reset()
    // empties the pointer, so references to the printer must not be kept beyond the application
    // object.
    if (!p) {
        p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The printer goes with the application object, while its print support is still there.
        qAddPostRoutine([] { thePrinter().reset(); });
    }
    return *p;
}

QStringList qtNameFilters(const QString &filter)
{
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Parts go in pairs, description then patterns: "Text (*.txt)|*.txt;*.log|All|*.*" gives "Text
    // (*.txt *.log)" and "All (*)". A last description without patterns is dropped, and an empty
    // filter gives an empty list. "*.*" becomes "*" because Qt would otherwise require a dot in
    // the name.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        QStringList patterns;
        for (const QString &p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns.append(p.trimmed() == QLatin1String("*.*") ? QStringLiteral("*")
                                                                : p.trimmed());
        // Qt reads the patterns from the last bracket of the text: the description's own
        // "(*.txt)" is replaced by the real patterns, or they are added.
        static const QRegularExpression trailing(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
        description.remove(trailing);
        out.append(description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                   QLatin1Char(')'));
    }
    return out;
}

bool CommonDialog::cancelled()
{
    // Either throws or returns false, so callers can end with "return cancelled()". The type needs
    // its ui:: because the property of the same name hides it here.
    if (CancelError)
        throw ui::CancelError();
    return false;
}

bool CommonDialog::showFile(bool save)
{
    FileDialogRequest r;
    r.save = save;
    r.title = DialogTitle;
    r.fileName = FileName;
    r.initDir = InitDir;
    r.filter = Filter;
    // Filters count from 1, so anything lower selects the first.
    r.filterIndex = FilterIndex < 1 ? 1 : FilterIndex;
    r.defaultExt = DefaultExt;
    r.flags = Flags;
    FileDialogAnswer a = interaction().fileDialog(r);
    if (!a.accepted || a.files.isEmpty())
        return cancelled();

    QString name;
    if (a.files.size() == 1) {
        name = a.files.first();
    } else {
        // Several files: the folder, then each name after a NUL.
        name = QFileInfo(a.files.first()).absolutePath();
        for (const QString &f : a.files)
            name += QChar(0) + QFileInfo(f).fileName();
    }
    // Checked before any property is written, so the object is unchanged when this throws. The
    // length includes the folder and the NULs: "/d" with a.txt and b.txt takes 2 + 6 + 6 = 14.
    if (name.size() > MaxFileSize)
        throw VbError(cdlBufferTooSmall, QStringLiteral("The buffer is too small for the names "
                                                        "chosen; raise MaxFileSize."));
    files_ = a.files;
    FileName = name;
    FileTitle = a.files.size() == 1 ? QFileInfo(a.files.first()).fileName() : QString();
    // An answer of 0 or less names no filter and keeps the earlier choice.
    if (a.filterIndex > 0)
        FilterIndex = a.filterIndex;
    // Both bits report on this one call, so those left from an earlier dialog are cleared first.
    long flags = Flags & ~(cdlOFNReadOnly | cdlOFNExtensionDifferent);
    if (a.readOnly)
        flags |= cdlOFNReadOnly;
    if (!DefaultExt.isEmpty() && a.files.size() == 1) {
        QString ext = DefaultExt;
        if (ext.startsWith(QLatin1Char('.')))
            ext.remove(0, 1);
        // Compares only what follows the last dot, ignoring case: with DefaultExt ".txt",
        // NOTES.TXT matches, while a name without an extension counts as different.
        if (QFileInfo(a.files.first()).suffix().compare(ext, Qt::CaseInsensitive) != 0)
            flags |= cdlOFNExtensionDifferent;
    }
    Flags = flags;
    return true;
}

bool CommonDialog::ShowOpen()
{
    return showFile(false);
}

bool CommonDialog::ShowSave()
{
    return showFile(true);
}

bool CommonDialog::ShowPrinter()
{
    PrinterRequest r;
    r.flags = Flags;
    r.copies = Copies;
    r.orientation = Orientation;
    r.fromPage = FromPage;
    r.toPage = ToPage;
    r.min = Min;
    r.max = Max;
    PrinterAnswer a = interaction().printerDialog(r);
    if (!a.accepted)
        return cancelled();
    Copies = a.copies;
    Orientation = a.orientation;
    if (a.pageRange) {
        FromPage = a.fromPage;
        ToPage = a.toPage;
        // A page range and a selection exclude each other, so choosing pages clears the selection
        // bit.
        Flags = (Flags & ~(cdlPDSelection | cdlPDPageNums)) | cdlPDPageNums;
    } else {
        Flags &= ~cdlPDPageNums;
    }
    // The shared printer takes the answer as well, so that later printing through printer()
    // follows it.
    QPrinter &p = printer();
    p.setCopyCount(Copies);
    p.setPageOrientation(Orientation == cdlLandscape ? QPageLayout::Landscape
                                                     : QPageLayout::Portrait);
    if (a.pageRange)
        p.setFromTo(FromPage, ToPage);
    return true;
}

bool CommonDialog::ShowColor()
{
    ColorAnswer a = interaction().colorDialog(ColorRequest{Flags, Color, DialogTitle});
    if (!a.accepted)
        return cancelled();
    Color = a.color;
    return true;
}

bool CommonDialog::ShowFont()
{
    FontRequest r;
    r.flags = Flags;
    r.font =
        FontSpec{FontName, FontSize, FontBold, FontItalic, FontUnderline, FontStrikethru, Color};
    r.min = Min;
    r.max = Max;
    r.title = DialogTitle;
    FontAnswer a = interaction().fontDialog(r);
    if (!a.accepted)
        return cancelled();
    FontName = a.font.name;
    FontSize = a.font.size;
    FontBold = a.font.bold;
    FontItalic = a.font.italic;
    FontUnderline = a.font.underline;
    FontStrikethru = a.font.strikethru;
    // The colour belongs to the effects; without that flag Color, which ShowColor() uses too,
    // keeps its value.
    if (Flags & cdlCFEffects)
        Color = a.font.color;
    return true;
}

void CommonDialog::ShowHelp()
{
    interaction().help(HelpRequest{HelpFile, HelpCommand, HelpContext, HelpKey});
}

} // namespace ui
