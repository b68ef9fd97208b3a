#include "viewer/CVistoroApp.h"

#include "common/Folders.h"
#include "common/Lingua.h"
#include "platform/automation/DocumentServer.h"
#include "platform/automation/VistoroBus.h"
#include "platform/registry/Registry.h"
#include "platform/ui/QtLanguage.h"
#include "viewer/CChildFrame.h"
#include "viewer/CMainFrame.h"
#include "viewer/CVistoroDoc.h"
#include "viewer/CVistoroView.h"
#include "viewer/TraduzioneInglese.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>
#include <QTranslator>

namespace vistoro
{

namespace
{

const QString SezioneSettings = QStringLiteral("Vistoro\\Settings");
const QString SezioneRecenti = QStringLiteral("Vistoro\\Recent File List");
constexpr int Recenti = 4;

} // namespace

CVistoroApp *CVistoroApp::instance_ = nullptr;

CVistoroApp::CVistoroApp()
{
    instance_ = this;
    QCoreApplication::instance()->installEventFilter(this);
}

CVistoroApp::~CVistoroApp()
{
    ExitInstance();
    if (instance_ == this) {
        instance_ = nullptr;
    }
}

CVistoroApp *CVistoroApp::instance()
{
    return instance_;
}

CMainFrame *CVistoroApp::mainFrame() const
{
    return mainFrame_;
}

bool CVistoroApp::isServeSwitch(const QString &arg)
{
    if (arg.size() < 2 || (arg[0] != QLatin1Char('/') && arg[0] != QLatin1Char('-'))) {
        return false;
    }
    const QString name = arg.mid(1);
    return name.compare(QLatin1String("Embedding"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("Automation"), Qt::CaseInsensitive) == 0;
}

bool CVistoroApp::InitInstance(const QStringList &args, QDBusConnection bus)
{
    // The translation file is taken only from the program folder, by its full path; when it is
    // there, every text of the viewer comes from it.
    const QString lang = common::programFolder() + QStringLiteral("/VSLANG.DLL");
    if (QFileInfo(lang).isFile()) {
        auto t = std::make_unique<QTranslator>();
        if (t->load(lang) && QCoreApplication::installTranslator(t.get())) {
            translator_ = std::move(t);
            languageFile_ = true;
        }
    }
    // Otherwise the viewer speaks the language velmora32 runs in. velmora32 keeps it in the
    // settings store (Opzioni\Lingua), writes it at every start and starts the viewer (or has the
    // bus start it) with the same settings folder, so the viewer reads it there at its own start:
    // nothing has to pass between the programs, and a viewer started by the bus speaks it too. A
    // change of language reaches the viewer at its next start, as it reaches velmora32's menus.
    if (!translator_ && common::storedLanguage() != 0) {
        auto t = std::make_unique<TraduzioneInglese>();
        if (QCoreApplication::installTranslator(t.get())) {
            translator_ = std::move(t);
        }
    }
    // Qt's own texts (the file and print dialogs, the standard buttons) in the viewer's
    // language: Italian, as its own texts are; with a translation, the language it names, or Qt's
    // own English when it names none.
    ui::setQtLanguage(!translator_                        ? QStringLiteral("it")
                      : translator_->language().isEmpty() ? QStringLiteral("en")
                                                          : translator_->language());

    mainFrame_ = new CMainFrame;
    const QRect r = readWindowRect();
    mainFrame_->setGeometry(r);

    const bool serve = std::any_of(args.begin(), args.end(), &CVistoroApp::isServeSwitch);
    if (!serve) {
        automation::writeServiceFile(QCoreApplication::applicationFilePath());
        return false;
    }
    server_ = new automation::DocumentServer(
        [this](bool flag) -> automation::DocumentTarget * { return newDocument(flag); }, bus, this);
    connect(server_, &automation::DocumentServer::busLost, this, [this] {
        if (quitWhenUnused_) {
            QCoreApplication::quit();
        }
    });
    return server_->start();
}

int CVistoroApp::ExitInstance()
{
    for (CVistoroDoc *d : std::as_const(documents_)) {
        d->disconnect(this);
    }
    documents_.clear();
    delete server_;
    server_ = nullptr;
    delete mainFrame_;
    if (translator_) {
        QCoreApplication::removeTranslator(translator_.get());
        translator_.reset();
        languageFile_ = false;
    }
    return 0;
}

void CVistoroApp::setAuthorised(bool on)
{
    authorised_ = on;
    Q_EMIT stateChanged();
}

CVistoroDoc *CVistoroApp::newDocument(bool authorised)
{
    if (!mainFrame_) {
        return nullptr;
    }
    auto *doc = new CVistoroDoc(authorised, this);
    auto *frame = new CChildFrame(doc);
    auto *view = new CVistoroView(doc, frame);
    frame->setWidget(view);
    doc->attach(frame, view);
    mainFrame_->mdiArea()->addSubWindow(frame);
    frame->hide();
    documents_.append(doc);
    connect(doc, &QObject::destroyed, this, [this, doc] { documentGone(doc); });
    connect(doc, &CVistoroDoc::changed, this, &CVistoroApp::stateChanged);
    return doc;
}

CVistoroDoc *CVistoroApp::openDocumentFile(const QString &path)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    for (CVistoroDoc *d : std::as_const(documents_)) {
        if (d->pathName() == full && d->view() && d->view()->viewer()->isOpen()) {
            d->activate();
            return d;
        }
    }
    CVistoroDoc *doc = newDocument(authorised_);
    if (!doc->OnOpenDocument(full)) {
        doc->OnCloseDocument();
        return nullptr;
    }
    doc->setPath(full, QFileInfo(full).fileName());
    addRecentFile(full);
    doc->activate();
    return doc;
}

void CVistoroApp::closeAllDocuments()
{
    const QList<CVistoroDoc *> docs = documents_;
    for (CVistoroDoc *d : docs) {
        d->OnCloseDocument();
    }
}

void CVistoroApp::documentGone(CVistoroDoc *doc)
{
    documents_.removeAll(doc);
    Q_EMIT stateChanged();
    if (quitWhenUnused_ && documents_.isEmpty() && mainFrame_ && !mainFrame_->isVisible()) {
        QCoreApplication::quit();
    }
}

bool CVistoroApp::marking() const
{
    return std::any_of(documents_.begin(), documents_.end(),
                       [](CVistoroDoc *d) { return d->isBusy(); });
}

void CVistoroApp::markingEnded()
{
    if (quitRequested_ && !marking()) {
        quitRequested_ = false;
        QCoreApplication::quit();
    }
}

bool CVistoroApp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance() && marking()) {
        quitRequested_ = true;
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// ---- the profile --------------------------------------------------------------------------------

QRect CVistoroApp::defaultWindowRect()
{
    // Wide enough for a Letter or A4 page at its actual size (8.5 inches at the screen's dpi,
    // with the view's margins, its scroll bar and the frames), as tall as the screen's free area,
    // and inside that area: a smaller screen gets the page fitted to the window by the view.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect free = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    const int width = std::min(int(8.5 * dpi) + 100, free.width() - 4);
    return QRect(free.left() + 2, free.top() + 2, std::max(width, 200),
                 std::max(free.height() - 4, 200));
}

QRect CVistoroApp::readWindowRect()
{
    auto value = [](const char *name, int fallback) {
        bool ok = false;
        const int v = registry::getSetting(SezioneSettings, QString::fromLatin1(name)).toInt(&ok);
        return ok ? v : fallback;
    };
    const QRect d = defaultWindowRect();
    const int bottom = value("bottom", d.top() + d.height()),
              right = value("right", d.left() + d.width());
    const int top = value("top", d.top()), left = value("left", d.left());
    return QRect(left, top, right - left, bottom - top);
}

void CVistoroApp::writeWindowRect(const QRect &r)
{
    registry::saveSetting(SezioneSettings, QStringLiteral("left"), QString::number(r.left()));
    registry::saveSetting(SezioneSettings, QStringLiteral("top"), QString::number(r.top()));
    registry::saveSetting(SezioneSettings, QStringLiteral("bottom"),
                          QString::number(r.top() + r.height()));
    registry::saveSetting(SezioneSettings, QStringLiteral("right"),
                          QString::number(r.left() + r.width()));
}

QStringList CVistoroApp::recentFiles()
{
    QStringList out;
    for (int i = 1; i <= Recenti; ++i) {
        const QString f = registry::getSetting(SezioneRecenti, QStringLiteral("File%1").arg(i));
        if (!f.isEmpty()) {
            out.append(f);
        }
    }
    return out;
}

void CVistoroApp::addRecentFile(const QString &path)
{
    QStringList list = recentFiles();
    list.removeIf([&path](const QString &f) { return f.compare(path) == 0; });
    list.prepend(path);
    for (int i = 0; i < Recenti; ++i) {
        const QString key = QStringLiteral("File%1").arg(i + 1);
        if (i < list.size()) {
            registry::saveSetting(SezioneRecenti, key, list[i]);
        } else {
            registry::deleteSetting(SezioneRecenti, key);
        }
    }
    Q_EMIT recentFilesChanged();
    Q_EMIT stateChanged();
}

} // namespace vistoro
