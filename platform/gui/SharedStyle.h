#pragma once

#include <QApplication>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>

namespace tarvik {

// One proxy style of the kind `Style` for the whole application, over its own instance of the
// application's style (a proxy redirects the calls of its base), released with the application.
template <typename Style> QStyle* sharedStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new Style(QStyleFactory::create(QApplication::style()->name()));
        style->setParent(qApp);
    }
    return style;
}

} // namespace tarvik
