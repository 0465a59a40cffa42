#pragma once
#include <QStringList>
#include <QtGlobal>
#include <cstddef>
#ifndef Q_OS_WIN
#include <sys/types.h>
#endif

// Everything that differs between the operating systems, behind one set of functions with one
// implementation file: the file calls of the durable writer, the hidden attribute, where the
// system keeps fonts. The rest of the program uses Qt or these.

namespace vx {

#ifdef Q_OS_WIN
using TFileMode = int;
using TIoSize = std::ptrdiff_t;
#else
using TFileMode = mode_t;
using TIoSize = ssize_t;
#endif

namespace platform {

// The system's file calls (paths in QFile::encodeName form); failures answer -1 with errno set.
int OpenFile(const char* path, int flags, TFileMode mode);
TIoSize WriteFile(int fd, const char* data, size_t size);
int SyncFile(int fd);
int CloseFile(int fd);
// Replaces an existing target in one step.
int RenameFile(const char* from, const char* to);
int UnlinkFile(const char* path);
// The flags of a new temporary file: write only, created here and now, binary, not inherited.
int NewFileFlags();
// A directory opened for syncing a rename into it; -1 where the system has no such thing.
int OpenDirectory(const char* path);

struct TFileStat {
    bool Exists = false;
    bool Regular = false;
    TFileMode Mode = 0;     // permission bits
    qint64 Size = 0;
    unsigned Owner = 0;
    unsigned Group = 0;
};
TFileStat StatPath(const char* path);
// false with errno set when the open file cannot be asked.
bool StatFile(int fd, TFileStat& st);
// The permissions a new file gets (the process's mask applied).
TFileMode NewFileMode();
// Gives the open file the owner (where allowed) and the mode of the file it replaces.
void KeepOwnerAndMode(int fd, const TFileStat& old, TFileMode mode);

// The hidden attribute where the file system knows one (a native path).
void SetHidden(const QString& path);
// Directories of the system's fonts beyond those Qt finds itself.
QStringList FontDirs();

} // namespace platform
} // namespace vx
