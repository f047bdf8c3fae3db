// The user hive as the localization reads it (open the key, read one value: two reads of the
// file) and as the tool writes it (open the key, set one value), on a typical hive, on 16 MB of
// plain keys, on 16 MB of keys 512 levels deep, and on 64 KB holding one key 32,000 levels deep,
// beyond what a hive may hold. Beside them the floor: the same reads of the whole file, and one
// read and one atomic replacement (temporary file, write, fsync, rename, fsync the folder).
// Names read <work>/<hive>/<how>; peak_MB is what one operation adds to the peak resident memory,
// measured in a new process that does it once.
#include "Floor.h"
#include "platform/core/Registry.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString localizerKey = QStringLiteral("Tarvik Pos Office\\Localizer");
const QString localizerValue = QStringLiteral("LocalizerExt");
const QByteArray localizerSection = "[HKEY_CURRENT_USER\\Tarvik Pos Office\\Localizer]\r\n\"LocalizerExt\"=\"DE\"\r\n";
constexpr qsizetype largeSize = 16'000'000;

QByteArray typicalHive()
{
    return "REGEDIT4\r\n\r\n" + localizerSection;
}

// About 300,000 keys of one value each, the tool's key last.
QByteArray wideHive()
{
    QByteArray hive = "REGEDIT4\r\n\r\n";
    for (int key = 0; hive.size() < largeSize - localizerSection.size(); ++key)
        hive += "[HKEY_CURRENT_USER\\Software\\K" + QByteArray::number(key) + "]\r\n\"v\"=\"" +
                QByteArray::number(key) + "\"\r\n";
    return hive + localizerSection;
}

// Keys as deep as a hive may hold them, each below a key of its own.
QByteArray deepHive()
{
    QByteArray below;
    for (int level = 1; level < 512; ++level)
        below += "\\a";
    QByteArray hive = "REGEDIT4\r\n\r\n";
    for (int key = 0; hive.size() < largeSize - localizerSection.size(); ++key)
        hive += "[HKEY_CURRENT_USER\\D" + QByteArray::number(key) + below + "]\r\n\"v\"=\"" + QByteArray::number(key) +
                "\"\r\n";
    return hive + localizerSection;
}

QByteArray tooDeepHive()
{
    QByteArray hive = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER";
    for (int level = 0; level < 32'000; ++level)
        hive += "\\a";
    return hive + "]\r\n\"v\"=\"1\"\r\n\r\n" + localizerSection;
}

void save(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// The peak resident memory of this program started again to do `work` ("read", "write" or "none")
// once on the hive `path`, beyond that of a start that does nothing. The new process tells its own
// peak: the one the kernel gives its parent counts the memory of the process it was started from.
double peakMegabytes(const char* work, const QString& path)
{
    const auto childPeak = [&](const char* what) {
        const QByteArray command =
            "/proc/" + QByteArray::number(::getpid()) + "/exe --peak " + what + " '" + QFile::encodeName(path) + "'";
        FILE* child = ::popen(command.constData(), "r");
        long kilobytes = -1;
        if (!child || std::fscanf(child, "%ld", &kilobytes) != 1)
            kilobytes = -1;
        if (child && ::pclose(child) != 0)
            kilobytes = -1;
        return double(kilobytes) / 1024;
    };
    return childPeak(work) - childPeak("none");
}

// The peak resident memory of this process so far, in kB.
long ownPeakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

void readKey()
{
    tarvik::Registry registry(tarvik::Registry::Access::Read);
    if (!registry.openKey(localizerKey, false) || registry.readString(localizerValue).isEmpty())
        std::abort();
}

void writeKey(benchmark::IterationCount i)
{
    tarvik::Registry registry;
    if (!registry.openKey(localizerKey, true))
        std::abort();
    registry.writeString(localizerValue, i % 2 ? QStringLiteral("FR") : QStringLiteral("DE"));
}

void readRegistry(benchmark::State& state, const QString& path, double peak)
{
    qputenv("TARVIK_REGISTRY_USER", QFile::encodeName(path));
    state.counters["peak_MB"] = peak;
    for (auto _ : state)
        readKey();
}

void readFloor(benchmark::State& state, const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i)
            benchmark::DoNotOptimize(readWholeFile(native).data());
    }
}

void writeRegistry(benchmark::State& state, const QString& path, double peak)
{
    qputenv("TARVIK_REGISTRY_USER", QFile::encodeName(path));
    state.counters["peak_MB"] = peak;
    benchmark::IterationCount i = 0;
    for (auto _ : state)
        writeKey(++i);
}

void writeFloor(benchmark::State& state, const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).path());
    for (auto _ : state)
        replaceWholeFile(native, folder, readWholeFile(native));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--peak") == 0) {
        qputenv("TARVIK_REGISTRY_USER", argv[3]);
        if (std::strcmp(argv[2], "read") == 0)
            readKey();
        else if (std::strcmp(argv[2], "write") == 0)
            writeKey(1);
        std::printf("%ld\n", ownPeakKilobytes());
        return 0;
    }
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    struct Hive
    {
        const char* name;
        QByteArray contents;
    };
    const Hive hives[] = {
        {"typical", typicalHive()}, {"wide", wideHive()}, {"deep", deepHive()}, {"too-deep", tooDeepHive()}};
    for (const Hive& hive : hives) {
        const auto path = [&](const char* how) {
            const QString name = folder.filePath(QString::fromLatin1(hive.name) + QLatin1Char('-') +
                                                 QString::fromLatin1(how) + QStringLiteral(".reg"));
            save(name, hive.contents);
            return name;
        };
        const std::string kind = hive.name;
        std::fprintf(stderr, "%s hive: %lld bytes\n", hive.name, static_cast<long long>(hive.contents.size()));
        const QString readPath = path("read");
        const QString writePath = path("write");
        const double readPeak = peakMegabytes("read", readPath);
        const double writePeak = peakMegabytes("write", writePath);
        benchmark::RegisterBenchmark(("read/" + kind + "/Registry").c_str(), readRegistry, readPath, readPeak)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("read/" + kind + "/floor").c_str(), readFloor, readPath)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("write/" + kind + "/Registry").c_str(), writeRegistry, writePath, writePeak)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("write/" + kind + "/floor").c_str(), writeFloor, path("floor"))
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
