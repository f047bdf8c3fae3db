#include "ConfigureTools/SetFields.h"

using Settings::DatabaseSet;
using Settings::ServerKind;

const SetFieldMembers& setFieldMembers(DatabaseSet set, ServerKind kind)
{
    using W = TfrmConfigTools;
    static constexpr SetFieldMembers localMain{&W::DirLocalC,
                                               {&W::edtTarvApp, &W::edtTarvHis, &W::edtTarvStk, &W::edtTarvSys},
                                               &W::cbPurgeLocalC,
                                               &W::DirPurgeLocalC};
    static constexpr SetFieldMembers localTraining{&W::DirLocalT,
                                                   {&W::edtTrainApp, &W::edtTrainHis, &W::edtTrainStk, &W::edtTrainSys},
                                                   &W::cbPurgeLocalT,
                                                   &W::DirPurgeLocalT};
    static constexpr SetFieldMembers remoteMain{&W::DirRemoteC,
                                                {&W::edtTarvAppR, &W::edtTarvHisR, &W::edtTarvStkR, &W::edtTarvSysR},
                                                &W::cbPurgeRemoteC,
                                                &W::DirPurgeRemoteC};
    static constexpr SetFieldMembers remoteTraining{
        &W::DirRemoteT,
        {&W::edtTrainAppR, &W::edtTrainHisR, &W::edtTrainStkR, &W::edtTrainSysR},
        &W::cbPurgeRemoteT,
        &W::DirPurgeRemoteT};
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
