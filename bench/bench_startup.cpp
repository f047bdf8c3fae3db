// Time from the start of a process to its main window first drawn: the tool with its settings
// loaded, beside a bare Qt window of the same size (the toolkit's own floor). Run under xvfb-run:
//   xvfb-run -a build/bench/bench_startup [runs]
#include "app/StartUp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double monotonicMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Prints the time since the driver started this process when `windowName` is first painted.
class FirstPaint : public QObject
{
public:
    FirstPaint(QString windowName, double startedMs) : m_windowName(std::move(windowName)), m_startedMs(startedMs) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == m_windowName) {
            std::printf("%.3f\n", monotonicMs() - m_startedMs);
            std::fflush(stdout);
            std::_Exit(0);
        }
        return false;
    }

private:
    QString m_windowName;
    double m_startedMs;
};

int child(int argc, char** argv, const QString& mode, const QString& folder)
{
    const double started = qEnvironmentVariable("TARVIK_BENCH_STARTED").toDouble();
    QApplication application(argc, argv);
    FirstPaint probe(mode == QLatin1String("tool") ? QStringLiteral("frmConfigTools") : QStringLiteral("bare"),
                     started);
    application.installEventFilter(&probe);
    if (mode == QLatin1String("tool"))
        return RunRegistrationTool(folder);
    QWidget window;
    window.setObjectName(QStringLiteral("bare"));
    window.setFixedSize(617, 477);
    window.show();
    return QApplication::exec();
}

double runOnce(const QString& mode, const QString& folder)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TARVIK_BENCH_STARTED"), QString::number(monotonicMs(), 'f', 3));
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode, folder});
    process.waitForFinished(30000);
    return QString::fromLatin1(process.readAllStandardOutput()).trimmed().toDouble();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--child") == 0)
        return child(argc, argv, QString::fromLatin1(argv[2]), QString::fromLocal8Bit(argv[3]));

    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 15;
    QTemporaryDir dir;
    // A typical installation's settings, and every location the tool uses, in a temporary folder.
    QFile settings(dir.filePath(QStringLiteral("Register.ini")));
    (void)settings.open(QIODevice::WriteOnly);
    settings.write("[DATABASE]\r\nDATABASE_SERVER=LOCAL\r\nDEFAULT=C\r\nDEFAULT_SERVER=C\r\nOS_SERVER=0\r\n"
                   "TARV_PATH=/srv/tarvik/Db\r\nTARVAPP_FILE=/srv/tarvik/Db/TarvApp.gdb\r\n"
                   "TARVZERO_PATH=/srv/tarvik/DbZero\r\nTARVTMP_FILE=/srv/tarvik/TarvTmp.gdb\r\n"
                   "[REPORT]\r\nLISTING=/srv/tarvik/Reports/Listing\r\nLOG_EXT=007\r\nMALVICK_LOG=1\r\n"
                   "[LANGUAGE]\r\nLANGUAGE=0\r\n");
    settings.close();
    QDir().mkpath(QCoreApplication::applicationDirPath() + QStringLiteral("/Language"));
    qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
    qputenv("TARVIK_REGISTRY_USER", dir.filePath(QStringLiteral("user.reg")).toUtf8());
    qputenv("TARVIK_ALIAS_CONFIG", dir.filePath(QStringLiteral("aliases.cfg")).toUtf8());

    std::vector<double> tool;
    std::vector<double> bare;
    runOnce(QStringLiteral("bare"), dir.path()); // warm the caches
    for (int i = 0; i < runs; ++i) {
        tool.push_back(runOnce(QStringLiteral("tool"), dir.path()));
        bare.push_back(runOnce(QStringLiteral("bare"), dir.path()));
    }
    const double toolMs = median(tool);
    const double bareMs = median(bare);
    std::printf("start to main window drawn, median of %d runs:\n", runs);
    std::printf("  tool (settings loaded)   %8.1f ms\n", toolMs);
    std::printf("  bare Qt window (floor)   %8.1f ms\n", bareMs);
    std::printf("  ratio                    %8.2f\n", toolMs / bareMs);
    return 0;
}
