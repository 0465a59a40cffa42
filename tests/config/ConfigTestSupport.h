#pragma once
#include "core/config/ConfigList.h"
#include "core/config/UserStore.h"
#include "core/foundation/CodePage.h"
#include "core/foundation/UserInteraction.h"
#include "TestSupport.h"
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace vxtest {

// Points the registry at a fresh file for the test's life, so that no test reads or
// changes a real user's values, and records every message shown.
struct TConfigFixtureBase {
    QTemporaryDir Dir;
    QString RegistryFile;
    vx::TScriptedInteraction UI;
    vx::TScopedUI ScopedUI{&UI};

    TConfigFixtureBase()
    {
        RegistryFile = Dir.path() + QStringLiteral("/user/registry.ini");
        qputenv("VALTRIX_REGISTRY", RegistryFile.toLocal8Bit());
        vx::RunPaths().Clear();
        vx::RunState() = vx::TRunState();
    }
    ~TConfigFixtureBase()
    {
        qunsetenv("VALTRIX_REGISTRY");
        vx::RunPaths().Clear();
        vx::RunState() = vx::TRunState();
    }

    QString Path(const QString& name) const { return Dir.path() + QLatin1Char('/') + name; }
};

inline QByteArray ReadBytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteBytes(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// What shows that a file was written: its bytes, its inode (a replacing write makes a new one)
// and its modification time to the nanosecond. A missing file has an empty stamp.
struct TFileStamp {
    QByteArray Bytes;
    qint64 Inode = -1;
    qint64 ModifiedNs = -1;
    bool operator==(const TFileStamp&) const = default;
};

inline TFileStamp StampOf(const QString& file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return {};
    return {ReadBytes(file), qint64(st.st_ino), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

inline void PrintTo(const TFileStamp& s, std::ostream* os)
{
    *os << s.Bytes.size() << " bytes, inode " << s.Inode << ", modified " << s.ModifiedNs;
}

// Windows-1251 bytes of a UTF-8 source text.
inline QByteArray Cp(const char* utf8)
{
    return vx::ToCp1251(QString::fromUtf8(utf8));
}

} // namespace vxtest
