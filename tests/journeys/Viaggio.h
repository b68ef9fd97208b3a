// The journeys' harness: the program started as on a new machine (an empty data root and
// settings folder, the language chosen as an installer would), driven only through its windows,
// and a check after every step. A journey fails
// - on a message box or other dialog it did not script (the scripted interaction does that);
// - on an exception escaping a window's handler;
// - on a text of the other language's string table, not of the current one's, shown in a visible
//   window (titles, labels, buttons, menus, tooltips, tabs, column headers) or in a message box.
//   A menu's hidden entries count too: a screen reader lists them with the others. Texts are
//   compared without access-key marks, outer blanks and blanks before a colon.
//
// Each journey runs in Italian and in English, each on a folder archive and on a server archive
// (the test's parameter, Lingua). On the server the journey's archive is the first start's
// default archive moved to a database of the test's own on the test program's private cluster,
// as the Utility menu's move does it, and the program started again on it; the journey then runs
// as on a folder archive. The viewer
// program runs on a bus of the test's own (the session bus of the journey's desktop); the
// desktop's program for outside files is a recorder (a desktop entry and mimeapps.list of the
// test's own), so nothing of the developer's desktop is used.
//
// On a large archive: with VELMORA_JOURNEY_ARCHIVE naming an archive made by tools/make-archive
// (never changed), the installer's other choice is that archive. Each journey makes its own copy
// of the archive's database files and full-text index in its data root, registers the copy as
// the one archive of the settings' archive list and makes it current, as a user does with an
// archive found on disk: the first start opens it instead of making the default archive. The
// documents' files stay where the made archive keeps them (its documents name them by their
// place) and are only read. Only the folder-archive instances run then; the server ones skip.
#pragma once

#include "common/Generiche.h"
#include "common/MainApi.h"
#include "common/StatoModuli.h"
#include "database/ArchivioServer.h"
#include "database/CartellaPrivata.h"
#include "database/GestioneArchivi.h"
#include "database/MainDb.h"
#include "explorer/Archiviazione.h"
#include "intake/EsameFile.h"
#include "platform/automation/VistoroBus.h"
#include "platform/automation/VistoroClient.h"
#include "platform/db/Db.h"
#include "platform/db/Servers.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Forms.h"
#include "shell/ImmagineToolbar.h"
#include "shell/MdiMain.h"
#include "tests/support/PgCluster.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>

namespace viaggi
{

using velmora::test::script;

// The two languages, by their offset in the string table.
constexpr int Italiano = 0;
constexpr int Inglese = 5000;

// A journey's parameter: the language, and whether the archive is on a database server.
struct Lingua {
    int base = Italiano;
    bool server = false;
};

inline std::string nomeParametro(const Lingua &l)
{
    return std::string(l.base == Italiano ? "Italiano" : "English") + (l.server ? "_Server" : "");
}
inline std::string nomeLingua(const ::testing::TestParamInfo<Lingua> &info)
{
    return nomeParametro(info.param);
}
inline void PrintTo(const Lingua &l, std::ostream *os)
{
    *os << nomeParametro(l);
}

// Every journey's instances: each language on each engine.
inline auto lingueEMotori()
{
    return ::testing::Values(Lingua{Italiano, false}, Lingua{Inglese, false},
                             Lingua{Italiano, true}, Lingua{Inglese, true});
}
// The instances of a journey whose subject is the folder archive itself.
inline auto lingueInCartella()
{
    return ::testing::Values(Lingua{Italiano, false}, Lingua{Inglese, false});
}

// A text as compared with the string table: without its access-key marks, outer blanks and
// blanks before a colon ("Data :" is the table's "Data:").
inline QString normale(QString testo)
{
    testo.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    testo.remove(QLatin1Char('&'));
    testo.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    static const QRegularExpression primaDeiDuePunti(QStringLiteral(" +:"));
    testo.replace(primaDeiDuePunti, QStringLiteral(":"));
    return testo.trimmed();
}

// The texts of one language's half of the string table.
inline const QSet<QString> &testiLingua(int base)
{
    static QSet<QString> tabelle[2];
    QSet<QString> &t = tabelle[base == Italiano ? 0 : 1];
    if (t.isEmpty())
        for (int id = 1; id <= 1074; ++id) {
            const QString s = normale(StringTable::entry(base + id));
            if (!s.isEmpty())
                t.insert(s);
        }
    return t;
}

// Where a click on an item of a tree or list lands: inside its first column, however wide the
// row is.
inline QPoint punto(QTreeWidget *t, QTreeWidgetItem *v)
{
    const QRect r = t->visualItemRect(v);
    return QPoint(r.left() + qMin(20, r.width() / 2), r.center().y());
}

// Watches every window shown: a window's texts are read as it shows (the splash, say, is gone
// before the step ends).
class Sentinella : public QObject
{
public:
    std::function<void(QWidget *)> mostrata;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::Show || !o->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(o);
        if (w->isWindow() && !qobject_cast<QMenu *>(w) && mostrata)
            mostrata(w);
        return false;
    }
};

