#include "desktop/main/ValtrixApp.h"
#include "core/config/vxfSetup.h"
#include "core/db/DM.h"
#include "core/foundation/Error.h"
#include "core/foundation/QtTranslations.h"
#include "desktop/export/ExportDlg.h"
#include "desktop/main/ConfigListDlg.h"
#include "desktop/main/FirstStartDlg.h"
#include "desktop/main/MainForm.h"
#include "desktop/main/SingleInstance.h"
#include "desktop/main/SplashForm.h"
#include <QApplication>

namespace vx {

TValtrixApp::TValtrixApp(TConfigChooser chooser) : InstanceName(TSingleInstance::DefaultName()), Chooser(std::move(chooser)) {}

bool TValtrixApp::HandOver(const QStringList& args) const
{
    const QStringList files = TSingleInstance::DocumentFiles(args);
    return !files.isEmpty() && TSingleInstance(InstanceName).HandOver(files);
}

TValtrixApp::~TValtrixApp()
{
    Finish();
}

bool TValtrixApp::Start(const QStringList& args)
{
    // Qt's own texts (standard buttons, file and print dialogs) speak Russian like the rest,
    // from the configuration chooser on.
    InstallQtTranslations();
    // Later starts hand their files over from now on, also while the configuration is being
    // chosen; they wait until the main window is there.
    FInstance = std::make_unique<TSingleInstance>(InstanceName);
    if (FInstance->Listen())
        QObject::connect(FInstance.get(), &TSingleInstance::FilesReceived, FInstance.get(), [this](const QStringList& received) {
            FPendingFiles << received;
            OpenPendingFiles();
        });
    FPendingFiles = TSingleInstance::DocumentFiles(args);
    ReadRunState(args);
    CleanLastTempDir();
    // A computer without any configuration is offered one before the chooser; declined, the
    // chooser reports the missing paths and the program ends.
    try {
        if (ListConfigurations().Names.isEmpty())
            (FirstStart ? FirstStart : std::function<bool()>(OfferFirstConfiguration))();
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
    }
    if (!SelectConfiguration(Chooser ? Chooser : TConfigChooser(ChooseConfigurationDialog)))
        return false;

    FSetup = std::make_unique<TvxfSetup>();
    if (!FSetup->Loaded) {
        ShowWarning(QStringLiteral("Не найден файл конфигурации! Переустановите программу или произведите "
                                   "настройку вручную!"));
        FSetup.reset();
        return false;
    }
    SetSetup(FSetup.get());
    Started = true;

    // A failure here is shown, and the program goes on with what was created.
    try {
        StartWindows();
    } catch (const std::exception& e) {
        FSplash.reset();
        ShowError(ExceptionText(e));
    }
    FSplash.reset();
    // Without a main window there is nothing to go on with.
    if (!FMain)
        return false;
    FMain->show();
    // The files of this start and of those handed over meanwhile open after the start-up
    // windows.
    FMain->AppendStartupRequest([this] {
        StartupDone = true;
        OpenPendingFiles();
    });
    FMain->QueueStartupRequests();
    return true;
}

void TValtrixApp::OpenPendingFiles()
{
    if (!FMain || !StartupDone || FPendingFiles.isEmpty())
        return;
    const QStringList files = FPendingFiles;
    FPendingFiles.clear();
    if (FMain->isMinimized())
        FMain->showNormal();
    FMain->raise();
    FMain->activateWindow();
    FMain->OpenDocuments(files);
}

void TValtrixApp::StartWindows()
{
    FSplash = std::make_unique<TSplashForm>();
    FSplash->show();
    auto progress = [this](int value) {
        FSplashProgress.append(value);
        FSplash->SetProgress(value);
    };
    progress(0);
    FSplash->SetText(QStringLiteral("Загрузка системы..."));
    progress(2);
    QCoreApplication::setApplicationName(MainFormCaption);

    FDM = std::make_unique<TDM>();
    SetDM(FDM.get());
    progress(20);

    InstallDesktopExport();
    FMain = std::make_unique<TMainForm>();
    progress(40);

    FMain->OpenWorkspace();
    progress(100);
    FSplash->hide();
    FSplash.reset();
}

int TValtrixApp::Exec()
{
    if (!FMain) {
        Finish();
        return 1;
    }
    QObject::connect(FMain.get(), &TMainForm::Closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    const int result = QApplication::exec();
    Finish();
    return result;
}

void TValtrixApp::Finish()
{
    if (Finished)
        return;
    Finished = true;
    FInstance.reset();
    FSplash.reset();
    // The main window closes the connections and leaves its state in the settings.
    FMain.reset();
    if (HasDM() && &DM() == FDM.get())
        SetDM(nullptr);
    FDM.reset();
    if (FSetup) {
        if (HasSetup() && &Setup() == FSetup.get())
            SetSetup(nullptr);
        FSetup.reset();
    }
    WriteRunState();
}

} // namespace vx
