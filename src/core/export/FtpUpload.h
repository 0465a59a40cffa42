#pragma once
#include <QString>

// The upload of an export file to the supplier's FTP server: connect, change to the remote
// directory, send the file under its name followed by "~", rename it to its own name,
// disconnect. A reader of the directory never sees a half-sent file under the real name; after
// a failure the temporary file is deleted where the server allows it.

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
};

TFtpSettings FtpSettingsOf(const TvxfSetup& setup);
// What the FTP setup dialog's OK does: all six values go back into the settings, which store
// them at exit.
void ApplyFtpSettings(TvxfSetup& setup, const TFtpSettings& settings);

// Uploads the local file; raises EValtrixError with the failure's text. The connection is
// closed on every path, and a failure once the data flowed deletes the temporary remote file.
void FtpUpload(const QString& localFile, const TFtpSettings& settings, const TFtpTimeLimits& limits = {});

// FtpUpload under the wait cursor, with "Заявка сохранена на сервер FTP." on success and
// "Неудачная попытка отправки файла на сервер. " and the failure's text otherwise.
bool UploadExportFile(const QString& localFile, const TFtpSettings& settings, const TFtpTimeLimits& limits = {});

} // namespace vx
