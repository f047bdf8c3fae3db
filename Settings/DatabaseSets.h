#pragma once

#include "Settings/SettingsKeys.h"

#include <QLatin1String>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

// A database set in Register.ini: its folder, its four database files and its purge folder as a
// local and as a remote server sees them, and the location texts handed to the database engine.
namespace Settings {

enum class DatabaseSet { Main, Training };
// The server kind; a remote server's keys carry the suffix "_R".
enum class ServerKind { Local, Remote };
// The database server's operating system.
enum class ServerOs { Windows, Linux };

// The four databases of a set, in the order of their keys and fields.
enum Role : std::size_t { App, His, Stk, Sys };
inline constexpr std::size_t RoleCount = 4;

// Each role's database file, named the same in both sets.
inline constexpr std::array<QLatin1String, RoleCount> DatabaseFileNames = {
    QLatin1String("TarvApp.gdb"), QLatin1String("TarvHis.gdb"), QLatin1String("TarvStk.gdb"),
    QLatin1String("TarvSys.gdb")};

struct ServerKindKeys
{
    QLatin1String path;
    std::array<QLatin1String, RoleCount> files;
    QLatin1String purgePath;
};

struct SetKeys
{
    ServerKindKeys local;
    ServerKindKeys remote;
    std::array<QLatin1String, RoleCount> servers;

    constexpr const ServerKindKeys& of(ServerKind kind) const { return kind == ServerKind::Local ? local : remote; }
};

inline constexpr SetKeys MainSetKeys{
    .local =
        {
            .path = Database::TARV_PATH,
            .files = {Database::TARVAPP_FILE, Database::TARVHIS_FILE, Database::TARVSTK_FILE, Database::TARVSYS_FILE},
            .purgePath = Database::TARV_PURGE_PATH,
        },
    .remote =
        {
            .path = Database::TARV_PATH_R,
            .files = {Database::TARVAPP_FILE_R, Database::TARVHIS_FILE_R, Database::TARVSTK_FILE_R,
                      Database::TARVSYS_FILE_R},
            .purgePath = Database::TARV_PURGE_PATH_R,
        },
    .servers = {Database::TARVAPP_SERVER, Database::TARVHIS_SERVER, Database::TARVSTK_SERVER, Database::TARVSYS_SERVER},
};

inline constexpr SetKeys TrainingSetKeys{
    .local =
        {
            .path = Database::TRAIN_PATH,
            .files = {Database::TRAINAPP_FILE, Database::TRAINHIS_FILE, Database::TRAINSTK_FILE,
                      Database::TRAINSYS_FILE},
            .purgePath = Database::TRAIN_PURGE_PATH,
        },
    .remote =
        {
            .path = Database::TRAIN_PATH_R,
            .files = {Database::TRAINAPP_FILE_R, Database::TRAINHIS_FILE_R, Database::TRAINSTK_FILE_R,
                      Database::TRAINSYS_FILE_R},
            .purgePath = Database::TRAIN_PURGE_PATH_R,
        },
    .servers = {Database::TRAINAPP_SERVER, Database::TRAINHIS_SERVER, Database::TRAINSTK_SERVER,
                Database::TRAINSYS_SERVER},
};

constexpr const SetKeys& keysOf(DatabaseSet set)
{
    return set == DatabaseSet::Main ? MainSetKeys : TrainingSetKeys;
}

// The texts that Register.ini stores for a choice, in the order of its values: DEFAULT and DEFAULT_SERVER
// for a set, DATABASE_SERVER for a server kind, OS_SERVER for a server's system.
template <typename Choice> inline constexpr std::array<QLatin1String, 2> StoredTexts{};
template <>
inline constexpr std::array<QLatin1String, 2> StoredTexts<DatabaseSet>{QLatin1String("C"), QLatin1String("T")};
template <>
inline constexpr std::array<QLatin1String, 2> StoredTexts<ServerKind>{QLatin1String("LOCAL"), QLatin1String("REMOTE")};
template <> inline constexpr std::array<QLatin1String, 2> StoredTexts<ServerOs>{QLatin1String("0"), QLatin1String("1")};

template <typename Choice> constexpr QLatin1String storedText(Choice choice)
{
    return StoredTexts<Choice>[static_cast<std::size_t>(choice)];
}

// The choice that a stored text names: none unless the text is exactly one of the choice's texts. What
// none means is each reader's: the main window takes a server kind that is none as a remote server,
// the archive dialog not (it says how).
template <typename Choice> std::optional<Choice> storedChoice(const QString& value)
{
    for (std::size_t i = 0; i < StoredTexts<Choice>.size(); ++i) {
        if (value == StoredTexts<Choice>[i])
            return static_cast<Choice>(i);
    }
    return std::nullopt;
}

// The set that a stored DEFAULT or DEFAULT_SERVER names: only exactly "C" is the main set.
inline DatabaseSet storedSet(const QString& value)
{
    return storedChoice<DatabaseSet>(value).value_or(DatabaseSet::Training);
}

// Only exactly "0" is a Windows server; anything else, the empty text too, is a Linux server.
inline ServerOs storedServerOs(const QString& value)
{
    return storedChoice<ServerOs>(value).value_or(ServerOs::Linux);
}

// How a path on the database server is joined.
constexpr QLatin1String separatorOn(ServerOs os)
{
    return os == ServerOs::Windows ? QLatin1String("\\") : QLatin1String("/");
}

// How a path of this workstation is joined, a local server's too.
inline constexpr QLatin1String WorkstationSeparator{"/"};

} // namespace Settings
