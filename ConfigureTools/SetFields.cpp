#include "ConfigureTools/SetFields.h"

using Settings::DatabaseSet;
using Settings::ServerKind;

const SetFieldMembers& setFieldMembers(DatabaseSet set, ServerKind kind)
{
    using W = TfrmConfigTools;
    static constexpr SetFieldMembers localMain{
        .path = &W::DirLocalC,
        .files = {&W::edtTarvApp, &W::edtTarvHis, &W::edtTarvStk, &W::edtTarvSys},
        .purgeSwitch = &W::cbPurgeLocalC,
        .purgePath = &W::DirPurgeLocalC,
    };
    static constexpr SetFieldMembers localTraining{
        .path = &W::DirLocalT,
        .files = {&W::edtTrainApp, &W::edtTrainHis, &W::edtTrainStk, &W::edtTrainSys},
        .purgeSwitch = &W::cbPurgeLocalT,
        .purgePath = &W::DirPurgeLocalT,
    };
    static constexpr SetFieldMembers remoteMain{
        .path = &W::DirRemoteC,
        .files = {&W::edtTarvAppR, &W::edtTarvHisR, &W::edtTarvStkR, &W::edtTarvSysR},
        .purgeSwitch = &W::cbPurgeRemoteC,
        .purgePath = &W::DirPurgeRemoteC,
    };
    static constexpr SetFieldMembers remoteTraining{
        .path = &W::DirRemoteT,
        .files = {&W::edtTrainAppR, &W::edtTrainHisR, &W::edtTrainStkR, &W::edtTrainSysR},
        .purgeSwitch = &W::cbPurgeRemoteT,
        .purgePath = &W::DirPurgeRemoteT,
    };
    if (kind == ServerKind::Local)
        return set == DatabaseSet::Main ? localMain : localTraining;
    return set == DatabaseSet::Main ? remoteMain : remoteTraining;
}

SetFields setFields(const TfrmConfigTools& window, DatabaseSet set, ServerKind kind)
{
    const SetFieldMembers& members = setFieldMembers(set, kind);
    SetFields fields{window.*members.path, {}, window.*members.purgePath};
    for (std::size_t role = 0; role < Settings::RoleCount; ++role)
        fields.files[role] = window.*members.files[role];
    return fields;
}
