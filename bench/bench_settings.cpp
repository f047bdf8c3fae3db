// The settings file at the loading's pace: the 59 reads of the main window's loading and one
// write, on a typical Register.ini and on the same file behind 1 MB of other programs'
// sections. Beside them the floor for the same work (per read: open, read the whole file,
// close; per write: temporary file, write, fsync, rename, fsync the folder) and QSettings doing
// the same.
// Names read <work>/<file>/<how>; per_read and per_write give the time of one operation.
#include "Floor.h"
#include "platform/core/IniFile.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// One row of the loading. A switch is read as a bool with false as its default, so its
// defaultValue stays nullptr; a text row must carry a default, empty or not.
struct Read
{
    const char* section;
    const char* key;
    const char* defaultValue;
    bool isSwitch;
};

// The loading's reads in their order, each with its default; row 2 reads DEFAULT since the
// file holds a local server.
const Read loadingReads[] = {
    {"DATABASE", "DATABASE_SERVER", "", false},
    {"DATABASE", "DEFAULT", "C", false},
    {"DATABASE", "SERVER_NAME", "", false},
    {"DATABASE", "OS_SERVER", "0", false},
    {"DATABASE", "TARVZERO_PATH", "", false},
    {"DATABASE", "TARVTMP_FILE", "", false},
    {"DATABASE", "TARV_PATH", "", false},
    {"DATABASE", "TARVAPP_FILE", "", false},
    {"DATABASE", "TARVHIS_FILE", "", false},
    {"DATABASE", "TARVSYS_FILE", "", false},
    {"DATABASE", "TARVSTK_FILE", "", false},
    {"DATABASE", "TARV_PURGE_PATH", "", false},
    {"DATABASE", "TARV_PURGE_PATH_TF", nullptr, true},
    {"DATABASE", "TRAIN_PATH", "", false},
    {"DATABASE", "TRAINAPP_FILE", "", false},
    {"DATABASE", "TRAINHIS_FILE", "", false},
    {"DATABASE", "TRAINSYS_FILE", "", false},
    {"DATABASE", "TRAINSTK_FILE", "", false},
    {"DATABASE", "TRAIN_PURGE_PATH", "", false},
    {"DATABASE", "TRAIN_PURGE_PATH_TF", nullptr, true},
    {"DATABASE", "TARV_PATH_R", "", false},
    {"DATABASE", "TARVAPP_FILE_R", "", false},
    {"DATABASE", "TARVHIS_FILE_R", "", false},
    {"DATABASE", "TARVSYS_FILE_R", "", false},
    {"DATABASE", "TARVSTK_FILE_R", "", false},
    {"DATABASE", "TARV_PURGE_PATH_R", "", false},
    {"DATABASE", "TARV_PURGE_PATH_R_TF", nullptr, true},
    {"DATABASE", "TRAIN_PATH_R", "", false},
    {"DATABASE", "TRAINAPP_FILE_R", "", false},
    {"DATABASE", "TRAINHIS_FILE_R", "", false},
    {"DATABASE", "TRAINSYS_FILE_R", "", false},
    {"DATABASE", "TRAINSTK_FILE_R", "", false},
    {"DATABASE", "TRAIN_PURGE_PATH_R", "", false},
    {"DATABASE", "TRAIN_PURGE_PATH_R_TF", nullptr, true},
    {"DATABASE", "REREGISTER_DATABASE", "", false},
    {"REPORT", "LISTING", "", false},
    {"REPORT", "FORM", "", false},
    {"REPORT", "SALES", "", false},
    {"REPORT", "JOURNAL", "", false},
    {"REPORT", "ANALYSIS", "", false},
    {"REPORT", "CUSTOMER", "", false},
    {"REPORT", "MISC", "", false},
    {"REPORT", "CUSTOM", "", false},
    {"DATABASE", "STOCK_PHOTO_PATH", "", false},
    {"DATABASE", "STOCK_PHOTO_LOADSAVE", "", false},
    {"REPORT", "LOG", "", false},
    {"REPORT", "LOG_EXT", "000", false},
    {"REPORT", "MALVICK_LOG", nullptr, true},
    {"REPORT", "BRENLOW_LOG", nullptr, true},
    {"REPORT", "QUISTAL_LOG", nullptr, true},
    {"APPLICATION_LINK", "BACKUP_SYSTEM", nullptr, true},
    {"APPLICATION_LINK", "DATA_INITIATION", nullptr, true},
    {"APPLICATION_LINK", "MOBILE_MESSAGER", nullptr, true},
    {"APPLICATION_LINK", "PATCH_MASTER", nullptr, true},
    {"APPLICATION_LINK", "POLLING_MODULE", nullptr, true},
    {"APPLICATION_LINK", "HOUSE_KEEPING", nullptr, true},
    {"DATABASE", "LOAD_SETUP_INI_FILE", "", false},
    {"LANGUAGE", "LANGUAGE", "0", false},
    {"DATABASE", "ARCHIVE_GDB", "Default GDB", false},
};
// The count is the divisor behind per_read and part of the read59 names, so a row added to or
// taken from the table stops the build here until both are looked at again.
constexpr int readCount = int(std::size(loadingReads));
static_assert(readCount == 59);

