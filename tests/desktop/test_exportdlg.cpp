/*
 * Drives the export dialog, the FTP set-up dialog and the upload progress dialog from outside.
 * Each test registers an OnModal handler that inspects and operates the dialog once it opens
 * modally, then calls the code that opens it. Afterwards it checks the files in the export
 * directory, the values in the user store, the messages recorded in Script and the names handed to
 * the file opener. initTestCase opens a demo catalog and fixes the order, selection and firm data
 * once. init gives each test an empty temporary directory holding both the registry file and the
 * export directory, so numbers remembered by one test never reach the next.
 */
#include "core/config/ConfigList.h"
#include "core/config/UserStore.h"
#include "core/config/vxfSetup.h"
#include "core/export/Export.h"
#include "core/export/FtpUpload.h"
#include "core/foundation/UserInteraction.h"
#include "core/model/vxfOrder.h"
#include "core/model/vxfOrderSelection.h"
#include "desktop/common/DateEdit.h"
#include "desktop/common/NumEdit.h"
#include "desktop/export/ExportDlg.h"
#include "desktop/export/FTPSetupDlg.h"
#include "desktop/export/UploadProgressDlg.h"
#include "DemoCatalogFixture.h"
#include "GuiTestSupport.h"
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QtTest>
#include <thread>

using namespace vx;
using namespace vxtest;

// QTest data columns and QFETCH need TExportKind registered as a metatype; without this the _data
// functions below would not compile.
Q_DECLARE_METATYPE(vx::TExportKind)

namespace {

// Closes a dialog left open by a failed check, so that the test goes on.
struct TCloser {
    // Not owned. The destructor dereferences it, so the dialog must outlive the closer; that holds
    // because each closer lives inside the handler lambda.
    QDialog* Dialog;
    ~TCloser()
    {
        // A failed QCOMPARE or QVERIFY returns from the handler before it presses a button.
        // Rejecting here ends the modal loop, so the test reports the failure instead of hanging
        // on an open dialog.
        if (Dialog->isVisible())
            Dialog->reject();
    }
};

QByteArray FileBytes(const QString& file)
{
    QFile f(file);
    // A missing or unreadable file yields an empty array, so a later contains() check fails rather
    // than throwing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces a field's text as typing does; what the keyboard of the test cannot type (Cyrillic)
// is inserted as an input method would.
void Retype(QLineEdit* edit, const QString& text)
{
    // Focus comes first so that the key clicks below reach this field.
    edit->setFocus();
    // Select-all followed by Delete empties the field, so the new text replaces the old instead of
    // being appended to it.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar c : text) {
        // ASCII characters go through real key events, so the field's own key handling applies,
        // such as the four-digit limit checked in fileNameFollowsFirmCodeAndNumber.
        if (c.unicode() < 128)
            QTest::keyClick(edit, c.toLatin1());
        else
            edit->insert(QString(c));
    }
}

} // namespace

class TestExportDlg : public QObject {
    Q_OBJECT

    std::unique_ptr<TDemoCatalogFixture> Demo;
    // Wiped and recreated by init before every test; it holds registry.ini and the Export
    // directory.
    QTemporaryDir Temp;
    // The program's messages land in Script.Shown, and TwoButtonAnswers feeds the two-button
    // questions. In these tests, answer 1 ends with the export file handed to the opener and
    // answer 2 does not.
    TScriptedInteraction Script;
    // Built on Script, and reset in cleanupTestCase before Demo is released.
    std::unique_ptr<TScopedUI> ScopedUI;
    TvxfOrder Order;
    TvxfOrderSelection Selection;
    // Names handed to the export file opener hook, recorded instead of opening any viewer; cleared
    // by init.
    QStringList Opened;

    // The store key under which the dialog keeps its values; each export kind has its own key.
    static QString Key(TExportKind kind) { return ExportRegistryKey(kind); }
    QString ExportDir() const { return Temp.path() + QStringLiteral("/Export"); }
    QStringList ExportFiles() const { return QDir(ExportDir()).entryList(QDir::Files); }

