#pragma once
#include "core/foundation/Error.h"
#include <QByteArray>
#include <QString>
#include "core/foundation/Platform.h"

namespace vx {

// A failed write: the whole message, and the system's reason alone for callers that frame it
// in a message of their own.
class EFileWriteError : public EValtrixError {
public:
    EFileWriteError(QString message, QString reason) : EValtrixError(std::move(message)), Reason(std::move(reason)) {}
    const QString& reason() const noexcept { return Reason; }

private:
    QString Reason;
};

// The one road by which the program writes a file. The bytes go into a temporary file beside
// the target; every write is checked, the file is synced and its size compared, and only then
// is it renamed over the target and the directory synced. On any failure the temporary file is
// removed, the previous target stays as it was and EFileWriteError says what failed, so a full
// disk can never leave a short or empty file behind a success.
// A target that exists and is not a regular file (a device, a FIFO, a directory) is refused.
void WriteFileDurably(const QString& fileName, const QByteArray& bytes);

// Moves a file over an existing one in one step, so that neither file is lost on failure;
// false with errno set when the system refuses.
bool ReplaceFile(const QString& from, const QString& to);

// Refuses (EValtrixError) a path that exists and is not a regular file: devices and FIFOs
// would block a reader or be replaced by a writer.
void RequireRegularFile(const QString& fileName);

// The system calls the writer makes. Tests install a faulty one to see that every failure is
// caught; the program always runs on the real one.
class TFileOps {
public:
    virtual ~TFileOps() = default;
    virtual int Open(const char* path, int flags, TFileMode mode);
    virtual TIoSize Write(int fd, const char* data, size_t size);
    virtual int Sync(int fd);
    virtual int Close(int fd);
    virtual int Rename(const char* from, const char* to);
    virtual int Unlink(const char* path);
};

// Installs ops for the lifetime of the object (tests only); nests.
class TFileOpsOverride {
public:
    explicit TFileOpsOverride(TFileOps& ops);
    ~TFileOpsOverride();
    TFileOpsOverride(const TFileOpsOverride&) = delete;
    TFileOpsOverride& operator=(const TFileOpsOverride&) = delete;

private:
    TFileOps* Previous;
};

// Russian text of a system error number for the "(%s)" part of a message.
QString SystemErrorText(int error);

} // namespace vx
