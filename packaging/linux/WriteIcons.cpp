// Writes the program's icon into a hicolor theme tree, one PNG a size, from the same drawing the
// windows use: valtrix-icons DIR SIZE...
#include "desktop/common/AppPictures.h"
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fputs("valtrix-icons: DIR SIZE...\n", stderr);
        return 2;
    }
    for (const QString& text : args.mid(1)) {
        const int size = text.toInt();
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(args[0]).arg(size);
        if (size <= 0 || !QDir().mkpath(dir) || !vx::ProductPicture(QSize(size, size)).save(dir + QStringLiteral("/valtrix.png"))) {
            std::fprintf(stderr, "valtrix-icons: cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
