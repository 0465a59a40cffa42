#include "desktop/main/ValtrixApp.h"
#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    vx::TValtrixApp valtrix;
    // Files double-clicked while the program runs open there.
    if (valtrix.HandOver(app.arguments().mid(1)))
        return 0;
    if (!valtrix.Start(app.arguments().mid(1)))
        return 1;
    return valtrix.Exec();
}
