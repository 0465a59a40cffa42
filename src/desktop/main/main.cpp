#include "desktop/main/ValtrixApp.h"
#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    vx::TValtrixApp valtrix;
    if (!valtrix.Start(app.arguments().mid(1)))
        return 1;
    return valtrix.Exec();
}
