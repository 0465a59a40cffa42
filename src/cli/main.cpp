#include "cli/CliCommon.h"
#include "core/foundation/QtTranslations.h"
#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <memory>

using namespace vx;
using namespace vx::cli;

namespace {
// Qt's own warnings (a missing runtime directory on a server and such) would mix with the
// system's messages on standard error; they are shown only on request.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtFatalMsg || qEnvironmentVariableIsSet("VALTRIX_QT_MESSAGES"))
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}
} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(QuietMessages);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // Painting (sketches, printed documents) needs fonts, so a drawing command runs a GUI
    // application on the offscreen platform unless the caller chose one. Every other command
    // runs on a core application: no platform plugin, no font configuration to read.
    std::unique_ptr<QCoreApplication> app;
    if (CommandLineDraws(args)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // Texts Qt gives (a JSON parser's complaint and such) reach the user in Russian too.
    InstallQtTranslations();
    return RunCommandLine(args);
}
