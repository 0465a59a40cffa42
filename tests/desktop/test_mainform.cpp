/*
 * Tests the main window with fake children. TFakeChild reports commands, names and load or save
 * results set by the test, and appends everything it is asked to do to the test's Log. The test
 * then compares Log and the state of the menu items, tool bars and menus. TFakeShell makes
 * NewChildWindow return the test's fakes whenever Windows is set. init builds a test installation,
 * opens the configuration "Тест" and installs its settings as Setup(). cleanup releases the
 * objects in reverse order and clears Loaded first.
 */
#include "core/config/vxfSetup.h"
#include "core/foundation/CommonTools.h"
#include "desktop/export/FTPSetupDlg.h"
#include "desktop/main/AboutDlg.h"
#include "desktop/main/MainForm.h"
#include "desktop/main/OptionsDlg.h"
#include "GuiTestSupport.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <cstring>
#include <functional>
#include <optional>

using namespace vx;
using namespace vxtest;

namespace {

// A child window that records what the main window asks of it.
class TFakeChild : public QWidget, public TMdiChild {
public:
    // log points at the test's Log, which outlives every child.
    TFakeChild(TChildKind kind, QStringList* log, const QString& name) : Kind(kind), Log(log), Name(name)
    {
        setWindowTitle(name);
        resize(300, 200);
    }

    TChildKind ChildKind() const override { return Kind; }
    QList<QMenu*> ChildMenus() override { return Menus; }
    // When Commands is unset, an order or selection child enables Save only while Modified and
    // always enables Save As, Print and the position commands. A registry child enables the
    // registry commands and the navigator.
    TChildCommands ChildCommands() override
    {
        if (Commands)
            return *Commands;
        TChildCommands commands;
        if (Kind != TChildKind::Registry) {
            commands.Save = Modified;
            commands.SaveAs = true;
            commands.Print = true;
            commands.Properties = commands.NewPosition = commands.EditPosition = commands.DeletePosition = true;
        } else {
            commands.Registry = commands.OpenRegOrder = commands.DeleteRegOrders = commands.MoveToArchive = true;
            commands.Navigator = true;
        }
        return commands;
    }
    void ExecuteCommand(TChildCommand command) override
    {
        Log->append(QStringLiteral("%1: command %2").arg(Name).arg(int(command)));
    }
    // A child without a file name counts as new, which sends a save through the save dialog.
    bool IsNewDocument() const override { return FileName.isEmpty(); }
    QString DocumentFileName() const override { return FileName; }
    QString DefaultFileName() const override { return QStringLiteral("Заказ 17.vfo370"); }
    bool LoadDocument(const QString& file) override
    {
        Log->append(Name + QStringLiteral(": load ") + QFileInfo(file).fileName());
        // The name is recorded even when LoadResult is false.
        FileName = file;
        return LoadResult;
    }
    bool SaveDocument(const QString& file) override
    {
        Log->append(Name + QStringLiteral(": save ") + QFileInfo(file).fileName());
        FileName = file;
        Modified = false;
        return true;
    }

    TChildKind Kind;
    QStringList* Log;
    QString Name;
    QString FileName;
    bool Modified = false;
    // When set, closeEvent ignores the close, which stops the main window's close sequence.
    bool Refuse = false;
    bool LoadResult = true;
    QList<QMenu*> Menus;
    std::optional<TChildCommands> Commands;   // reported as they are, when set

protected:
    void closeEvent(QCloseEvent* event) override
    {
        Log->append(Name + (Refuse ? QStringLiteral(": refuses") : QStringLiteral(": closes")));
        if (Refuse)
            event->ignore();
        else
            event->accept();
    }
};

// The main window opening the test's children: Windows gives the child of a kind.
class TFakeShell : public TMainForm {
public:
    // Unset, NewChildWindow falls back to the real windows of TMainForm.
    std::function<QWidget*(TChildKind kind)> Windows;

protected:
    QWidget* NewChildWindow(TChildKind kind, TMdiChild* source) override
    {
        return Windows ? Windows(kind) : TMainForm::NewChildWindow(kind, source);
    }
};

} // namespace

class TestMainForm : public QObject {
    Q_OBJECT

    std::unique_ptr<TTestInstallation> Inst;
    std::unique_ptr<TvxfSetup> Settings;
    std::unique_ptr<TFakeShell> Main;
    QStringList Log;

