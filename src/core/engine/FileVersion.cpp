/*
 * Turns a "dd.mm.yyyy" version text into the integer key that the readers compare, and keeps the
 * text and key together in TFileVersion.
 */
#include "core/engine/FileVersion.h"
#include "core/foundation/Error.h"
#include <QStringList>

namespace vx {

int VersionKey(const QString& version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    bool ok = parts.size() == 3;
    int values[3] = {};
    for (int i = 0; ok && i < 3; ++i)
        values[i] = parts[i].trimmed().toInt(&ok, 10);
    if (!ok)
        throw EValtrixError(QStringLiteral("Неверная дата версии формата [%1]!").arg(version));
    // For example, "10.12.2009" gives 2009 × 365 + 12 × 31 + 10 = 733667.
    const qint64 key = qint64(values[2]) * 365 + qint64(values[1]) * 31 + values[0];
    if (key < INT32_MIN || key > INT32_MAX)
        throw EValtrixError(QStringLiteral("Неверная дата версии формата [%1]!").arg(version));
    return int(key);
}

TFileVersion::TFileVersion(const QString& text) : FText(text), FKey(VersionKey(text)) {}

} // namespace vx
