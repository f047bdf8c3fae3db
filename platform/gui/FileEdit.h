#pragma once

#include "platform/gui/ButtonEdit.h"

#include <QString>

namespace tarvik {

// A button edit whose browse button opens the file-open dialog.
class FileEdit : public ButtonEdit
{
    Q_OBJECT
public:
    explicit FileEdit(QWidget* parent = nullptr);

    // The pipe form "Interbase Files (*.gdb)|*.gdb|Any Files (*.*)|*.*".
    void setFilter(const QString& filter);
    QString filter() const { return m_filter; }
    // "*.gdb", ".gdb" or "gdb": the suffix added to a name typed without one.
    void setDefaultExt(const QString& extension);
    QString defaultSuffix() const { return m_defaultSuffix; }

    // "Interbase Files (*.gdb)|*.gdb|Any Files (*.*)|*.*" -> "Interbase Files (*.gdb);;Any Files (*.*)".
    static QString toQtFilter(const QString& filter);

protected:
    void browse() override;
    // The folder part of the field's text when that folder exists, else the start folder.
    QString dialogStartFolder() const override;

private:
    QString m_filter;
    QString m_defaultSuffix;
};

} // namespace tarvik
