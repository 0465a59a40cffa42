#include "core/export/FtpUpload.h"
#include "core/config/vxfSetup.h"
#include "core/foundation/CodePage.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/Error.h"
#include "core/foundation/UserInteraction.h"
#include <QFile>
#include <QUrl>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace vx {

TFtpSettings FtpSettingsOf(const TvxfSetup& setup)
{
    return {setup.ftpHost,  setup.ftpPort,   setup.ftpUserName, setup.ftpPassword,
            setup.ftpDir,   setup.ftpUpload, setup.ftpSecure};
}

void ApplyFtpSettings(TvxfSetup& setup, const TFtpSettings& s)
{
    setup.ftpHost = s.Host;
    setup.ftpPort = s.Port;
    setup.ftpUserName = s.UserName;
    setup.ftpPassword = s.Password;
    setup.ftpDir = s.Dir;
    setup.ftpUpload = s.Upload;
    setup.ftpSecure = s.Secure;
}

EFtpCancelled::EFtpCancelled() : EValtrixError(QStringLiteral("Отправка файла на сервер отменена.")) {}

namespace {

struct TCurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }   // sends QUIT and closes
};
struct TSlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

TFtpTransferRunner& Runner()
{
    static TFtpTransferRunner runner;
    return runner;
}

// The local file as the client reads it; Started tells that the data connection was open, so
// the server may hold a part of the file under the temporary name.
struct TUploadSource {
    QFile* File = nullptr;
    bool Started = false;
    const TFtpProgress* Progress = nullptr;
    bool Cancelled = false;
};

int ReportProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent)
{
    auto* source = static_cast<TUploadSource*>(user);
    const qint64 total = source->File->size();
    // Once every byte is sent the rename may already be under way: a cancel then could leave
    // the file under its real name while the user is told it was not sent, so it is too late.
    const bool late = source->Started && qint64(sent) >= total;
    if (!(*source->Progress)(qint64(sent), total) && !late)
        source->Cancelled = true;
    return source->Cancelled ? 1 : 0;
}

