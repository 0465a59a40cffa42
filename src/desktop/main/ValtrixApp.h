#pragma once
#include "core/config/ConfigList.h"
#include "desktop/common/DialogInteraction.h"
#include <QStringList>
#include <functional>
#include <memory>

namespace vx {

class TDM;
class TMainForm;
class TSingleInstance;
class TSplashForm;
class TvxfSetup;

// The desktop program's life: start-up in its fixed order, the event loop, and the orderly end
// (main window, data module, settings stored, run state written).
class TValtrixApp {
public:
    // The chooser of the configuration; by default the dialog.
    explicit TValtrixApp(TConfigChooser chooser = {});
    ~TValtrixApp();
    TValtrixApp(const TValtrixApp&) = delete;
    TValtrixApp& operator=(const TValtrixApp&) = delete;

    // Start-up with the command-line arguments (without the program name). False when the
    // program has to end at once: no configuration, no settings file, no main window.
    bool Start(const QStringList& args);
    // A start with files while the program runs already: the running one takes them (and
    // this one ends). False when there are no files or nobody took them.
    bool HandOver(const QStringList& args) const;
    // Shows the main window and runs the event loop until it closes, then ends.
    int Exec();
    // Frees the main window, the data module and the settings (which stores them) and writes
    // the run state. Runs once; the destructor runs it when nobody did.
    void Finish();

    TMainForm* MainForm() const { return FMain.get(); }
    TvxfSetup* Settings() const { return FSetup.get(); }
    TDM* DataModule() const { return FDM.get(); }
    // Progress values the splash window showed, in order (for the start-up's own checks).
    const QList<int>& SplashProgress() const { return FSplashProgress; }
    // The name under which a running program takes later starts' files.
    QString InstanceName;
    // Offered when there is no configuration at all; true when it made one.
    std::function<bool()> FirstStart;

private:
    void StartWindows();
    void OpenPendingFiles();

    TDialogInteraction FUI;
    TScopedUI FScopedUI{&FUI};
    TConfigChooser Chooser;
    std::unique_ptr<TvxfSetup> FSetup;
    std::unique_ptr<TDM> FDM;
    std::unique_ptr<TMainForm> FMain;
    std::unique_ptr<TSplashForm> FSplash;
    QList<int> FSplashProgress;
    std::unique_ptr<TSingleInstance> FInstance;
    QStringList FPendingFiles;   // to open once the start-up windows have run
    bool StartupDone = false;
    bool Started = false;
    bool Finished = false;
};

} // namespace vx
