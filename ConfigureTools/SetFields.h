#pragma once

#include "ConfigureTools/ConfigureTools.h"
#include "Settings/DatabaseSets.h"

#include <array>

// The main window's fields of one database set on one server kind: one set page.
struct SetFields
{
    tarvik::FolderEdit* path;
    std::array<tarvik::FileEdit*, Settings::RoleCount> files;
    tarvik::FolderEdit* purgePath;
};

// The same fields, with the page's purge switch, as the window's members, for the form that creates them.
struct SetFieldMembers
{
    tarvik::FolderEdit* TfrmConfigTools::*path;
    std::array<tarvik::FileEdit * TfrmConfigTools::*, Settings::RoleCount> files;
    QCheckBox* TfrmConfigTools::*purgeSwitch;
    tarvik::FolderEdit* TfrmConfigTools::*purgePath;
};

const SetFieldMembers& setFieldMembers(Settings::DatabaseSet set, Settings::ServerKind kind);
SetFields setFields(const TfrmConfigTools& window, Settings::DatabaseSet set, Settings::ServerKind kind);