size_t ReadFromFile(char* buffer, size_t size, size_t count, void* user)
{
    auto* source = static_cast<TUploadSource*>(user);
    source->Started = true;
    const qint64 n = source->File->read(buffer, qint64(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

// "ftp://host/dir/name": every path segment percent-encoded; an absolute remote directory
// keeps its leading "/" as "%2F", so that the server changes to it and not below the login
// directory.
QByteArray UploadUrl(const TFtpSettings& s, const QString& remoteName)
{
    QString host = s.Host.trimmed();
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    QByteArray url = "ftp://" + QUrl::toAce(host);
    if (url == "ftp://")
        url += host.toUtf8();   // not a valid host name: let the client refuse it
    url += '/';
    QString dir = s.Dir.trimmed();
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (dir.startsWith(QLatin1Char('/')))
        url += "%2F";
    for (const QString& part : dir.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        url += QUrl::toPercentEncoding(part) + '/';
    url += QUrl::toPercentEncoding(remoteName);
    return url;
}

QString FailureText(CURLcode code, const char* detail, const TFtpSettings& s, const QString& name)
{
    QString text;
    switch (code) {
    case CURLE_URL_MALFORMAT:
        text = QStringLiteral("Неверно задан сервер [%1]").arg(s.Host);
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
        text = QStringLiteral("Сервер [%1] не найден").arg(s.Host);
        break;
    case CURLE_COULDNT_CONNECT:
        text = QStringLiteral("Нет соединения с сервером [%1:%2]").arg(s.Host).arg(s.Port);
        break;
    case CURLE_LOGIN_DENIED:
        text = QStringLiteral("Сервер отклонил учетную запись [%1] или пароль").arg(s.UserName);
        break;
    case CURLE_REMOTE_ACCESS_DENIED:
        text = QStringLiteral("Нет доступа к удаленному каталогу [%1]").arg(s.Dir);
        break;
    case CURLE_UPLOAD_FAILED:
        text = QStringLiteral("Сервер не принял файл [%1~]").arg(name);
        break;
    case CURLE_QUOTE_ERROR:
        text = QStringLiteral("Не удалось переименовать файл [%1~] в [%1]").arg(name);
        break;
    case CURLE_OPERATION_TIMEDOUT:
        text = QStringLiteral("Превышено время ожидания ответа сервера");
        break;
    case CURLE_USE_SSL_FAILED:
        text = QStringLiteral("Сервер [%1] не поддерживает защищенное соединение (FTPS)").arg(s.Host);
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
        text = QStringLiteral("Сертификат сервера [%1] не прошел проверку, соединение отклонено").arg(s.Host);
        break;
    case CURLE_SSL_CONNECT_ERROR:
        text = QStringLiteral("Не удалось установить защищенное соединение с сервером [%1]").arg(s.Host);
        break;
    case CURLE_SSL_CACERT_BADFILE:
        text = QStringLiteral("Не удалось загрузить сертификаты для проверки сервера");
        break;
    case CURLE_READ_ERROR:
    case CURLE_ABORTED_BY_CALLBACK:
        text = QStringLiteral("Ошибка чтения файла [%1]").arg(name);
        break;
    default:
        text = QString::fromUtf8(curl_easy_strerror(code));
        break;
    }
    // The client's own words on a time-out add nothing to ours.
    const QString reply = QString::fromUtf8(detail).trimmed();
    if (!reply.isEmpty() && code != CURLE_OPERATION_TIMEDOUT)
        text += QStringLiteral(" (") + reply + QLatin1Char(')');
    return text;
}

// The handle comes last, so that it closes before the buffers it was given go.
struct TCurlSession {
    QByteArray User, Password, Url, CAFile;
    char Detail[CURL_ERROR_SIZE] = {};
    std::unique_ptr<CURL, TCurlDeleter> Handle;
};

// A connection to the server's remote directory with the account and the time limits set; the
// caller adds what it sends.
void OpenSession(TCurlSession& session, const TFtpSettings& s, const TFtpTimeLimits& limits, const QString& remoteName)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    session.Handle.reset(curl_easy_init());
    if (!session.Handle)
        throw EValtrixError(QStringLiteral("Не удалось создать соединение FTP"));
    // The server gets the account in the code page the settings store it in.
    session.User = ToCp1251(s.UserName);
    session.Password = ToCp1251(s.Password);
    session.Url = UploadUrl(s, remoteName);
    CURL* c = session.Handle.get();
    curl_easy_setopt(c, CURLOPT_URL, session.Url.constData());
    curl_easy_setopt(c, CURLOPT_PORT, long(s.Port));
    curl_easy_setopt(c, CURLOPT_USERNAME, session.User.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, session.Password.constData());
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // A server that stops answering or reading must not hold the program for ever.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, limits.Connect);
    curl_easy_setopt(c, CURLOPT_FTP_RESPONSE_TIMEOUT, limits.Reply);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, limits.LowSpeedBytes);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, limits.LowSpeedTime);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, session.Detail);
    if (s.Secure) {
        // AUTH TLS before the account, the data connections protected too; a server that
        // cannot do it, or whose certificate does not verify, gets nothing.
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(c, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        session.CAFile = qgetenv(FtpsTestCAVariable);
        if (!session.CAFile.isEmpty()) {
            curl_easy_setopt(c, CURLOPT_CAINFO, session.CAFile.constData());
            curl_easy_setopt(c, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
        }
    }
}

// Deletes the temporary remote file after a failed upload, on a connection of its own (the
// failed one may be stuck). A server that refuses keeps the file; the user hears of the
// upload's failure only.
void RemoveTemporary(const TFtpSettings& s, const TFtpTimeLimits& limits, const QString& name)
{
    try {
        TCurlSession session;
        OpenSession(session, s, limits, QString());
        const QByteArray remove = "DELE " + name.toUtf8() + '~';
        std::unique_ptr<curl_slist, TSlistDeleter> commands(curl_slist_append(nullptr, remove.constData()));
        if (!commands)
            return;
        CURL* c = session.Handle.get();
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(c, CURLOPT_POSTQUOTE, commands.get());
        curl_easy_setopt(c, CURLOPT_TIMEOUT, limits.Connect + limits.Reply);
        curl_easy_perform(c);
    } catch (const EValtrixError&) {
    }
}

} // namespace

void FtpUpload(const QString& localFile, const TFtpSettings& s, const TFtpTimeLimits& limits, const TFtpProgress& progress)
{
    if (s.Port < 0 || s.Port > 65535)
        throw EValtrixError(QStringLiteral("Номер порта %1 вне диапазона от 0 до 65535").arg(s.Port));
    if (s.Host.trimmed().isEmpty())
        throw EValtrixError(QStringLiteral("Не задан сервер FTP"));
    const QString name = FileNamePart(localFile, false, true, true);
    QFile file(ResolvePath(localFile));
    if (!file.open(QIODevice::ReadOnly))
        throw EValtrixError(QStringLiteral("Не удалось открыть файл [%1]: %2").arg(localFile, file.errorString()));

    TCurlSession session;
    OpenSession(session, s, limits, name + QLatin1Char('~'));
    const QByteArray renameFrom = "RNFR " + name.toUtf8() + '~';
    const QByteArray renameTo = "RNTO " + name.toUtf8();
    std::unique_ptr<curl_slist, TSlistDeleter> rename(curl_slist_append(nullptr, renameFrom.constData()));
    if (!rename || !curl_slist_append(rename.get(), renameTo.constData()))
        throw EValtrixError(QStringLiteral("Не удалось создать соединение FTP"));

    TUploadSource source{&file};
    CURL* c = session.Handle.get();
    if (progress) {
        source.Progress = &progress;
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &ReportProgress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &source);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    }
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &ReadFromFile);
    curl_easy_setopt(c, CURLOPT_READDATA, &source);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    curl_easy_setopt(c, CURLOPT_POSTQUOTE, rename.get());

    const CURLcode code = curl_easy_perform(c);
    if (code == CURLE_OK)
        return;
    const QString text = FailureText(code, session.Detail, s, name);
    session.Handle.reset();   // the failed connection is closed before the next one opens
    if (source.Started || code == CURLE_QUOTE_ERROR)
        RemoveTemporary(s, limits, name);
    if (source.Cancelled)
        throw EFtpCancelled();
    throw EValtrixError(text);
}

void SetFtpTransferRunner(TFtpTransferRunner runner)
{
    Runner() = std::move(runner);
}

bool UploadExportFile(const QString& localFile, const TFtpSettings& settings, const TFtpTimeLimits& limits)
{
    try {
        const TFtpTransfer transfer = [&](const TFtpProgress& progress) {
            FtpUpload(localFile, settings, limits, progress);
        };
        if (const TFtpTransferRunner& runner = Runner()) {
            runner(localFile, transfer);
        } else {
            TWaitCursor wait;
            transfer({});
        }
    } catch (const EFtpCancelled& e) {
        ShowWarning(e.message());
        return false;
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Неудачная попытка отправки файла на сервер. ") + ExceptionText(e));
        return false;
    }
    ShowInfo(QStringLiteral("Заявка сохранена на сервер FTP."));
    return true;
}

} // namespace vx
