/*
 * Runs the application's start-up and shut-down against throw-away installations.
 * TTestInstallation provides configuration directories and TUserStore presets and reads back
 * registry values. Start is driven either through the configuration chooser, answered by an
 * OnModal handler, or through a selector lambda that returns the first configuration name. Tests
 * check what Start leaves in place: main window, data module, formats and temporary directory.
 * They also check what Finish writes back, and that failing starts return false with no main
 * window. One test builds the main window by hand to observe the order of its queued start-up
 * requests.
 */
#include "core/config/ConfigList.h"
#include "core/config/vxfSetup.h"
#include "core/db/DM.h"
#include "core/foundation/Formats.h"
#include "desktop/main/ConfigListDlg.h"
#include "desktop/main/FirstStartDlg.h"
#include "desktop/main/MainForm.h"
#include "desktop/main/PresentVeruradeDlg.h"
#include "desktop/main/ValtrixApp.h"
#include "GuiTestSupport.h"
#include <QListWidget>
#include <QMdiArea>
#include <QMenuBar>
#include <QtTest>
#include <functional>

using namespace vx;
using namespace vxtest;

namespace {

// A main window whose exchange-rate dialog the test answers.
class TCurrencyShell : public TMainForm {
public:
    // Answers the exchange-rate dialog with the caption it was given. It must be set before the
    // window asks, since an empty std::function throws when called.
    std::function<bool(const QString& caption)> Currency;

protected:
    // Routes the dialog to the test's function, whose result stands as the dialog's result.
    bool ExecuteCurrencyDialog(const QString& caption) override { return Currency(caption); }
};

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The whole road: chooser with the preselected configuration, settings, data module, main
    // window with the configuration in its caption, and at the end the settings and the run
    // state stored.
    void startsAndEndsOnATestConfiguration()
    {
        // Two configurations, so the chooser has a real choice and the preselection from the
        // registry can be seen.
        TTestInstallation inst({QStringLiteral("Альфа"), QStringLiteral("Бета")});
        {
            // The block ends the store's lifetime before Start reads the same keys.
            TUserStore reg;
            reg.OpenKey(ConfigRootKey, true);
            reg.WriteString(DefaultConfigValue, QStringLiteral("Бета"));
            reg.OpenKey(SetupRegistryKey, true);
            // A stored window state, read back as 0 at the end after the window was shown normal.
            reg.WriteInteger(QStringLiteral("TechnologMainWinState"), 2);
            reg.WriteBool(QStringLiteral("AutoOpenReg"), false);
        }
        QStringList offered;
        QString preselected;
        QString qtCancel;
        // Reads the offered names, the current item and Qt's translation of "Cancel" while the
        // chooser is open. Checking the translation there shows the Qt translator is installed by
        // that point.
        OnModal<TConfigListDlg>([&](TConfigListDlg* dlg) {
            for (int i = 0; i < dlg->ConfigList->count(); ++i)
                offered.append(dlg->ConfigList->item(i)->text());
            preselected = dlg->ConfigList->currentItem()->text();
            qtCancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
            dlg->accept();
        });
        TValtrixApp app;
        QVERIFY(app.Start({QStringLiteral("/nopresentation")}));
        QCOMPARE(offered, QStringList({QStringLiteral("Альфа"), QStringLiteral("Бета")}));
        QCOMPARE(preselected, QStringLiteral("Бета"));
        // Qt's own texts are Russian from the configuration chooser on.
        QCOMPARE(qtCancel, QStringLiteral("Отмена"));

        TMainForm* main = app.MainForm();
        QVERIFY(main && main->isVisible());
        QCOMPARE(main->windowTitle(), QStringLiteral("Valtrix ФУРНИТУРА: [Бета]"));
        QVERIFY(main->isMaximized());
        // The splash progress must pass exactly through these steps in this order.
        QCOMPARE(app.SplashProgress(), QList<int>({0, 2, 20, 40, 100}));
        // On failure the message lists the tables that failed to open.
        QVERIFY2(DM().CatalogOpen(), qPrintable(DM().FailedTables().join(QLatin1Char(' '))));
        QVERIFY(DM().DB_Registry.Connected());
        QVERIFY(DM().DB_Report.Connected());
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Valtrix ФУРНИТУРА"));
        QCOMPARE(FormatSettings().DecimalSeparator, QLatin1Char(','));
        QCOMPARE(FormatMoney(TMoney::FromDouble(-1234.5)), QStringLiteral("-1 234,50  "));
        QCOMPARE(main->CurrencyItem->text(),
                 QStringLiteral("Курсы валют на ") + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        // Kept to compare with the last-temp-dir value Finish stores, which the next start uses to
        // delete this directory.
        const QString tempDir = RunPaths().TempDir;
        QVERIFY(QFileInfo(tempDir).isDir());

        // The user changes an option, a window state and a default of new orders; these reach
        // the registry and the settings file at the end, and nothing else is written.
        Setup().AutoReg = false;
        Setup().DefHandle = QStringLiteral("H9");
        // Shown normal before closing, so the stored window state is that of a normal window.
        main->showNormal();
        main->close();
        QVERIFY(!main->isVisible());
        // Finish tears down the data module and the setup, and writes the changed settings.
        app.Finish();
        QVERIFY(!HasDM());
        QVERIFY(!HasSetup());
        TUserStore reg;
        QVERIFY(reg.OpenKey(ConfigRootKey, false));
        QCOMPARE(reg.ReadString(LastTempDirValue), tempDir);
        QVERIFY(reg.OpenKey(SetupRegistryKey, false));
        QCOMPARE(reg.ReadInteger(QStringLiteral("TechnologMainWinState"), -1), 0);
        QCOMPARE(reg.ReadBool(QStringLiteral("AutoReg"), true), false);
        // Options the user never touched are not written to the registry.
        QVERIFY(!reg.ValueExists(QStringLiteral("TechnologDesignFormW")));
        QVERIFY(!reg.ValueExists(QStringLiteral("AlertIfNotFull")));
        QFile ini(inst.ConfigDir(QStringLiteral("Бета")) + QStringLiteral("/catalog/VXFurniture.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // The settings file holds only the defaults section, with CRLF line ends, in these exact
        // bytes.
        QCOMPARE(ini.readAll(), QByteArray("[Defaults]\r\nDefFurnSysGroup=0\r\nDefHandle=H9\r\n"));
    }

    // A run in which the user changes no setting leaves the settings file untouched and writes
    // none of the user's options (only the run state).
    void aRunThatChangesNothingStoresNoSettings()
    {
        const QByteArray settings("[Firm]\r\nName=Okna\r\n[FTP]\r\nftpUserName=valtrix\r\nftpPassword=secret\r\n");
        // The installation starts with this settings file content, so any rewrite would show in
        // the bytes or the modification time.
        TTestInstallation inst({QStringLiteral("Тест")}, true, settings);
        {
            TUserStore reg;
            reg.OpenKey(SetupRegistryKey, true);
            reg.WriteBool(QStringLiteral("AutoOpenReg"), false);
            reg.WriteBool(QStringLiteral("AutoLoadCurrency"), false);
        }
        const QString file = inst.ConfigDir(QStringLiteral("Тест")) + QStringLiteral("/catalog/VXFurniture.ini");
        const QDateTime modified = QFileInfo(file).lastModified();
        // The selector returns the first configuration name, so no chooser appears.
        TValtrixApp app([](const TConfigList& list) { return std::optional<QString>(list.Names.first()); });
        QVERIFY(app.Start({QStringLiteral("/nopresentation")}));
        // The loaded setup carries a value from the preset file, showing the file was read.
        QCOMPARE(Setup().ftpPassword, QStringLiteral("secret"));
        app.MainForm()->close();
        app.Finish();
        QFile ini(file);
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // Same bytes and same modification time: the file was not rewritten.
        QCOMPARE(ini.readAll(), settings);
        QCOMPARE(QFileInfo(file).lastModified(), modified);
        TUserStore reg;
        QVERIFY(reg.OpenKey(SetupRegistryKey, false));
        QCOMPARE(reg.GetValueNames(), QStringList({QStringLiteral("AutoLoadCurrency"), QStringLiteral("AutoOpenReg")}));
    }

    // The next start deletes the last run's temporary directory.
    void nextStartCleansTheLastTemporaryDirectory()
    {
        TTestInstallation inst;
        QString firstTemp;
        {
            TValtrixApp app([](const TConfigList& list) { return std::optional<QString>(list.Names.first()); });
            QVERIFY(app.Start({QStringLiteral("/nopresentation")}));
            firstTemp = RunPaths().TempDir;
        }
        QVERIFY(QFileInfo(firstTemp).isDir());
        TValtrixApp app([](const TConfigList& list) { return std::optional<QString>(list.Names.first()); });
        QVERIFY(app.Start({QStringLiteral("/nopresentation")}));
        // The second start removes the first run's directory and uses a different one.
        QVERIFY(!QFileInfo::exists(firstTemp));
        QVERIFY(RunPaths().TempDir != firstTemp);
    }

    void missingSettingsFileEndsWithTheWarning()
    {
        // false: the configuration exists but has no settings file.
        TTestInstallation inst({QStringLiteral("Тест")}, false);
        TBoxSeen seen;
        // Answers the warning box with OK and records its icon and text.
        AnswerBox(&seen, QStringLiteral("OK"));
        TValtrixApp app([](const TConfigList& list) { return std::optional<QString>(list.Names.first()); });
        QVERIFY(!app.Start({}));
        QCOMPARE(seen.Icon, QMessageBox::Warning);
        QCOMPARE(seen.Text, QStringLiteral("Не найден файл конфигурации! Переустановите программу или произведите "
                                           "настройку вручную!"));
        QVERIFY(!app.MainForm());
        QVERIFY(!HasSetup());
    }

    void cancelInTheChooserEndsSilently()
    {
        TTestInstallation inst;
        bool boxShown = false;
        OnModal<QMessageBox>([&](QMessageBox* box) {
            boxShown = true;
            box->reject();
        }, 300);
        // Rejecting the chooser must end Start quietly. The wait afterwards gives a late message
        // box time to show up.
        OnModal<TConfigListDlg>([](TConfigListDlg* dlg) { dlg->reject(); });
        TValtrixApp app;
        QVERIFY(!app.Start({}));
        QTest::qWait(350);
        QVERIFY(!boxShown);
        QVERIFY(!app.MainForm());
    }

    // ...once the first start's offer was declined.
    void noConfigurationAtAllIsReported()
    {
        // No configurations at all, which leads into the first-start dialog.
        TTestInstallation inst(QStringList{});
        TBoxSeen seen;
        // The box answer is armed inside the handler, so the critical box that follows the
        // declined offer is answered.
        OnModal<TFirstStartDlg>([&](TFirstStartDlg* dlg) {
            AnswerBox(&seen, QStringLiteral("OK"));
            dlg->reject();
        });
        TValtrixApp app;
        QVERIFY(!app.Start({}));
        QCOMPARE(seen.Icon, QMessageBox::Critical);
        QCOMPARE(seen.Text, QStringLiteral("В системе не установлены пути доступа к базам данных!\n"
                                           "Инсталлируйте заново программу!"));
    }

    // The start-up requests run after start-up in their order: the registry window, the
    // presentation, the exchange-rate dialog (only while today is later than the last update).
    void startupRequestsRunInOrderAfterStartup()
    {
        TTestInstallation inst;
        QStringList log;
        auto logPresentation = [&] {
            OnModal<TPresentVeruradeDlg>([&](TPresentVeruradeDlg* dlg) {
                log.append(QStringLiteral("presentation"));
                dlg->accept();
            });
        };
        // The main window's own requests, with an exchange-rate dialog the test answers.
        auto runMainWindow = [&](const QStringList& args) {
            ReadRunState(args);
            QVERIFY(OpenConfiguration(QStringLiteral("Тест"), QString()));
            TvxfSetup settings;
            QVERIFY(settings.Loaded);
            SetSetup(&settings);
            TDM dm;
            SetDM(&dm);
            {
                TCurrencyShell main;
                main.Currency = [&](const QString& caption) {
                    log.append(QStringLiteral("currency: ") + caption);
                    return true;
                };
                main.OpenWorkspace();
                main.QueueStartupRequests();
                QVERIFY(log.isEmpty());   // nothing before the event loop runs
                // With an argument only a short wait follows, and the log must stay empty.
                if (!args.isEmpty()) {
                    QTest::qWait(100);
                } else {
                    // Without arguments the presentation comes first, then the exchange-rate
                    // dialog captioned with the currency menu item's text.
                    QVERIFY(WaitFor([&] { return log.size() == 2; }));
                    QCOMPARE(log[0], QStringLiteral("presentation"));
                    QCOMPARE(log[1], QStringLiteral("currency: ") + main.CurrencyItem->text());
                }
            }
            SetDM(nullptr);
            SetSetup(nullptr);
            settings.Loaded = false;   // nothing to store from a test
        };
        logPresentation();
        runMainWindow({});
        // Answering the exchange-rate dialog stores today as the last update in the server
        // directory.
        QCOMPARE(ReadLastCurrencyUpdate(RunPaths().ServerDir), QDate::currentDate());
        // Confirmed today: the next start asks no more; "/nopresentation" keeps the window away.
        log.clear();
        // This spelling of the switch, with a prefix and in capitals, must also be recognised.
        // Since today is no later than the stored date, no exchange-rate dialog comes either.
        runMainWindow({QStringLiteral("-x/NOPRESENTATION")});
        QVERIFY(log.isEmpty());

        // The program itself shows the presentation once its event loop runs.
        logPresentation();
        TValtrixApp app([](const TConfigList& list) { return std::optional<QString>(list.Names.first()); });
        QVERIFY(app.Start({}));
        // Start returns before the presentation. WaitFor lets the event loop run until it appears.
        QVERIFY(log.isEmpty());
        QVERIFY(WaitFor([&] { return log.size() == 1; }));
        QCOMPARE(log[0], QStringLiteral("presentation"));
    }

    void developerSwitchShowsTheDeveloperItems()
    {
        TTestInstallation inst;
        // One run without the switch and one with it. The three developer menu items are visible
        // only in the second.
        for (bool developer : {false, true}) {
            TValtrixApp app([](const TConfigList& list) { return std::optional<QString>(list.Names.first()); });
            QStringList args{QStringLiteral("/nopresentation")};
            if (developer)
                args.append(QStringLiteral("/developer"));
            QVERIFY(app.Start(args));
            TMainForm* main = app.MainForm();
            QCOMPARE(main->ReportDesignItem->isVisible(), developer);
            QCOMPARE(main->CatalogItem->isVisible(), developer);
            QCOMPARE(main->FTPItem->isVisible(), developer);
        }
    }

    // A catalog directory without tables: every table reports its failure, and the program
    // still comes up.
    void aCatalogThatCannotOpenStillStarts()
    {
        TTestInstallation inst;
        const QString catalog = inst.ConfigDir(QStringLiteral("Тест")) + QStringLiteral("/catalog");
        // Without the catalog database the catalog tables cannot open.
        QFile::remove(catalog + QStringLiteral("/ZNDB_Catalog.sqlite"));
        int errors = 0;
        TAwaitedModals boxes([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; });
        // Every 5 ms, accepts any message box that is the active modal widget and counts it, so
        // Start is never blocked by an error box.
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++errors;
                box->accept();
            }
        });
        timer->start(5);
        TValtrixApp app([](const TConfigList& list) { return std::optional<QString>(list.Names.first()); });
        QVERIFY(app.Start({QStringLiteral("/nopresentation")}));
        timer->stop();
        QVERIFY(errors >= 1);
        QVERIFY(app.MainForm()->isVisible());
        // The main window comes up even though the catalog stays closed.
        QVERIFY(!DM().CatalogOpen());
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
