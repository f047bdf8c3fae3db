#pragma once

#include "platform/gui/ButtonEdit.h"

namespace tarvik {

// A button edit whose browse button opens the folder dialog.
class FolderEdit : public ButtonEdit
{
    Q_OBJECT
public:
    explicit FolderEdit(QWidget* parent = nullptr);

protected:
    void browse() override;
};

} // namespace tarvik
