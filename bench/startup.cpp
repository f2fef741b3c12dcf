// Start-up time: from process start to the login window shown with every window created,
// on the offscreen platform. The data module connects directly to the server in the environment
// (as the tests do) instead of through the data source.
#include "app/Startup.h"
#include "app/Unit23.h"
#include "bench/BenchDb.h"
#include "data/Unit6.h"
#include "ui/Platform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>

// The child: a program start up to the login window, then "shown" on stdout.
int child(int argc, char **argv)
{
    QApplication app(argc, argv);
    QElapsedTimer inMain;
    inMain.start();
    Platform::Testing::setEnabled(true); // no box may wait for a click here
    // scripts/bench.sh gives each benchmark a database of its own.
    BenchDb::connectDataModule(&app, BenchDb::env("ZEMRA_TEST_TEMPLATE", "zemra_template"));
    applyStartupStyle();
    createWindows();
    Platform::showMain(Form23);
    app.processEvents();
    int windows = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        windows += w->inherits("TFormBase") ? 1 : 0;
    std::printf("shown %d %.1f\n", windows, inMain.nsecsElapsed() / 1e6);
    std::fflush(stdout);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return child(argc, argv);
    QCoreApplication app(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const int rounds = 5;
    double best = 1e99, bestInMain = 0;
    int windows = 0;
    for (int i = 0; i < rounds; ++i) {
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
        while (p.state() != QProcess::NotRunning || p.bytesAvailable()) {
            if (p.canReadLine() || p.waitForReadyRead(5000)) {
                const QByteArray line = p.readLine();
                if (line.startsWith("shown")) {
                    const double ms = t.nsecsElapsed() / 1e6;
                    const QList<QByteArray> f = line.trimmed().split(' ');
                    if (ms < best) {
                        best = ms;
                        windows = f.value(1).toInt();
                        bestInMain = f.value(2).toDouble();
                    }
                    break;
                }
            } else if (p.state() == QProcess::NotRunning) {
                break;
            }
        }
        p.waitForFinished();
        if (windows == 0) {
            std::fprintf(stderr, "the child did not reach the login window:\n%s",
                         p.readAllStandardError().constData());
            return 1;
        }
    }
    std::printf("startup: %d windows created, login window shown, best of %d\n", windows, rounds);
    std::printf("  process start to login window %7.1f ms   (goal: under 300 ms with all 67 windows)\n",
                best);
    std::printf("  of which inside main()        %7.1f ms\n", bestInMain);
    return 0;
}
