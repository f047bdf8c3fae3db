#pragma once

#include <QLatin1String>
#include <QString>

// The sections and keys of Register.ini, which the suite's other programs read too.
namespace Settings {

// The settings file of the installation in `programFolder`.
inline QString fileIn(const QString& programFolder)
{
    return programFolder + QLatin1String("/Register.ini");
}

namespace Database {
inline constexpr QLatin1String Section{"DATABASE"};
inline constexpr QLatin1String DATABASE_SERVER{"DATABASE_SERVER"};
inline constexpr QLatin1String DEFAULT{"DEFAULT"};
inline constexpr QLatin1String DEFAULT_SERVER{"DEFAULT_SERVER"};
inline constexpr QLatin1String SERVER_NAME{"SERVER_NAME"};
inline constexpr QLatin1String OS_SERVER{"OS_SERVER"};
inline constexpr QLatin1String TARVZERO_PATH{"TARVZERO_PATH"};
inline constexpr QLatin1String TARVTMP_FILE{"TARVTMP_FILE"};
inline constexpr QLatin1String TARV_PATH{"TARV_PATH"};
inline constexpr QLatin1String TARVAPP_FILE{"TARVAPP_FILE"};
inline constexpr QLatin1String TARVHIS_FILE{"TARVHIS_FILE"};
inline constexpr QLatin1String TARVSYS_FILE{"TARVSYS_FILE"};
inline constexpr QLatin1String TARVSTK_FILE{"TARVSTK_FILE"};
inline constexpr QLatin1String TARV_PURGE_PATH{"TARV_PURGE_PATH"};
inline constexpr QLatin1String TARV_PURGE_PATH_TF{"TARV_PURGE_PATH_TF"};
inline constexpr QLatin1String TRAIN_PATH{"TRAIN_PATH"};
inline constexpr QLatin1String TRAINAPP_FILE{"TRAINAPP_FILE"};
inline constexpr QLatin1String TRAINHIS_FILE{"TRAINHIS_FILE"};
inline constexpr QLatin1String TRAINSYS_FILE{"TRAINSYS_FILE"};
inline constexpr QLatin1String TRAINSTK_FILE{"TRAINSTK_FILE"};
inline constexpr QLatin1String TRAIN_PURGE_PATH{"TRAIN_PURGE_PATH"};
inline constexpr QLatin1String TRAIN_PURGE_PATH_TF{"TRAIN_PURGE_PATH_TF"};
inline constexpr QLatin1String TARV_PATH_R{"TARV_PATH_R"};
inline constexpr QLatin1String TARVAPP_FILE_R{"TARVAPP_FILE_R"};
inline constexpr QLatin1String TARVHIS_FILE_R{"TARVHIS_FILE_R"};
inline constexpr QLatin1String TARVSYS_FILE_R{"TARVSYS_FILE_R"};
inline constexpr QLatin1String TARVSTK_FILE_R{"TARVSTK_FILE_R"};
inline constexpr QLatin1String TARV_PURGE_PATH_R{"TARV_PURGE_PATH_R"};
inline constexpr QLatin1String TARV_PURGE_PATH_R_TF{"TARV_PURGE_PATH_R_TF"};
inline constexpr QLatin1String TRAIN_PATH_R{"TRAIN_PATH_R"};
inline constexpr QLatin1String TRAINAPP_FILE_R{"TRAINAPP_FILE_R"};
inline constexpr QLatin1String TRAINHIS_FILE_R{"TRAINHIS_FILE_R"};
inline constexpr QLatin1String TRAINSYS_FILE_R{"TRAINSYS_FILE_R"};
inline constexpr QLatin1String TRAINSTK_FILE_R{"TRAINSTK_FILE_R"};
inline constexpr QLatin1String TRAIN_PURGE_PATH_R{"TRAIN_PURGE_PATH_R"};
inline constexpr QLatin1String TRAIN_PURGE_PATH_R_TF{"TRAIN_PURGE_PATH_R_TF"};
inline constexpr QLatin1String TARVAPP_SERVER{"TARVAPP_SERVER"};
inline constexpr QLatin1String TARVHIS_SERVER{"TARVHIS_SERVER"};
inline constexpr QLatin1String TARVSTK_SERVER{"TARVSTK_SERVER"};
inline constexpr QLatin1String TARVSYS_SERVER{"TARVSYS_SERVER"};
inline constexpr QLatin1String TRAINAPP_SERVER{"TRAINAPP_SERVER"};
inline constexpr QLatin1String TRAINHIS_SERVER{"TRAINHIS_SERVER"};
inline constexpr QLatin1String TRAINSTK_SERVER{"TRAINSTK_SERVER"};
inline constexpr QLatin1String TRAINSYS_SERVER{"TRAINSYS_SERVER"};
inline constexpr QLatin1String REREGISTER_DATABASE{"REREGISTER_DATABASE"};
inline constexpr QLatin1String STOCK_PHOTO_PATH{"STOCK_PHOTO_PATH"};
inline constexpr QLatin1String STOCK_PHOTO_LOADSAVE{"STOCK_PHOTO_LOADSAVE"};
inline constexpr QLatin1String LOAD_SETUP_INI_FILE{"LOAD_SETUP_INI_FILE"};
inline constexpr QLatin1String ARCHIVE_GDB{"ARCHIVE_GDB"};

// The texts of REREGISTER_DATABASE: only exactly "T" is on.
inline constexpr QLatin1String ReregisterOn{"T"};
inline constexpr QLatin1String ReregisterOff{"F"};
// The texts of STOCK_PHOTO_LOADSAVE: only exactly "PATH" keeps the pictures in a folder.
inline constexpr QLatin1String PicturesInFolder{"PATH"};
inline constexpr QLatin1String PicturesInDatabase{"GDB"};
} // namespace Database

namespace Report {
inline constexpr QLatin1String Section{"REPORT"};
inline constexpr QLatin1String LISTING{"LISTING"};
inline constexpr QLatin1String FORM{"FORM"};
inline constexpr QLatin1String SALES{"SALES"};
inline constexpr QLatin1String JOURNAL{"JOURNAL"};
inline constexpr QLatin1String ANALYSIS{"ANALYSIS"};
inline constexpr QLatin1String CUSTOMER{"CUSTOMER"};
inline constexpr QLatin1String MISC{"MISC"};
inline constexpr QLatin1String CUSTOM{"CUSTOM"};
inline constexpr QLatin1String LOG{"LOG"};
inline constexpr QLatin1String LOG_EXT{"LOG_EXT"};
inline constexpr QLatin1String MALVICK_LOG{"MALVICK_LOG"};
inline constexpr QLatin1String BRENLOW_LOG{"BRENLOW_LOG"};
inline constexpr QLatin1String QUISTAL_LOG{"QUISTAL_LOG"};
} // namespace Report

namespace ApplicationLink {
inline constexpr QLatin1String Section{"APPLICATION_LINK"};
inline constexpr QLatin1String BACKUP_SYSTEM{"BACKUP_SYSTEM"};
inline constexpr QLatin1String DATA_INITIATION{"DATA_INITIATION"};
inline constexpr QLatin1String MOBILE_MESSAGER{"MOBILE_MESSAGER"};
inline constexpr QLatin1String PATCH_MASTER{"PATCH_MASTER"};
inline constexpr QLatin1String POLLING_MODULE{"POLLING_MODULE"};
inline constexpr QLatin1String HOUSE_KEEPING{"HOUSE_KEEPING"};
} // namespace ApplicationLink

namespace Language {
inline constexpr QLatin1String Section{"LANGUAGE"};
inline constexpr QLatin1String LANGUAGE{"LANGUAGE"};
} // namespace Language

// The archive choice that means the current databases.
inline constexpr QLatin1String DefaultGdb{"Default GDB"};

} // namespace Settings
