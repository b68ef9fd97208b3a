// shots DIR: a picture of every window of velmora32, and of Qt's own dialogs as the program shows
// them, in Italian and in English, so that a reviewer sees whether texts fit and speak the
// program's language. tools/screenshots builds it and runs it under Xvfb on a private data root
// and settings folder.
//
// It makes the default archive from the templates and puts a folder, an author, a document type
// and a few documents into it; then, for each language, it starts the main window as the program
// does (in the language of the settings, as frmLingua stores it), opens every window of
// Finestre.cpp through the forms layer, writes DIR/<Form>-<it|en>.png and unloads what it opened.
// Modal windows are shown modeless for the picture. DIR/contact-sheet.png shows all pictures with
// their names. How a window joins the pictures is told in Finestre.h.
#include "platform/ui/Forms.h"
#include "platform/ui/Interaction.h"
#include "tools/shots/Finestre.h"
#include "tools/shots/Pictures.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMdiArea>

#include <cstdio>

namespace
{

bool save(const QImage &image, const QString &file)
{
    if (image.save(file))
        return true;
    std::fprintf(stderr, "shots: cannot write %s\n", qPrintable(file));
    return false;
}

// Shows the dialog modeless, as long as its picture takes.
QImage dialogPicture(QDialog &dialog)
{
    dialog.show();
    shots::settle();
    const QImage image = shots::picture(&dialog);
    dialog.hide();
    shots::settle();
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    if (argc != 2) {
        std::fprintf(stderr, "usage: shots DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    shots::Unattended unattended;
    ui::setInteraction(&unattended);
    if (!QDir().mkpath(out.path()) || !shots::fillArchive()) {
        std::fprintf(stderr, "shots: cannot make the archive or %s\n", argv[1]);
        return 1;
    }

    const auto &windows = shots::windows();
    const auto &dialogs = shots::qtDialogs();
    const auto &languages = shots::languages();
    const int count = int(windows.size() + dialogs.size());
    QList<shots::Shot> sheet(count * int(languages.size()));
    bool ok = true;
    for (int l = 0; l < int(languages.size()); ++l) {
        const shots::Language &language = languages[l];
        if (!shots::start(language.base)) {
            std::fprintf(stderr, "shots: the start-up did not take language %d\n", language.base);
            ok = false;
        }
        shots::settle();
        for (int w = 0; w < count; ++w) {
            shots::Shot &shot = sheet[w * int(languages.size()) + l];
            const bool window = w < int(windows.size());
            shot.name = QLatin1String(window ? windows[w].name : dialogs[w - windows.size()].name) +
                        QLatin1Char('-');
            if (window && windows[w].part)
                shot.name += QLatin1String(windows[w].part) + QLatin1Char('-');
            shot.name += QLatin1String(language.suffix);
            const QString file = out.filePath(shot.name + QStringLiteral(".png"));
            if (window) {
                ok = shots::withWindow(windows[w],
                                       [&](ui::FormBase &form) {
                                           QWidget *area = ui::Forms::mdiArea();
                                           shot.image = shots::picture(windows[w].inArea && area
                                                                           ? area
                                                                           : form.outerWindow());
                                       }) &&
                     save(shot.image, file) && ok;
            } else {
                std::unique_ptr<QDialog> dialog = dialogs[w - windows.size()].make();
                shot.image = dialogPicture(*dialog);
                ok = save(shot.image, file) && ok;
            }
        }
        shots::stop();
    }
    const QString contact = out.filePath(QStringLiteral("contact-sheet.png"));
    if (!shots::contactSheet(sheet, 4).save(contact)) {
        std::fprintf(stderr, "shots: cannot write %s\n", qPrintable(contact));
        ok = false;
    }
    return ok ? 0 : 1;
}
