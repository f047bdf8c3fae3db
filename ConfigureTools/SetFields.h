#pragma once

#include "ConfigureTools/ConfigureTools.h"
#include "Settings/DatabaseSets.h"

#include <QLatin1String>

#include <array>

// The set and the server kind that the window's radio groups choose: item 0 the main set and the local
// server; any other item, none selected too, the training set and the remote server.
Settings::DatabaseSet chosenSet(const TfrmConfigTools& window);
Settings::ServerKind chosenServerKind(const TfrmConfigTools& window);
void choose(TfrmConfigTools& window, Settings::DatabaseSet set);
void choose(TfrmConfigTools& window, Settings::ServerKind kind);

// The main window's fields of one database set on one server kind: one set page.
struct SetFields
{
    tarvik::FolderEdit* path;
    std::array<tarvik::FileEdit*, Settings::RoleCount> files;
    tarvik::FolderEdit* purgePath;
};

// One of those fields as the window's member, with its name.
template <typename Field> struct FieldMember
{
    Field* TfrmConfigTools::*member;
    QLatin1String name;
};

// The same fields, with the page's purge switch, as the window's members, for the form that creates them.
struct SetFieldMembers
{
    FieldMember<tarvik::FolderEdit> path;
    std::array<FieldMember<tarvik::FileEdit>, Settings::RoleCount> files;
    FieldMember<QCheckBox> purgeSwitch;
    FieldMember<tarvik::FolderEdit> purgePath;
};

const SetFieldMembers& setFieldMembers(Settings::DatabaseSet set, Settings::ServerKind kind);
SetFields setFields(const TfrmConfigTools& window, Settings::DatabaseSet set, Settings::ServerKind kind);
