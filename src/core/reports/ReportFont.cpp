/*
 * Gives the report font family name, worked out once per process. If Qt does not know DejaVu Sans,
 * each DejaVuSans*.ttf in the platform's font directories is registered with Qt. The name is
 * returned either way.
 */
#include "core/reports/ReportFont.h"
#include "core/foundation/Platform.h"
#include <QDir>
#include <QFontDatabase>

namespace vx {

QString ReportFontFamily()
{
    static const QString family = [] {
        const QString name = QStringLiteral("DejaVu Sans");
        if (!QFontDatabase::families().contains(name)) {
            for (const QString& path : platform::FontDirs()) {
                const QDir dir(path);
                for (const QString& f : dir.entryList({QStringLiteral("DejaVuSans*.ttf")}, QDir::Files))
                    QFontDatabase::addApplicationFont(dir.filePath(f));
            }
        }
        return name;
    }();
    return family;
}

} // namespace vx
