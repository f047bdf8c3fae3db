#include "platform/gui/PageControl.h"

#include "platform/gui/SharedStyle.h"

#include <QKeyEvent>
#include <QProxyStyle>
#include <QTabBar>

namespace tarvik {

namespace {
const char* const kButtonTabs = "QTabBar::tab { border: 1px solid palette(dark); border-radius: 2px;"
                                " background: palette(button); padding: 3px 10px; margin: 2px 1px; }"
                                "QTabBar::tab:selected { border: 1px solid palette(shadow);"
                                " background: palette(midlight); }";
const char* const kFlatButtonTabs = "QTabBar::tab { border: 1px solid transparent; background: transparent;"
                                    " padding: 3px 10px; margin: 2px 1px; }"
                                    "QTabBar::tab:hover { border: 1px solid palette(mid); }"
                                    "QTabBar::tab:selected { border: 1px solid palette(dark);"
                                    " background: palette(midlight); }";
constexpr int kButtonPageInset = 4;

class ButtonPagesStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override
    {
        QRect rect = QProxyStyle::subElementRect(element, option, widget);
        if (element == SE_TabWidgetTabContents)
            rect.adjust(kButtonPageInset, 0, -kButtonPageInset, -kButtonPageInset);
        return rect;
    }
};

} // namespace

PageControl::PageControl(QWidget* parent) : QTabWidget(parent)
{
    // Tab stops at the tabs where the tab order puts them. A control that hands its focus on to its
    // tabs would be a second stop wherever it stands in the chain, so it takes no focus itself.
    setFocusProxy(nullptr);
    setFocusPolicy(Qt::NoFocus);
    // Whatever else turns to a hidden page (assistive technology presses any tab it lists) turns to a shown one.
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        if (index < 0 || isTabVisible(index))
            return;
        for (int i = 0; i < count(); ++i) {
            if (isTabVisible(i)) {
                setCurrentIndex(i);
                return;
            }
        }
    });
}

void PageControl::setTabStyle(TabStyle style)
{
    m_tabStyle = style;
    switch (style) {
    case TabStyle::Tabs:
        tabBar()->setStyleSheet(QString());
        setDocumentMode(false);
        setStyle(nullptr);
        break;
    case TabStyle::Buttons:
        tabBar()->setStyleSheet(QLatin1String(kButtonTabs));
        setDocumentMode(true);
        setStyle(sharedStyle<ButtonPagesStyle>());
        break;
    case TabStyle::FlatButtons:
        tabBar()->setStyleSheet(QLatin1String(kFlatButtonTabs));
        setDocumentMode(true);
        setStyle(sharedStyle<ButtonPagesStyle>());
        break;
    }
}

void PageControl::setPageVisible(QWidget* page, bool visible)
{
    const int index = indexOf(page);
    if (index < 0)
        return;
    // The tab bar's arrows and wheel and Ctrl+Tab pass disabled tabs by, but not hidden ones. The tab is
    // switched off on the bar alone: switching off the page control's tab would disable the page too.
    tabBar()->setTabEnabled(index, visible);
    setTabVisible(index, visible);
}

bool PageControl::isPageVisible(QWidget* page) const
{
    const int index = indexOf(page);
    return index >= 0 && isTabVisible(index);
}

void PageControl::setActivePage(QWidget* page)
{
    if (indexOf(page) >= 0)
        setCurrentWidget(page);
}

QWidget* PageControl::activePage() const
{
    return currentWidget();
}

void PageControl::keyPressEvent(QKeyEvent* event)
{
    const bool turn =
        (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) && (event->modifiers() & Qt::ControlModifier);
    if (turn) {
        int shown = 0;
        for (int i = 0; i < count(); ++i)
            shown += isTabVisible(i) ? 1 : 0;
        if (shown < 2) {
            event->ignore();
            return;
        }
    }
    QTabWidget::keyPressEvent(event);
}

} // namespace tarvik
