#include "cli/CliCommon.h"
#include "core/foundation/QtTranslations.h"
#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>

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
    // Painting (sketches, printed documents) needs fonts, so the tool runs a GUI application on
    // the offscreen platform unless the caller chose one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Texts Qt gives (a JSON parser's complaint and such) reach the user in Russian too.
    InstallQtTranslations();
    return RunCommandLine(app.arguments().mid(1));
}
