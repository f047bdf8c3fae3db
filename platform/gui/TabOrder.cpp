#include "platform/gui/TabOrder.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace tarvik {

namespace {
const char* const kTabIndex = "tarvikTabIndex";

void collectTabStops(QWidget* widget, QList<QWidget*>& stops)
{
    if (auto* pages = qobject_cast<QTabWidget*>(widget)) {
        stops.append(pages->tabBar());
        for (int i = 0; i < pages->count(); ++i)
            collectTabStops(pages->widget(i), stops);
        return;
    }
    // A control that takes the focus only by a click has its place too, so that Tab goes on from it
    // to the stop after that place; Tab itself passes it by.
    if (widget->focusPolicy() != Qt::NoFocus) {
        stops.append(widget);
        return;
    }
    // Each child's index read once (a property lookup is a search by name); children without one follow
    // the others in their order of creation.
    std::vector<std::pair<int, QWidget*>> children;
    for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QVariant index = child->property(kTabIndex);
        children.emplace_back(index.isValid() ? index.toInt() : std::numeric_limits<int>::max(), child);
    }
    std::stable_sort(children.begin(), children.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [index, child] : children) {
        if (!child->isWindow())
            collectTabStops(child, stops);
    }
}
} // namespace

void setTabIndex(QWidget* control, int index)
{
    control->setProperty(kTabIndex, index);
}

void chainTabOrder(QWidget* form)
{
    QList<QWidget*> stops;
    collectTabStops(form, stops);
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops.at(i - 1), stops.at(i));
}

} // namespace tarvik