    TFakeChild* AddFake(TChildKind kind, const QString& name)
    {
        auto* child = new TFakeChild(kind, &Log, name);
        Main->AddChild(child);
        return child;
    }

    // AddChild wraps each child in a QMdiSubWindow, which is its parent.
    QMdiSubWindow* WindowOf(QWidget* child) { return qobject_cast<QMdiSubWindow*>(child->parentWidget()); }

    void Activate(QWidget* child)
    {
        Main->MDIArea->setActiveSubWindow(WindowOf(child));
        // Lets the activation signals reach the main window before the test reads its items.
        QApplication::processEvents();
    }

    // Types the names into the dialog's file name field and presses its button; a dialog that
    // stays open (a name it refused) is cancelled, so that the test fails instead of waiting.
    static void ChooseFiles(QFileDialog* dialog, const QString& names)
    {
        // The line edit with this object name belongs to the widget-based QFileDialog; findChild
        // would return null otherwise.
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(names);
        QMetaObject::invokeMethod(dialog, "accept");
        if (dialog->isVisible())
            dialog->reject();
    }

    QStringList TopMenus() const
    {
        QStringList titles;
        for (QAction* a : Main->menuBar()->actions())
            titles.append(a->text());
        return titles;
    }

private Q_SLOTS:
    void init()
    {
        Inst = std::make_unique<TTestInstallation>();
        // Opening the configuration fills RunPaths, which the save and open tests use for their
        // directories.
        QVERIFY(OpenConfiguration(QStringLiteral("Тест"), QString()));
        Settings = std::make_unique<TvxfSetup>();
        QVERIFY(Settings->Loaded);
        // Makes these settings what Setup() returns for the main window and the dialogs; cleanup
        // sets it back to null.
        SetSetup(Settings.get());
        Main = std::make_unique<TFakeShell>();
        Main->show();
        QVERIFY(QTest::qWaitForWindowExposed(Main.get()));
        Log.clear();
    }

    void cleanup()
    {
        Main.reset();
        SetSetup(nullptr);
        Settings->Loaded = false;   // nothing to store from a test
        Settings.reset();
        Inst.reset();
    }

    void layoutOfTheWindow()
    {
        QCOMPARE(TopMenus(), QStringList({QStringLiteral("&Файл"), QStringLiteral("&Установки"),
                                          QStringLiteral("&Окно"), QStringLiteral("&Помощь")}));
        QCOMPARE(Main->windowTitle(), QStringLiteral("Valtrix ФУРНИТУРА: [Тест]"));
        QCOMPARE(Main->pos(), QPoint(0, 0));
        QVERIFY(Main->MainToolBar->isVisible());
        for (const QString& name : {QStringLiteral("StatusPanel0"), QStringLiteral("StatusPanel1"),
                                    QStringLiteral("StatusPanel2"), QStringLiteral("StatusPanel3")})
            QVERIFY(Main->findChild<QLabel*>(name));
        // The panels are found by object name, StatusPanel0 to StatusPanel3; the first two have
        // fixed minimum widths.
        QCOMPARE(Main->StatusPanel(0)->minimumWidth(), 290);
        QCOMPARE(Main->StatusPanel(1)->minimumWidth(), 135);
        // The window does not shrink below 640 x 480.
        Main->resize(300, 200);
        QApplication::processEvents();
        QVERIFY(Main->width() >= 640 && Main->height() >= 480);
        // A hint goes to the first panel.
        QStatusTipEvent tip(QStringLiteral("Подсказка"));
        QApplication::sendEvent(Main.get(), &tip);
        QCOMPARE(Main->StatusPanel(0)->text(), QStringLiteral("Подсказка"));
    }

