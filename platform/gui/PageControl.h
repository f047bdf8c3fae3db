#pragma once

#include <QTabWidget>

namespace tarvik {

// A set of pages whose tabs can be hidden and drawn as tabs, buttons or flat buttons. No key, wheel
// or click turns to a page whose tab is hidden; Ctrl+Tab with no other page to turn to is left to
// the page control around this one. Pages
// drawn with button tabs have no frame and stand 4 pixels inside the control's left, right and
// bottom edges, as a page stands inside its frame with ordinary tabs.
class PageControl : public QTabWidget
{
    Q_OBJECT
public:
    enum class TabStyle { Tabs, Buttons, FlatButtons };

    explicit PageControl(QWidget* parent = nullptr);

    void setTabStyle(TabStyle style);
    TabStyle tabStyle() const { return m_tabStyle; }

    void setPageVisible(QWidget* page, bool visible);
    bool isPageVisible(QWidget* page) const;

    void setActivePage(QWidget* page);
    QWidget* activePage() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TabStyle m_tabStyle = TabStyle::Tabs;
};

} // namespace tarvik
