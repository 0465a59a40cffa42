/*
 * Checks that WriteFileDurably either replaces a file completely or leaves the previous file
 * untouched. For each fault in WriteFaults, the file operations are swapped for a faulty set after
 * the old contents are written; the next write must then throw EFileWriteError, keep those old
 * bytes and leave no stray file. Other tests cover writing through a symlink while keeping the
 * file's mode, refusing FIFOs, devices and directories, and reporting a missing folder. Each check
 * works in its own QTemporaryDir, so leftovers are counted per directory.
 */
#include "core/foundation/FileWriter.h"
#include "core/foundation/SpecStream.h"
#include "FaultyFileOps.h"
#include "TestSupport.h"
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace vx;
using namespace vxtest;

namespace {

// Returns a marker instead of empty bytes when the file cannot be opened, so a vanished target
// fails the comparison rather than looking like an empty file.
QByteArray Read(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The contents saved before each failing write; every fault must leave exactly these bytes behind.
const QByteArray OldBytes("the order as it was saved yesterday");

} // namespace

TEST(FileWriter, EveryFailureKeepsThePreviousFileAndLeavesNoTemporaryFile)
{
    const QByteArray bytes(8705, 'x');
    for (const TFault& fault : WriteFaults) {
        SCOPED_TRACE(fault.Name);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("1001.vfo370"));
        // This write runs before the override is installed, so it goes through the ordinary file
        // operations.
        WriteFileDurably(target, OldBytes);
        TFaultyFileOps ops(fault);
        TFileOpsOverride faulty(ops);
        try {
            WriteFileDurably(target, bytes);
            // Reaching this line means the fault was swallowed; every fault must surface as
            // EFileWriteError.
            ADD_FAILURE() << "the write reported success";
        } catch (const EFileWriteError& e) {
            // The message must start with the quoted target path, a line break and an opening
            // parenthesis, and reason() must be the system text for the injected error code.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Ошибка записи файла \"%1\"!\r\n(").arg(target)))
                << e.message().toStdString();
            EXPECT_EQ(e.reason(), SystemErrorText(fault.Error));
        }
        EXPECT_EQ(Read(target), OldBytes);
        // A failure must not leave its temporary file in the directory.
        EXPECT_EQ(Leftovers(dir.path()), QStringList());
    }
}

TEST(FileWriter, AWholeWriteReplacesTheFileAndKeepsItsModeAndLinks)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("VXFurniture.ini"));
    WriteFileDurably(target, OldBytes);
    // A non-default mode is set on the real file so the later check can tell whether the
    // replacement kept it.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    const QString link = dir.filePath(QStringLiteral("link.ini"));
    ASSERT_TRUE(QFile::link(target, link));

    // Writing through the link must replace the file it points to: the link stays a symlink and
    // the target holds the new bytes.
    WriteFileDurably(link, "new");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Read(target), QByteArray("new"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    // Only the permission bits are compared, so the file-type bits in st_mode do not matter.
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    WriteFileDurably(target, QByteArray());   // an empty file is a whole file too
    EXPECT_EQ(QFileInfo(target).size(), 0);
    EXPECT_EQ(Leftovers(dir.path()), QStringList());
}

TEST(FileWriter, DevicesFifosAndDirectoriesAreNeitherReadNorReplaced)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.vfo370"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Each path is refused for writing and also for loading through TSpecStream; the FIFO is
    // created here, so the test needs no outside setup.
    for (const QString& path : {fifo, QStringLiteral("/dev/null"), dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_THROW(WriteFileDurably(path, "x"), EFileWriteError);
        TSpecStream s;
        EXPECT_THROW(s.LoadFromFile(path), EValtrixError);   // a FIFO would block for ever
    }
    // The FIFO must still exist and still not be a regular file, so the refused write did not put
    // a file in its place.
    EXPECT_TRUE(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
    struct stat st {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(FileWriter, AMissingDirectoryIsReported)
{
    QTemporaryDir dir;
    // The parent folder does not exist, so the reason must be the missing-folder text rather than
    // a system error string.
    const QString target = dir.filePath(QStringLiteral("no such dir/a.txt"));
    try {
        WriteFileDurably(target, "x");
        ADD_FAILURE();
    } catch (const EFileWriteError& e) {
        EXPECT_EQ(e.reason(), QStringLiteral("Папка не найдена"));
    }
}