    void commandsWithoutChildren()
    {
        QVERIFY(!Main->CloseItem->isEnabled());
        QVERIFY(!Main->CloseAllItem->isEnabled());
        QVERIFY(!Main->SaveItem->isEnabled());
        QVERIFY(!Main->SaveAsItem->isEnabled());
        QVERIFY(!Main->SaveAllItem->isEnabled());
        QVERIFY(!Main->SaveBut->isEnabled());
        QVERIFY(!Main->PrintBut->isEnabled());
        QVERIFY(!Main->OrderToolBar->isVisible());
        QVERIFY(!Main->RegistryToolBar->isVisible());
        // Commands whose windows this build does not have: present and disabled.
        for (QAction* a : {Main->FTPItem, Main->ReportDesignItem})
            QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
        // The registry window opens from the menu and the tool bar.
        QVERIFY(Main->OrderListItem->isEnabled());
        QVERIFY(Main->OrderListBut->isEnabled());
        // The reference dialogs open without a child; the catalog browser only in developer mode
        // (test_refdata).
        for (QAction* a : {Main->CurrencyItem, Main->FirmNameItem, Main->PriceGrpItem})
            QVERIFY2(a->isEnabled(), qPrintable(a->text()));
        // CatalogItem and ReportDesignItem are hidden outside developer mode; ftpItemOpensTheSetup
        // turns that mode on.
        QVERIFY(!Main->CatalogItem->isVisible());
        QVERIFY(!Main->ReportDesignItem->isVisible());
        // The order window opens by "New" and "Open"; the tool buttons follow the menu items.
        QVERIFY(Main->NewOrderItem->isEnabled());
        QVERIFY(Main->NewOrderSelectionItem->isEnabled());
        QVERIFY(Main->NewItem->isEnabled());
        QVERIFY(Main->NewBut->isEnabled());
        QVERIFY(Main->OpenItem->isEnabled());
        QVERIFY(Main->OpenBut->isEnabled());
    }

    // Each command a child reports enables the main window's items for it and no other; a
    // command without a window stays disabled whatever the child reports.
    void childCommandsSetTheMainWindowsItems()
    {
        TFakeChild* child = AddFake(TChildKind::Order, QStringLiteral("child"));
        // Each case names one flag of TChildCommands through a pointer to member, along with the
        // actions it alone must enable.
        const struct {
            bool TChildCommands::*Flag;
            QList<QAction*> Enabled;
        } cases[] = {
            {&TChildCommands::Save, {Main->SaveItem, Main->SaveAllItem, Main->SaveBut}},
            {&TChildCommands::SaveAs, {Main->SaveAsItem}},
            {&TChildCommands::Print, {Main->PrintBut}},
            {&TChildCommands::Properties, {Main->OrderPropBut}},
            {&TChildCommands::NewPosition, {Main->NewPosBut}},
            {&TChildCommands::EditPosition, {Main->EditPosBut}},
            {&TChildCommands::DeletePosition, {Main->DeletePosBut}},
            {&TChildCommands::Registry, {Main->RegistrateOrderBut}},
            {&TChildCommands::OpenRegOrder, {Main->OpenRegOrderBut}},
            {&TChildCommands::DeleteRegOrders, {Main->DeleteRegOrderBut}},
            {&TChildCommands::MoveToArchive, {Main->MoveToArchiveBut}},
            {&TChildCommands::Navigator, Main->NavigatorActions},
        };
        QList<QAction*> items{Main->SaveItem, Main->SaveAllItem, Main->SaveBut, Main->SaveAsItem, Main->PrintBut,
                              Main->OrderPropBut, Main->NewPosBut, Main->EditPosBut, Main->DeletePosBut,
                              Main->RegistrateOrderBut, Main->OpenRegOrderBut, Main->DeleteRegOrderBut,
                              Main->MoveToArchiveBut};
        items += Main->NavigatorActions;
        // The navigator contributes eight actions, all tied to the Navigator flag.
        QCOMPARE(Main->NavigatorActions.size(), 8);
        for (const auto& c : cases) {
            // Every flag is reset to false before one is set, so each case tests a single command
            // on its own.
            child->Commands = TChildCommands();
            (*child->Commands).*(c.Flag) = true;
            Main->UpdateMenuItems();
            for (QAction* a : items)
                QVERIFY2(a->isEnabled() == c.Enabled.contains(a), qPrintable(a->toolTip()));
        }
    }

