/*
 * Writes a file so that a failure never leaves the target with partial content. The bytes go into
 * a hidden, randomly named temporary file in the target's directory, and every write is checked.
 * The temporary file is then synced, its size checked, closed and renamed over the target, and the
 * directory is synced last. System calls go through CurrentOps, which a TFileOpsOverride swaps for
 * its own lifetime. Each failure becomes an EFileWriteError whose reason is a Russian text from
 * SystemErrorText.
 */
#include "core/foundation/FileWriter.h"
#include "core/foundation/Error.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

namespace vx {

int TFileOps::Open(const char* path, int flags, TFileMode mode) { return platform::OpenFile(path, flags, mode); }
TIoSize TFileOps::Write(int fd, const char* data, size_t size) { return platform::WriteFile(fd, data, size); }
int TFileOps::Sync(int fd) { return platform::SyncFile(fd); }
int TFileOps::Close(int fd) { return platform::CloseFile(fd); }
int TFileOps::Rename(const char* from, const char* to) { return platform::RenameFile(from, to); }
int TFileOps::Unlink(const char* path) { return platform::UnlinkFile(path); }

namespace {

TFileOps RealOps;
// Every writer call reads this pointer; each TFileOpsOverride saves the previous value and
// restores it, so nested overrides unwind in reverse order.
TFileOps* CurrentOps = &RealOps;

[[noreturn]] void FailWrite(const QString& fileName, int error)
{
    // The reason goes both inside the full message and alone, so a caller can read it through
    // EFileWriteError::reason and frame it in its own message.
    const QString reason = SystemErrorText(error);
    throw EFileWriteError(QStringLiteral("Ошибка записи файла \"%1\"!\r\n(%2)")
                              .arg(QDir::toNativeSeparators(fileName), reason),
                          reason);
}

// The real file behind a symbolic link, so that saving through a link keeps the link.
QString WriteTarget(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (info.isSymLink()) {
        const QString target = info.symLinkTarget();
        // A link whose target cannot be read (empty text) falls back to the name as given.
        if (!target.isEmpty())
            return target;
    }
    return fileName;
}

} // namespace

TFileOpsOverride::TFileOpsOverride(TFileOps& ops) : Previous(CurrentOps) { CurrentOps = &ops; }
TFileOpsOverride::~TFileOpsOverride() { CurrentOps = Previous; }

QString SystemErrorText(int error)
{
    switch (error) {
    case ENOSPC: return QStringLiteral("Недостаточно места на диске");
#ifdef EDQUOT
    case EDQUOT: return QStringLiteral("Превышена дисковая квота");
#endif
    case EIO: return QStringLiteral("Ошибка ввода-вывода");
    case EACCES:
    case EPERM: return QStringLiteral("Нет доступа");
    case EROFS: return QStringLiteral("Диск защищен от записи");
    case ENOENT: return QStringLiteral("Папка не найдена");
    case ENOTDIR: return QStringLiteral("Неверный путь");
    case EISDIR: return QStringLiteral("Указана папка, а не файл");
    case ENAMETOOLONG: return QStringLiteral("Слишком длинное имя файла");
    case EFBIG: return QStringLiteral("Файл слишком велик");
    case EINVAL: return QStringLiteral("Недопустимое имя файла");
    // Errors not listed above use the C library's text, decoded from the local 8-bit encoding.
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}

void RequireRegularFile(const QString& fileName)
{
    const platform::TFileStat st = platform::StatPath(QFile::encodeName(fileName).constData());
    if (!st.Exists)
        return;   // a new name, or one the caller reports as missing
    if (!st.Regular)
        throw EFileWriteError(QStringLiteral("\"%1\" не является обычным файлом!").arg(QDir::toNativeSeparators(fileName)),
                              QStringLiteral("не является обычным файлом"));
}

bool ReplaceFile(const QString& from, const QString& to)
{
    return platform::RenameFile(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void WriteFileDurably(const QString& fileName, const QByteArray& bytes)
{
    if (fileName.isEmpty())
        FailWrite(fileName, ENOENT);
    const QString target = WriteTarget(fileName);
    RequireRegularFile(target);

    const QByteArray targetPath = QFile::encodeName(target);
    const QFileInfo info(target);
    const QByteArray dirPath = QFile::encodeName(info.absolutePath());

    // Keep the permissions of the file being replaced; a new file gets the usual ones.
    const platform::TFileStat old = platform::StatPath(targetPath.constData());
    // The temporary file is created 0600; the old mode, and the owner through KeepOwnerAndMode,
    // are applied to it before the rename.
    const TFileMode mode = old.Exists ? old.Mode : platform::NewFileMode();

    TFileOps& ops = *CurrentOps;
    QByteArray tempPath;
    int fd = -1;
    // Only EEXIST retries, with a new random name, for up to 100 attempts; any other open error
    // fails at once. For "report.txt" a name looks like ".report.txt.0000abcd.tmp", with the
    // random value as 8 zero-padded hex digits.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempPath = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()
                                     + QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                                      QLatin1Char('0')));
        fd = ops.Open(tempPath.constData(), platform::NewFileFlags(), 0600);
        if (fd < 0 && errno != EEXIST)
            FailWrite(fileName, errno);
    }
    if (fd < 0)
        FailWrite(fileName, EEXIST);

    // From here on, every failure closes the temporary file if it is still open, removes it and
    // throws, so the target is never touched.
    auto abandon = [&](int error) {
        if (fd >= 0)
            ops.Close(fd);
        ops.Unlink(tempPath.constData());
        FailWrite(fileName, error);
    };

    qint64 written = 0;
    const char* data = bytes.constData();
    const qint64 size = bytes.size();
    while (written < size) {
        const TIoSize n = ops.Write(fd, data + written, size_t(size - written));
        if (n < 0) {
            // An interrupted write is retried from the same offset, since nothing was written.
            if (errno == EINTR)
                continue;
            abandon(errno);
        }
        if (n == 0)
            abandon(ENOSPC);   // a write that makes no progress never will
        written += n;
    }
    if (written != size)
        abandon(EIO);
    platform::KeepOwnerAndMode(fd, old, mode);
    if (ops.Sync(fd) != 0)
        abandon(errno);
    platform::TFileStat st;
    if (!platform::StatFile(fd, st))
        abandon(errno);
    // The size read back after the sync must equal the byte count, or the write counts as an I/O
    // error.
    if (st.Size != size)
        abandon(EIO);
    const int closed = ops.Close(fd);
    // fd is cleared before the result is checked, so that abandon does not close the descriptor a
    // second time.
    fd = -1;
    if (closed != 0)
        abandon(errno);
    if (ops.Rename(tempPath.constData(), targetPath.constData()) != 0)
        abandon(errno);

    // The rename itself must reach the disk; file systems that cannot sync a directory say
    // EINVAL, and the file is in place there already.
    const int dirFd = platform::OpenDirectory(dirPath.constData());
    // When the directory cannot be opened, its sync is skipped. errno is saved before CloseFile so
    // the close cannot overwrite the sync's error.
    if (dirFd >= 0) {
        const int synced = ops.Sync(dirFd);
        const int error = errno;
        platform::CloseFile(dirFd);
        if (synced != 0 && error != EINVAL && error != EROFS)
            FailWrite(fileName, error);
    }
}

} // namespace vx
