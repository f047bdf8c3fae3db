#include "platform/gui/Accessibility.h"

#include "platform/gui/CaptionStrip.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/PageControl.h"

#include <QAccessibleWidget>
#include <QGroupBox>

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