    // The active child decides its commands, brings its tool bar and merges its menus.
    void commandsFollowTheActiveChild()
    {
        // The menu is owned by the main window, so it outlives the child that reports it.
        auto* orderMenu = new QMenu(QStringLiteral("&Заказ"), Main.get());
        TFakeChild* saved = AddFake(TChildKind::Order, QStringLiteral("saved"));
        saved->FileName = QStringLiteral("/x/1.vfo370");
        saved->Menus = {orderMenu};
        TFakeChild* modified = AddFake(TChildKind::Order, QStringLiteral("modified"));
        modified->Modified = true;
        TFakeChild* registry = AddFake(TChildKind::Registry, QStringLiteral("registry"));

        // saved has a file and is not modified: Save stays off while Save As and Print are on.
        Activate(saved);
        QVERIFY(Main->CloseItem->isEnabled());
        QVERIFY(Main->CloseAllItem->isEnabled());
        QVERIFY(!Main->SaveItem->isEnabled());
        QVERIFY(!Main->SaveBut->isEnabled());
        QVERIFY(Main->SaveAsItem->isEnabled());
        QVERIFY(Main->PrintBut->isEnabled());
        QVERIFY(Main->OrderToolBar->isVisible());
        QVERIFY(!Main->RegistryToolBar->isVisible());
        // The active child's menu is merged right after "Файл".
        QCOMPARE(TopMenus(), QStringList({QStringLiteral("&Файл"), QStringLiteral("&Заказ"), QStringLiteral("&Установки"),
                                          QStringLiteral("&Окно"), QStringLiteral("&Помощь")}));

        Activate(modified);
        QVERIFY(Main->SaveItem->isEnabled());
        QVERIFY(Main->SaveBut->isEnabled());
        QVERIFY(Main->SaveAllItem->isEnabled());
        // modified reports no menus, so the merged menu of saved is gone again.
        QCOMPARE(TopMenus().size(), 4);

        Activate(registry);
        QVERIFY(!Main->SaveItem->isEnabled());
        QVERIFY(!Main->PrintBut->isEnabled());
        QVERIFY(Main->RegistryToolBar->isVisible());
        QVERIFY(!Main->OrderToolBar->isVisible());

        // Tool bar commands go to the active child; "Изменить" only to an order window.
        Main->EditPosBut->trigger();
        // The registry child does not report EditPosition, so the action is disabled and its
        // trigger reaches nobody.
        QVERIFY(Log.isEmpty());
        Main->MoveToArchiveBut->trigger();
        QCOMPARE(Log, QStringList({QStringLiteral("registry: command %1").arg(int(TChildCommand::MoveToArchive))}));
        Log.clear();
        Activate(modified);
        Main->EditPosBut->trigger();
        Main->NewPosBut->trigger();
        QCOMPARE(Log, QStringList({QStringLiteral("modified: command %1").arg(int(TChildCommand::EditPosition)),
                                   QStringLiteral("modified: command %1").arg(int(TChildCommand::NewPosition))}));

        // Closing the last children takes the commands down again.
        Main->CloseAllItem->trigger();
        // Closing happens asynchronously, so the test waits for the children to disappear and for
        // the items to follow.
        QVERIFY(WaitFor([&] { return Main->ChildCount() == 0; }));
        QVERIFY(WaitFor([&] { return !Main->CloseItem->isEnabled(); }));
        QVERIFY(!Main->SaveAsItem->isEnabled());
        QVERIFY(!Main->OrderToolBar->isVisible());
        QCOMPARE(TopMenus().size(), 4);
    }

    // The first child takes the stored window state; further ones open normally.
    void onlyChildTakesTheStoredState()
    {
        // A stored state of 2 opens the first child maximized.
        Setup().TechnologOrderWinState = 2;
        TFakeChild* first = AddFake(TChildKind::Order, QStringLiteral("first"));
        QVERIFY(WindowOf(first)->isMaximized());
        Main->CloseAllItemClick();
        Setup().TechnologOrderWinState = 0;
        // With the state set to 0, the second child opens in normal size.
        TFakeChild* second = AddFake(TChildKind::Order, QStringLiteral("second"));
        QVERIFY(!WindowOf(second)->isMaximized());
    }

    // Children close from the last to the first; one that refuses stops the sequence and keeps
    // the program open.
    void closeSequenceStopsAtARefusingChild()
    {
        TFakeChild* a = AddFake(TChildKind::Order, QStringLiteral("a"));
        TFakeChild* b = AddFake(TChildKind::Order, QStringLiteral("b"));
        AddFake(TChildKind::Order, QStringLiteral("c"));
        b->Refuse = true;
        QSignalSpy closed(Main.get(), &TMainForm::Closed);
        // close returns false when a child refuses.
        QVERIFY(!Main->close());
        // c is the last child and closes first; b refuses, so a is never asked.
        QCOMPARE(Log, QStringList({QStringLiteral("c: closes"), QStringLiteral("b: refuses")}));
        QVERIFY(Main->isVisible());
        QCOMPARE(closed.count(), 0);
        // a and b remain open, so Close stays enabled.
        QCOMPARE(Main->ChildCount(), 2);
        QVERIFY(Main->CloseItem->isEnabled());

        Log.clear();
        b->Refuse = false;
        QVERIFY(Main->close());
        QCOMPARE(Log, QStringList({QStringLiteral("b: closes"), QStringLiteral("a: closes")}));
        // Closed is emitted only by the close that succeeds.
        QCOMPARE(closed.count(), 1);
        Q_UNUSED(a);
    }

