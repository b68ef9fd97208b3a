// What a tab bar publishes to assistive technology: the tabs it shows, under their names, with
// their states, a press that chooses one, and its scroll buttons only while they show.
#include "platform/ui/Accessibility.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

// The tabs a tab bar publishes: name, and whether it is the chosen one.
struct Pubblicata {
    QString nome;
    bool scelta;
    bool operator==(const Pubblicata &) const = default;
};

QList<Pubblicata> pubblicate(QAccessibleInterface *lista)
{
    QList<Pubblicata> out;
    for (int i = 0; i < lista->childCount(); ++i) {
        QAccessibleInterface *c = lista->child(i);
        if (!c || c->role() != QAccessible::PageTab)
            continue;
        EXPECT_FALSE(c->state().invisible) << c->text(QAccessible::Name).toStdString();
        EXPECT_EQ(lista->indexOfChild(c), i) << c->text(QAccessible::Name).toStdString();
        EXPECT_EQ(c->parent(), lista);
        out.append({c->text(QAccessible::Name), bool(c->state().selected)});
    }
    return out;
}

void PrintTo(const Pubblicata &p, std::ostream *os)
{
    *os << p.nome.toStdString() << (p.scelta ? " (chosen)" : "");
}

} // namespace

TEST(Accessibility, ATabBarPublishesTheTabsItShowsUnderTheirNames)
{
    ui::installAccessibility();
    QTabWidget schede;
    for (const char *testo : {"&Archivi", "Archiviazione documenti", "", "Prove && Co", "Ultima"})
        schede.addTab(new QWidget, QString::fromUtf8(testo));
    schede.setTabVisible(1, false);
    schede.setTabVisible(2, false);
    schede.resize(600, 300);
    schede.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&schede));
    QAccessibleInterface *lista = QAccessible::queryAccessibleInterface(schede.tabBar());
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->role(), QAccessible::PageTabList);

    // The hidden tabs, named or not, are not published; the scroll buttons are not either while
    // every tab fits.
    EXPECT_EQ(lista->childCount(), 3);
    EXPECT_EQ(pubblicate(lista), (QList<Pubblicata>{{QStringLiteral("Archivi"), true},
                                                    {QStringLiteral("Prove & Co"), false},
                                                    {QStringLiteral("Ultima"), false}}));
    EXPECT_EQ(lista->text(QAccessible::Name), QStringLiteral("Archivi"));
    EXPECT_EQ(lista->child(0)->text(QAccessible::Accelerator),
              QKeySequence(Qt::ALT | Qt::Key_A).toString(QKeySequence::NativeText));

    // A press on a published tab chooses it; where it lies on the screen finds it.
    QAccessibleInterface *prove = lista->child(1);
    ASSERT_NE(prove->actionInterface(), nullptr);
    prove->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(schede.currentIndex(), 3);
    EXPECT_TRUE(prove->state().selected);
    EXPECT_FALSE(lista->child(0)->state().selected);
    const QRect dove = prove->rect();
    EXPECT_EQ(lista->childAt(dove.center().x(), dove.center().y()), prove);

    // A tab shown again is published again, in its place.
    schede.setTabVisible(1, true);
    EXPECT_EQ(pubblicate(lista).at(1).nome, QStringLiteral("Archiviazione documenti"));

    // Too narrow for its tabs: the scroll buttons are published after them.
    schede.resize(120, 300);
    QCoreApplication::processEvents();
    const int tabs = int(pubblicate(lista).size());
    EXPECT_EQ(tabs, 4);
    ASSERT_GT(lista->childCount(), tabs);
    for (int i = tabs; i < lista->childCount(); ++i) {
        EXPECT_EQ(lista->child(i)->role(), QAccessible::PushButton);
        EXPECT_EQ(lista->indexOfChild(lista->child(i)), i);
    }
}
