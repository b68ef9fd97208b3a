/*
 * Gives Qt a replacement accessible interface for tab bars, whose tabs answer for their own
 * visibility. The installed factory answers Qt's request for a QTabBar with a TabList, which makes
 * a Tab the first time an index is asked for, registers it in Qt's cache and keeps the id. A Tab
 * holds only the bar and an index and reads the bar at every query, so a renamed, hidden or
 * disabled tab needs no refresh here. Installation has to precede the first query for a bar,
 * because Qt keeps the interface it made for an object.
 */
#include "platform/ui/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QKeySequence>
#include <QPointer>
#include <QTabBar>
#include <QToolButton>

namespace ui
{

namespace
{

// A tab's text as a name: without its access-key marks ("&&" stays one "&").
QString withoutMarks(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "Save && &Exit" becomes "Save & Exit": the pair adds one "&" and is stepped over whole,
        // while the single mark is dropped and the letter after it kept. A lone "&" at the very
        // end vanishes, and the second bounds test keeps that case from reading past the text.
        if (text.at(i) == QLatin1Char('&')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&'))
                out.append(QLatin1Char('&'));
            ++i;
            if (i < text.size() && text.at(i) != QLatin1Char('&'))
                out.append(text.at(i));
            continue;
        }
        out.append(text.at(i));
    }
    return out;
}

// One tab of a tab bar, by its index there: a tab the bar hides is published as one that does
// not show (Qt publishes it as showing, named or not).
class Tab : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    Tab(QTabBar *bar, int index) : bar_(bar), index_(index) {}

    QTabBar *bar() const { return bar_.data(); }
    int index() const { return index_; }

    // Turns false when the bar is destroyed or has shrunk to index_ tabs or fewer. The queries
    // that read the bar test this first, since an assistive client may still hold the interface by
    // then.
    bool isValid() const override { return bar_ && index_ < bar_->count(); }
    // A tab is no QObject, so TabList::indexOfChild() has to recognise a Tab by its type rather
    // than by its object.
    QObject *object() const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(bar_.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name: {
            // An accessible name set on the tab wins and is passed on unchanged; the visible text
            // is only the fallback, and only there are marks removed.
            const QString name = bar_->accessibleTabName(index_);
            return name.isEmpty() ? withoutMarks(bar_->tabText(index_)) : name;
        }
        case QAccessible::Accelerator: {
            // The access key comes from the same mark that the name drops: "&File" gives Alt+F.
            const QKeySequence key = QKeySequence::mnemonic(bar_->tabText(index_));
            return key.isEmpty() ? QString() : key.toString(QKeySequence::NativeText);
        }
        case QAccessible::Description:
            return bar_->tabToolTip(index_);
        case QAccessible::Help:
            return bar_->tabWhatsThis(index_);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = bar_->tabRect(index_);
        // Accessibility works in screen coordinates, whereas tabRect() is relative to the bar.
        return QRect(bar_->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        // isVisible() is also false when a parent of the bar is hidden, so the tabs of a closed
        // window do not count as showing either.
        s.invisible = !bar_->isVisible() || !bar_->isTabVisible(index_);
        s.disabled = !bar_->isEnabled() || !bar_->isTabEnabled(index_);
        s.selectable = true;
        s.focusable = bar_->focusPolicy() != Qt::NoFocus;
        s.selected = index_ == bar_->currentIndex();
        // Keyboard focus belongs to the bar as a whole, so it is credited to the current tab
        // alone.
        s.focused = s.selected && bar_->hasFocus();
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The result travels as a void pointer, so the cast must first select the action base: as
        // the second base it lies at another address than the object's start.
        return type == QAccessible::ActionInterface
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        // A hidden tab cannot be chosen, as it cannot be clicked.
        if (isValid() && action == pressAction() && bar_->isTabVisible(index_) &&
            bar_->isTabEnabled(index_))
            bar_->setCurrentIndex(index_);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // Clears itself when the bar is deleted, which is what lets isValid() notice it.
    QPointer<QTabBar> bar_;
    int index_;
};

// A tab bar: its tabs, by their index in the bar (the bar's own events name a tab so), then its
// two scroll buttons.
class TabList : public QAccessibleWidget
{
public:
    explicit TabList(QTabBar *bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    ~TabList() override
    {
        // Registered interfaces belong to Qt's cache and would outlive this list, so they are
        // removed by id.
        for (QAccessible::Id id : std::as_const(tabs_))
            QAccessible::deleteAccessibleInterface(id);
    }

    // Hidden tabs are counted too; leaving them out would shift the indexes after them away from
    // the bar's own.
    int childCount() const override { return bar()->count() + int(buttons().size()); }

    QAccessibleInterface *child(int i) const override
    {
        if (i >= 0 && i < bar()->count())
            return tab(i);
        const QList<QToolButton *> b = buttons();
        // Past the tabs, the index counts buttons: with 5 tabs, child 5 is button 0 and child 6 is
        // button 1. Anything outside both ranges gives null.
        i -= bar()->count();
        return i >= 0 && i < b.size() ? QAccessible::queryAccessibleInterface(b.at(i)) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *c) const override
    {
        if (!c)
            return -1;
        // A Tab of another bar, or one whose index no longer exists, is not a child here. The
        // other children are matched through their widget, and a button's position is moved up by
        // the tab count, the reverse of child().
        if (const auto *t = dynamic_cast<const Tab *>(c))
            return t->bar() == bar() && t->isValid() ? t->index() : -1;
        const int b = int(buttons().indexOf(qobject_cast<QToolButton *>(c->object())));
        return b < 0 ? -1 : bar()->count() + b;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Takes the first showing child that contains the screen point, tabs before buttons. The
        // invisible test keeps a hidden tab from answering for a place where the user sees
        // something else.
        for (int i = 0, n = childCount(); i < n; ++i) {
            QAccessibleInterface *c = child(i);
            if (c && !c->state().invisible && c->rect().contains(x, y))
                return c;
        }
        return nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        // The bar is named after its current tab, as Qt names it.
        if (t == QAccessible::Name && bar()->currentIndex() >= 0)
            return tab(bar()->currentIndex())->text(t);
        return QAccessibleWidget::text(t);
    }

private:
    QTabBar *bar() const { return static_cast<QTabBar *>(widget()); }

    // The scroll buttons, left then right (each tells whether it shows).
    QList<QToolButton *> buttons() const
    {
        return bar()->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly);
    }

    QAccessibleInterface *tab(int index) const
    {
        // An id of 0, the default for an absent key, means that this index has no interface yet.
        // Later calls return the same object, so clients see a stable identity for a position.
        if (QAccessible::Id id = tabs_.value(index))
            return QAccessible::accessibleInterface(id);
        auto *t = new Tab(bar(), index);
        tabs_.insert(index, QAccessible::registerAccessibleInterface(t));
        return t;
    }

    // Keyed by position, not by a particular tab: after tabs move, an entry describes whichever
    // tab now stands at that index. Mutable because the const queries fill it on demand.
    mutable QHash<int, QAccessible::Id> tabs_;
};

// Qt tries the class name of the object and then those of its base classes, so bars of a derived
// class arrive here as "QTabBar" too. Null leaves the object to Qt's other factories.
QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (className == QLatin1String("QTabBar"))
        if (auto *bar = qobject_cast<QTabBar *>(object))
            return new TabList(bar);
    return nullptr;
}

} // namespace

void installAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(factory);
}

} // namespace ui