    // Save all: every order and selection window from the last to the first; a window never
    // saved goes through the save dialog.
    void saveAllSavesEveryDocument()
    {
        const QString orders = ResolvePath(RunPaths().OrdersDir);
        QVERIFY(QFileInfo(orders).isDir());
        TFakeChild* known = AddFake(TChildKind::Order, QStringLiteral("known"));
        known->FileName = orders + QStringLiteral("/5.vfo370");
        AddFake(TChildKind::Registry, QStringLiteral("registry"));
        // fresh has no file name, so saving it opens the save dialog; the registry child is
        // skipped.
        AddFake(TChildKind::Order, QStringLiteral("fresh"));

        QString title;
        QStringList filters;
        QString directory;
        QString proposed;
        OnModal<QFileDialog>([&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            filters = dialog->nameFilters();
            directory = dialog->directory().absolutePath();
            proposed = dialog->selectedFiles().value(0);
            ChooseFiles(dialog, orders + QStringLiteral("/17.vfo370"));
        });
        // None of the fakes is modified, so Save All is enabled by hand before its handler is
        // called.
        Main->SaveAllItem->setEnabled(true);
        Main->SaveAllItemClick();
        // The last child comes first: fresh is saved through the dialog, then known directly to
        // its file.
        QCOMPARE(Log, QStringList({QStringLiteral("fresh: save 17.vfo370"), QStringLiteral("known: save 5.vfo370")}));
        QCOMPARE(title, QStringLiteral("Сохранить заказ..."));
        QCOMPARE(filters, QStringList({QStringLiteral("Заказ (*.vfo370)"), QStringLiteral("Все файлы (*.*)")}));
        QCOMPARE(directory, QFileInfo(orders).absoluteFilePath());
        // The proposed name comes from the child's DefaultFileName.
        QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("Заказ 17.vfo370"));

