#include "platform/gui/RadioGroup.h"

#include "platform/gui/Application.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

#include <algorithm>
#include <utility>

namespace tarvik {

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent)
    : GroupBox(caption, parent), m_group(new QButtonGroup(this))
{
    m_group->setExclusive(true);
    auto* layout = new QGridLayout(this);
    // Tight margins: a group may be little taller than one row of items. Columns of equal width side by
    // side, so that a narrow group's captions are whole.
    layout->setContentsMargins(6, 0, 2, 0);
    layout->setVerticalSpacing(0);
    layout->setHorizontalSpacing(0);
    const int columnCount = std::max(columns, 1);
    const int perColumn = std::max(1, (static_cast<int>(items.size()) + columnCount - 1) / columnCount);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items.at(i), this);
        m_group->addButton(button, i);
        layout->addWidget(button, i % perColumn, i / perColumn);
        m_items.append(button);
    }
    connect(m_group, &QButtonGroup::idToggled, this, &RadioGroup::itemToggled);
    connect(this, &QObject::objectNameChanged, this, &RadioGroup::nameItems);
}

QRadioButton* RadioGroup::item(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

void RadioGroup::setItemIndex(int index)
{
    index = std::clamp(index, -1, count() - 1);
    if (index == m_itemIndex)
        return;
    checkOnly(index);
    m_itemIndex = index;
    if (m_onClick)
        m_onClick();
}

void RadioGroup::setOnClick(std::function<void()> handler)
{
    m_onClick = std::move(handler);
}

void RadioGroup::itemToggled(int id, bool checked)
{
    if (!checked)
        return;
    // Tab enters the group at its selected item, as a radio group does on every desktop; the
    // toolkit's own rule would keep the item that last had the focus.
    for (QRadioButton* button : std::as_const(m_items)) {
        const Qt::FocusPolicy policy = button->focusPolicy();
        button->setFocusPolicy(button == m_items.at(id) ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                                        : Qt::FocusPolicy(policy & ~Qt::TabFocus));
    }
    if (m_settingFromCode || id == m_itemIndex)
        return;
    m_itemIndex = id;
    application::guarded([this] {
        if (m_onClick)
            m_onClick();
    });
}

void RadioGroup::nameItems()
{
    for (int i = 0; i < m_items.size(); ++i)
        m_items.at(i)->setObjectName(objectName() + QStringLiteral("_item") + QString::number(i));
}

void RadioGroup::checkOnly(int index)
{
    m_settingFromCode = true;
    if (index < 0) {
        // An exclusive group never lets its checked button go; clearing needs it lifted.
        m_group->setExclusive(false);
        for (QRadioButton* button : std::as_const(m_items))
            button->setChecked(false);
        m_group->setExclusive(true);
    } else {
        m_items.at(index)->setChecked(true);
    }
    m_settingFromCode = false;
}

} // namespace tarvik
