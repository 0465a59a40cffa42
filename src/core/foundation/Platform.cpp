/*
 * Implements the platform functions twice, chosen by Q_OS_WIN. On Windows they use the CRT's
 * wide-character calls and the Win32 API; elsewhere they use the POSIX calls directly. The Windows
 * branch turns each QFile::encodeName path back into a QString and hands its UTF-16 data to the
 * wide calls, while the POSIX branch passes the bytes unchanged.
 */
#include "core/foundation/Platform.h"
#include <QFile>
#include <cerrno>
#ifdef Q_OS_WIN
#define NOMINMAX
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vx::platform {

#ifdef Q_OS_WIN

namespace {
const wchar_t* Wide(const QString& s)
{
    // The pointer lives only as long as the QString, so each caller keeps the decoded name in a
    // local for the whole call.
    return reinterpret_cast<const wchar_t*>(s.utf16());
}
} // namespace

int OpenFile(const char* path, int flags, TFileMode mode)
{
    const QString name = QFile::decodeName(path);
    // The owner-write bit 0200 in mode decides between a read-write and a read-only file.
    return ::_wopen(Wide(name), flags, mode & 0200 ? _S_IREAD | _S_IWRITE : _S_IREAD);
}
TIoSize WriteFile(int fd, const char* data, size_t size)
{
    // One call writes at most 2^30 bytes, so the returned count can be below size.
    return ::_write(fd, data, unsigned(qMin<size_t>(size, 1u << 30)));
}
int SyncFile(int fd) { return ::_commit(fd); }
int CloseFile(int fd) { return ::_close(fd); }
int RenameFile(const char* from, const char* to)
{
    const QString a = QFile::decodeName(from);
    const QString b = QFile::decodeName(to);
    if (MoveFileExW(Wide(a), Wide(b), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    // Only a full disk maps to ENOSPC; every other failure is reported as EACCES.
    errno = GetLastError() == ERROR_DISK_FULL ? ENOSPC : EACCES;
    return -1;
}
int UnlinkFile(const char* path)
{
    const QString name = QFile::decodeName(path);
    return ::_wunlink(Wide(name));
}
int NewFileFlags() { return _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT; }
// The write-through rename reaches the disk by itself.
int OpenDirectory(const char*) { return -1; }

TFileStat StatPath(const char* path)
{
    TFileStat r;
    struct _stat64 st {};
    const QString name = QFile::decodeName(path);
    // On failure the default TFileStat, with Exists false, is returned; Owner and Group stay 0 in
    // this branch.
    if (::_wstat64(Wide(name), &st) != 0)
        return r;
    r.Exists = true;
    r.Regular = (st.st_mode & _S_IFMT) == _S_IFREG;
    r.Mode = st.st_mode & 0777;
    r.Size = st.st_size;
    return r;
}
bool StatFile(int fd, TFileStat& r)
{
    struct _stat64 st {};
    if (::_fstat64(fd, &st) != 0)
        return false;
    r.Exists = true;
    r.Regular = (st.st_mode & _S_IFMT) == _S_IFREG;
    r.Mode = st.st_mode & 0777;
    r.Size = st.st_size;
    return true;
}
TFileMode NewFileMode() { return _S_IREAD | _S_IWRITE; }
// Files take their rights from the directory's access list.
void KeepOwnerAndMode(int, const TFileStat&, TFileMode) {}

void SetHidden(const QString& path)
{
    const DWORD attrs = GetFileAttributesW(Wide(path));
    if (attrs != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesW(Wide(path), attrs | FILE_ATTRIBUTE_HIDDEN);
}
QStringList FontDirs() { return {}; }

#else

int OpenFile(const char* path, int flags, TFileMode mode) { return ::open(path, flags, mode); }
TIoSize WriteFile(int fd, const char* data, size_t size) { return ::write(fd, data, size); }
int SyncFile(int fd) { return ::fsync(fd); }
int CloseFile(int fd) { return ::close(fd); }
int RenameFile(const char* from, const char* to) { return ::rename(from, to); }
int UnlinkFile(const char* path) { return ::unlink(path); }
int NewFileFlags() { return O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC; }
int OpenDirectory(const char* path) { return ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

namespace {
TFileStat FromStat(const struct stat& st)
{
    TFileStat r;
    r.Exists = true;
    r.Regular = S_ISREG(st.st_mode);
    // 07777 keeps the set-user-ID, set-group-ID and sticky bits as well as the permissions.
    r.Mode = st.st_mode & 07777;
    r.Size = st.st_size;
    r.Owner = st.st_uid;
    r.Group = st.st_gid;
    return r;
}
} // namespace

TFileStat StatPath(const char* path)
{
    struct stat st {};
    return ::stat(path, &st) == 0 ? FromStat(st) : TFileStat();
}
bool StatFile(int fd, TFileStat& r)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    r = FromStat(st);
    return true;
}
TFileMode NewFileMode()
{
    // The mask can only be read by setting it, so it is set to 0 and put straight back; with a
    // mask of 022 a new file gets 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}
void KeepOwnerAndMode(int fd, const TFileStat& old, TFileMode mode)
{
    // The old file's owner where we may set it (otherwise the new file is ours, as after any
    // editor's save), and its mode.
    if (old.Exists && ::fchown(fd, old.Owner, old.Group) != 0)
        errno = 0;
    ::fchmod(fd, mode);
}

// No hidden attribute here; the name must stay as Windows installations know it.
void SetHidden(const QString&) {}
QStringList FontDirs() { return {QStringLiteral("/usr/share/fonts/truetype/dejavu")}; }

#endif

} // namespace vx::platform