        // Save of a saved window goes straight to its file; Cancel in the dialog saves nothing.
        Log.clear();
        Main->SaveChild(known);
        QCOMPARE(Log, QStringList({QStringLiteral("known: save 5.vfo370")}));
        Log.clear();
        OnModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
        // Cancel in the dialog makes SaveChildAs return false and saves nothing.
        QVERIFY(!Main->SaveChildAs(known));
        QVERIFY(Log.isEmpty());
    }

    void openDialogOpensEachFileInItsWindow()
    {
        // Order and selection files open in fakes named after their kind, so Log shows which
        // window each file went to.
        Main->Windows = [this](TChildKind kind) {
            return new TFakeChild(kind, &Log, kind == TChildKind::Selection ? QStringLiteral("selection") : QStringLiteral("order"));
        };
        const QString orders = ResolvePath(RunPaths().OrdersDir);
        const QString selections = ResolvePath(RunPaths().SelectionDir);
        TTestInstallation::WriteFile(orders + QStringLiteral("/1.vfo370"), "x");
        TTestInstallation::WriteFile(orders + QStringLiteral("/2.vfo370"), "x");
        TTestInstallation::WriteFile(selections + QStringLiteral("/s.vfs370"), "x");

        QString title, filter, directory;
        OnModal<QFileDialog>([&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            filter = dialog->selectedNameFilter();
            directory = dialog->directory().absolutePath();
            QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
            // Quoted names choose several files at once, which ExistingFiles mode allows.
            ChooseFiles(dialog, QStringLiteral("\"1.vfo370\" \"2.vfo370\""));
        });
        // -1 is a plain open: the order filter and the orders directory.
        Main->OpenItemClick(-1);
        QCOMPARE(title, QStringLiteral("Открыть..."));
        QCOMPARE(filter, QStringLiteral("Заказ 370 (*.vfo370)"));
        QCOMPARE(directory, QFileInfo(orders).absoluteFilePath());
        QCOMPARE(Log, QStringList({QStringLiteral("order: load 1.vfo370"), QStringLiteral("order: load 2.vfo370")}));
        QCOMPARE(Main->ChildCount(), 2);

        // The drop-down's "Выборка" presets the selection filter and directory.
        Log.clear();
        OnModal<QFileDialog>([&](QFileDialog* dialog) {
            filter = dialog->selectedNameFilter();
            directory = dialog->directory().absolutePath();
            ChooseFiles(dialog, QStringLiteral("s.vfs370"));
        });
        // Index 2 of the drop-down is "Выборка".
        Main->OpenItemClick(2);
        QCOMPARE(filter, QStringLiteral("Выборка (*.vfs370)"));
        QCOMPARE(directory, QFileInfo(selections).absoluteFilePath());
        QCOMPARE(Log, QStringList({QStringLiteral("selection: load s.vfs370")}));
        QCOMPARE(Main->ChildCount(), 3);
        // With a selection window active, a plain open starts at the selection filter.
        OnModal<QFileDialog>([&](QFileDialog* dialog) {
            filter = dialog->selectedNameFilter();
            dialog->reject();
        });
        // The selection window just opened is active, so the plain open starts at the selection
        // filter.
        Main->OpenItemClick(-1);
        QCOMPARE(filter, QStringLiteral("Выборка (*.vfs370)"));
    }

    // A new order window opens its properties after the current event.
    void newOrderAsksForPropertiesDeferred()
    {
        Main->Windows = [this](TChildKind kind) { return new TFakeChild(kind, &Log, QStringLiteral("new")); };
        Main->NewOrderItem->trigger();
        QCOMPARE(Main->ChildCount(), 1);
        // The properties command does not run during the trigger itself but after the current
        // event, hence the wait below.
        QVERIFY(Log.isEmpty());
        QVERIFY(WaitFor([&] { return !Log.isEmpty(); }));
        QCOMPARE(Log, QStringList({QStringLiteral("new: command %1").arg(int(TChildCommand::Properties))}));
    }

    void windowMenuListsTheChildren()
    {
        AddFake(TChildKind::Order, QStringLiteral("Первый"));
        TFakeChild* second = AddFake(TChildKind::Order, QStringLiteral("Второй"));
        Activate(second);
        // Emitting aboutToShow rebuilds the list of windows in the menu.
        Q_EMIT Main->WindowMenu->aboutToShow();
        QStringList items;
        QStringList checked;
        for (QAction* a : Main->WindowMenu->actions())
            if (!a->isSeparator()) {
                items.append(a->text());
                if (a->isChecked())
                    checked.append(a->text());
            }
        // mid(4) skips the first four non-separator items of the menu and keeps the window
        // entries, numbered in order of opening.
        QCOMPARE(items.mid(4), QStringList({QStringLiteral("&1 Первый"), QStringLiteral("&2 Второй")}));
        QCOMPARE(checked, QStringList({QStringLiteral("&2 Второй")}));
    }

    void optionsDialogCopiesOnlyOnOK()
    {
        TvxfSetup& s = Setup();
        s.AlertIfNotFull = true;
        s.AutoLoadCurrency = false;
        s.AutoReg = true;
        s.AutoOpenReg = false;
        s.MoveToRecycled = true;
        // Checks the dialog shows the values set above, then flips every check box.
        auto flipAll = [](TOptionsDlg* dlg) {
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Параметры"));
            QVERIFY(dlg->AlertIfNotFullCheck->isChecked());
            QVERIFY(!dlg->AutoLoadCurrencyCheck->isChecked());
            QVERIFY(dlg->AutoRegCheck->isChecked());
            QVERIFY(!dlg->AutoOpenRegCheck->isChecked());
            QVERIFY(dlg->MoveToRecycledCheck->isChecked());
            // The databases of this configuration are files in its directories.
            QVERIFY(dlg->CatalogDbLabel->text().startsWith(QStringLiteral("файл в каталоге ")));
            QVERIFY(dlg->RegistryDbLabel->text().startsWith(QStringLiteral("файл в каталоге ")));
            for (QCheckBox* c : {dlg->AlertIfNotFullCheck, dlg->AutoLoadCurrencyCheck, dlg->AutoRegCheck,
                                 dlg->AutoOpenRegCheck, dlg->MoveToRecycledCheck})
                c->click();
        };
        OnModal<TOptionsDlg>([&](TOptionsDlg* dlg) {
            flipAll(dlg);
            // Cancel leaves all five settings unchanged.
            dlg->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
        });
        Main->OptionsItem->trigger();
        QVERIFY(s.AlertIfNotFull && !s.AutoLoadCurrency && s.AutoReg && !s.AutoOpenReg && s.MoveToRecycled);

        OnModal<TOptionsDlg>([&](TOptionsDlg* dlg) {
            flipAll(dlg);
            dlg->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        });
        Main->OptionsItem->trigger();
        // OK copies every flipped value into the settings.
        QVERIFY(!s.AlertIfNotFull && s.AutoLoadCurrency && !s.AutoReg && s.AutoOpenReg && !s.MoveToRecycled);
    }

    // "Настройка FTP..." opens the FTP set-up on the settings; OK writes the values into them.
    void ftpItemOpensTheSetup()
    {
        TvxfSetup& s = Setup();
        s.ftpHost = QStringLiteral("ftp.example.ru");
        // Shown, and so enabled, in developer mode only.
        RunState().DeveloperMode = true;
        Main->UpdateMenuItems();
        QVERIFY(Main->FTPItem->isEnabled());
        OnModal<TFTPSetupDlg>([&](TFTPSetupDlg* dlg) {
            QCOMPARE(dlg->HostEdit->text(), QStringLiteral("ftp.example.ru"));
            dlg->HostEdit->setText(QStringLiteral("edi.example.ru"));
            dlg->OKBtn->click();
        });
        Main->FTPItem->trigger();
        RunState().DeveloperMode = false;
        Main->UpdateMenuItems();
        // OK in the FTP dialog writes the new host into the settings.
        QCOMPARE(s.ftpHost, QStringLiteral("edi.example.ru"));
    }

    void aboutDialogShowsTheVersions()
    {
        QStringList rows;
        QString caption;
        OnModal<TAboutDlg>([&](TAboutDlg* dlg) {
            caption = dlg->windowTitle();
            for (int r = 0; r < dlg->Grid->rowCount(); ++r)
                rows.append(dlg->Grid->item(r, 0)->text() + QLatin1Char('=') + dlg->Grid->item(r, 1)->text());
            dlg->accept();
        });
        Main->AboutItem->trigger();
        QCOMPARE(caption, QStringLiteral("О программе"));
        QCOMPARE(rows, QStringList({QStringLiteral("Версия=3.81"), QStringLiteral("Сборка=") + ProgramVersion(),
                                    QStringLiteral("Редакция=Русская"), QStringLiteral("Версия *.vxf=26.12.2019"),
                                    QStringLiteral("Версия *.vsf=06.10.2015"), QStringLiteral("Модификация=3.81.5.400")}));
    }

    void debugModeFollowsTheCheckItem()
    {
        // The settings of the test installation start with debug mode off; each trigger of the
        // check item flips it.
        QVERIFY(!Setup().DebugMode);
        Main->DebugModeItem->trigger();
        QVERIFY(Setup().DebugMode);
        Main->DebugModeItem->trigger();
        QVERIFY(!Setup().DebugMode);
    }

    void lastCurrencyUpdateFile()
    {
        const QString server = RunPaths().ServerDir;
        const QDate yesterday = QDate::currentDate().addDays(-1);
        // A missing file reads as yesterday's date.
        QCOMPARE(ReadLastCurrencyUpdate(server), yesterday);   // missing
        WriteLastCurrencyUpdate(server, QDate(2024, 3, 15));
        const QString file = ResolvePath(server) + QStringLiteral("/Valtrix.lcu");
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        f.close();
        // 45366 days after 30.12.1899, as a little-endian double.
        double days = 0;
        // The file holds exactly one 8-byte double.
        QCOMPARE(bytes.size(), 8);
        std::memcpy(&days, bytes.constData(), 8);
        QCOMPARE(days, 45366.0);
        QCOMPARE(ReadLastCurrencyUpdate(server), QDate(2024, 3, 15));
        TTestInstallation::WriteFile(file, "short");
        // A file of the wrong length also reads as yesterday.
        QCOMPARE(ReadLastCurrencyUpdate(server), yesterday);
    }
};

QTEST_MAIN(TestMainForm)
#include "test_mainform.moc"
