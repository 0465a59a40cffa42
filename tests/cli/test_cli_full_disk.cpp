/*
 * Mounts a 256 KB tmpfs, puts the demo order and old copies of every output file on it, then fills
 * the free space so that each writing CLI command meets a real full disk. Each command must exit 1
 * with the out-of-space message and must not mention FTP. After all the commands have run, the
 * input order and each old output must be byte-for-byte unchanged, and no .tmp file may be left.
 * The fixture unmounts in TearDown only when its own mount succeeded.
 */
#include "CliTestSupport.h"
#include <unistd.h>

// A real full disk: a small tmpfs mounted by the test (root only; skipped elsewhere, where
// the writer's fault-injection tests cover the same failures).

namespace {

class FullDiskCli : public Cli {
protected:
    void SetUp() override
    {
        // Checked before Cli::SetUp, so a skipped run prepares nothing.
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a tmpfs needs root";
        Cli::SetUp();
        Full = Path(QStringLiteral("full"));
        ASSERT_TRUE(QDir().mkpath(Full));
        // A non-zero exit from mount skips the test instead of failing it. Mounted stays false, so
        // TearDown does not try to unmount.
        if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                        QStringLiteral("size=256k"), QStringLiteral("tmpfs"), Full})
            != 0)
            GTEST_SKIP() << "a tmpfs cannot be mounted here";
        Mounted = true;
    }
    void TearDown() override
    {
        if (Mounted)
            QProcess::execute(QStringLiteral("umount"), {Full});
    }

    // Fills what is left of the disk.
    void Fill()
    {
        QFile filler(Full + QStringLiteral("/filler"));
        // Unbuffered, so each 512-byte write goes straight to the file system and the loop stops
        // at the first failed or short write.
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(512, 'f');
        while (filler.write(block) == block.size()) {
        }
    }

    QString In(const QString& name) const { return Full + QLatin1Char('/') + name; }

    QString Full;
    bool Mounted = false;
};

} // namespace

TEST_F(FullDiskCli, NoCommandReportsSuccessOrDamagesAFileWhenTheDiskIsFull)
{
    const QByteArray order = Bytes(Order(QStringLiteral("1001")));
    ASSERT_FALSE(order.isEmpty());
    // The input and all the old outputs are written before Fill, so they exist in full before the
    // space runs out.
    WriteText(In(QStringLiteral("1001.vfo370")), order);
    const QByteArray old("the previous file");
    const QStringList outputs = {QStringLiteral("S1.vfs370"), QStringLiteral("tbm.txt"), QStringLiteral("vorne.txt"),
                                 QStringLiteral("order.xml"), QStringLiteral("r.pdf"),   QStringLiteral("r.csv"),
                                 QStringLiteral("r.html"),    QStringLiteral("r.txt"),   QStringLiteral("r.png"),
                                 QStringLiteral("r.xlsx"),    QStringLiteral("r.rtf")};
    for (const QString& name : outputs)
        WriteText(In(name), old);
    Fill();

    const QString file = In(QStringLiteral("1001.vfo370"));
    QList<QStringList> commands = {
        {"order", "recalc", file, "--yes"},
        {"selection", "build", In("S1.vfs370"), "--no", "В-1", file, "--yes"},
        {"export", "tbm", file, "--file", In("tbm.txt"), "--yes"},
        {"export", "vorne", file, "--file", In("vorne.txt"), "--yes"},
        {"export", "xml", file, "--file", In("order.xml"), "--upload", "--yes"},
    };
    // Adds one print command for each output format, each writing over its own old r.<ext> file.
    for (const char* ext : {"pdf", "csv", "html", "txt", "png", "xlsx", "rtf"})
        commands.append({"print", file, "-o", In(QStringLiteral("r.") + QLatin1String(ext))});
    for (const QStringList& args : commands) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const TRun r = RunCli(args);
        EXPECT_EQ(r.Code, 1) << Show(r);
        EXPECT_TRUE(r.Err.contains(QStringLiteral("Недостаточно места на диске"))) << Show(r);
        EXPECT_FALSE(r.Out.contains(QStringLiteral("FTP")) || r.Err.contains(QStringLiteral("FTP"))) << Show(r);
    }
    EXPECT_EQ(Bytes(file), order);
    for (const QString& name : outputs)
        EXPECT_EQ(Bytes(In(name)), old) << name.toStdString();
    // The Hidden flag also lists dot-files, so no temporary file may be left under any name that
    // contains ".tmp".
    EXPECT_EQ(QDir(Full).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp")), QStringList());
}
