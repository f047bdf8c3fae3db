// Apply's own work, pauses set to zero, from the click to the last alias saved, beside the floor:
// the same number of atomic file replacements done bare.
#include "ConfigureTools/ConfigureTools.h"
#include "platform/core/DbEngine.h"
#include "platform/core/Timing.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Widgets.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Register.ini writes of one Apply (the archive reset and 8 + 7 + 8 + 40 keys) and 5 alias saves.
constexpr int ReplacementsPerApply = 1 + 8 + 7 + 8 + 40 + 5;

void touch(const QString& name)
{
    QDir().mkpath(QFileInfo(name).path());
    QFile file(name);
    (void)file.open(QIODevice::WriteOnly);
}

struct Installation
{
    QTemporaryDir dir;
    std::unique_ptr<TfrmConfigTools> window;

    Installation()
    {
        qputenv("TARVIK_ALIAS_CONFIG", dir.filePath(QStringLiteral("aliases.cfg")).toUtf8());
        tarvik::db::Session::instance().reset();
        for (const QString& set : {QStringLiteral("Db"), QStringLiteral("DbTrain")}) {
            for (const QString& role :
                 {QStringLiteral("App"), QStringLiteral("His"), QStringLiteral("Stk"), QStringLiteral("Sys")})
                touch(dir.filePath(set + QStringLiteral("/Tarv") + role + QStringLiteral(".gdb")));
        }
        for (const QString& role :
             {QStringLiteral("App"), QStringLiteral("His"), QStringLiteral("Stk"), QStringLiteral("Sys")})
            touch(dir.filePath(QStringLiteral("DbZero/Zero") + role + QStringLiteral(".gdb")));
        touch(dir.filePath(QStringLiteral("TarvTmp.gdb")));
        for (const QString& report : {QStringLiteral("Listing"), QStringLiteral("Form"), QStringLiteral("Journal"),
                                      QStringLiteral("Analysis"), QStringLiteral("Misc")})
            QDir().mkpath(dir.filePath(QStringLiteral("Reports/") + report));
        window = std::make_unique<TfrmConfigTools>(dir.path());
        window->rgServer->setItemIndex(0);
        window->rgDatabase->setItemIndex(0);
    }
};

void BM_Apply(benchmark::State& state)
{
    tarvik::timing::setSleeper([](int) {});
    int boxes = 0;
    tarvik::dialogs::setBoxHandler([&boxes](const tarvik::dialogs::Box&) { ++boxes; });
    Installation installation;
    for (auto _ : state)
        installation.window->bbtnApply->click();
    if (boxes != static_cast<int>(state.iterations()))
        state.SkipWithError("Apply did not complete");
    state.counters["replacements"] = ReplacementsPerApply;
}

void BM_ApplyFloor(benchmark::State& state)
{
    QTemporaryDir dir;
    const QByteArray data(3 * 1024, 'x');
    const QByteArray target = QFile::encodeName(dir.filePath(QStringLiteral("file.ini")));
    const QByteArray temp = target + ".tmp";
    const QByteArray folderName = QFile::encodeName(dir.path());
    for (auto _ : state) {
        for (int i = 0; i < ReplacementsPerApply; ++i) {
            const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            benchmark::DoNotOptimize(::write(fd, data.constData(), static_cast<size_t>(data.size())));
            ::fsync(fd);
            ::close(fd);
            ::rename(temp.constData(), target.constData());
            const int folder = ::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::fsync(folder);
            ::close(folder);
        }
    }
}

BENCHMARK(BM_Apply)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyFloor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
