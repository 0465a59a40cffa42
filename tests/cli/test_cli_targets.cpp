#include "CliTestSupport.h"
#include <QDirIterator>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// Inputs and outputs that are not plain files, and file names that cannot be.

TEST_F(Cli, DevicesFifosAndUnwritableNamesAreRefusedWithoutBlockingOrReplacingThem)
{
    const QString order = Order(QStringLiteral("1001"));
    const QString json = Path(QStringLiteral("order.json"));
    WriteText(json, R"({"header": {"OrderNo": "T-1"}, "positions": []})");
    const QString fifo = Path(QStringLiteral("pipe.vfo370"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // A FIFO as input would block the reader for ever.
    for (const QStringList& args : QList<QStringList>{{"order", "show", fifo},
                                                      {"order", "build", fifo, "-o", Path("x.vfo370")},
                                                      {"export", "tbm", fifo, "--yes"}}) {
        const TRun r = RunCli(args);
        EXPECT_EQ(r.Code, 1) << Show(r);
        EXPECT_TRUE(r.Err.contains(QStringLiteral("не является обычным файлом"))) << Show(r);
    }

    // A device or FIFO as output is not replaced by a regular file.
    QStringList targets = {fifo};
    const QString device = Path(QStringLiteral("null"));
    if (::geteuid() == 0 && ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        targets << device;
    for (const QString& target : targets) {
        const TRun r = RunCli({"order", "build", json, "-o", target});
        EXPECT_EQ(r.Code, 1) << Show(r);
        EXPECT_FALSE(QFileInfo(target).isFile()) << target.toStdString();
    }

    // A firm code with a line break would make a file name no one can open.
    const TRun r = RunCli({"export", "tbm", order, "--firm-id", "12\r\n34", "--yes"});
    EXPECT_EQ(r.Code, 1) << Show(r);
    EXPECT_TRUE(r.Err.contains(QStringLiteral("Недопустимое имя файла экспорта"))) << Show(r);
    QDirIterator it(Dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        EXPECT_FALSE(it.next().contains(QLatin1Char('\n'))) << it.filePath().toStdString();
}
