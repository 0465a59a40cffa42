#pragma once
#include "core/foundation/FileWriter.h"
#include <cerrno>
#include <QDir>

namespace vxtest {

// The writer's system calls with one planted failure, as a full or failing disk gives them.
struct TFault {
    enum TCall { None, Open, Write, Sync, Close, Rename } Call = None;
    int Error = ENOSPC;
    // For Write: bytes that still go through before the failure (a short write first).
    qint64 Allowed = 0;
    const char* Name = "";
};

class TFaultyFileOps : public vx::TFileOps {
public:
    explicit TFaultyFileOps(TFault fault) : Fault(fault) {}

    int Open(const char* path, int flags, mode_t mode) override
    {
        return Fault.Call == TFault::Open ? Fail() : vx::TFileOps::Open(path, flags, mode);
    }
    ssize_t Write(int fd, const char* data, size_t size) override
    {
        if (Fault.Call != TFault::Write)
            return vx::TFileOps::Write(fd, data, size);
        const qint64 room = Fault.Allowed - Written;
        if (room <= 0)
            return Fail();
        const ssize_t n = vx::TFileOps::Write(fd, data, size_t(std::min<qint64>(room, qint64(size))));
        if (n > 0)
            Written += n;
        return n;
    }
    int Sync(int fd) override { return Fault.Call == TFault::Sync ? Fail() : vx::TFileOps::Sync(fd); }
    int Close(int fd) override
    {
        if (Fault.Call != TFault::Close)
            return vx::TFileOps::Close(fd);
        vx::TFileOps::Close(fd);   // the descriptor is gone even when close reports an error
        return Fail();
    }
    int Rename(const char* from, const char* to) override
    {
        return Fault.Call == TFault::Rename ? Fail() : vx::TFileOps::Rename(from, to);
    }

private:
    int Fail()
    {
        errno = Fault.Error;
        return -1;
    }
    TFault Fault;
    qint64 Written = 0;
};

// Every kind of failure the writer must survive.
inline const TFault WriteFaults[] = {
    {TFault::Open, EACCES, 0, "the temporary file cannot be created"},
    {TFault::Write, ENOSPC, 0, "the disk is full at once"},
    {TFault::Write, ENOSPC, 5, "the disk fills after a short write"},
    {TFault::Write, EIO, 3, "the device fails"},
    {TFault::Sync, EIO, 0, "the data cannot be synced"},
    {TFault::Close, ENOSPC, 0, "close reports the delayed failure"},
    {TFault::Rename, EACCES, 0, "the target cannot be replaced"},
};

// Files left in a directory besides the expected ones: temporary files must not remain.
inline QStringList Leftovers(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)
        .filter(QStringLiteral(".tmp"));
}

} // namespace vxtest
