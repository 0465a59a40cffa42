/*
 * Starts the whole application on an empty user store and answers its first-start dialog. One test
 * installs the demo into a chosen directory. The other registers existing directories as a
 * configuration, which is accepted only once the catalog directory holds VXFurniture.ini.
 * FreshComputer switches off the start-up windows that would need answers, and TakeDefault picks
 * the preselected configuration. Instance names carry the process id, so that separate test runs
 * do not find each other.
 */
#include "core/config/ConfigList.h"
#include "core/config/UserStore.h"
#include "core/config/vxfSetup.h"
#include "core/db/DM.h"
#include "core/db/Schema.h"
#include "desktop/main/FirstStartDlg.h"
#include "desktop/main/MainForm.h"
#include "desktop/main/ValtrixApp.h"
#include "GuiTestSupport.h"
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

using namespace vx;
using namespace vxtest;

namespace {

// No configuration at all; the start-up windows that would need answers are switched off.
void FreshComputer()
{
    // Opened with true so that the key is created in the empty store.
    TUserStore reg;
    reg.OpenKey(SetupRegistryKey, true);
    reg.WriteBool(QStringLiteral("AutoOpenReg"), false);
    reg.WriteBool(QStringLiteral("AutoLoadCurrency"), false);
}

TConfigChooser TakeDefault()
{
    // value() returns an empty string when Preselected is out of range, so the chooser never reads
    // outside the list.
    return [](const TConfigList& list) { return std::optional<QString>(list.Names.value(list.Preselected)); };
}

} // namespace

class TestFirstStart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theDemoInstallationIsMadeAndOpened()
    {
        // An installation with an empty list, so no configuration exists and the first-start
        // dialog is shown.
        TTestInstallation inst(QStringList{});
        FreshComputer();
        const QString demo = inst.Root + QStringLiteral("/Моя демо");
        bool offered = false;
        OnModal<TFirstStartDlg>([&](TFirstStartDlg* dlg) {
            // Checks that the demo choice is preselected and that the proposed directory ends in
            // valtrix-demo before the test replaces it.
            offered = dlg->DemoRadio->isChecked() && dlg->DemoDirEdit->text().endsWith(QStringLiteral("valtrix-demo"));
            dlg->DemoDirEdit->setText(demo);
            dlg->accept();
        });
        TValtrixApp app(TakeDefault());
        app.InstanceName = QStringLiteral("valtrix-test-first-%1").arg(QCoreApplication::applicationPid());
        QVERIFY(app.Start({QStringLiteral("/nopresentation")}));
        QVERIFY(offered);
        QCOMPARE(app.MainForm()->windowTitle(), QStringLiteral("Valtrix ФУРНИТУРА: [Демо]"));
        // The demo installation comes with order 1001 in its server directory.
        QVERIFY(QFileInfo(demo + QStringLiteral("/Server/Orders/1001.vfo370")).isFile());
        QVERIFY(DM().CatalogOpen());
        app.MainForm()->close();
        app.Finish();
    }

    void existingDirectoriesBecomeAConfigurationOnceTheyHoldAnInstallation()
    {
        TTestInstallation inst(QStringList{});
        FreshComputer();
        const QString base = inst.Root + QStringLiteral("/Склад");
        const QString catalog = base + QStringLiteral("/Каталог");
        // A catalog database alone; the settings file is missing at first, which the first accept
        // must refuse.
        CreateEmptyDatabase(Alias::Catalog, catalog);
        QDir().mkpath(base + QStringLiteral("/Сервер"));
        QDir().mkpath(base + QStringLiteral("/Отчеты"));

        TBoxSeen noSettings;
        bool stayedOpen = false;
        OnModal<TFirstStartDlg>([&](TFirstStartDlg* dlg) {
            dlg->DirsRadio->setChecked(true);
            dlg->ConfigNameEdit->setText(QStringLiteral("Склад"));
            dlg->CatalogDirEdit->setText(catalog);
            dlg->ServerDirEdit->setText(base + QStringLiteral("/Сервер"));
            dlg->ReportDirEdit->setText(base + QStringLiteral("/Отчеты"));
            // A catalog directory without the settings file is no installation.
            AnswerBox(&noSettings, QStringLiteral("OK"));
            dlg->accept();
            // Read after the refused accept: the dialog stays open.
            stayedOpen = dlg->isVisible();
            // With the settings file in place, the second accept succeeds.
            TTestInstallation::WriteFile(catalog + QStringLiteral("/VXFurniture.ini"), "[Defaults]\r\nDefFurnSysGroup=0\r\n");
            dlg->accept();
        });
        TValtrixApp app(TakeDefault());
        app.InstanceName = QStringLiteral("valtrix-test-dirs-%1").arg(QCoreApplication::applicationPid());
        QVERIFY(app.Start({QStringLiteral("/nopresentation")}));
        QCOMPARE(noSettings.Text, QStringLiteral("В каталоге базы данных нет файла настроек VXFurniture.ini!"));
        QVERIFY(stayedOpen);
        QCOMPARE(app.MainForm()->windowTitle(), QStringLiteral("Valtrix ФУРНИТУРА: [Склад]"));
        // fromNativeSeparators lets the comparison work whatever separators the stored path uses.
        QCOMPARE(QDir::fromNativeSeparators(RunPaths().ServerDir), base + QStringLiteral("/Сервер"));
        app.MainForm()->close();
        app.Finish();

        // The next start finds the configuration and offers nothing.
        TValtrixApp next(TakeDefault());
        next.InstanceName = app.InstanceName;
        // Showing the first-start dialog again aborts the test run.
        next.FirstStart = [] {
            qFatal("offered again");
            return false;
        };
        QVERIFY(next.Start({QStringLiteral("/nopresentation")}));
        next.MainForm()->close();
        next.Finish();
    }
};

QTEST_MAIN(TestFirstStart)
#include "test_firststart.moc"
