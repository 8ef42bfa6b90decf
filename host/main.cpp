#include "configfolder.h"
#include "demoscenario.h"
#include "hostconsole.h"
#include "interruptwatcher.h"
#include "standinhost.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <optional>

namespace {

// Tells the service that supervises the host to stop as a whole.
constexpr int ServiceStopExitCode = 1115;

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName("KorvantaTessalineCore");

    QCommandLineParser parser;
    parser.setApplicationDescription("Stand-in streaming host of Korvanta Tessaline.");
    parser.addHelpOption();
    const QCommandLineOption demoOption(
        "demo", "Play devices that ask to connect, watch and leave, for a demonstration.");
    parser.addOption(demoOption);
    parser.process(application);

    const QString configDir = ConfigFolder::path();
    if (configDir.isEmpty()) {
        qCritical("Neither TESSALINE_CONFIG_DIR nor LOCALAPPDATA is set: no configuration folder.");
        return 2;
    }

    StandInHost host;
    HostConsole console(host);
    // Watching before the host serves, so that an early Ctrl+C still ends it in order.
    InterruptWatcher interrupts;
    QObject::connect(&interrupts, &InterruptWatcher::interrupted, &application, [&] {
        console.print("Interrupted: stopping.");
        QCoreApplication::exit(0);
    });
    if (!host.start(configDir)) {
        qCritical("Cannot serve https://127.0.0.1:%d with a certificate in %s.", StandInHost::Port,
                  qPrintable(configDir + "/credentials"));
        return 1;
    }
    console.print(QString("Serving https://127.0.0.1:%1 (configuration folder %2); type help "
                          "for commands.")
                      .arg(StandInHost::Port)
                      .arg(configDir));

    QObject::connect(&host, &StandInHost::serviceStopRequested, &application, [&] {
        console.print("Stopping: the whole service must stop.");
        QCoreApplication::exit(ServiceStopExitCode);
    });

    // Only when asked: a demo also answers decisions, which would play devices in any run.
    std::optional<DemoScenario> demo;
    if (parser.isSet(demoOption))
        demo.emplace(host).start();
    return application.exec();
}