// A Register.ini as an installation holds it: every key present.
QByteArray typicalFile()
{
    const QByteArray pf = "/opt/tarvik-pos";
    const QByteArray remote = "D:\\TarvikPOS";
    QByteArray db =
        "[DATABASE]\r\nDATABASE_SERVER=LOCAL\r\nDEFAULT=C\r\nDEFAULT_SERVER=C\r\nSERVER_NAME=192.168.10.20\r\n"
        "OS_SERVER=0\r\nTARVZERO_PATH=" +
        pf + "/DbZero\r\nTARVTMP_FILE=" + pf + "/TarvTmp.gdb\r\n";
    // Both sets get the same keys under their own prefix. The set's text decides the folder: TARV
    // files lie in /Db, TRAIN files in /DbTrain.
    for (const char* set : {"TARV", "TRAIN"}) {
        const QByteArray folder = QByteArray(set) == "TARV" ? "/Db" : "/DbTrain";
        db += set + QByteArray("_PATH=") + pf + folder + "\r\n";
        db += set + QByteArray("_PATH_R=") + remote + folder + "\r\n";
        for (const char* role : {"APP", "HIS", "SYS", "STK"}) {
            // Only the role's first letter stays a capital: for TARV and APP this gives
            // /Db/TarvApp.gdb, so TARVAPP_FILE becomes /opt/tarvik-pos/Db/TarvApp.gdb.
            const QByteArray file =
                folder + "/Tarv" + QByteArray(role).left(1) + QByteArray(role).mid(1).toLower() + ".gdb";
            db += set + QByteArray(role) + "_FILE=" + pf + file + "\r\n";
            // replace() changes the array it is called on, so it works on a copy and file keeps
            // its forward slashes for the _SERVER line below. The value here is
            // D:\TarvikPOS\Db\TarvApp.gdb for TARV and APP.
            db += set + QByteArray(role) + "_FILE_R=" + remote + QByteArray(file).replace('/', '\\') + "\r\n";
            db += set + QByteArray(role) + "_SERVER=" + pf + file + "\r\n";
        }
        db += set + QByteArray("_PURGE_PATH=") + pf + folder + "\r\n";
        db += set + QByteArray("_PURGE_PATH_R=/mnt/server") + folder + "\r\n";
        db += set + QByteArray("_PURGE_PATH_TF=1\r\n");
        db += set + QByteArray("_PURGE_PATH_R_TF=0\r\n");
    }
    db += "REREGISTER_DATABASE=F\r\nSTOCK_PHOTO_PATH=" + pf + "/Picture\r\nSTOCK_PHOTO_LOADSAVE=PATH\r\n";
    db += "LOAD_SETUP_INI_FILE=" + pf + "/Setup/Master.ini\r\nARCHIVE_GDB=Default GDB\r\n\r\n";
    QByteArray report = "[REPORT]\r\n";
    // The key is the name in capitals while the folder keeps its spelling: Listing gives
    // LISTING=/opt/tarvik-pos/Reports/Listing.
    for (const char* name : {"Listing", "Form", "Sales", "Journal", "Analysis", "Customer", "Misc", "Custom"})
        report += QByteArray(name).toUpper() + "=" + pf + "/Reports/" + name + "\r\n";
    report += "LOG=" + pf + "/Log\r\nLOG_EXT=007\r\nMALVICK_LOG=1\r\nBRENLOW_LOG=0\r\nQUISTAL_LOG=1\r\n\r\n";
    const QByteArray links = "[APPLICATION_LINK]\r\nBACKUP_SYSTEM=1\r\nDATA_INITIATION=0\r\nMOBILE_MESSAGER=0\r\n"
                             "PATCH_MASTER=1\r\nPOLLING_MODULE=0\r\nHOUSE_KEEPING=1\r\n\r\n";
    return db + report + links + "[LANGUAGE]\r\nLANGUAGE=0\r\n";
}

