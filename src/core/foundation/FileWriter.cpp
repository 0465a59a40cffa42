#include "core/foundation/FileWriter.h"
#include "core/foundation/Error.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

int TFileOps::Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t TFileOps::Write(int fd, const char* data, size_t size) { return ::write(fd, data, size); }
int TFileOps::Sync(int fd) { return ::fsync(fd); }
int TFileOps::Close(int fd) { return ::close(fd); }
int TFileOps::Rename(const char* from, const char* to) { return ::rename(from, to); }
int TFileOps::Unlink(const char* path) { return ::unlink(path); }

namespace {

TFileOps RealOps;
TFileOps* CurrentOps = &RealOps;

[[noreturn]] void FailWrite(const QString& fileName, int error)
{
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
        if (!target.isEmpty())
            return target;
    }
    return fileName;
}

mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

TFileOpsOverride::TFileOpsOverride(TFileOps& ops) : Previous(CurrentOps) { CurrentOps = &ops; }
TFileOpsOverride::~TFileOpsOverride() { CurrentOps = Previous; }

QString SystemErrorText(int error)
{
    switch (error) {
    case ENOSPC: return QStringLiteral("Недостаточно места на диске");
    case EDQUOT: return QStringLiteral("Превышена дисковая квота");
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
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}

void RequireRegularFile(const QString& fileName)
{
    struct stat st {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return;   // a new name, or one the caller reports as missing
    if (!S_ISREG(st.st_mode))
        throw EFileWriteError(QStringLiteral("\"%1\" не является обычным файлом!").arg(QDir::toNativeSeparators(fileName)),
                              QStringLiteral("не является обычным файлом"));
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
    struct stat old {};
    const bool existed = ::stat(targetPath.constData(), &old) == 0;
    const mode_t mode = existed ? old.st_mode & 07777 : NewFileMode();

    TFileOps& ops = *CurrentOps;
    QByteArray tempPath;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempPath = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()
                                     + QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                                      QLatin1Char('0')));
        fd = ops.Open(tempPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            FailWrite(fileName, errno);
    }
    if (fd < 0)
        FailWrite(fileName, EEXIST);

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
        const ssize_t n = ops.Write(fd, data + written, size_t(size - written));
        if (n < 0) {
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
    // The old file's owner where we may set it (otherwise the new file is ours, as after any
    // editor's save), and its mode.
    if (existed && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        errno = 0;
    ::fchmod(fd, mode);
    if (ops.Sync(fd) != 0)
        abandon(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        abandon(errno);
    if (st.st_size != size)
        abandon(EIO);
    const int closed = ops.Close(fd);
    fd = -1;
    if (closed != 0)
        abandon(errno);
    if (ops.Rename(tempPath.constData(), targetPath.constData()) != 0)
        abandon(errno);

    // The rename itself must reach the disk; file systems that cannot sync a directory say
    // EINVAL, and the file is in place there already.
    const int dirFd = ::open(dirPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        const int synced = ops.Sync(dirFd);
        const int error = errno;
        ::close(dirFd);
        if (synced != 0 && error != EINVAL && error != EROFS)
            FailWrite(fileName, error);
    }
}

} // namespace vx
