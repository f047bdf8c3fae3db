#pragma once

#include "platform/gui/GroupBox.h"
#include <QList>
#include <QStringList>

#include <functional>

class QButtonGroup;
class QRadioButton;

namespace tarvik {

// A captioned frame of radio items, of which at most one is selected.
class RadioGroup : public GroupBox
{
    Q_OBJECT
public:
    // Items are laid out in `columns` columns, filling each column before the next.
    // Each item is named <group name>_item<N>, N counted from 0.
    RadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent = nullptr);

    int count() const { return static_cast<int>(m_items.size()); }
    QRadioButton* item(int index) const;

    // -1 when none is selected.
    int itemIndex() const { return m_itemIndex; }
    // When the index differs from the current one, selects that item (-1 clears) and runs the
    // click handler directly; an index out of range is taken as the nearest valid one.
    void setItemIndex(int index);
    // Runs when the selection changes, by code or by the user.
    void setOnClick(std::function<void()> handler);

private:
    void itemToggled(int id, bool checked);
    void nameItems();
    void checkOnly(int index);

    QList<QRadioButton*> m_items;
    QButtonGroup* m_group = nullptr;
    int m_itemIndex = -1;
    bool m_settingFromCode = false;
    std::function<void()> m_onClick;
};

} // namespace tarvik
