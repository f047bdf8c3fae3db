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

// A set as DEFAULT and DEFAULT_SERVER store it.
constexpr QLatin1String storedText(DatabaseSet set)
{
    return set == DatabaseSet::Main ? QLatin1String("C") : QLatin1String("T");
}

// The set that a stored DEFAULT or DEFAULT_SERVER names: only exactly "C" is the main set.
inline DatabaseSet storedSet(const QString& value)
{
    return value == storedText(DatabaseSet::Main) ? DatabaseSet::Main : DatabaseSet::Training;
}

// A server kind as DATABASE_SERVER stores it.
constexpr QLatin1String storedText(ServerKind kind)
{
    return kind == ServerKind::Local ? QLatin1String("LOCAL") : QLatin1String("REMOTE");
}

// The server kind that a stored DATABASE_SERVER names: none unless it is exactly "LOCAL" or "REMOTE".
// The main window takes none as a remote server, the archive dialog not (it says how).
inline std::optional<ServerKind> storedServerKind(const QString& value)
{
    for (const ServerKind kind : {ServerKind::Local, ServerKind::Remote}) {
        if (value == storedText(kind))
            return kind;
    }
    return std::nullopt;
}

// The database server's operating system, as OS_SERVER stores it.
enum class ServerOs { Windows, Linux };

constexpr QLatin1String storedText(ServerOs os)
{
    return os == ServerOs::Windows ? QLatin1String("0") : QLatin1String("1");
}

// Only exactly "0" is a Windows server; anything else, the empty text too, is a Linux server.
inline ServerOs storedServerOs(const QString& value)
{
    return value == storedText(ServerOs::Windows) ? ServerOs::Windows : ServerOs::Linux;
}

// How a path on the database server is joined.
constexpr QLatin1String separatorOn(ServerOs os)
{
    return os == ServerOs::Windows ? QLatin1String("\\") : QLatin1String("/");
}

// How a path of this workstation is joined, a local server's too.
inline constexpr QLatin1String WorkstationSeparator{"/"};

} // namespace Settings
