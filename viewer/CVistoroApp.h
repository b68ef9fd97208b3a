// The viewer program's application object: start-up (serve with /Embedding or /Automation,
// otherwise write the bus service file and end), the translation file VSLANG.DLL, the profile
// (main window rectangle and recent files under Vistoro in the settings store), the program-wide
// authorisation flag, the documents and shut-down.
#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <memory>

class QTranslator;

namespace automation
{
class DocumentServer;
}

namespace vistoro
{

class CMainFrame;
class CVistoroDoc;

class CVistoroApp : public QObject
{
    Q_OBJECT

public:
    CVistoroApp();
    ~CVistoroApp() override;
    static CVistoroApp *instance();

    // Start-up; false ends the program (after writing the registration, or when another copy
    // already serves). `args` without the program's name.
    bool InitInstance(const QStringList &args, QDBusConnection bus = QDBusConnection::sessionBus());
    int ExitInstance();
    // /Embedding or /Automation, with "/" or "-", in any case.
    static bool isServeSwitch(const QString &arg);

    CMainFrame *mainFrame() const;
    automation::DocumentServer *server() const { return server_; }
    // VSLANG.DLL was loaded.
    bool languageLoaded() const { return languageFile_; }
    // The translation of the viewer's texts in use: VSLANG.DLL's, the English one, or none.
    const QTranslator *translator() const { return translator_.get(); }

    // The program-wide flag: the result of the latest Position put of any caller.
    bool authorised() const { return authorised_; }
    void setAuthorised(bool on);

    // The document template: a document with its child window and view. Documents made for a bus
    // caller stay hidden until shown.
    CVistoroDoc *newDocument(bool authorised);
    // File Open, the recent files and a link: a new document with the program-wide flag, shown;
    // discarded when the file cannot be opened.
    CVistoroDoc *openDocumentFile(const QString &path);
    QList<CVistoroDoc *> documents() const { return documents_; }
    void closeAllDocuments();

    // The folder File Open starts in (the active document's folder); the process's working
    // directory never changes.
    QString openFolder() const { return openFolder_; }
    void setOpenFolder(const QString &folder) { openFolder_ = folder; }

    // The profile. A value never written takes its default from defaultWindowRect().
    static QRect readWindowRect();
    static QRect defaultWindowRect();
    static void writeWindowRect(const QRect &r);
    static QStringList recentFiles();
    void addRecentFile(const QString &path);

    // The real program ends when its last document goes while its window is hidden.
    void setQuitWhenUnused(bool on) { quitWhenUnused_ = on; }
    bool quitWhenUnused() const { return quitWhenUnused_; }
    // A quit asked while hits are being marked stops the marking first (PumpMessages answers
    // false), then the program quits.
    bool quitRequested() const { return quitRequested_; }
    bool marking() const;
    void markingEnded();

Q_SIGNALS:
    void stateChanged();
    // The recent-file list in the settings store was written.
    void recentFilesChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void documentGone(CVistoroDoc *doc);

    static CVistoroApp *instance_;
    QPointer<CMainFrame> mainFrame_;
    automation::DocumentServer *server_ = nullptr;
    std::unique_ptr<QTranslator> translator_;
    bool languageFile_ = false;
    bool authorised_ = false;
    bool quitWhenUnused_ = false;
    bool quitRequested_ = false;
    QList<CVistoroDoc *> documents_;
    QString openFolder_;
};

} // namespace vistoro
