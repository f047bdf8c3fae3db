#include "platform/gui/FolderEdit.h"

#include "platform/gui/Dialogs.h"

namespace tarvik {

FolderEdit::FolderEdit(QWidget* parent) : ButtonEdit(parent) {}

void FolderEdit::browse()
{
    const QString picked = dialogs::getExistingDirectory(this, dialogStartFolder());
    if (!picked.isEmpty())
        setText(picked);
}

} // namespace tarvik
