/*
 * Tests UploadExportFile, FtpUpload and the upload step of RunExport against real FTP servers that
 * run as python3 processes on the loopback address. The servers are the stock pyftpdlib server and
 * scripted ones that stall in mid-transfer, require TLS or throttle reads. Each suite starts its
 * server once in SetUpTestSuite and deletes it in TearDownTestSuite. FtpServerTest skips every
 * test when the server did not start and empties the remote IN directory before each test. Checks
 * combine the messages the fixture's UI recorded, the files left under the server root, and the
 * server's command log.
 */
#include "core/export/FtpUpload.h"
#include "ExportTestSupport.h"
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <optional>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace vx;
using namespace vxtest;

namespace {

// Every failure message begins with this prefix followed by the reason, so the tests match with
// startsWith or whole-text comparison.
const QString UploadFailed = "Неудачная попытка отправки файла на сервер. ";

sockaddr_in Loopback(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A port nobody listens on at this moment.
int FreePort()
{
    // Binding to port 0 lets the system choose a free port, which getsockname reads back; the
    // function returns 0 if bind or getsockname fails.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback(0);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

// A successful connect means a server accepts connections on the port; Start polls this to learn
// when the server is ready.
bool Listening(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback(port);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// Debian's FTP server on 127.0.0.1 with one writable account; it logs every command it gets.
// With a script, the script is the server, started with the port and the root directory.
struct TFtpServer {
    QTemporaryDir Dir;
    QProcess Process;
    int Port = 0;
    QByteArray Script;

    QString Root() const { return Dir.path() + "/ftp"; }
    QString LogFile() const { return Dir.path() + "/server.log"; }

    bool Start()
    {
        QDir().mkpath(Root() + "/IN");
        // The port is chosen before the start because it is passed to the server on its command
        // line.
        Port = FreePort();
        Process.setProcessChannelMode(QProcess::MergedChannels);
        // Output and errors both go to the log file, where the server's debug logging records
        // every command it receives; the tests search this file.
        Process.setStandardOutputFile(LogFile());
        if (Script.isEmpty()) {
            // -w allows writes, -d sets the root, -u and -P set the single account, and -D turns
            // on debug logging so that commands are logged.
            Process.start("/usr/bin/python3", {"-u", "-m", "pyftpdlib", "-i", "127.0.0.1", "-p", QString::number(Port),
                                               "-w", "-d", Root(), "-u", "vx", "-P", "secret", "-D"});
        } else {
            const QString script = Dir.path() + "/server.py";
            WriteFileBytes(script, Script);
            // A script server gets the port and the root as its two arguments, matching the
            // sys.argv reads in the scripts below.
            Process.start("/usr/bin/python3", {"-u", script, QString::number(Port), Root()});
        }
        if (!Process.waitForStarted(5000))
            return false;
        QElapsedTimer t;
        t.start();
        // Polls every 50 ms for up to 15 seconds; a server process that exits makes Start return
        // false at once rather than wait out the limit.
        while (t.elapsed() < 15000) {
            if (Process.state() != QProcess::Running)
                return false;
            if (Listening(Port))
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    void Stop()
    {
        if (Process.state() != QProcess::NotRunning) {
            Process.kill();   // this process only, by its id
            Process.waitForFinished(5000);
        }
    }
    QString Log() const { return QString::fromUtf8(FileBytes(LogFile())); }
};

// One FTP server for a suite, started with its script (the default server when empty), and an
// empty remote directory "/IN" for each test.
class FtpServerTest : public ExportTest {
protected:
    // Shared by the suites derived from this class; each suite sets it in SetUpTestSuite and
    // deletes it in TearDownTestSuite.
    static inline TFtpServer* Server = nullptr;
    static inline bool Started = false;

    static void StartServer(const char* script = nullptr)
    {
        Server = new TFtpServer;
        if (script)
            Server->Script = script;
        // When Started is false, SetUp skips each test of the suite instead of failing it.
        Started = Server->Start();
    }
    static void TearDownTestSuite()
    {
        Server->Stop();
        delete Server;
        Server = nullptr;
    }

    void SetUp() override
    {
        // Checked before ExportTest::SetUp, so a skipped test sets no environment variable and no
        // paths.
        if (!Started)
            GTEST_SKIP() << "the FTP server (python3-pyftpdlib) did not start";
        ExportTest::SetUp();
        // Removing and recreating IN gives each test an empty remote directory, whatever earlier
        // tests left there.
        QDir(Server->Root() + "/IN").removeRecursively();
        QDir().mkpath(Server->Root() + "/IN");
    }

    // Lists files only, so a directory created in IN does not appear.
    static QStringList Remote() { return QDir(Server->Root() + "/IN").entryList(QDir::Files | QDir::Hidden); }
};

class FtpUpload : public FtpServerTest {
protected:
    static void SetUpTestSuite() { StartServer(); }

    // The account matches the user and password the stock server is started with; Start creates
    // the /IN/ directory.
    TFtpSettings Account() const { return {"127.0.0.1", Server->Port, "vx", "secret", "/IN/", false}; }
    static int Count(const QString& text, const QString& what) { return int(text.count(what)); }
};

} // namespace

TEST_F(FtpUpload, TemporaryNameThenRenameInTheRemoteDirectory)
{
    const QString local = Path("out/Z00010001.xml");
    // Uploads two contents to the same name in turn, so the second upload must replace the first
    // on the server.
    for (const QByteArray& content : {QByteArray("<first/>"), QByteArray("<second/>")}) {
        SCOPED_TRACE(content.toStdString());
        fx.UI.clear();
        // The log keeps growing across the suite, so counts are taken before the upload and
        // compared by difference.
        const int stores = Count(Server->Log(), "STOR Z00010001.xml~");
        WriteFileBytes(local, content);
        EXPECT_TRUE(UploadExportFile(local, Account()));
        EXPECT_EQ(fx.UI.texts(), QStringList({"Заявка сохранена на сервер FTP."}));
        EXPECT_EQ(fx.UI.Shown.value(0).Kind, TMessageKind::Info);
        // Only the real name is left, holding the new content (the second run replaces it).
        EXPECT_EQ(Remote(), QStringList({"Z00010001.xml"}));
        EXPECT_EQ(FileBytes(Server->Root() + "/IN/Z00010001.xml"), content);
        const QString log = Server->Log();
        EXPECT_EQ(Count(log, "STOR Z00010001.xml~"), stores + 1);
        EXPECT_TRUE(log.contains("CWD /IN")) << log.toStdString();
        // The order is checked in the log: the last STOR of the temporary "~" name comes before
        // its RNFR, and that comes before the RNTO to the real name; the trailing newline makes
        // RNTO match only the exact real name.
        const qsizetype stor = log.lastIndexOf("STOR Z00010001.xml~");
        const qsizetype from = log.indexOf("RNFR Z00010001.xml~", stor);
        EXPECT_GT(from, stor);
        EXPECT_GT(log.indexOf("RNTO Z00010001.xml\n", from), from);
    }
    // The local file stays in place after the upload.
    EXPECT_TRUE(QFileInfo::exists(local));
}

TEST_F(FtpUpload, FailuresAreReportedAndLeaveNothingOnTheServer)
{
    const QString local = Path("out/Z00010002.xml");
    WriteFileBytes(local, "<order/>");
    TFtpSettings wrongPassword = Account();
    wrongPassword.Password = "wrong";
    TFtpSettings refused = Account();
    // A port that was just found free has no listener, so the connection is refused.
    refused.Port = FreePort();
    TFtpSettings outOfRange = Account();
    // 70000 lies above the 16-bit port range, and the message names the range 0 to 65535.
    outOfRange.Port = 70000;
    TFtpSettings noDir = Account();
    // /NOPE/ does not exist under the server root, so changing into it fails.
    noDir.Dir = "/NOPE/";
    const struct {
        const char* Name;
        TFtpSettings Settings;
        QString Reason;
    } cases[] = {
        {"wrong password", wrongPassword, "Сервер отклонил учетную запись [vx] или пароль"},
        {"refused connection", refused, "Нет соединения с сервером [127.0.0.1:" + QString::number(refused.Port) + "]"},
        {"port out of range", outOfRange, "Номер порта 70000 вне диапазона от 0 до 65535"},
        {"missing directory", noDir, "Нет доступа к удаленному каталогу [/NOPE/]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fx.UI.clear();
        EXPECT_FALSE(UploadExportFile(local, c.Settings));
        ASSERT_EQ(fx.UI.Shown.size(), 1);
        EXPECT_EQ(fx.UI.Shown[0].Kind, TMessageKind::Error);
        // Only the start of the text is compared, so the message may continue after the reason.
        EXPECT_TRUE(fx.UI.Shown[0].Text.startsWith(UploadFailed + c.Reason)) << fx.UI.Shown[0].Text.toStdString();
        // Each failure must leave the remote directory empty and the local file unchanged.
        EXPECT_TRUE(Remote().isEmpty());
        EXPECT_EQ(FileBytes(local), "<order/>");
    }
}

TEST_F(FtpUpload, ExportUploadsOnlyAFileItHasJustWritten)
{
    TvxfOrder order;
    order.OrderNo = "21";
    AddPosition(order, "1", 1, true, {{"B-01", 2, 12.5}});
    // Stores the account in the setup, where RunExport finds it for the upload step.
    ApplyFtpSettings(fx.Setup(), Account());
    const TExportDocument doc(&order);

    // The values start from those loaded for the VBH kind, and only Upload is changed.
    TExportValues v = LoadExportValues(TExportKind::VBH, doc);
    v.Upload = true;
    TExportResult r = RunExport(TExportKind::VBH, doc, v);
    EXPECT_TRUE(r.Succeeded());
    EXPECT_TRUE(r.Uploaded);
    EXPECT_EQ(fx.UI.texts(), QStringList({"Заявка сохранена на сервер FTP."}));   // no opener: no question
    const QString name = QFileInfo(v.FileName).fileName();
    EXPECT_EQ(Remote(), QStringList({name}));
    const QByteArray sent = FileBytes(Server->Root() + "/IN/" + name);
    // The server's copy must be byte-identical to the file that was just written.
    EXPECT_EQ(sent, FileBytes(v.FileName));

    // The same file again, kept at the overwrite question: the server gets nothing.
    const int stores = Count(Server->Log(), "STOR ");
    fx.UI.clear();
    // Answering no to the overwrite question keeps the existing file, so RunExport reports
    // Cancelled and tries no upload; the STOR count and the remote bytes stay the same.
    fx.UI.ConfirmAnswers = {false};
    r = RunExport(TExportKind::VBH, doc, v);
    EXPECT_EQ(r.File, TExportOutcome::Cancelled);
    EXPECT_FALSE(r.UploadTried);
    EXPECT_EQ(fx.UI.count(TMessageKind::Confirm), 1);
    EXPECT_EQ(fx.UI.count(TMessageKind::Info) + fx.UI.count(TMessageKind::Error), 0);
    EXPECT_EQ(Count(Server->Log(), "STOR "), stores);
    EXPECT_EQ(FileBytes(Server->Root() + "/IN/" + name), sent);

    // Unticked, a written file stays local.
    fx.UI.clear();
    fx.UI.ConfirmAnswers = {true};
    // With the overwrite accepted and Upload false, the file is written again but not sent; its
    // OrderList attribute carries the order number 21.
    v.Upload = false;
    r = RunExport(TExportKind::VBH, doc, v);
    EXPECT_TRUE(r.Succeeded());
    EXPECT_FALSE(r.UploadTried);
    EXPECT_EQ(Count(Server->Log(), "STOR "), stores);
    EXPECT_TRUE(FileBytes(v.FileName).contains("OrderList=\"21\""));
}

// ---------------------------------------------------------------------------------------------
// A server that stops reading in the middle of a file, and a rename the server refuses.

namespace {

// The server takes the first 1,000 bytes of every upload and then reads no more. Account "vx"
// may delete files, account "keep" may not.
const char* const StallingServer = R"(
import logging, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

class StallingDTP(DTPHandler):
    ac_in_buffer_size = 1000

    def handle_read(self):
        DTPHandler.handle_read(self)
        if self.tot_bytes_received >= 1000 and not self.transfer_finished:
            self.del_channel()

    handle_read_event = handle_read

class Handler(FTPHandler):
    dtp_handler = StallingDTP

port, root = int(sys.argv[1]), sys.argv[2]
Handler.authorizer = DummyAuthorizer()
Handler.authorizer.add_user("vx", "secret", root, perm="elradfmwMT")
Handler.authorizer.add_user("keep", "secret", root, perm="elrafmwMT")
logging.basicConfig(level=logging.DEBUG)
FTPServer(("127.0.0.1", port), Handler).serve_forever()
)";

class FtpUploadFailure : public FtpServerTest {
protected:
    static void SetUpTestSuite() { StartServer(StallingServer); }

    // In the stalling server, "vx" may delete files and "keep" may not.
    TFtpSettings Account(const QString& user) const { return {"127.0.0.1", Server->Port, user, "secret", "/IN/", false}; }
    // Short limits, so that a stall fails within seconds.
    static constexpr TFtpTimeLimits Limits{5, 5, 1024, 1};
};

} // namespace

TEST_F(FtpUploadFailure, AStalledTransferTimesOutAndTheTemporaryFileIsDeleted)
{
    // Far more than the connection's buffers hold, so that the client must wait for the server.
    const QString local = Path("out/Z00010003.xml");
    // 20 MB of 'x', far more than the connection's buffers hold.
    WriteFileBytes(local, QByteArray(20 * 1024 * 1024, 'x'));
    QElapsedTimer clock;
    clock.start();
    // The short Limits must end the stalled transfer well within the 30 seconds checked below.
    EXPECT_FALSE(UploadExportFile(local, Account("vx"), Limits));
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_EQ(fx.UI.texts(), QStringList({UploadFailed + "Превышено время ожидания ответа сервера"}));
    // After the timeout the client deletes the temporary "~" file, so IN ends up empty.
    EXPECT_TRUE(Server->Log().contains("DELE Z00010003.xml~")) << Server->Log().toStdString();
    EXPECT_EQ(Remote(), QStringList());
    // The local file keeps its full size.
    EXPECT_EQ(QFileInfo(local).size(), 20 * 1024 * 1024);
}

TEST_F(FtpUploadFailure, ARefusedRenameDeletesTheTemporaryFileWhereTheServerAllows)
{
    const QString local = Path("out/Z00010004.xml");
    WriteFileBytes(local, "<order/>");
    const struct {
        const char* User;
        QStringList Left;
    } cases[] = {
        {"vx", {}},
        {"keep", {"Z00010004.xml~"}},   // may not delete: the file stays, the message is the same
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.User);
        fx.UI.clear();
        QDir(Server->Root() + "/IN").removeRecursively();
        // A directory under the file's name: the server refuses the rename onto it.
        QDir().mkpath(Server->Root() + "/IN/Z00010004.xml");
        EXPECT_FALSE(UploadExportFile(local, Account(c.User), Limits));
        ASSERT_EQ(fx.UI.Shown.size(), 1);
        EXPECT_TRUE(fx.UI.Shown[0].Text.startsWith(
            UploadFailed + "Не удалось переименовать файл [Z00010004.xml~] в [Z00010004.xml]"))
            << fx.UI.Shown[0].Text.toStdString();
        // With "vx" the temporary file is deleted; with "keep" it remains.
        EXPECT_EQ(Remote(), c.Left);
    }
}

// ---------------------------------------------------------------------------------------------
// Explicit TLS: a server with a certificate made for the test, trusted only when the test says so.

namespace {

const char* const TlsServer = R"(
import logging, os, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer

# The client secures the data connection before it sends the transfer command; the library's
# handler would close such a connection as idle.
class DataHandler(TLS_DTPHandler):
    def readable(self):
        return self._ssl_accepting or super().readable()

port, root = int(sys.argv[1]), sys.argv[2]
Handler = TLS_FTPHandler
Handler.dtp_handler = DataHandler
Handler.certfile = os.path.join(os.path.dirname(root), "cert.pem")
Handler.keyfile = os.path.join(os.path.dirname(root), "key.pem")
Handler.tls_control_required = True
Handler.tls_data_required = True
Handler.authorizer = DummyAuthorizer()
Handler.authorizer.add_user("vx", "secret", root, perm="elradfmwMT")
logging.basicConfig(level=logging.DEBUG)
FTPServer(("127.0.0.1", port), Handler).serve_forever()
)";

// Sets the trusted CA file for one scope and removes it afterwards.
struct TTrustedCA {
    // Setting the variable named by FtpsTestCAVariable to the test's certificate is what makes
    // that certificate trusted in the tests below; the destructor unsets it when the scope ends.
    explicit TTrustedCA(const QString& file) { qputenv(FtpsTestCAVariable, file.toLocal8Bit()); }
    ~TTrustedCA() { qunsetenv(FtpsTestCAVariable); }
};

class FtpsUpload : public FtpServerTest {
protected:
    static inline QString CertFile;

    static void SetUpTestSuite()
    {
        // This suite builds its server itself instead of calling StartServer, because the
        // certificate must exist before the server starts.
        Server = new TFtpServer;
        Server->Script = TlsServer;
        // A self-signed certificate for 127.0.0.1 only, valid for two days.
        CertFile = Server->Dir.path() + "/cert.pem";
        QProcess openssl;
        // The key and certificate go into the server's temporary directory, which is the parent of
        // the root, where the script loads cert.pem and key.pem.
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                                  "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                                  Server->Dir.path() + "/key.pem", "-out", CertFile});
        // openssl must finish within 60 seconds with exit code 0 before the server starts; any
        // failure leaves Started false, so every test of the suite is skipped.
        Started = openssl.waitForFinished(60000) && openssl.exitCode() == 0 && Server->Start();
    }

    TFtpSettings Account(const QString& host = "127.0.0.1") const
    {
        TFtpSettings s{host, Server->Port, "vx", "secret", "/IN/", false};
        // Secure requests explicit TLS for this account.
        s.Secure = true;
        return s;
    }
};

} // namespace

TEST_F(FtpsUpload, ACertificateThatDoesNotVerifyIsRefusedBeforeTheAccountIsSent)
{
    const QString local = Path("out/Z00010005.xml");
    WriteFileBytes(local, "<order/>");
    const struct {
        const char* Name;
        QString Host;
        bool Trusted;
    } cases[] = {
        {"not trusted", "127.0.0.1", false},
        {"trusted, for another name", "localhost", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fx.UI.clear();
        // Optional, so the CA variable is set only for the trusted case and unset at the end of
        // each loop pass.
        std::optional<TTrustedCA> trust;
        if (c.Trusted)
            trust.emplace(CertFile);
        // The count of USER commands must not change, which shows the account was never sent.
        const int logins = int(Server->Log().count("USER vx"));
        EXPECT_FALSE(UploadExportFile(local, Account(c.Host)));
        ASSERT_EQ(fx.UI.Shown.size(), 1);
        EXPECT_EQ(fx.UI.Shown[0].Kind, TMessageKind::Error);
        EXPECT_TRUE(fx.UI.Shown[0].Text.startsWith(
            UploadFailed + "Сертификат сервера [" + c.Host + "] не прошел проверку, соединение отклонено"))
            << fx.UI.Shown[0].Text.toStdString();
        EXPECT_EQ(Server->Log().count("USER vx"), logins);
        EXPECT_TRUE(Remote().isEmpty());
    }
}

TEST_F(FtpsUpload, TheTrustedServerGetsTheFileOverTls)
{
    // The certificate is trusted for the whole test.
    const TTrustedCA trust(CertFile);
    const QString local = Path("out/Z00010006.xml");
    WriteFileBytes(local, "<order secure=\"1\"/>");
    EXPECT_TRUE(UploadExportFile(local, Account()));
    EXPECT_EQ(fx.UI.texts(), QStringList({"Заявка сохранена на сервер FTP."}));
    EXPECT_EQ(Remote(), QStringList({"Z00010006.xml"}));
    EXPECT_EQ(FileBytes(Server->Root() + "/IN/Z00010006.xml"), "<order secure=\"1\"/>");
    const QString log = Server->Log();
    // AUTH TLS secures the control connection, and PROT P secures the data connection.
    EXPECT_TRUE(log.contains("AUTH TLS")) << log.toStdString();
    EXPECT_TRUE(log.contains("PROT P")) << log.toStdString();
}

TEST_F(FtpUpload, ASecureConnectionToAPlainServerSendsNoAccount)
{
    const QString local = Path("out/Z00010007.xml");
    WriteFileBytes(local, "<order/>");
    TFtpSettings s = Account();
    s.Secure = true;
    // The stock server has no TLS, so the secure attempt must fail before USER is sent.
    const int logins = int(Server->Log().count("USER vx"));
    EXPECT_FALSE(UploadExportFile(local, s));
    ASSERT_EQ(fx.UI.Shown.size(), 1);
    EXPECT_TRUE(fx.UI.Shown[0].Text.startsWith(
        UploadFailed + "Сервер [127.0.0.1] не поддерживает защищенное соединение (FTPS)"))
        << fx.UI.Shown[0].Text.toStdString();
    EXPECT_EQ(Server->Log().count("USER vx"), logins);
    EXPECT_TRUE(Remote().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Progress and cancel, against a server that reads 64 KB a second.

namespace {

const char* const SlowServer = R"(
import logging, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

class SlowDTP(ThrottledDTPHandler):
    read_limit = 64 * 1024

class Handler(FTPHandler):
    dtp_handler = SlowDTP

port, root = int(sys.argv[1]), sys.argv[2]
Handler.authorizer = DummyAuthorizer()
Handler.authorizer.add_user("vx", "secret", root, perm="elradfmwMT")
logging.basicConfig(level=logging.DEBUG)
FTPServer(("127.0.0.1", port), Handler).serve_forever()
)";

class FtpUploadProgress : public FtpServerTest {
protected:
    static void SetUpTestSuite() { StartServer(SlowServer); }
    // Resets the transfer runner so that the next test does not inherit this test's hook.
    void TearDown() override
    {
        SetFtpTransferRunner({});
        FtpServerTest::TearDown();
    }

    TFtpSettings Account() const { return {"127.0.0.1", Server->Port, "vx", "secret", "/IN/", false}; }
};

} // namespace

TEST_F(FtpUploadProgress, ACancelStopsTheTransferAndLeavesNothingUnderTheRealName)
{
    // Sixty-four seconds' worth for this server: a cancel must not wait for the end.
    const qint64 size = 4 * 1024 * 1024;
    const QString local = Path("out/Z00010008.xml");
    WriteFileBytes(local, QByteArray(size, 'x'));
    QList<std::pair<qint64, qint64>> seen;
    // The runner receives the local file and a transfer callable, and drives the transfer with its
    // own progress callback; a false return from that callback cancels the transfer.
    SetFtpTransferRunner([&](const QString& fileName, const TFtpTransfer& transfer) {
        EXPECT_EQ(fileName, local);
        transfer([&](qint64 sent, qint64 total) {
            seen.append({sent, total});
            // Returns false once 256 KB are sent; at 64 KB a second, the full 4 MB would take
            // about 64 seconds.
            return sent < 256 * 1024;
        });
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(UploadExportFile(local, Account()));
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_EQ(fx.UI.texts(), QStringList({"Отправка файла на сервер отменена."}));
    EXPECT_EQ(fx.UI.Shown.value(0).Kind, TMessageKind::Warning);
    ASSERT_FALSE(seen.isEmpty());
    // The last report carries the full size as its total, and the bytes sent at least 256 KB but
    // fewer than the whole file.
    EXPECT_EQ(seen.last().second, size);
    EXPECT_GE(seen.last().first, 256 * 1024);
    EXPECT_LT(seen.last().first, size);
    // A cancel deletes the temporary file and never renames it.
    EXPECT_TRUE(Server->Log().contains("DELE Z00010008.xml~")) << Server->Log().toStdString();
    EXPECT_FALSE(Server->Log().contains("RNTO")) << Server->Log().toStdString();
    EXPECT_EQ(Remote(), QStringList());
    EXPECT_EQ(QFileInfo(local).size(), size);
}

TEST_F(FtpUploadProgress, ACancelOnceEveryByteIsSentComesTooLate)
{
    // The rename may already be on its way then: the upload finishes and says so.
    const qint64 size = 100 * 1024;
    const QString local = Path("out/Z00010009.xml");
    WriteFileBytes(local, QByteArray(size, 'y'));
    qint64 last = -1;
    // Calls FtpUpload directly with default limits; the callback returns false only when sent
    // equals total, that is after every byte has gone, so the upload still completes.
    EXPECT_NO_THROW(vx::FtpUpload(local, Account(), {}, [&](qint64 sent, qint64 total) {
        EXPECT_EQ(total, size);
        // The number of bytes sent never decreases from one report to the next.
        EXPECT_GE(sent, last);
        last = sent;
        return sent < total;
    }));
    EXPECT_EQ(last, size);
    EXPECT_EQ(Remote(), QStringList({"Z00010009.xml"}));
    EXPECT_EQ(FileBytes(Server->Root() + "/IN/Z00010009.xml").size(), size);
}
