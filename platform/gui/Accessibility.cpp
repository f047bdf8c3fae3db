#include "platform/gui/Accessibility.h"

#include "platform/gui/CaptionStrip.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/PageControl.h"

#include <QAccessibleWidget>
#include <QGroupBox>
#include <QHash>
#include <QPointer>
#include <QTabBar>
#include <QToolButton>

namespace tarvik::accessibility {

namespace {

// A container of the forms: its shown controls as its children, and its name its own.
class FormPart : public QAccessibleWidget
{
public:
    FormPart(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !widget()->accessibleName().isEmpty() || widget()->isWindow())
            return QAccessibleWidget::text(kind);
        // The toolkit would name a control after the group around it.
        if (const auto* group = qobject_cast<const QGroupBox*>(widget()))
            return group->title();
        if (const auto* strip = qobject_cast<const CaptionStrip*>(widget()))
            return strip->text();
        return {};
    }

    int childCount() const override { return static_cast<int>(shownChildren().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> children = shownChildren();
        return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children.at(index))
                                                     : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return static_cast<int>(shownChildren().indexOf(static_cast<QWidget*>(child->object())));
    }

private:
    QList<QWidget*> shownChildren() const
    {
        QList<QWidget*> children = widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        children.removeIf([](const QWidget* child) { return child->isWindow() || child->isHidden(); });
        return children;
    }
};

// A caption's "&" marks its key; "&&" is an ampersand.
QString withoutKeyMark(const QString& caption)
{
    QString text;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && ++i == caption.size())
            break;
        text += caption.at(i);
    }
    return text;
}

// A tab of a page control's tab bar. It has no object of its own; it is known by its index.
class PageTab : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    PageTab(QTabBar* bar, int index) : m_bar(bar), m_index(index) {}

    bool isValid() const override { return m_bar && m_index < m_bar->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent() ? parent()->window() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_bar.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        if (kind == QAccessible::Name)
            return withoutKeyMark(m_bar->tabText(m_index));
        if (kind == QAccessible::Description)
            return m_bar->tabToolTip(m_index);
        return {};
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        const bool current = m_bar->currentIndex() == m_index;
        state.selectable = true;
        state.selected = current;
        state.focusable = true;
        state.focused = current && m_bar->hasFocus();
        state.disabled = !m_bar->isEnabled() || !m_bar->isTabEnabled(m_index);
        state.invisible = !m_bar->isVisible();
        state.offscreen = !m_bar->rect().intersects(m_bar->tabRect(m_index));
        return state;
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect tab = m_bar->tabRect(m_index);
        return QRect(m_bar->mapToGlobal(tab.topLeft()), tab.size());
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& action) override
    {
        if (isValid() && action == pressAction())
            m_bar->setCurrentIndex(m_index);
    }

private:
    QPointer<QTabBar> m_bar;
    int m_index;
};

// A page control's tab bar: the tabs shown, and its scroll buttons while they can scroll.
class PageTabBar : public QAccessibleWidget
{
public:
    explicit PageTabBar(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}

    ~PageTabBar() override
    {
        for (const QAccessible::Id id : std::as_const(m_tabs))
            QAccessible::deleteAccessibleInterface(id);
    }

    QString text(QAccessible::Text kind) const override
    {
        // Named by its current tab, as the toolkit names a tab bar.
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty() && bar()->currentIndex() >= 0)
            return withoutKeyMark(bar()->tabText(bar()->currentIndex()));
        return QAccessibleWidget::text(kind);
    }

    int childCount() const override { return static_cast<int>(parts().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QAccessibleInterface*> shown = parts();
        return index >= 0 && index < shown.size() ? shown.at(index) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return static_cast<int>(parts().indexOf(const_cast<QAccessibleInterface*>(child)));
    }

    // With the focus on the bar, the current tab has it, as the arrow keys move it.
    QAccessibleInterface* focusChild() const override
    {
        const int current = bar()->currentIndex();
        if (bar()->hasFocus() && current >= 0 && bar()->isTabVisible(current))
            return tab(current);
        return QAccessibleWidget::focusChild();
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (QAccessibleInterface* part : parts()) {
            if (part->rect().contains(x, y))
                return part;
        }
        return nullptr;
    }

private:
    QTabBar* bar() const { return static_cast<QTabBar*>(widget()); }

    QAccessibleInterface* tab(int index) const
    {
        const auto known = m_tabs.constFind(index);
        if (known != m_tabs.cend())
            return QAccessible::accessibleInterface(*known);
        auto* tab = new PageTab(bar(), index);
        m_tabs.insert(index, QAccessible::registerAccessibleInterface(tab));
        return tab;
    }

    QList<QAccessibleInterface*> parts() const
    {
        QList<QAccessibleInterface*> shown;
        for (int i = 0; i < bar()->count(); ++i) {
            if (bar()->isTabVisible(i))
                shown.append(tab(i));
        }
        for (QToolButton* button : bar()->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            if (button->isVisibleTo(bar()) && button->isEnabled())
                shown.append(QAccessible::queryAccessibleInterface(button));
        }
        return shown;
    }

    mutable QHash<int, QAccessible::Id> m_tabs;
};

QAccessibleInterface* describe(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // Asked for the most derived class first: the toolkit's own controls keep their descriptions.
    if (className == QLatin1String(GroupBox::staticMetaObject.className()))
        return new FormPart(widget, QAccessible::Grouping);
    if (className == QLatin1String(CaptionStrip::staticMetaObject.className()))
        return new FormPart(widget, QAccessible::StaticText);
    if (className == QLatin1String(PageControl::staticMetaObject.className()))
        return new FormPart(widget, QAccessible::Client);
    if (className == QLatin1String("QTabBar") && qobject_cast<PageControl*>(widget->parentWidget()))
        return new PageTabBar(static_cast<QTabBar*>(widget));
    // A page control's pages: only the page shown.
    if (className == QLatin1String("QStackedWidget") && qobject_cast<PageControl*>(widget->parentWidget()))
        return new FormPart(widget, QAccessible::LayeredPane);
    if (className == QLatin1String("QWidget")) {
        const bool form = widget->isWindow() && widget->windowType() == Qt::Window;
        return new FormPart(widget, form ? QAccessible::Window : QAccessible::Client);
    }
    return nullptr;
}

} // namespace

void describeForms()
{
    static const bool installed = [] {
        QAccessible::installFactory(describe);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace tarvik::accessibility