class Viaggio : public ::testing::TestWithParam<Lingua>
{
protected:
    void SetUp() override
    {
        if (grande() && suServer()) {
            saltato_ = true;
            GTEST_SKIP() << "the large archive is a folder archive";
        }
        ASSERT_TRUE(file_.isValid());
        ASSERT_TRUE(bus_.ok()) << "dbus-daemon cannot be started";
        if (suServer()) {
            VELMORA_REQUIRE_PG(pg);
            pg_ = pg;
        }
        // The journey's desktop: its session bus, a display the desktop's opener believes in and
        // a recorder as the program of every outside type the journeys open.
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus_.address().toUtf8());
        automation::setViewerBus(bus_.connect(QStringLiteral("velmora32")));
        qputenv("WAYLAND_DISPLAY", "velmora-viaggio");
        qputenv("VELMORA_TEST_REAL_DESKTOP", "1"); // the real opener, handing files to the recorder
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(percorso(QStringLiteral("xdg-config"))));
        preparaDesktop();
        db::DBEngine::setBusyTimeout(200);
        sentinella_.mostrata = [this](QWidget *w) {
            controllaTesti(w, QStringLiteral("window shown: ") + w->objectName());
        };
        qApp->installEventFilter(&sentinella_);
        // The installer's one choice: the language.
        ASSERT_TRUE(registry::saveSetting(QStringLiteral("Opzioni"), QStringLiteral("Lingua"),
                                          QString::number(lingua())));
        if (grande())
            preparaArchivioGrande();
    }

    void TearDown() override
    {
        if (saltato_)
            return;
        qApp->removeEventFilter(&sentinella_);
        ui::Forms::reset();
        MainDb::ChiudiDatabase();
        MainDb::RimuoviCartellaPrivata();
        db::DBEngine::Workspaces(0).Close();
        db::DBEngine::setBusyTimeout(1500);
        bus_.ownOwnerOf(QString::fromLatin1(automation::kService), automation::viewerBus());
        automation::setViewerBus(QDBusConnection(QString()));
    }

    // The large-archive mode: the made archive the journeys start on, empty when they start on
    // a new machine.
    static QString archivioGrande() { return qEnvironmentVariable("VELMORA_JOURNEY_ARCHIVE"); }
    static bool grande() { return !archivioGrande().isEmpty(); }
    // The folder of the archive the first start opens: the journey's copy of the large archive,
    // or the default archive the first start makes.
    static QString archivioIniziale()
    {
        return qEnvironmentVariable("VELMORA_DATA_HOME") +
               (grande() ? QStringLiteral("/Archivio grande") : QStringLiteral("/DATABASE"));
    }

    int lingua() const { return GetParam().base; }
    bool italiano() const { return lingua() == Italiano; }
    bool suServer() const { return GetParam().server; }
    // The text of string-table id `id` in the journey's language.
    QString testo(int id) const { return StringTable::entry(lingua() + id); }

    // --- Starting ---

    // The program starts as velmora32's main does: the main window first, its load runs the
    // start-up. On a server the journey's first start is the folder archive's: the program
    // starts, makes its default archive and ends; the archive is moved to the server; then the
    // program starts on it.
    MdiMain *avvia()
    {
        if (suServer() && !sulServer_) {
            sulServer_ = true;
            avviaUnaVolta();
            const int esito = esci();
            EXPECT_EQ(esito, 0) << "the first start's exit ends the program with 0";
            passo("the archive moved to the server", [&] { spostaSulServer(); });
            if (::testing::Test::HasFatalFailure())
                return nullptr;
        }
        return avviaUnaVolta();
    }

    // The server name of the journey's own database on the cluster.
    QString serverDelViaggio() const
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        QString nome = QStringLiteral("%1_%2")
                           .arg(QString::fromLatin1(info->test_suite_name()),
                                QString::fromLatin1(info->name()))
                           .toLower();
        for (QChar &c : nome)
            if (!(c.isLetterOrNumber() && c.unicode() < 128))
                c = QLatin1Char('_');
        // The server's names are 63 bytes at most: a long one is cut and keeps a hash of the whole.
        if (nome.size() > 50)
            nome = nome.left(40) + QLatin1Char('_') + QString::number(qHash(nome), 16).left(8);
        return MainDb::NomeServer(pg_->socketDir, pg_->port, QStringLiteral("vj_") + nome,
                                  pg_->user);
    }

    // The description of the unit `file` lies on, as the archive knows it; empty when the unit
    // is not registered.
    static QString descrizioneUnita(const QString &file)
    {
        const intake::LuogoFile l = intake::EsaminaFile(file);
        db::Recordset rs = MainDb::DbArchivio.OpenRecordset(
            QStringLiteral("SELECT descrizione FROM Tdevice WHERE provenienza = 'A' AND unita = ? "
                           "AND label = ?"),
            {l.unita, l.etichetta}, db::dbOpenSnapshot);
        return rs.EOF_() ? QString() : rs.value(0).toString().trimmed();
    }

    // The first archiving of `file` into the archive: its owner is a new author, which the
    // program offers to make (Yes), and its unit is new (named `unita`). On the large archive the
    // user's name is an author already and the file's unit may be known: only the questions that
    // come there are answered. The unit's description once the file is archived.
    QString domandePrimoArchivio(const QString &file, const QString &unita)
    {
        if (grande()) {
            db::Recordset rs = MainDb::DbArchivio.OpenRecordset(
                QStringLiteral("SELECT COUNT(*) FROM TAutori WHERE descrizione = ?"),
                {explorer::NomeUtente()}, db::dbOpenSnapshot);
            if (rs.value(0).toInt() == 0)
                script().answerMsgBox(ui::vbYes);
            if (const QString nota = descrizioneUnita(file); !nota.isEmpty())
                return nota;
        } else {
            script().answerMsgBox(ui::vbYes);
        }
        script().answerInput(unita);
        return unita;
    }

