#include "platform/gui/FileEdit.h"

#include "platform/core/Files.h"
#include "platform/gui/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace tarvik {

FileEdit::FileEdit(QWidget* parent) : ButtonEdit(parent) {}

void FileEdit::setFilter(const QString& filter)
{
    m_filter = filter;
}

void FileEdit::setDefaultExt(const QString& extension)
{
    QString suffix = extension.trimmed();
    while (suffix.startsWith(QLatin1Char('*')) || suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    m_defaultSuffix = suffix;
}

QString FileEdit::toQtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        const QString patterns =
            i + 1 < parts.size() ? parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '))
                                 : QString();
        if (description.isEmpty() && patterns.trimmed().isEmpty())
            continue;
        if (patterns.trimmed().isEmpty()) {
            entries.append(description);
            continue;
        }
        // Qt takes the patterns from the parentheses at the end of the entry, so they must be
        // the ones the filter names ("Setup Ini Files (*.ini)|Setup.ini" lists only Setup.ini).
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        if (description.endsWith(QLatin1Char(')')) && open >= 0) {
            const QString shown = description.mid(open + 1, description.size() - open - 2);
            if (shown.split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts) ==
                patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                entries.append(description);
            } else {
                entries.append(description.left(open).trimmed() + QStringLiteral(" (") + patterns + QLatin1Char(')'));
            }
        } else {
            entries.append(description + QStringLiteral(" (") + patterns + QLatin1Char(')'));
        }
    }
    return entries.join(QStringLiteral(";;"));
}

void FileEdit::browse()
{
    const QString picked = dialogs::getOpenFileName(this, dialogStartFolder(), toQtFilter(m_filter), m_defaultSuffix);
    if (!picked.isEmpty())
        setText(picked);
}

QString FileEdit::dialogStartFolder() const
{
    if (text().contains(QLatin1Char('/'))) {
        const QString folder = QFileInfo(text()).path();
        if (files::directoryExists(folder))
            return absoluteFolder(folder);
    }
    return absoluteStartFolder();
}

} // namespace tarvik
