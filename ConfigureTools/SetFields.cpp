#include "ConfigureTools/SetFields.h"

#include "platform/gui/Widgets.h"

using Settings::DatabaseSet;
using Settings::ServerKind;

DatabaseSet chosenSet(const TfrmConfigTools& window)
{
    return window.rgDatabase->itemIndex() == 0 ? DatabaseSet::Main : DatabaseSet::Training;
}

ServerKind chosenServerKind(const TfrmConfigTools& window)
{
    return window.rgServer->itemIndex() == 0 ? ServerKind::Local : ServerKind::Remote;
}

void choose(TfrmConfigTools& window, DatabaseSet set)
{
    window.rgDatabase->setItemIndex(set == DatabaseSet::Main ? 0 : 1);
}

void choose(TfrmConfigTools& window, ServerKind kind)
{
    window.rgServer->setItemIndex(kind == ServerKind::Local ? 0 : 1);
}

const SetFieldMembers& setFieldMembers(DatabaseSet set, ServerKind kind)
{
    using W = TfrmConfigTools;
    using L = QLatin1String;
    static constexpr SetFieldMembers localMain{
        .path = {&W::DirLocalC, L("DirLocalC")},
        .files = {{{&W::edtTarvApp, L("edtTarvApp")},
                   {&W::edtTarvHis, L("edtTarvHis")},
                   {&W::edtTarvStk, L("edtTarvStk")},
                   {&W::edtTarvSys, L("edtTarvSys")}}},
        .purgeSwitch = {&W::cbPurgeLocalC, L("cbPurgeLocalC")},
        .purgePath = {&W::DirPurgeLocalC, L("DirPurgeLocalC")},
    };
    static constexpr SetFieldMembers localTraining{
        .path = {&W::DirLocalT, L("DirLocalT")},
        .files = {{{&W::edtTrainApp, L("edtTrainApp")},
                   {&W::edtTrainHis, L("edtTrainHis")},
                   {&W::edtTrainStk, L("edtTrainStk")},
                   {&W::edtTrainSys, L("edtTrainSys")}}},
        .purgeSwitch = {&W::cbPurgeLocalT, L("cbPurgeLocalT")},
        .purgePath = {&W::DirPurgeLocalT, L("DirPurgeLocalT")},
    };
    static constexpr SetFieldMembers remoteMain{
        .path = {&W::DirRemoteC, L("DirRemoteC")},
        .files = {{{&W::edtTarvAppR, L("edtTarvAppR")},
                   {&W::edtTarvHisR, L("edtTarvHisR")},
                   {&W::edtTarvStkR, L("edtTarvStkR")},
                   {&W::edtTarvSysR, L("edtTarvSysR")}}},
        .purgeSwitch = {&W::cbPurgeRemoteC, L("cbPurgeRemoteC")},
        .purgePath = {&W::DirPurgeRemoteC, L("DirPurgeRemoteC")},
    };
    static constexpr SetFieldMembers remoteTraining{
        .path = {&W::DirRemoteT, L("DirRemoteT")},
        .files = {{{&W::edtTrainAppR, L("edtTrainAppR")},
                   {&W::edtTrainHisR, L("edtTrainHisR")},
                   {&W::edtTrainStkR, L("edtTrainStkR")},
                   {&W::edtTrainSysR, L("edtTrainSysR")}}},
        .purgeSwitch = {&W::cbPurgeRemoteT, L("cbPurgeRemoteT")},
        .purgePath = {&W::DirPurgeRemoteT, L("DirPurgeRemoteT")},
    };
    if (kind == ServerKind::Local)
        return set == DatabaseSet::Main ? localMain : localTraining;
    return set == DatabaseSet::Main ? remoteMain : remoteTraining;
}

SetFields setFields(const TfrmConfigTools& window, DatabaseSet set, ServerKind kind)
{
    const SetFieldMembers& members = setFieldMembers(set, kind);
    SetFields fields{window.*members.path.member, {}, window.*members.purgePath.member};
    for (std::size_t role = 0; role < Settings::RoleCount; ++role)
        fields.files[role] = window.*members.files[role].member;
    return fields;
}