private:
    // The journey's copy of the large archive, the one archive of the list and the current one
    // (its work folder too, as for the default archive).
    void preparaArchivioGrande()
    {
        const QString origine = archivioGrande();
        const QString copia = archivioIniziale();
        QStringList file;
        for (const QString &f : MainDb::FileArchivio(origine))
            file << QFileInfo(f).fileName();
        ASSERT_TRUE(file.contains(QStringLiteral("velmora32.mdb"), Qt::CaseInsensitive))
            << "VELMORA_JOURNEY_ARCHIVE: no archive in " << origine.toStdString();
        for (const QString &nome : std::as_const(file)) {
            const QString da = origine + QLatin1Char('/') + nome;
            if (QFileInfo(da).isDir()) {
                QDir().mkpath(copia + QLatin1Char('/') + nome);
                QDirIterator it(da, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                                QDirIterator::Subdirectories);
                while (it.hasNext()) {
                    const QString f = it.next();
                    const QString a = copia + QLatin1Char('/') + nome + f.mid(da.size());
                    if (it.fileInfo().isDir())
                        QDir().mkpath(a);
                    else
                        ASSERT_TRUE(QFile::copy(f, a)) << a.toStdString();
                }
            } else {
                QDir().mkpath(copia);
                ASSERT_TRUE(QFile::copy(da, copia + QLatin1Char('/') + nome)) << nome.toStdString();
            }
        }
        const QString sezione = QStringLiteral("Database");
        for (const auto &[chiave, valore] :
             {std::pair{"DbDesc001", QStringLiteral("Archivio grande")},
              std::pair{"DbPath001", copia}, std::pair{"DbKey001", QStringLiteral("1")},
              std::pair{"Master", copia}, std::pair{"Appo", copia}})
            ASSERT_TRUE(registry::saveSetting(sezione, QString::fromLatin1(chiave), valore));
    }

    MdiMain *avviaUnaVolta()
    {
        passo("start-up", [&] {
            main_ = ui::Forms::instance<MdiMain>();
            if (main_->isLoaded())
                main_->Show();
        });
        return main_;
    }

    // The first start's archive (closed) moved to the journey's database on the server.
    void spostaSulServer()
    {
        const QString cartella =
            registry::getSetting(QStringLiteral("Database"), QStringLiteral("Master"));
        ASSERT_FALSE(cartella.isEmpty());
        const QString server = serverDelViaggio();
        // This user accepted the journey's server before (its first connection is the server
        // journeys' own matter).
        MainDb::RicordaServer(server, cartella);
        try {
            MainDb::PreparaDatabaseServer(server);
            MainDb::SpostaCartellaSuServer(cartella, server, {});
        } catch (const db::Error &e) {
            FAIL() << "the archive did not move to the server: " << e.Number() << " "
                   << e.Description().toStdString();
        }
        for (const QString &file : MainDb::FileDatabaseArchivio())
            if (QFileInfo::exists(cartella + QLatin1Char('/') + file)) {
                ASSERT_TRUE(db::IsServerLink(cartella + QLatin1Char('/') + file))
                    << file.toStdString();
            }
    }

