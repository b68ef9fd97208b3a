// The role each form declares, and an unloaded form that runs nothing it left queued before it
// is deleted.
#include "platform/ui/Forms.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace ui;

namespace
{

template <FormRole R> class ConRuolo : public Form
{
public:
    ConRuolo() { setRole(R); }
};
class Strumento : public ConRuolo<FormRole::Tool>
{
};
class Righe : public ConRuolo<FormRole::ArchiveRows>
{
};
class Immagine : public ConRuolo<FormRole::Picture>
{
};
class Lavoro : public Form
{
};

} // namespace

TEST(FormRoles, AFormIsTheUsersWorkUntilItSaysOtherwiseAndIsFoundByItsRole)
{
    auto *lavoro = Forms::instance<Lavoro>();
    auto *prima = Forms::create<Immagine>();
    auto *strumento = Forms::instance<Strumento>();
    auto *seconda = Forms::create<Immagine>();
    auto *righe = Forms::instance<Righe>();
    EXPECT_EQ(lavoro->role(), FormRole::Work);
    EXPECT_EQ(strumento->role(), FormRole::Tool);
    EXPECT_EQ(righe->role(), FormRole::ArchiveRows);
    EXPECT_EQ(Forms::withRole(FormRole::Picture), (QList<FormBase *>{prima, seconda}));
    EXPECT_EQ(Forms::withRole(FormRole::Work), QList<FormBase *>{lavoro});
    // Unloaded, it is no longer found.
    ASSERT_TRUE(Forms::unload(prima));
    EXPECT_EQ(Forms::withRole(FormRole::Picture), QList<FormBase *>{seconda});
}

TEST(FormRoles, AnUnloadedFormRunsNothingItLeftQueuedEvenBeforeItIsDeleted)
{
    QStringList corse;
    QPointer<QWidget> forma;
    bool esisteva = false;
    QEventLoop esterno;
    // A command of another window unloads the form, then a message box of its own (a nested
    // event loop) runs before the form's deletion.
    QTimer::singleShot(0, &esterno, [&] {
        auto *f = Forms::create<Righe>();
        forma = f;
        auto *timer = new QTimer(f);
        timer->setSingleShot(true);
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, [&corse] { corse << QStringLiteral("timer"); });
        timer->start();
        QTimer::singleShot(0, f, [&corse] { corse << QStringLiteral("single shot"); });
        auto *casella = new QLineEdit(f);
        QMetaObject::invokeMethod(
            casella, [&corse] { corse << QStringLiteral("queued call"); }, Qt::QueuedConnection);
        EXPECT_TRUE(Forms::unload(f));
        QEventLoop annidato;
        QTimer::singleShot(50, &annidato, &QEventLoop::quit);
        annidato.exec();
        esisteva = !forma.isNull();
        esterno.quit();
    });
    esterno.exec();
    EXPECT_TRUE(esisteva) << "the form was deleted before the nested loop ended";
    EXPECT_TRUE(corse.isEmpty()) << corse.join(QStringLiteral(", ")).toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(forma.isNull());
}
