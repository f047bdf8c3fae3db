#include "platform/gui/Widgets.h"

#include "platform/gui/Application.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyleFactory>
#include <QTabBar>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace tarvik {

// --- BitBtn ---

BitBtn::BitBtn(QWidget* parent) : BitBtn(QString(), parent) {}

BitBtn::BitBtn(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setAutoDefault(false);
    setDefault(false);
    connect(this, &QPushButton::clicked, this, &BitBtn::userClicked);
}

void BitBtn::setOnClick(std::function<void()> handler)
{
    m_onClick = std::move(handler);
}

void BitBtn::Click()
{
    if (m_onClick)
        m_onClick();
}

void BitBtn::keyPressEvent(QKeyEvent* event)
{
    // QPushButton answers Return only as a dialog's default button; ours answers it whenever it
    // has the focus. A held key clicks once, as the space bar does.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void BitBtn::userClicked()
{
    application::guarded([this] { Click(); });
}

void showPainted(QWidget* window)
{
    window->show();
    QWindow* handle = window->windowHandle();
    const QDeadlineTimer deadline(500);
    while (handle && !handle->isExposed() && !deadline.hasExpired()) {
        // Window-system and posted events only: no user input reaches the program before its loop runs.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!handle->isExposed())
            QThread::msleep(1);
    }
}

// --- RadioGroup ---

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(caption, parent), m_group(new QButtonGroup(this))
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

// --- CaptionStrip ---

CaptionStrip::CaptionStrip(QWidget* parent) : CaptionStrip(QString(), parent) {}

CaptionStrip::CaptionStrip(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
}

void CaptionStrip::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

QSize CaptionStrip::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.height() + 8, metrics.horizontalAdvance(m_text) + 16};
}

void CaptionStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0.0, QColor(0x0a, 0x24, 0x6a));
    shade.setColorAt(1.0, QColor(0x3a, 0x6e, 0xc8));
    painter.fillRect(rect(), shade);

    // Turned a quarter to the left, the text reads from the bottom edge upwards.
    painter.translate(0, height());
    painter.rotate(-90);
    const QRect area(8, 0, height() - 16, width());
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    painter.setFont(font());
    painter.setPen(Qt::black);
    painter.drawText(area.translated(1, 1), flags, m_text);
    painter.setPen(Qt::white);
    painter.drawText(area, flags, m_text);
}

// --- PageControl ---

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

// One style for every page control with button tabs, over its own instance of the application's
// style (a proxy redirects the calls of its base), released with the application.
QStyle* buttonPagesStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new ButtonPagesStyle(QStyleFactory::create(QApplication::style()->name()));
        style->setParent(qApp);
    }
    return style;
}
} // namespace

PageControl::PageControl(QWidget* parent) : QTabWidget(parent)
{
    // Tab stops at the tabs where the tab order puts them. A control that hands its focus on to its
    // tabs would be a second stop wherever it stands in the chain, so it takes no focus itself.
    setFocusProxy(nullptr);
    setFocusPolicy(Qt::NoFocus);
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
        setStyle(buttonPagesStyle());
        break;
    case TabStyle::FlatButtons:
        tabBar()->setStyleSheet(QLatin1String(kFlatButtonTabs));
        setDocumentMode(true);
        setStyle(buttonPagesStyle());
        break;
    }
}

void PageControl::setPageVisible(QWidget* page, bool visible)
{
    const int index = indexOf(page);
    if (index >= 0)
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

// --- Tab order ---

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