protected:
    // The user leaves by File > Exit, or with `conCtrlQ` by Ctrl+Q typed into the main window
    // (handed over as the window system does, to the window's focus), and answers Yes; the
    // program ends there, as its process does, so the exit runs in a child process of this one;
    // this process's copy of the program is dropped. Returns the exit code (-1 when the program
    // died of a signal).
    int esci(bool conCtrlQ = false)
    {
        QCoreApplication::processEvents();
        std::fflush(nullptr);
        const pid_t figlio = ::fork();
        if (figlio == 0) {
            script().clear();
            script().answerMsgBox(ui::vbYes);
            if (conCtrlQ && main_->windowHandle()) {
                main_->activateWindow();
                QCoreApplication::processEvents();
                QTest::keyClick(main_->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
            } else {
                main_->Menu(QStringLiteral("MnuEsci"))->trigger();
            }
            std::_Exit(90); // the exit did not end the program
        }
        // However long the exit takes: the test's own time limit is the only one.
        int stato = -1;
        while (::waitpid(figlio, &stato, 0) < 0 && errno == EINTR) {
        }
        // This process's copy of the program is gone with the child's exit: its windows and
        // open files are dropped without running the exit a second time.
        ui::Forms::reset();
        MainDb::ChiudiDatabase();
        db::DBEngine::Workspaces(0).Close();
        StatoModuli::azzeraTutti();
        main_ = nullptr;
        return WIFEXITED(stato) ? WEXITSTATUS(stato) : -1;
    }

    // The user leaves by File > Exit and the journey reads what the program left; then the
    // program starts again as a new process would: every module as at start.
    int esciERiavvia()
    {
        const int esito = esci();
        avvia();
        return esito;
    }

    // --- Steps ---

    // Runs one step of the journey, then checks the windows it left.
    void passo(const QString &cosa, const std::function<void()> &azione)
    {
        passo_ = cosa;
        // Written as it starts: a journey stopped by the test's time limit shows where it was.
        std::fprintf(stderr, "journey step: %s\n", qPrintable(cosa));
        try {
            azione();
        } catch (const std::exception &e) {
            ADD_FAILURE() << "[" << cosa.toStdString() << "] a window threw: " << e.what();
        } catch (...) {
            ADD_FAILURE() << "[" << cosa.toStdString() << "] a window threw";
        }
        QCoreApplication::processEvents();
        controlla();
    }

    // The menu entry `nome` of the main window, clicked: it must be visible and enabled, and so
    // must the menus it lies in.
    void menu(const char *nome)
    {
        QAction *voce = main_->Menu(QString::fromLatin1(nome));
        ASSERT_NE(voce, nullptr) << nome;
        ASSERT_TRUE(raggiungibile(voce)) << "[" << nome << "] is hidden or disabled";
        passo(QString::fromLatin1(nome), [voce] { voce->trigger(); });
    }

    // Button `i` of the main window's picture toolbar, clicked.
    void pulsante(int i)
    {
        ImmagineToolbar *b = main_->Toolbar1.value(i);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << "toolbar button " << i;
        passo(QStringLiteral("toolbar button %1").arg(i),
              [b] { QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center()); });
    }

    // The button of a window's tool bar whose action is `a`, clicked.
    void pulsante(QToolBar *barra, QAction *a, const QString &cosa)
    {
        ASSERT_NE(a, nullptr) << cosa.toStdString();
        QWidget *w = barra->widgetForAction(a);
        ASSERT_TRUE(w && w->isVisible() && a->isVisible() && a->isEnabled())
            << "[" << cosa.toStdString() << "] is hidden or disabled";
        passo(cosa, [w] { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); });
    }

    // A control clicked: it must be visible and enabled.
    void clicca(QAbstractButton *b, const QString &cosa)
    {
        ASSERT_NE(b, nullptr) << cosa.toStdString();
        ASSERT_TRUE(b->isVisible() && b->isEnabled())
            << "[" << cosa.toStdString() << "] is hidden or disabled";
        passo(cosa, [b] { b->click(); });
    }

    // Arms the choice of entry `nome` in the next pop-up menu: when it opens, its texts are
    // checked, then the entry (visible and enabled) is clicked. After the step, call
    // scelto() to check the pop-up came.
    void scegli(const char *nome)
    {
        sceltaFatta_ = false;
        cercaPopup(nome, 200, ++ricerchePopup_);
    }
    void scelto(const char *nome)
    {
        EXPECT_TRUE(sceltaFatta_) << "no pop-up menu came for " << nome;
        sceltaFatta_ = false;
        ++ricerchePopup_; // a search still waiting stops
    }

    // A mouse click, a double click or a key on a control, as the user gives them.
    void clic(QWidget *w, QPoint p, Qt::MouseButton tasto, const QString &cosa)
    {
        passo(cosa, [=] { QTest::mouseClick(w, tasto, {}, p); });
    }
    void doppioClic(QWidget *w, QPoint p, const QString &cosa)
    {
        passo(cosa, [=] {
            QTest::mouseClick(w, Qt::LeftButton, {}, p);
            QTest::mouseDClick(w, Qt::LeftButton, {}, p);
        });
    }
    void tasto(QWidget *w, Qt::Key k, const QString &cosa, Qt::KeyboardModifiers m = {})
    {
        passo(cosa, [=] { QTest::keyClick(w, k, m); });
    }

    // A modal form answered: its texts are checked while it shows, then `act` fills it in.
    template <class F> void modale(const char *nome, std::function<void(F &)> act)
    {
        script().answerModal(QString::fromLatin1(nome), [this, act, nome](ui::FormBase &f) {
            controllaTesti(f.outerWindow(), QString::fromLatin1(nome));
            auto *form = dynamic_cast<F *>(&f);
            if (!form) {
                ADD_FAILURE() << "the modal form is " << f.Name().toStdString();
                return;
            }
            act(*form);
        });
    }

    // --- The checks after each step ---

    void controlla()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                controllaTesti(w, passo_);
        for (int i = dialoghiVisti_; i < script().shown().size(); ++i) {
            const velmora::test::ShownDialog &d = script().shown().at(i);
            controllaTesto(d.title, QStringLiteral("dialog title"));
            controllaTesto(d.text, QStringLiteral("dialog text"));
        }
        dialoghiVisti_ = int(script().shown().size());
    }

    // The visible texts of a window and its visible children.
    void controllaTesti(QWidget *finestra, const QString &dove)
    {
        const QString prima = passo_;
        passo_ = dove;
        QList<QWidget *> tutti{finestra};
        tutti += finestra->findChildren<QWidget *>();
        for (QWidget *w : std::as_const(tutti)) {
            if (!w->isVisible())
                continue;
            const QString chi = QString::fromLatin1(w->metaObject()->className()) +
                                QLatin1Char(' ') + w->objectName();
            if (w->isWindow() || qobject_cast<QMdiSubWindow *>(w))
                controllaTesto(w->windowTitle(), chi + QStringLiteral(" title"));
            controllaTesto(w->toolTip(), chi + QStringLiteral(" tooltip"));
            if (auto *l = qobject_cast<QLabel *>(w))
                controllaTesto(l->text(), chi);
            else if (auto *b = qobject_cast<QAbstractButton *>(w))
                controllaTesto(b->text(), chi);
            else if (auto *g = qobject_cast<QGroupBox *>(w))
                controllaTesto(g->title(), chi);
            else if (auto *t = qobject_cast<QTabBar *>(w)) {
                for (int i = 0; i < t->count(); ++i) {
                    controllaTesto(t->tabText(i), chi + QStringLiteral(" tab"));
                    controllaTesto(t->tabToolTip(i), chi + QStringLiteral(" tab tooltip"));
                }
            } else if (auto *h = qobject_cast<QHeaderView *>(w)) {
                if (h->model())
                    for (int i = 0; i < h->count(); ++i)
                        if (!h->isSectionHidden(i))
                            controllaTesto(h->model()->headerData(i, h->orientation()).toString(),
                                           chi + QStringLiteral(" column"));
            } else if (auto *m = qobject_cast<QMenuBar *>(w)) {
                controllaAzioni(m->actions(), chi);
            } else if (auto *m = qobject_cast<QMenu *>(w)) {
                controllaAzioni(m->actions(), chi);
            } else if (auto *tb = qobject_cast<QToolBar *>(w)) {
                controllaAzioni(tb->actions(), chi);
            }
        }
        passo_ = prima;
    }

    void controllaAzioni(const QList<QAction *> &azioni, const QString &chi)
    {
        for (QAction *a : azioni) {
            if (a->isSeparator())
                continue;
            const QString nome = chi + QStringLiteral(" > ") + a->objectName();
            controllaTesto(a->text(), nome);
            if (a->toolTip() != a->text())
                controllaTesto(a->toolTip(), nome + QStringLiteral(" tooltip"));
            if (QMenu *sotto = a->menu())
                controllaAzioni(sotto->actions(), nome);
        }
    }

    void controllaTesto(const QString &grezzo, const QString &chi)
    {
        const QString t = normale(grezzo);
        if (t.isEmpty())
            return;
        const int altra = lingua() == Italiano ? Inglese : Italiano;
        if (testiLingua(altra).contains(t) && !testiLingua(lingua()).contains(t)) {
            const QString chiave = QStringLiteral("%1|%2").arg(chi, t);
            if (segnalati_.contains(chiave))
                return;
            segnalati_.insert(chiave);
            ADD_FAILURE() << "[" << passo_.toStdString() << "] " << chi.toStdString() << " shows \""
                          << t.toStdString() << "\", a text of the "
                          << (altra == Italiano ? "Italian" : "English") << " table";
        }
    }

    // --- Reaching controls ---

    // A child control of a form by name; fails the journey when it is missing.
    template <class T> T *controllo(ui::FormBase *f, const char *nome) const
    {
        T *c = f ? f->widget()->findChild<T *>(QString::fromLatin1(nome)) : nullptr;
        EXPECT_NE(c, nullptr) << nome;
        return c;
    }

    // The loaded form of a class, nullptr when none.
    template <class F> static F *forma() { return ui::Forms::loadedInstance<F>(); }

    // --- Files of the journey ---

    QString percorso(const QString &relativo) const { return file_.filePath(relativo); }

    // The window driver, loaded into every outside program started from here on, follows
    // `righe`, its guide written at `nome` in the journey's folder, and writes what it did to
    // the guide's ".report". Empty (a failure) when the driver is not built. lasciaGuida() keeps
    // it out of the programs started after.
    QString guidaFinestre(const QString &nome, const QByteArray &righe)
    {
        // The driver lies in the build's test-plugins/generic, beside the tests' bin.
        const QString plugin = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                               QStringLiteral("/../test-plugins"));
        if (!QFileInfo::exists(plugin + QStringLiteral("/generic/libvelmoradriver.so"))) {
            ADD_FAILURE() << "the window driver is not built in " << plugin.toStdString();
            return {};
        }
        const QString guida = percorso(nome);
        QFile g(guida);
        if (!g.open(QIODevice::WriteOnly) || g.write(righe) != righe.size()) {
            ADD_FAILURE() << "the guide " << guida.toStdString() << " cannot be written";
            return {};
        }
        g.close();
        qputenv("QT_PLUGIN_PATH", QFile::encodeName(plugin));
        qputenv("QT_QPA_GENERIC_PLUGINS", "velmoradriver:" + QFile::encodeName(guida));
        return guida;
    }
    static void lasciaGuida()
    {
        qunsetenv("QT_QPA_GENERIC_PLUGINS");
        qunsetenv("QT_PLUGIN_PATH");
    }

    // The files the recorded desktop program was asked to open, one a line.
    QStringList apertiDalDesktop() const
    {
        QFile f(percorso(QStringLiteral("desktop-aperti.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Waits (letting the windows work) until `fatto` holds or `ms` have passed. The limit only
    // ends a run where it never holds: a program started meanwhile (the viewer, the desktop's)
    // may take long to come up on a loaded machine under the sanitizers.
    static bool aspetta(const std::function<bool()> &fatto, int ms = 60000)
    {
        return QTest::qWaitFor(fatto, ms);
    }

    MdiMain *main_ = nullptr;
    velmora::test::PrivateBus bus_;
    const velmora::test::PgServer *pg_ = nullptr; // the cluster of a journey on the server

private:
    // The desktop's program for the outside types the journeys open: a script that writes down
    // the file it was given.
    void preparaDesktop()
    {
        const QString registro = percorso(QStringLiteral("desktop-aperti.txt"));
        const QString script = percorso(QStringLiteral("registra.sh"));
        QFile s(script);
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        s.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + QFile::encodeName(registro) + "'\n");
        s.close();
        s.setPermissions(s.permissions() | QFileDevice::ExeOwner);
        const QString applicazioni =
            qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
        QDir().mkpath(applicazioni);
        const char *tipi[] = {"application/vnd.oasis.opendocument.text",
                              "application/vnd.openxmlformats-officedocument.wordprocessingml."
                              "document",
                              "image/png",
                              "image/jpeg",
                              "image/tiff",
                              "text/plain",
                              "application/pdf"};
        QFile voce(applicazioni + QStringLiteral("/velmora-registra.desktop"));
        ASSERT_TRUE(voce.open(QIODevice::WriteOnly));
        voce.write("[Desktop Entry]\nType=Application\nName=Registra\nExec=" +
                   QFile::encodeName(script) + " %f\nMimeType=");
        QByteArray associazioni = "[Default Applications]\n";
        for (const char *t : tipi) {
            voce.write(QByteArray(t) + ';');
            associazioni += QByteArray(t) + "=velmora-registra.desktop\n";
        }
        voce.write("\n");
        voce.close();
        QDir().mkpath(percorso(QStringLiteral("xdg-config")));
        QFile mime(percorso(QStringLiteral("xdg-config/mimeapps.list")));
        ASSERT_TRUE(mime.open(QIODevice::WriteOnly));
        mime.write(associazioni);
    }

    // Looks for the open pop-up menu every 10 ms, `volte` times at most (the command may let
    // events run before it pops its menu up).
    void cercaPopup(const char *nome, int volte, int ricerca)
    {
        QTimer::singleShot(volte == 200 ? 0 : 10, main_, [this, nome, volte, ricerca] {
            if (ricerca != ricerchePopup_)
                return;
            auto *aperto = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!aperto) {
                if (volte > 1)
                    cercaPopup(nome, volte - 1, ricerca);
                return;
            }
            sceltaFatta_ = true;
            controllaTesti(aperto, QStringLiteral("pop-up menu"));
            QAction *voce = main_->Menu(QString::fromLatin1(nome));
            const bool inMenu = voce && aperto->actions().contains(voce);
            aperto->close();
            if (!inMenu || !voce->isVisible() || !voce->isEnabled()) {
                ADD_FAILURE() << "[" << passo_.toStdString() << "] pop-up entry " << nome
                              << " is not there, hidden or disabled";
                return;
            }
            voce->trigger();
        });
    }

    static bool raggiungibile(QAction *voce)
    {
        if (!voce->isVisible() || !voce->isEnabled())
            return false;
        for (QObject *o : voce->associatedObjects())
            if (auto *m = qobject_cast<QMenu *>(o))
                if (QAction *su = m->menuAction(); su && su != voce && !raggiungibile(su))
                    return false;
        return true;
    }

    QTemporaryDir file_;
    Sentinella sentinella_;
    QString passo_;
    QSet<QString> segnalati_;
    int dialoghiVisti_ = 0;
    bool sceltaFatta_ = false;
    int ricerchePopup_ = 0;
    bool sulServer_ = false; // the archive of a journey on the server is there
    bool saltato_ = false;   // a server instance in the large-archive mode
};

} // namespace viaggi
