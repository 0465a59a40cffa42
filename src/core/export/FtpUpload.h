#pragma once
#include "core/foundation/Error.h"
#include <QString>
#include <functional>

// The upload of an export file to the supplier's FTP server: connect, change to the remote
// directory, send the file under its name followed by "~", rename it to its own name,
// disconnect. A reader of the directory never sees a half-sent file under the real name; after
// a failure or a cancel the temporary file is deleted where the server allows it. With the
// secure setting the whole session runs over explicit TLS, and the server's certificate must
// pass verification against the system's CA store before the account is sent.

namespace vx {

class TvxfSetup;

// How long a transfer may wait, in seconds; the program keeps these, tests shorten them.
struct TFtpTimeLimits {
    long Connect = 30;
    long Reply = 60;
    // A transfer slower than LowSpeedBytes per second for LowSpeedTime seconds is given up: a
    // server that stops reading the data would otherwise hold the program for ever.
    long LowSpeedBytes = 1024;
    long LowSpeedTime = 30;
};

// The connection of section "FTP" of the settings.
struct TFtpSettings {
    QString Host;
    int Port = 21;
    QString UserName;
    QString Password;
    QString Dir;
    bool Upload = false;   // whether the export dialog's upload box starts ticked
    bool Secure = false;   // explicit TLS ("ftpSecure")
};

// Tests trust their own CA through this variable in place of the system's store; the program
// itself never sets it.
inline constexpr char FtpsTestCAVariable[] = "VALTRIX_TEST_FTPS_CA";

// Bytes sent so far and the file's size; answering false stops the transfer.
using TFtpProgress = std::function<bool(qint64 sent, qint64 total)>;

// The upload was stopped by its progress function.
class EFtpCancelled : public EValtrixError {
public:
    EFtpCancelled();
};

TFtpSettings FtpSettingsOf(const TvxfSetup& setup);
// What the FTP setup dialog's OK does: all six values go back into the settings, which store
// them at exit.
void ApplyFtpSettings(TvxfSetup& setup, const TFtpSettings& settings);

// Uploads the local file; raises EValtrixError with the failure's text, EFtpCancelled when the
// progress function stopped it. The connection is closed on every path, and a failure or a
// cancel once the data flowed deletes the temporary remote file. May run on a thread of its own.
void FtpUpload(const QString& localFile, const TFtpSettings& settings, const TFtpTimeLimits& limits = {},
               const TFtpProgress& progress = {});

// Runs a transfer while the user watches: the runner calls transfer with a progress function
// that reports to the user and answers false once the user cancelled, and passes on what
// transfer raises. The desktop application installs one; without it the upload runs under the
// wait cursor.
using TFtpTransfer = std::function<void(const TFtpProgress& progress)>;
using TFtpTransferRunner = std::function<void(const QString& fileName, const TFtpTransfer& transfer)>;
void SetFtpTransferRunner(TFtpTransferRunner runner);

// FtpUpload through the transfer runner, with "Заявка сохранена на сервер FTP." on success,
// "Отправка файла на сервер отменена." after a cancel and "Неудачная попытка отправки файла на
// сервер. " and the failure's text otherwise.
bool UploadExportFile(const QString& localFile, const TFtpSettings& settings, const TFtpTimeLimits& limits = {});

} // namespace vx