    // OpenKey is called with false, so a missing key counts as "not remembered" rather than being
    // created.
    static bool Remembered(TExportKind kind, const QString& name)
    {
        TUserStore reg;
        return reg.OpenKey(Key(kind), false) && reg.ValueExists(name);
    }
    // -1 is returned when nothing is stored, which tells "never remembered" apart from any real
    // order number.
    static int RememberedNo(TExportKind kind)
    {
        TUserStore reg;
        reg.OpenKey(Key(kind), false);
        return reg.ReadInteger(QStringLiteral("OrderNo"), -1);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Opens the demo catalog used by every test; the test case stops at once if it did not
        // open.
        Demo = std::make_unique<TDemoCatalogFixture>(QStringLiteral("absent.ini"));
        QVERIFY(Demo->Opened);
        ScopedUI = std::make_unique<TScopedUI>(&Script);
        // Replaces the opener so an export never launches a viewer; cleanupTestCase sets it back
        // to empty.
        SetExportFileOpener([this](const QString& fileName) { Opened << fileName; });
        // On a first run this number becomes the order name, and the selection number is used when
        // a selection is exported.
        Order.OrderNo = QStringLiteral("1001");
        Selection.SelectionNo = QStringLiteral("S-5");
        Setup().FirmName = QStringLiteral("ООО \"Окна\"");
        // The XML export uses this number as its default firm ID (see the XML row of
        // firstRunDefaults_data).
        Setup().FirmINN = QStringLiteral("7701234567");
    }

    void cleanupTestCase()
    {
        SetExportFileOpener({});
        SetFtpTransferRunner({});
        ScopedUI.reset();
        Demo.reset();
        qunsetenv("VALTRIX_REGISTRY");
        RunPaths().Clear();
    }

    void init()
    {
        // A registry and an export directory of their own for each test.
        QDir(Temp.path()).removeRecursively();
        // removeRecursively also deletes the root, so it must be created again before the registry
        // file is written into it.
        QDir().mkpath(Temp.path());
        // Points the user store at a file inside the temporary directory, so each test starts with
        // nothing remembered.
        qputenv("VALTRIX_REGISTRY", (Temp.path() + QStringLiteral("/registry.ini")).toLocal8Bit());
        RunPaths().ExportDir = ExportDir();
        Script.clear();
        Script.TwoButtonAnswers.clear();
        Opened.clear();
        // The upload box of the XML dialog follows this setting; firstRunDefaults turns it on to
        // check that.
        Setup().ftpUpload = false;
    }

    // The first export on a machine: the defaults, and Cancel remembers nothing and writes
    // nothing.
    void firstRunDefaults_data()
    {
        QTest::addColumn<TExportKind>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("firmID");
        QTest::addColumn<QString>("file");
        // The file name is Z, then the firm ID, then the number padded to four digits: Z + 0000 +
        // 0001 gives Z00000001.txt. For XML the same rule gives Z + 7701234567 + 0001.
        QTest::newRow("TBM") << TExportKind::TBM << "Экспорт \"ТБМ Навигатор\"" << "0000" << "Z00000001.txt";
        QTest::newRow("Vorne") << TExportKind::Vorne << "Экспорт \"Ворне Бела\"" << "0000" << "Z00000001.txt";
        QTest::newRow("XML") << TExportKind::VBH << "Экспорт XML" << "7701234567" << "Z77012345670001.xml";
    }