// About 1 MB of other programs' sections, in front of the tool's own.
QByteArray paddedFile()
{
    QByteArray padding;
    // The size is tested between sections, so the last one is finished whole and the padding ends
    // at or just past 1048576 bytes.
    for (int section = 0; padding.size() < (1 << 20); ++section) {
        padding += "[OTHER_PROGRAM_" + QByteArray::number(section) + "]\r\n";
        // The number at the end of a value runs on across sections: section 3, key 4 ends in 34.
        // Key names repeat from section to section, so a key is only told apart by its section.
        for (int key = 0; key < 10; ++key)
            padding += "SETTING_" + QByteArray::number(key) + "=some value of another program, " +
                       QByteArray::number(section * 10 + key) + "\r\n";
        padding += "\r\n";
    }
    // With the padding in front, a search from the top of the file has to pass all of it before it
    // meets the first section that the reads ask for.
    return padding + typicalFile();
}

// A row of loadingReads turned into Qt strings. IniFile takes section and key apart; QSettings
// takes them joined in path, as in DATABASE/OS_SERVER.
struct Names
{
    QString section;
    QString key;
    QString path;
    QString defaultValue;
    bool isSwitch;
};

// Called ahead of the timed loops, so that converting the texts is not counted as reading time.
// The rows keep the table's order, and a switch gets an empty default that its readers do not use.
std::vector<Names> names()
{
    std::vector<Names> result;
    for (const Read& read : loadingReads) {
        const QString section = QString::fromLatin1(read.section);
        const QString key = QString::fromLatin1(read.key);
        result.push_back({section, key, section + QLatin1Char('/') + key,
                          read.isSwitch ? QString() : QString::fromLatin1(read.defaultValue), read.isSwitch});
    }
    return result;
}

void save(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    // If the open fails, the write is not tried. A short write counts as a failure too, and the
    // program ends, since timings on a missing or cut file would mean nothing.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// Reports seconds per operation: the library multiplies the count by the iterations, divides by
// the elapsed time and inverts the result. With 59 operations, 1000 iterations and 0.59 s, that is
// 100000 per second, shown as 10 microseconds each.
void perOperation(benchmark::State& state, const char* name, int operations)
{
    state.counters[name] =
        benchmark::Counter(operations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void readIniFile(benchmark::State& state, const QString& path)
{
    // One object serves all iterations, so its construction is outside the timing. readQSettings
    // differs: it builds its object anew for each loading.
    const tarvik::IniFile ini(path);
    const std::vector<Names> reads = names();
    for (auto _ : state) {
        for (const Names& read : reads) {
            if (read.isSwitch) {
                // Without this the compiler could drop a read whose result nobody uses.
                benchmark::DoNotOptimize(ini.readBool(read.section, read.key, false));
            } else {
                QString value = ini.readString(read.section, read.key, read.defaultValue);
                benchmark::DoNotOptimize(value);
            }
        }
    }
    perOperation(state, "per_read", readCount);
}

// What any read must do at least: open, read the whole file, close.
void readFloor(benchmark::State& state, const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    for (auto _ : state) {
        // As many whole-file reads as the loading has rows, so that per_read divides by the same
        // number here as in the other read benchmarks.
        for (int i = 0; i < readCount; ++i)
            benchmark::DoNotOptimize(readWholeFile(native).data());
    }
    perOperation(state, "per_read", readCount);
}

// QSettings keeps a parsed copy of a file it has read as long as the file's time stamp stays;
// `reparse` changes the time stamp before each loading so that it reads and parses the file.
void readQSettings(benchmark::State& state, const QString& path, bool reparse)
{
    const std::vector<Names> reads = names();
    const QByteArray native = QFile::encodeName(path);
    long stamp = 0;
    for (auto _ : state) {
        if (reparse) {
            // The first entry is the access time, the second the modification time. Braces
            // evaluate left to right, so both see the raised stamp: the first loading sets ...001,
            // the second ...000, and so on. Two alternating values are enough, as each differs
            // from the one before. The call lies inside the timed loop, so its cost is part of the
            // reparse figure.
            const struct timespec times[2] = {{1600000000 + (++stamp % 2), 0}, {1600000000 + (stamp % 2), 0}};
            ::utimensat(AT_FDCWD, native.constData(), times, 0);
        }
        // Must come after the time stamp is changed, because the stamp found here decides whether
        // the parsed copy is reused. Construction and destruction are both timed, once per
        // loading.
        QSettings settings(path, QSettings::IniFormat);
        for (const Names& read : reads) {
            if (read.isSwitch) {
                benchmark::DoNotOptimize(settings.value(read.path, false).toBool());
            } else {
                QString value = settings.value(read.path, read.defaultValue).toString();
                benchmark::DoNotOptimize(value);
            }
        }
    }
    perOperation(state, "per_read", readCount);
}

// Odd counts give 001 and even ones 002, so each write changes the stored value; the file starts
// with 007, which makes the first write a change as well. A writer that skips equal values would
// still have work to do. All three texts have the same length, so the value does not grow.
QString logExt(benchmark::IterationCount i)
{
    return i % 2 ? QStringLiteral("001") : QStringLiteral("002");
}

void writeIniFile(benchmark::State& state, const QString& path)
{
    // Only the writes are timed; the object is built once before the loop.
    tarvik::IniFile ini(path);
    benchmark::IterationCount i = 0;
    for (auto _ : state)
        ini.writeString(QStringLiteral("REPORT"), QStringLiteral("LOG_EXT"), logExt(++i));
    perOperation(state, "per_write", 1);
}

// What a safe write must do at least: a temporary file beside it, write, fsync, rename, fsync
// the folder.
void writeFloor(benchmark::State& state, const QString& path, const QByteArray& contents)
{
    // Both paths are encoded before the loop, leaving just the file work in the timing.
    const QByteArray native = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).path());
    for (auto _ : state)
        replaceWholeFile(native, folder, contents);
    perOperation(state, "per_write", 1);
}

void writeQSettings(benchmark::State& state, const QString& path)
{
    QSettings settings(path, QSettings::IniFormat);
    benchmark::IterationCount i = 0;
    for (auto _ : state) {
        settings.setValue(QStringLiteral("REPORT/LOG_EXT"), logExt(++i));
        // setValue changes only the copy in memory. Without sync the file would be written at some
        // later moment, and the loop would time little more than a memory update.
        settings.sync();
    }
    perOperation(state, "per_write", 1);
}

} // namespace

