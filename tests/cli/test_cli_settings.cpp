#include "CliTestSupport.h"
#include <sys/stat.h>

// Commands that only read leave the shared settings file and the per-user store as they were.

namespace {

// A file's bytes, inode (a replacing write makes a new one) and modification time to the
// nanosecond: equal stamps mean the file was not written. A missing file has an empty stamp.
struct TStamp {
    QByteArray Bytes;
    qint64 Inode = -1;
    qint64 ModifiedNs = -1;
    bool operator==(const TStamp&) const = default;
};

TStamp StampOf(const QString& file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return {};
    return {Bytes(file), qint64(st.st_ino), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

void PrintTo(const TStamp& s, std::ostream* os)
{
    *os << s.Bytes.size() << " bytes, inode " << s.Inode << ", modified " << s.ModifiedNs;
}

// Points the per-user store elsewhere for a while.
class TRegistryAt {
public:
    explicit TRegistryAt(const QString& file) : Saved(qgetenv("VALTRIX_REGISTRY"))
    {
        qputenv("VALTRIX_REGISTRY", file.toUtf8());
    }
    ~TRegistryAt() { qputenv("VALTRIX_REGISTRY", Saved); }
    TRegistryAt(const TRegistryAt&) = delete;
    TRegistryAt& operator=(const TRegistryAt&) = delete;

private:
    QByteArray Saved;
};

// Takes write permission from a file and its directory, and gives it back.
class TReadOnly {
public:
    explicit TReadOnly(const QString& file) : File(file), Dir(QFileInfo(file).path())
    {
        ::chmod(QFile::encodeName(File).constData(), 0444);
        ::chmod(QFile::encodeName(Dir).constData(), 0555);
    }
    ~TReadOnly()
    {
        ::chmod(QFile::encodeName(Dir).constData(), 0755);
        ::chmod(QFile::encodeName(File).constData(), 0644);
    }
    TReadOnly(const TReadOnly&) = delete;
    TReadOnly& operator=(const TReadOnly&) = delete;

private:
    QString File;
    QString Dir;
};

class CliSettings : public Cli {
protected:
    void SetUp() override
    {
        Cli::SetUp();
        if (HasFatalFailure())
            return;
        Settings = Dir + QStringLiteral("/Catalog/VXFurniture.ini");
        // An installation's hand-written FTP account, not hex text.
        QByteArray text = Bytes(Settings);
        ASSERT_FALSE(text.isEmpty());
        WriteText(Settings, text + "\r\n[FTP]\r\nftpUserName=valtrix\r\nftpPassword=secret\r\n");
    }

    // The commands that only read, with the export given the values it remembers.
    QList<QStringList> ReadingCommands() const
    {
        const QString order = Order(QStringLiteral("1001"));
        return {
            {"order", "show", order},
            {"order", "show", order, "--json"},
            {"eval", order, "[_VXF_FIRMNAME]"},
            {"print", order, "-o", Path("print.txt")},
            {"print", order, "-o", Path("print.pdf")},
            {"export", "tbm", order, "--number", "7", "--date", "01.02.2024", "--yes"},
            {"export", "xml", order, "--number", "7", "--date", "01.02.2024", "--no-upload", "--yes"},
        };
    }

    // The exports of ReadingCommands run once, so that their values are the remembered ones.
    void RememberExportValues()
    {
        for (const QStringList& args : ReadingCommands()) {
            if (args[0] != QLatin1String("export"))
                continue;
            const TRun r = RunCli(args);
            ASSERT_EQ(r.Code, 0) << Show(r);
        }
    }

    void ExpectNothingWritten(const QString& registry)
    {
        const TStamp settings = StampOf(Settings);
        const TStamp user = StampOf(registry);
        ASSERT_FALSE(user.Bytes.isEmpty());
        for (const QStringList& args : ReadingCommands()) {
            const TRun r = RunCli(args);
            SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
            EXPECT_EQ(r.Code, 0) << Show(r);
            EXPECT_FALSE(r.Err.contains(QStringLiteral("Ошибка"))) << Show(r);
            EXPECT_EQ(StampOf(Settings), settings);
            EXPECT_EQ(StampOf(registry), user);
        }
    }

    QString Settings;
};

} // namespace

TEST_F(CliSettings, CommandsThatOnlyReadWriteNeitherTheSettingsNorTheRegistry)
{
    const TStamp original = StampOf(Settings);
    RememberExportValues();   // these write the registry, never the settings
    ExpectNothingWritten(QString::fromUtf8(qgetenv("VALTRIX_REGISTRY")));
    EXPECT_EQ(StampOf(Settings), original);
    // The settings were read all the same.
    const TRun r = RunCli({"eval", Order(QStringLiteral("1001")), "[_VXF_FIRMNAME]"});
    EXPECT_EQ(r.Out.trimmed(), QStringLiteral("ООО «Оконная мастерская»")) << Show(r);
}

// A user who may not write the registry reads documents without a word about it. Run as root the
// permissions stop nothing, so what counts is that nothing was written.
TEST_F(CliSettings, AReadOnlyRegistryIsNotWrittenAndNotReported)
{
    QDir().mkpath(Path("user"));
    const QString registry = Path("user/registry.ini");
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(qgetenv("VALTRIX_REGISTRY")), registry));
    TRegistryAt at(registry);
    RememberExportValues();
    TReadOnly locked(registry);
    ExpectNothingWritten(registry);
    EXPECT_EQ(QDir(Path("user")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"registry.ini"}));
}

// With the directories given on the command line no registry is needed; a read does not make one.
TEST_F(CliSettings, AReadDoesNotCreateTheRegistry)
{
    const QString registry = Path("nobody/registry.ini");
    TRegistryAt at(registry);
    const TStamp settings = StampOf(Settings);
    const TRun r = RunCli({"order", "show", Order(QStringLiteral("1001")), "--catalog", Dir + QStringLiteral("/Catalog"),
                           "--server", Dir + QStringLiteral("/Server")});
    EXPECT_EQ(r.Code, 0) << Show(r);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(registry).path()));
    EXPECT_EQ(StampOf(Settings), settings);
}