    void firstRunDefaults()
    {
        QFETCH(TExportKind, kind);
        QFETCH(QString, caption);
        QFETCH(QString, firmID);
        QFETCH(QString, file);
        // Turned on so that the XML row can check that the upload box starts checked.
        Setup().ftpUpload = true;
        bool seen = false;
        OnModal<TExportDlg>([&](TExportDlg* d) {
            TCloser closer{d};
            seen = true;
            QCOMPARE(d->Kind(), kind);
            QCOMPARE(d->windowTitle(), caption);
            QCOMPARE(d->FirmIDEdit->text(), firmID);
            QCOMPARE(d->FirmNameEdit->text(), QStringLiteral("ООО \"Окна\""));
            // With nothing remembered, the dialog offers number 1.
            QCOMPARE(d->OrderNoEdit->text(), QStringLiteral("1"));
            QCOMPARE(d->OrderNameEdit->text(), QStringLiteral("1001"));
            QCOMPARE(d->OrderDateEdit->date(), QDate::currentDate());
            QCOMPARE(d->FileNameEdit->text(), ExportDir() + QLatin1Char('/') + file);
            // Only the XML kind has a comment field and an upload box; for the other kinds these
            // pointers are null.
            QCOMPARE(d->OrderCommentEdit != nullptr, kind == TExportKind::VBH);
            QCOMPARE(d->UploadFTPCheck != nullptr, kind == TExportKind::VBH);
            if (d->UploadFTPCheck) {
                QVERIFY(d->UploadFTPCheck->isChecked());
                QVERIFY(d->OrderCommentEdit->text().isEmpty());
            }
            d->CancelBtn->click();
        });
        // Cancel makes ExecuteExportDialog return false.
        QVERIFY(!ExecuteExportDialog(nullptr, kind, TExportDocument(&Order)));
        QVERIFY(seen);
        // Cancel shows no message, writes no file and stores neither the number nor the firm ID.
        QVERIFY(Script.Shown.isEmpty());
        QVERIFY(ExportFiles().isEmpty());
        QVERIFY(!Remembered(kind, QStringLiteral("OrderNo")));
        QVERIFY(!Remembered(kind, QStringLiteral("FirmID")));
    }

    // Remembered values fill the dialog, the number one up; Cancel keeps the remembered number.
    void rememberedValues_data()
    {
        QTest::addColumn<TExportKind>("kind");
        QTest::addColumn<QString>("file");
        QTest::newRow("TBM") << TExportKind::TBM << "ZA10008.txt";
        QTest::newRow("Vorne") << TExportKind::Vorne << "ZA10008.txt";
        QTest::newRow("XML") << TExportKind::VBH << "ZA10008.xml";
    }

