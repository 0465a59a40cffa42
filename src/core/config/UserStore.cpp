/*
 * Gives the program a registry-like store of keys and values over QSettings: the current user's
 * native registry on Windows, and an INI file elsewhere or whenever VALTRIX_REGISTRY names one.
 * Each key path is split and resolved part by part to the spelling already stored, so names match
 * without case. The resolved parts of the open key are kept in Current, and each value name is
 * joined to them into one QSettings key. Reads only query the settings; each write and deletion
 * calls Store, which makes the file's directory, syncs and turns a bad status into EValtrixError.
 */
#include "core/config/UserStore.h"
#include "core/foundation/Error.h"
#include <QDir>
#include <QRegularExpression>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>
#include <cstring>

namespace vx {

namespace {

// ---------------------------------------------------------------------------------------
// The platform's store: everything that differs between Windows and the rest is here.

QString UserStoreFile()
{
    // A non-empty VALTRIX_REGISTRY wins on every platform, Windows included, so the native
    // registry is then never opened.
    QString over = qEnvironmentVariable("VALTRIX_REGISTRY");
    if (!over.isEmpty())
        return over;
#ifdef Q_OS_WIN
    // An empty name is what OpenStore takes as the signal for the native registry.
    return {};   // the real registry
#else
    // The directory is not created here; Store makes it on the first write.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Valtrix/registry.ini");
#endif
}

// On Windows an empty name opens HKEY_CURRENT_USER in native format; any given name, on any
// platform, opens that file in INI format.
std::unique_ptr<QSettings> OpenStore(const QString& file)
{
#ifdef Q_OS_WIN
    if (file.isEmpty())
        return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER"), QSettings::NativeFormat);
#endif
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

// The old program wrote dates as 8 binary bytes (a double); Qt hands such a value over as
// text of four UTF-16 units.
bool NativeDateTime(const QVariant& v, double& out)
{
#ifdef Q_OS_WIN
    if (v.typeId() == QMetaType::QString) {
        QString s = v.toString();
        // Only a text of exactly four units is taken as raw bytes: its eight bytes are copied
        // unchanged into the double. Any other value gives false, and the caller then parses it as
        // text.
        if (s.size() == 4) {
            static_assert(sizeof(double) == 4 * sizeof(char16_t));
            std::memcpy(&out, s.utf16(), sizeof(double));
            return true;
        }
    }
#else
    Q_UNUSED(v);
    Q_UNUSED(out);
#endif
    return false;
}

// ---------------------------------------------------------------------------------------

QStringList SplitKey(const QString& key)
{
    QStringList parts;
    // Backslash and slash both separate parts and empty parts are dropped, so "\A//B\" gives A and
    // B.
    for (const QString& p : key.split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts))
        parts.append(p);
    return parts;
}

// An exact spelling wins over one that differs only in case. Among several case-insensitive
// matches the first in list order is taken, and an empty result means none.
QString Matching(const QStringList& names, const QString& name)
{
    for (const QString& n : names)
        if (n == name)
            return n;
    for (const QString& n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    return {};
}

} // namespace

// The child groups are read once before CheckRead, so the status it checks covers reading the
// store, and a store that cannot be read throws from the constructor.
TUserStore::TUserStore() : Settings(OpenStore(UserStoreFile()))
{
    (void)Settings->childGroups();
    CheckRead();
}

TUserStore::~TUserStore() = default;

QString TUserStore::StoreFile()
{
    return UserStoreFile();
}

QString TUserStore::FileName() const
{
    // Empty for the native registry; CheckRead uses this to choose its message, and Store uses it
    // to know there is no directory to make.
    return Settings->format() == QSettings::IniFormat ? Settings->fileName() : QString();
}

void TUserStore::CheckRead() const
{
    // NoError returns. An access error names the file, or the registry when there is no file name.
    // A format error names the file.
    switch (Settings->status()) {
    case QSettings::NoError:
        return;
    case QSettings::AccessError:
        throw EValtrixError(FileName().isEmpty() ? QStringLiteral("Нет доступа к реестру")
                                                 : QStringLiteral("Нет доступа к файлу %1").arg(FileName()));
    case QSettings::FormatError:
        throw EValtrixError(QStringLiteral("Неверный формат файла %1").arg(FileName()));
    }
}

void TUserStore::Store()
{
    // The file's directory is made by the first write, so that reading never creates anything.
    const QString file = FileName();
    if (!file.isEmpty())
        QDir().mkpath(QFileInfo(file).absolutePath());
    // sync writes what is pending, and CheckRead afterwards turns a failed write into
    // EValtrixError, so each write or deletion either lands or throws.
    Settings->sync();
    CheckRead();
}

QString TUserStore::GroupOf(const QStringList& parts) const
{
    return parts.join(QLatin1Char('/'));
}

QStringList TUserStore::Resolve(const QString& key) const
{
    QStringList given = SplitKey(key);
    // Absolute paths start from the root, others from Current. Each given part is looked up among
    // the children of the parts resolved so far and replaced by its stored spelling, or kept as
    // given when none exists. For example, Current [SoftWare] and key "kestra\New" with a stored
    // Kestra give [SoftWare, Kestra, New].
    QStringList parts = key.startsWith(QLatin1Char('\\')) || key.startsWith(QLatin1Char('/')) ? QStringList() : Current;
    for (const QString& p : given) {
        Settings->beginGroup(GroupOf(parts));
        QString existing = Matching(Settings->childGroups(), p);
        Settings->endGroup();
        parts.append(existing.isEmpty() ? p : existing);
    }
    return parts;
}

bool TUserStore::KeyExists(const QString& key) const
{
    QStringList parts = Resolve(key);
    // An empty path is the root, which always exists. The last part already carries the stored
    // spelling, so the case-sensitive contains still finds a name stored in another case.
    if (parts.isEmpty())
        return true;
    QString last = parts.takeLast();
    Settings->beginGroup(GroupOf(parts));
    bool found = Settings->childGroups().contains(last);
    Settings->endGroup();
    return found;
}

bool TUserStore::OpenKey(const QString& key, bool canCreate)
{
    // With canCreate nothing is written: the key only becomes current, and it appears in the store
    // with its first value.
    if (!canCreate && !KeyExists(key))
        return false;
    Current = Resolve(key);
    return true;
}

void TUserStore::CloseKey()
{
    // Writes anything pending and returns to the root.
    Settings->sync();
    Current.clear();
}

QString TUserStore::CurrentPath() const
{
    // The root gives "\", because joining an empty list adds nothing.
    return QLatin1Char('\\') + Current.join(QLatin1Char('\\'));
}

QStringList TUserStore::GetKeyNames() const
{
    Settings->beginGroup(GroupOf(Current));
    QStringList names = Settings->childGroups();
    Settings->endGroup();
    return names;
}

QStringList TUserStore::GetValueNames() const
{
    Settings->beginGroup(GroupOf(Current));
    QStringList names = Settings->childKeys();
    Settings->endGroup();
    return names;
}

QString TUserStore::ExistingValueName(const QString& name) const
{
    return Matching(GetValueNames(), name);
}

QString TUserStore::ValueKey(const QString& name) const
{
    QString existing = ExistingValueName(name);
    QString n = existing.isEmpty() ? name : existing;
    // An existing value's stored spelling is reused, so a write replaces that value rather than
    // adding a second name that differs in case. At the root the name stands alone.
    return Current.isEmpty() ? n : GroupOf(Current) + QLatin1Char('/') + n;
}

bool TUserStore::ValueExists(const QString& name) const
{
    return !ExistingValueName(name).isEmpty();
}

QString TUserStore::ReadString(const QString& name, const QString& def) const
{
    if (!ValueExists(name))
        return def;
    QVariant v = Settings->value(ValueKey(name));
    // A hand-written "a, b" comes back from the INI reader as a list.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}

int TUserStore::ReadInteger(const QString& name, int def) const
{
    if (!ValueExists(name))
        return def;
    bool ok = false;
    // A stored text that is not an integer, such as "abc", gives the default, just as a missing
    // value does.
    int v = Settings->value(ValueKey(name)).toInt(&ok);
    return ok ? v : def;
}

bool TUserStore::ReadBool(const QString& name, bool def) const
{
    if (!ValueExists(name))
        return def;
    QVariant v = Settings->value(ValueKey(name));
    // The forms are tried in order: a real boolean, then an integer ("2" is true, "0" false), then
    // "true" or "false" without case. Anything else gives the default.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    bool ok = false;
    int i = v.toInt(&ok);
    if (ok)
        return i != 0;
    QString s = v.toString();
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return def;
}

TDateTime TUserStore::ReadDateTime(const QString& name, TDateTime def) const
{
    if (!ValueExists(name))
        return def;
    QVariant v = Settings->value(ValueKey(name));
    double d = 0;
    // The native binary form is tried first, then text such as WriteDateTime writes, e.g.
    // "45000.5". Text that is not a number gives the default.
    if (NativeDateTime(v, d))
        return {d};
    bool ok = false;
    d = v.toString().toDouble(&ok);
    return ok ? TDateTime{d} : def;
}

void TUserStore::WriteString(const QString& name, const QString& value)
{
    // ValueKey resolves the name against the current key and reuses an existing spelling.
    Settings->setValue(ValueKey(name), value);
    Store();
}

void TUserStore::WriteInteger(const QString& name, int value)
{
    Settings->setValue(ValueKey(name), value);
    Store();
}

void TUserStore::WriteBool(const QString& name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}

void TUserStore::WriteDateTime(const QString& name, TDateTime value)
{
    // Text that keeps every bit of the double.
    Settings->setValue(ValueKey(name), QString::number(value.Value, 'g', 17));
    Store();
}

bool TUserStore::DeleteKey(const QString& key)
{
    QStringList parts = Resolve(key);
    // The root cannot be deleted. Existence is checked through the absolute form of the resolved
    // parts, because passing the key again would resolve a relative path against Current a second
    // time; e.g. Current [A] and key "b" give [A, B], checked as "\A\B".
    if (parts.isEmpty() || !KeyExists(QLatin1Char('\\') + parts.join(QLatin1Char('\\'))))
        return false;
    Settings->remove(GroupOf(parts));
    Store();
    return true;
}

bool TUserStore::DeleteValue(const QString& name)
{
    // Gives false without touching the store when no value matches the name in any case.
    if (!ValueExists(name))
        return false;
    Settings->remove(ValueKey(name));
    Store();
    return true;
}

} // namespace vx