int main(int argc, char** argv)
{
    // The benchmarks hold only paths into this folder, which is deleted with the object, so it has
    // to live until they have run.
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    struct File
    {
        const char* name;
        QByteArray contents;
    };
    const File files[] = {{"typical", typicalFile()}, {"padded", paddedFile()}};
    for (const File& file : files) {
        // Writes a fresh file and returns its path, for example padded-read.ini. This happens at
        // registration, so every file is in place before the first benchmark runs.
        const auto path = [&](const char* how) {
            const QString name = folder.filePath(QString::fromLatin1(file.name) + QLatin1Char('-') +
                                                 QString::fromLatin1(how) + QStringLiteral(".ini"));
            save(name, file.contents);
            return name;
        };
        const std::string kind = file.name;
        const std::string size = " (" + std::to_string(file.contents.size()) + " bytes)";
        // Goes to stderr, apart from the benchmark report on standard output.
        std::fprintf(stderr, "%s file:%s\n", file.name, size.c_str());
        // Wall-clock time is used throughout, because waiting for the disk, as in fsync, takes
        // hardly any processor time and would otherwise go missing. IniFile and the floor share
        // the read file, as neither changes it.
        benchmark::RegisterBenchmark(("read59/" + kind + "/IniFile").c_str(), readIniFile, path("read"))->UseRealTime();
        benchmark::RegisterBenchmark(("read59/" + kind + "/floor").c_str(), readFloor, path("read"))->UseRealTime();
        // With reparse off, loadings after the first can use the parsed copy, so this mainly shows
        // the cost of lookups.
        benchmark::RegisterBenchmark(("read59/" + kind + "/QSettings").c_str(), readQSettings, path("qread"), false)
            ->UseRealTime();
        // Shares the qread file with the entry above; only its time stamps are changed, not its
        // contents.
        benchmark::RegisterBenchmark(("read59/" + kind + "/QSettings-reparse").c_str(), readQSettings, path("qread"),
                                     true)
            ->UseRealTime();
        // Each write benchmark gets a file of its own, so none starts from what another has
        // written and the read files stay as saved.
        benchmark::RegisterBenchmark(("write1/" + kind + "/IniFile").c_str(), writeIniFile, path("write"))
            ->UseRealTime();
        benchmark::RegisterBenchmark(("write1/" + kind + "/floor").c_str(), writeFloor, path("floor"), file.contents)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("write1/" + kind + "/QSettings").c_str(), writeQSettings, path("qwrite"))
            ->UseRealTime();
    }
    // Takes the library's own options, such as a name filter, out of the arguments, so it has to
    // come before the run. Registration may come earlier, as the filter is applied when running.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
