// What a tab bar publishes to assistive technology: its tabs in their places, those it hides as
// tabs that do not show, the shown ones under their names; a press that chooses a shown tab; the
// bar's own events naming the tab they are about.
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

// The tabs a tab bar publishes as showing: name, and whether it is the chosen one. Every child
// is found again at its own index.
struct Mostrata {
    QString nome;
    bool scelta;
    bool operator==(const Mostrata &) const = default;
};

QList<Mostrata> mostrate(QAccessibleInterface *lista)
{
    QList<Mostrata> out;
    for (int i = 0; i < lista->childCount(); ++i) {
        QAccessibleInterface *c = lista->child(i);
        EXPECT_NE(c, nullptr) << i;
        if (!c)
            continue;
        EXPECT_EQ(lista->indexOfChild(c), i) << c->text(QAccessible::Name).toStdString();
        if (c->role() == QAccessible::PageTab && !c->state().invisible)
            out.append({c->text(QAccessible::Name), bool(c->state().selected)});
    }
    return out;
}

void PrintTo(const Mostrata &m, std::ostream *os)
{
    *os << '"' << m.nome.toStdString() << '"' << (m.scelta ? " (chosen)" : "");
}

} // namespace

TEST(Accessibility, ATabBarPublishesTheTabsItHidesAsNotShowing)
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

    // Shown: the tabs the bar shows, each under its name; the hidden ones, named or not, and the
    // scroll buttons while every tab fits, are there but do not show.
    EXPECT_EQ(mostrate(lista), (QList<Mostrata>{{QStringLiteral("Archivi"), true},
                                                {QStringLiteral("Prove & Co"), false},
                                                {QStringLiteral("Ultima"), false}}));
    for (int i : {1, 2, 5, 6}) {
        ASSERT_NE(lista->child(i), nullptr) << i;
        EXPECT_TRUE(lista->child(i)->state().invisible) << i;
    }
    EXPECT_EQ(lista->text(QAccessible::Name), QStringLiteral("Archivi"));
    EXPECT_EQ(lista->child(0)->text(QAccessible::Accelerator),
              QKeySequence(Qt::ALT | Qt::Key_A).toString(QKeySequence::NativeText));

    // A press on a shown tab chooses it, one on a hidden tab does nothing; where a shown tab
    // lies on the screen finds it.
    QAccessibleInterface *prove = lista->child(3);
    ASSERT_NE(prove->actionInterface(), nullptr);
    lista->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(schede.currentIndex(), 0);
    prove->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(schede.currentIndex(), 3);
    EXPECT_TRUE(prove->state().selected);
    EXPECT_FALSE(lista->child(0)->state().selected);
    const QRect dove = prove->rect();
    EXPECT_EQ(lista->childAt(dove.center().x(), dove.center().y()), prove);

    // The bar's event on its current tab names the tab by its index in the bar: the tab itself.
    QAccessibleEvent scelta(schede.tabBar(), QAccessible::Selection);
    scelta.setChild(schede.currentIndex());
    EXPECT_EQ(scelta.accessibleInterface(), prove);

    // A tab shown again shows again, in its place.
    schede.setTabVisible(1, true);
    EXPECT_EQ(mostrate(lista).at(1).nome, QStringLiteral("Archiviazione documenti"));

    // Too narrow for its tabs: the scroll buttons show.
    schede.resize(120, 300);
    QCoreApplication::processEvents();
    ASSERT_EQ(lista->childCount(), 7);
    for (int i : {5, 6}) {
        EXPECT_EQ(lista->child(i)->role(), QAccessible::PushButton) << i;
        EXPECT_FALSE(lista->child(i)->state().invisible) << i;
    }
}
