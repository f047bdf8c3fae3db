// Time from the start of a process to its main window first drawn on screen: the tool with its
// settings loaded, beside two floors of the same size: a bare Qt window (the toolkit's own floor)
// and a bare window that draws one line of text in the form font (so that loading the fonts is on
// both sides). Run under xvfb-run:
//   xvfb-run -a build/bench/bench_startup [runs]
#include "app/StartUp.h"
#include "platform/gui/Widgets.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

double monotonicMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Prints the time since the driver started this process when the window of the widget named
// `windowName` has handled its first exposure: every widget in it painted and the picture handed to
// the window system.
class FirstPaint : public QObject
{
public:
    FirstPaint(QString windowName, double startedMs) : m_windowName(std::move(windowName)), m_startedMs(startedMs) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Expose || !watched->isWindowType())
            return false;
        auto* window = static_cast<QWindow*>(watched);
        const QWidgetList widgets = QApplication::topLevelWidgets();
        const bool ours = std::any_of(widgets.begin(), widgets.end(), [&](const QWidget* widget) {
            return widget->windowHandle() == window && widget->objectName() == m_windowName;
        });
        if (!ours)
            return false;
        static_cast<QObject*>(window)->event(event);
        if (window->isExposed()) {
            std::printf("%.3f\n", monotonicMs() - m_startedMs);
            std::fflush(stdout);
            std::_Exit(0);
        }
        return true;
    }

private:
    QString m_windowName;
    double m_startedMs;
};

// The text floor: one line in the form font, as the tool's caption reads.
class TextWindow : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(tarvik::formFont(11));
        painter.drawText(8, 20, QStringLiteral("Tarvik POS Registration v1.23"));
    }
};

int child(int argc, char** argv, const QString& mode, const QString& folder)
{
    const double started = qEnvironmentVariable("TARVIK_BENCH_STARTED").toDouble();
    QApplication application(argc, argv);
    FirstPaint probe(mode == QLatin1String("tool") ? QStringLiteral("frmConfigTools") : mode, started);
    application.installEventFilter(&probe);
    if (mode == QLatin1String("tool"))
        return RunRegistrationTool(folder);
    std::unique_ptr<QWidget> window(mode == QLatin1String("text") ? new TextWindow : new QWidget);
    window->setObjectName(mode);
    window->setFixedSize(617, 477);
    window->show();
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
    std::vector<double> text;
    runOnce(QStringLiteral("text"), dir.path()); // warm the caches
    for (int i = 0; i < runs; ++i) {
        tool.push_back(runOnce(QStringLiteral("tool"), dir.path()));
        bare.push_back(runOnce(QStringLiteral("bare"), dir.path()));
        text.push_back(runOnce(QStringLiteral("text"), dir.path()));
    }
    const double toolMs = median(tool);
    const double bareMs = median(bare);
    const double textMs = median(text);
    std::printf("start to main window drawn, median of %d runs:\n", runs);
    std::printf("  tool (settings loaded)          %8.1f ms\n", toolMs);
    std::printf("  bare window with a line of text %8.1f ms   tool / text floor %5.2f\n", textMs, toolMs / textMs);
    std::printf("  bare window (toolkit floor)     %8.1f ms   tool / bare floor %5.2f\n", bareMs, toolMs / bareMs);
    return 0;
}