    void rememberedValues()
    {
        QFETCH(TExportKind, kind);
        QFETCH(QString, file);
        {
            // The store object goes out of scope at the end of this block, before the dialog opens
            // and reads the same key through its own store.
            TUserStore reg;
            QVERIFY(reg.OpenKey(Key(kind), true));
            reg.WriteString(QStringLiteral("FirmID"), QStringLiteral("A1"));
            reg.WriteString(QStringLiteral("FirmName"), QStringLiteral("Рога и копыта"));
            // The dialog offers one more than the stored number: 7 gives 8, so the file name
            // becomes Z + A1 + 0008.
            reg.WriteInteger(QStringLiteral("OrderNo"), 7);
            reg.WriteDateTime(QStringLiteral("OrderDate"),
                              TDateTime::FromQDateTime(QDateTime(QDate(2024, 3, 5), QTime(10, 30))));
        }
        OnModal<TExportDlg>([&](TExportDlg* d) {
            TCloser closer{d};
            QCOMPARE(d->FirmIDEdit->text(), QStringLiteral("A1"));
            QCOMPARE(d->FirmNameEdit->text(), QStringLiteral("Рога и копыта"));
            QCOMPARE(d->OrderNoEdit->text(), QStringLiteral("8"));
            // A selection is exported here, so its number S-5 is the name, not the order's 1001.
            QCOMPARE(d->OrderNameEdit->text(), QStringLiteral("S-5"));
            QCOMPARE(d->OrderDateEdit->date(), QDate(2024, 3, 5));
            QCOMPARE(d->FileNameEdit->text(), ExportDir() + QLatin1Char('/') + file);
            // The time of the remembered date goes along unchanged.
            QCOMPARE(d->Values().OrderDate.toQDateTime(), QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
            // reject behaves like Cancel: RememberedNo stays 7 below.
            d->reject();
        });
        QVERIFY(!ExecuteExportDialog(nullptr, kind, TExportDocument(&Selection)));
        QCOMPARE(RememberedNo(kind), 7);
        QVERIFY(ExportFiles().isEmpty());
        QVERIFY(Script.Shown.isEmpty());
    }

    // Typing a firm code or a number renames the file; a name the user typed is the one
    // written, and OK remembers what the dialog held.
    void fileNameFollowsFirmCodeAndNumber()
    {
        // Lies in a subdirectory of the export directory, so ExportFiles, which lists only files
        // directly in that directory, stays empty.
        const QString custom = ExportDir() + QStringLiteral("/мой/заявка.txt");
        OnModal<TExportDlg>([&](TExportDlg* d) {
            TCloser closer{d};
            Retype(d->FirmIDEdit, QStringLiteral("A1"));
            QCOMPARE(d->FileNameEdit->text(), ExportDir() + QStringLiteral("/ZA10001.txt"));
            Retype(d->OrderNoEdit, QStringLiteral("7"));
            QCOMPARE(d->FileNameEdit->text(), ExportDir() + QStringLiteral("/ZA10007.txt"));
            // 12345 is cut to 1234 and the name becomes Z + A1 + 1234.
            Retype(d->OrderNoEdit, QStringLiteral("12345"));   // four digits at most
            QCOMPARE(d->OrderNoEdit->text(), QStringLiteral("1234"));
            QCOMPARE(d->FileNameEdit->text(), ExportDir() + QStringLiteral("/ZA11234.txt"));
            Retype(d->FileNameEdit, custom);
            d->OKBtn->click();
        });
        // The program asks whether to open the export file; answer 1 leads to the file reaching
        // Opened.
        Script.TwoButtonAnswers = {1};
        // Built directly rather than through ExecuteExportDialog so that LastResult can be read
        // afterwards.
        TExportDlg dialog(TExportKind::TBM);
        QVERIFY(dialog.ExportOrder(&Order));
        QCOMPARE(dialog.LastResult().File, TExportOutcome::Written);
        QVERIFY(ExportFiles().isEmpty());
        QVERIFY(FileBytes(custom).contains("A1"));
        // OK remembers the number actually used, 1234, so the next export would offer 1235.
        QCOMPARE(RememberedNo(TExportKind::TBM), 1234);
        TUserStore reg;
        reg.OpenKey(Key(TExportKind::TBM), false);
        QCOMPARE(reg.ReadString(QStringLiteral("FirmID")), QStringLiteral("A1"));
        QCOMPARE(reg.ReadString(QStringLiteral("FileName")), custom);
        // The requisition is offered for viewing, and "Открыть" opens it.
        QCOMPARE(Script.texts(), QStringList({QStringLiteral("Откыть файл экспорта для просмотра?")}));
        QCOMPARE(Opened, QStringList({custom}));
    }

    // A file name the disk refuses keeps the dialog open and uses up no number.
    void aBadFileNameKeepsTheDialogOpen()
    {
        bool stillOpen = false;
        OnModal<TExportDlg>([&](TExportDlg* d) {
            TCloser closer{d};
            // The colon produces the name ZA:10001.txt, which is expected to be refused with an
            // error message.
            Retype(d->FirmIDEdit, QStringLiteral("A:1"));
            d->OKBtn->click();
            // Read right after OK: a refused name leaves the dialog shown for the user to correct.
            stillOpen = d->isVisible();
            d->CancelBtn->click();
        });
        QVERIFY(!ExecuteExportDialog(nullptr, TExportKind::Vorne, TExportDocument(&Order)));
        QVERIFY(stillOpen);
        QCOMPARE(Script.count(TMessageKind::Error), 1);
        QVERIFY(Script.Shown.value(0).Text.startsWith(QStringLiteral("Недопустимое имя файла экспорта [ZA:10001.txt]!")));
        // The refused attempt remembers no number, so the next export still offers 1.
        QVERIFY(!Remembered(TExportKind::Vorne, QStringLiteral("OrderNo")));
        QVERIFY(ExportFiles().isEmpty());
    }

    // Two exports of one selection: numbers n and n + 1, two files.
    void twoExportsOfTheSameSelection()
    {
        QStringList offered;
        for (int run = 0; run < 2; ++run) {
            OnModal<TExportDlg>([&](TExportDlg* d) {
                TCloser closer{d};
                offered << d->OrderNoEdit->text();
                // Unchecked because init set ftpUpload to false.
                QVERIFY(!d->UploadFTPCheck->isChecked());
                d->OrderCommentEdit->setText(QStringLiteral("срочно"));
                d->OKBtn->click();
            });
            // Answer 2 to the open-for-viewing question, so nothing is opened (Opened is empty
            // below).
            Script.TwoButtonAnswers = {2};
            QVERIFY(ExecuteExportDialog(nullptr, TExportKind::VBH, TExportDocument(&Selection)));
        }
        // The first OK remembered 1, so the second run offers 2.
        QCOMPARE(offered, QStringList({QStringLiteral("1"), QStringLiteral("2")}));
        QCOMPARE(ExportFiles(), QStringList({QStringLiteral("Z77012345670001.xml"), QStringLiteral("Z77012345670002.xml")}));
        QVERIFY(FileBytes(ExportDir() + QStringLiteral("/Z77012345670002.xml")).contains("S-5"));
        QCOMPARE(RememberedNo(TExportKind::VBH), 2);
        QVERIFY(Opened.isEmpty());
        // Each export asks its open-for-viewing question once.
        QCOMPARE(Script.count(TMessageKind::TwoButtons), 2);
    }

    // The six values (and the secure flag) go through the dialog into the settings file and
    // come back the same; a file the dialog did not change stays byte for byte.
    void ftpSetupRoundTrip()
    {
        const QString file = Temp.path() + QStringLiteral("/VXFurniture.ini");
        // The lines end in CRLF. The user name and password are stored encoded, and the first
        // dialog checks the text shown for them.
        const QByteArray original = "[Firm]\r\nName=Okna\r\n[FTP]\r\nftpHost=edi.example.ru\r\nftpPort=2121\r\n"
                                    "ftpUserName=6162\r\nftpPassword=7365637265743a31\r\nftpDir=/IN/\r\nftpUpload=1\r\n";
        TTestInstallation::WriteFile(file, original);
        {
            // First round: open the dialog, change nothing, press OK and store. The file must come
            // back byte for byte.
            TvxfSetup setup(file);
            OnModal<TFTPSetupDlg>([&](TFTPSetupDlg* d) {
                TCloser closer{d};
                QCOMPARE(d->windowTitle(), QStringLiteral("Настройка FTP"));
                QCOMPARE(d->HostEdit->text(), QStringLiteral("edi.example.ru"));
                QCOMPARE(d->PortEdit->text(), QStringLiteral("2121"));
                QCOMPARE(d->UserNameEdit->text(), QStringLiteral("ab"));
                QCOMPARE(d->PasswordEdit->text(), QStringLiteral("secret:1"));
                QCOMPARE(d->PasswordEdit->echoMode(), QLineEdit::Password);
                // Each click of the check box toggles the echo mode, and the second click restores
                // password echo.
                d->ShowPasswordCheck->click();
                QCOMPARE(d->PasswordEdit->echoMode(), QLineEdit::Normal);
                d->ShowPasswordCheck->click();
                QCOMPARE(d->PasswordEdit->echoMode(), QLineEdit::Password);
                QCOMPARE(d->ftpDirEdit->text(), QStringLiteral("/IN/"));
                QVERIFY(d->UploadFTPCheck->isChecked());
                QVERIFY(!d->SecureCheck->isChecked());
                d->OKBtn->click();
            });
            TFTPSetupDlg dialog;
            QVERIFY(dialog.EditFtp(setup));
            QVERIFY(setup.Store());
        }
        QCOMPARE(FileBytes(file), original);

        {
            TvxfSetup setup(file);
            OnModal<TFTPSetupDlg>([&](TFTPSetupDlg* d) {
                TCloser closer{d};
                Retype(d->HostEdit, QStringLiteral("ftp.vbh.ru"));
                Retype(d->PortEdit, QStringLiteral("990"));
                Retype(d->UserNameEdit, QStringLiteral("фирма"));
                Retype(d->PasswordEdit, QStringLiteral("p@ss"));
                Retype(d->ftpDirEdit, QStringLiteral("/OUT/"));
                // Each click flips a box: upload goes from on to off and secure from off to on,
                // which gives ftpUpload=0 and ftpSecure=1 below.
                d->UploadFTPCheck->click();
                d->SecureCheck->click();
                d->OKBtn->click();
            });
            TFTPSetupDlg dialog;
            QVERIFY(dialog.EditFtp(setup));
            QVERIFY(setup.Store());
        }
        const QByteArray changed = FileBytes(file);
        QVERIFY(changed.contains("ftpHost=ftp.vbh.ru\r\n"));
        QVERIFY(changed.contains("ftpPort=990\r\n"));
        QVERIFY(changed.contains("ftpUserName=f4e8f0ece0\r\n"));   // "фирма" in Windows-1251
        QVERIFY(changed.contains("ftpPassword=70407373\r\n"));
        QVERIFY(changed.contains("ftpDir=/OUT/\r\n"));
        QVERIFY(changed.contains("ftpUpload=0\r\n"));
        QVERIFY(changed.contains("ftpSecure=1\r\n"));
        // The [Firm] section before [FTP] keeps its place and content.
        QVERIFY(changed.startsWith("[Firm]\r\nName=Okna\r\n[FTP]\r\n"));

        // Read back, the dialog shows what it wrote; Cancel changes nothing.
        TvxfSetup setup(file);
        OnModal<TFTPSetupDlg>([&](TFTPSetupDlg* d) {
            TCloser closer{d};
            QCOMPARE(d->HostEdit->text(), QStringLiteral("ftp.vbh.ru"));
            QCOMPARE(d->PortEdit->text(), QStringLiteral("990"));
            QCOMPARE(d->UserNameEdit->text(), QStringLiteral("фирма"));
            QCOMPARE(d->PasswordEdit->text(), QStringLiteral("p@ss"));
            QCOMPARE(d->ftpDirEdit->text(), QStringLiteral("/OUT/"));
            QVERIFY(!d->UploadFTPCheck->isChecked());
            QVERIFY(d->SecureCheck->isChecked());
            Retype(d->HostEdit, QStringLiteral("other"));
            d->CancelBtn->click();
        });
        TFTPSetupDlg dialog;
        // Cancel makes EditFtp return false and leaves the host in setup at its stored value
        // despite the text typed.
        QVERIFY(!dialog.EditFtp(setup));
        QCOMPARE(setup.ftpHost, QStringLiteral("ftp.vbh.ru"));
        QVERIFY(setup.Store());
        // Storing after the cancelled dialog leaves the file exactly as the second round wrote it.
        QCOMPARE(FileBytes(file), changed);
        setup.Loaded = false;
    }

    // The progress dialog shows the bytes sent, the program answers meanwhile, and Cancel
    // stops the transfer, whose failure comes back to the caller.
    void progressAndCancel()
    {
        // Atomic because the transfer function runs on the transfer's thread while the test reads
        // the value on the main thread.
        std::atomic<bool> stopped{false};
        QString bytesShown;
        int ticks = 0;
        // Counts timer events on the main thread during the upload; ticks above 5 show that the
        // event loop kept running.
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        ticker.start(10);
        OnModal<TUploadProgressDlg>([&](TUploadProgressDlg* d) {
            // The label only gets its "Передано" text after the first progress report, so the
            // handler waits for it.
            QVERIFY(WaitFor([&] { return d->BytesLab->text().startsWith(QStringLiteral("Передано")); }));
            bytesShown = d->BytesLab->text();
            QVERIFY(d->ProgressBar->value() > 0);
            d->CancelBtn->click();
            // After Cancel the button is disabled, so the request cannot be repeated.
            QVERIFY(!d->CancelBtn->isEnabled());
        });
        bool cancelled = false;
        try {
            RunUploadWithProgress(QStringLiteral("/tmp/Z00010001.xml"), [&](const TFtpProgress& progress) {
                // progress returns false once Cancel is pressed, which ends the loop. sent grows
                // by 1000 and is capped at 999000, so it never reaches the 1000000 total; reaching
                // the total would disable Cancel, as noCancelOnceEverythingIsSent shows.
                for (qint64 sent = 0; progress(sent, 1000000); sent = std::min<qint64>(sent + 1000, 999000))
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                stopped = true;
                // The exception thrown on the transfer's thread must come back out of
                // RunUploadWithProgress to the catch below.
                throw EFtpCancelled();
            });
        } catch (const EFtpCancelled&) {
            cancelled = true;
        }
        QVERIFY(cancelled);
        QVERIFY(stopped);
        // The total is shown with space-grouped digits.
        QVERIFY(bytesShown.endsWith(QStringLiteral(" из 1 000 000 байт")));
        QVERIFY(ticks > 5);
    }

    // The program's upload goes through the progress dialog, and a failure on the transfer's
    // thread comes back as the upload's message.
    void theUploadRunsUnderTheProgressDialog()
    {
        InstallDesktopExport();
        // Set again after InstallDesktopExport so that the test's recorder is the opener in place.
        SetExportFileOpener([this](const QString& fileName) { Opened << fileName; });
        int shown = 0;
        OnModal<TUploadProgressDlg>([&](TUploadProgressDlg*) { ++shown; });
        const QString file = Temp.path() + QStringLiteral("/Z00000001.xml");
        TTestInstallation::WriteFile(file, "<order/>");
        TFtpSettings account;
        // No host is set, so the upload fails with the message "Не задан сервер FTP" checked
        // below.
        account.Port = 21;
        // A failed upload makes UploadExportFile return false.
        QVERIFY(!UploadExportFile(file, account));
        // Clears the transfer runner so that later tests start without it.
        SetFtpTransferRunner({});
        QCOMPARE(Script.texts(),
                 QStringList({QStringLiteral("Неудачная попытка отправки файла на сервер. Не задан сервер FTP")}));
        QVERIFY(WaitFor([&] { return shown == 1; }));
    }

    // Once every byte is sent the transfer only finishes: Cancel is disabled.
    void noCancelOnceEverythingIsSent()
    {
        bool disabled = false;
        std::atomic<bool> release{false};
        OnModal<TUploadProgressDlg>([&](TUploadProgressDlg* d) {
            disabled = WaitFor([&] { return !d->CancelBtn->isEnabled(); });
            QCOMPARE(d->BytesLab->text(), QStringLiteral("Завершение передачи..."));
            release = true;
        });
        // Reporting 500 of 500 means everything is sent. The loop keeps reporting until the
        // handler has seen the finishing text and the disabled Cancel, so the transfer cannot end
        // before they are checked.
        RunUploadWithProgress(QStringLiteral("/tmp/Z00010001.xml"), [&](const TFtpProgress& progress) {
            while (!release) {
                progress(500, 500);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        QVERIFY(disabled);
    }
};

QTEST_MAIN(TestExportDlg)
#include "test_exportdlg.moc"
