#include "core/config/ConfigList.h"
#include "core/config/UserStore.h"
#include "core/config/vxfSetup.h"
#include "core/model/vxfOrder.h"
#include "core/model/vxfOrderSelection.h"
#include "desktop/common/MdiChild.h"
#include "desktop/main/MainForm.h"
#include "desktop/main/SingleInstance.h"
#include "desktop/main/ValtrixApp.h"
#include "GuiTestSupport.h"
#include <QCoreApplication>
#include <QThread>
#include <QtTest>
#include <atomic>

using namespace vx;
using namespace vxtest;

namespace {

// A later start handing files over, from a thread of its own: the running program answers
// from this thread's event loop.
class THandOver : public QThread {
public:
    THandOver(QString name, QStringList files) : Name(std::move(name)), Files(std::move(files)) {}
    std::atomic<bool> Taken{false};

protected:
    void run() override { Taken = TSingleInstance(Name).HandOver(Files); }

private:
    QString Name;
    QStringList Files;
};

// Hands the files over and runs the events until the hand-over has ended.
bool HandOverAndWait(const QString& name, const QStringList& files)
{
    THandOver client(name, files);
    client.start();
    QElapsedTimer clock;
    clock.start();
    while (!client.isFinished() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    client.wait();
    QCoreApplication::processEvents();
    return client.Taken;
}

QString UniqueName(const char* what)
{
    return QStringLiteral("valtrix-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(what));
}

// The files of the order windows of the main window.
QStringList OrderWindowFiles(TMainForm* main)
{
    QStringList files;
    for (QWidget* w : main->ChildWidgets())
        if (auto* child = dynamic_cast<TMdiChild*>(w); child && child->ChildKind() == TChildKind::Order)
            files << child->DocumentFileName();
    return files;
}

} // namespace

class TestInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onlyExistingFilesAreDocuments()
    {
        QTemporaryDir dir;
        const QString order = dir.filePath(QStringLiteral("1.vfo370"));
        TTestInstallation::WriteFile(order, "x");
        const QString before = QDir::currentPath();
        QDir::setCurrent(dir.path());
        const QStringList files = TSingleInstance::DocumentFiles(
            {QStringLiteral("/nopresentation"), QStringLiteral("1.vfo370"), QStringLiteral("absent.vfo370"), dir.path(), QString()});
        QDir::setCurrent(before);
        QCOMPARE(files, QStringList{QFileInfo(order).absoluteFilePath()});
    }

    void filesReachTheProgramThatListens()
    {
        const QString name = UniqueName("files");
        TSingleInstance running(name);
        QVERIFY(running.Listen());
        // A second program under the same name finds the first one answering.
        TSingleInstance second(name);
        QVERIFY(!second.Listen());

        QSignalSpy received(&running, &TSingleInstance::FilesReceived);
        const QStringList files{QStringLiteral("/дом/Заказы/1001.vfo370"), QStringLiteral("/tmp/с пробелом.vfs370")};
        QVERIFY(HandOverAndWait(name, files));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received[0][0].toStringList(), files);
    }

    void nobodyListeningTakesNothing()
    {
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!TSingleInstance(UniqueName("nobody")).HandOver({QStringLiteral("/tmp/1.vfo370")}));
        QVERIFY(clock.elapsed() < 3000);
    }

    void theNameFollowsTheStoreOfOptions()
    {
        qputenv("VALTRIX_REGISTRY", "/tmp/a/registry.ini");
        const QString a = TSingleInstance::DefaultName();
        qputenv("VALTRIX_REGISTRY", "/tmp/b/registry.ini");
        const QString b = TSingleInstance::DefaultName();
        qunsetenv("VALTRIX_REGISTRY");
        QVERIFY(a != b);
        QVERIFY(a.startsWith(QStringLiteral("valtrix-")));
    }

    // The program started with files opens them; a later start's files open in the same main
    // window, a selection file never as an order.
    void filesOfTheStartAndOfLaterStartsOpenInTheRunningProgram()
    {
        TTestInstallation inst;
        {
            TUserStore reg;
            reg.OpenKey(SetupRegistryKey, true);
            reg.WriteBool(QStringLiteral("AutoOpenReg"), false);
            reg.WriteBool(QStringLiteral("AutoLoadCurrency"), false);
        }
        const QString orders = inst.ConfigDir(QStringLiteral("Тест")) + QStringLiteral("/server/Orders");
        QDir().mkpath(orders);
        auto writeOrder = [&](const QString& no) {
            TvxfOrder order;
            order.OrderNo = no;
            const QString file = orders + QLatin1Char('/') + no + QStringLiteral(".vfo370");
            return order.SaveToFile(file) ? file : QString();
        };
        const QString first = writeOrder(QStringLiteral("1"));
        const QString second = writeOrder(QStringLiteral("2"));
        const QString selection = orders + QStringLiteral("/s.vfs370");
        TvxfOrderSelection sel;
        sel.SelectionNo = QStringLiteral("7");
        QVERIFY(sel.SaveToFile(selection));

        const QString third = writeOrder(QStringLiteral("3"));
        const QString name = UniqueName("app");
        // A start while the configuration is being chosen hands its file over as well.
        bool handedOverWhileChoosing = false;
        TValtrixApp app([&](const TConfigList& list) {
            handedOverWhileChoosing = HandOverAndWait(name, {second});
            return std::optional<QString>(list.Names.first());
        });
        app.InstanceName = name;
        QVERIFY(app.Start({QStringLiteral("/nopresentation"), first}));
        QVERIFY(handedOverWhileChoosing);
        QTRY_COMPARE(OrderWindowFiles(app.MainForm()), (QStringList{first, second}));

        app.MainForm()->showMinimized();
        QVERIFY(HandOverAndWait(name, {selection, third}));
        QTRY_COMPARE(OrderWindowFiles(app.MainForm()), (QStringList{first, second, third}));
        QVERIFY(!app.MainForm()->isMinimized());

        // A later start without files starts on its own.
        TValtrixApp later;
        later.InstanceName = app.InstanceName;
        QVERIFY(!later.HandOver({QStringLiteral("/nopresentation")}));
        app.MainForm()->close();
        app.Finish();
        // Once the program has ended, a start with files runs on its own.
        QVERIFY(!later.HandOver({first}));
    }
};

QTEST_MAIN(TestInstance)
#include "test_instance.moc"
