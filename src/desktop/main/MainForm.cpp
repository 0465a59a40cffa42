/*
 * Implements the multi-document main window that hosts order, selection, registry and
 * report-designer child windows. The constructor builds the MDI area and connects child activation
 * to ChildActivated. ChildActivated merges the active child's menus and calls UpdateMenuItems,
 * which enables commands from the child's TChildCommands and shows the matching tool bar. New
 * windows go through CreateChild, NewChildWindow and AddChild, and a window whose document fails
 * to load is deleted again. OpenWorkspace must run before QueueStartupRequests, which runs the
 * start-up requests it noted once the event loop starts; closeEvent closes the children from last
 * to first, and the destructor closes the database tables and stores the window state.
 */
#include "desktop/main/MainForm.h"
#include "core/config/ConfigList.h"
#include "core/config/vxfSetup.h"
#include "core/db/DM.h"
#include "core/db/Schema.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/DateTime.h"
#include "core/foundation/Error.h"
#include "core/foundation/FileWriter.h"
#include "core/foundation/Formats.h"
#include "core/foundation/UserInteraction.h"
#include "desktop/common/AppPictures.h"
#include "desktop/common/DialogInteraction.h"
#include "desktop/export/FTPSetupDlg.h"
#include "desktop/main/AboutDlg.h"
#include "desktop/main/OptionsDlg.h"
#include "desktop/main/PresentVeruradeDlg.h"
#include "desktop/orders/OrderForm.h"
#include "desktop/refdata/CatalogDlg.h"
#include "desktop/refdata/CurrencyDlg.h"
#include "desktop/refdata/FirmInfoDlg.h"
#include "desktop/refdata/PriceGroupDlg.h"
#include "desktop/registry/OrderListForm.h"
#include "desktop/reports/PrinterOutput.h"
#include "desktop/reports/ReportDesignerForm.h"
#include "desktop/reports/ReportListDlg.h"
#include "desktop/selection/OrderSelectionForm.h"
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QDataStream>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <cstring>

namespace vx {

namespace {

// File name of the last exchange-rate update record, joined to the server directory by both the
// reader and the writer.
const QString LastCurrencyFile = QStringLiteral("Valtrix.lcu");

// The order of these entries matters: index 2 is SelectionOpenFilter, OpenItemClick maps the
// chosen filter back through indexOf, and ChooseOrderFile takes only the first two.
const QStringList OpenFilters = {QStringLiteral("Заказ 370 (*.vfo370)"), QStringLiteral("Заказ 317 (*.vfo)"),
                                 QStringLiteral("Выборка (*.vfs370)")};

QString ExistingDir(const QString& dir)
{
    // An empty result makes callers skip setDirectory, so the dialog keeps its own starting
    // folder.
    return dir.isEmpty() ? QString() : ResolvePath(dir);
}

// A file dialog of the program's own look, the same on every platform (and drivable in tests).
void PrepareFileDialog(QFileDialog& dialog)
{
    // The label texts below apply only to Qt's own widget-based dialog, which this option selects.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Папка:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Имя файла:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Тип файлов:"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Отмена"));
}

// Large enough that sizes, types and dates of the files are read whole.
void WidenFileDialog(QFileDialog& dialog)
{
    // Column 0, the name, keeps its own mode while every other column fits its contents; when the
    // child widgets are not found under these object names, only the size changes.
    dialog.resize(860, 480);
    if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView")))
        for (int c = 1; c < view->header()->count(); ++c)
            view->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    if (auto* sidebar = dialog.findChild<QWidget*>(QStringLiteral("sidebar")))
        sidebar->setMinimumWidth(120);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The last currency update file

QDate ReadLastCurrencyUpdate(const QString& serverDir)
{
    // Every fallback returns yesterday, so the start-up check "today > last update" in
    // OpenWorkspace holds and the rates are asked for.
    const QDate yesterday = QDate::currentDate().addDays(-1);
    if (serverDir.isEmpty())
        return yesterday;
    QFile file(ResolvePath(JoinConfigPath(serverDir, LastCurrencyFile)));
    if (!file.open(QIODevice::ReadOnly))
        return yesterday;
    // Asking for 9 bytes and requiring exactly 8 rejects both short files and files longer than
    // one double.
    const QByteArray bytes = file.read(9);
    if (bytes.size() != 8)
        return yesterday;
    double days = 0;
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    in.setFloatingPointPrecision(QDataStream::DoublePrecision);
    in >> days;
    // Written as a negated range test so that a NaN, for which every comparison is false, also
    // falls back to yesterday.
    if (!(days > -700000 && days < 3000000))
        return yesterday;
    return TDateTime{days}.date();
}

void WriteLastCurrencyUpdate(const QString& serverDir, QDate date)
{
    // Without a server directory nothing is written, and the reader then returns yesterday.
    if (serverDir.isEmpty())
        return;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::DoublePrecision);
    // This is the layout the reader expects: a single little-endian 8-byte double.
    out << TDateTime::FromDate(date).Value;
    // A file that cannot be written only means the rates are asked for again next time.
    try {
        WriteFileDurably(ResolvePath(JoinConfigPath(serverDir, LastCurrencyFile)), bytes);
    } catch (const std::exception&) {
    }
}

// ---------------------------------------------------------------------------------------------

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("%1: [%2]").arg(MainFormCaption, RunPaths().ConfigName));
    setWindowIcon(ApplicationIcon());
    move(0, 0);
    resize(640, 480);
    setMinimumSize(640, 480);
    // The first look uses most of the screen; the saved window state may change it later.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Example: an available area of 1920x1040 gives 1728x936, and a small screen never goes
        // below the 640x480 minimum.
        resize(qMax(640, area.width() * 9 / 10), qMax(480, area.height() * 9 / 10));
    }

    SetApplicationFormats();
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));

    MDIArea = new QMdiArea(this);
    MDIArea->setObjectName(QStringLiteral("MDIArea"));
    MDIArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MDIArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MDIArea->setBackground(QColor(128, 128, 128));
    setCentralWidget(MDIArea);

    CreateMenus();
    CreateToolBars();
    CreateStatusBar();

    // This fires on every activation change, including to no window, which clears the merged menus
    // and the child tool bars.
    connect(MDIArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) { ChildActivated(); });
    // "Дизайнер" of the report list opens the template here.
    TReportListDlg::SetDesignHandler([self = QPointer<TMainForm>(this)](const QString& file) {
        if (self)
            self->ReportDesignItemClick(file);
    });
    // This text is also the caption that RunCurrencyDialog passes to the exchange-rate dialog.
    CurrencyItem->setText(QStringLiteral("Курсы валют на ") + FormatShortDate(QDate::currentDate()));
    // Both child tool bars start hidden; UpdateMenuItems shows the one that fits the active child.
    OrderToolBar->hide();
    RegistryToolBar->hide();
    UpdateMenuItems();
}

TMainForm::~TMainForm()
{
    // No more activation notices while the children go.
    disconnect(MDIArea, nullptr, this, nullptr);
    // The data module may not exist, for example when start-up failed before it was made.
    if (HasDM()) {
        TDM& dm = DM();
        dm.CloseCatalog();
        dm.T_OrderList.Close();
        dm.DB_Catalog.Close();
        dm.DB_Registry.Close();
        dm.DB_Report.Close();
    }
    if (HasSetup())
        Setup().TechnologMainWinState = isMinimized() ? 1 : isMaximized() ? 2 : 0;
}

// ---------------------------------------------------------------------------------------------
// Status bar, tool bar placement

QLabel* TMainForm::StatusPanel(int index) const
{
    // An out-of-range index gives nullptr rather than touching the list.
    return index >= 0 && index < Panels.size() ? Panels[index] : nullptr;
}

bool TMainForm::event(QEvent* event)
{
    // The hint of whatever the mouse is over goes to the first panel.
    if (event->type() == QEvent::StatusTip) {
        // This relies on the status bar setup having created at least one panel.
        Panels[0]->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TMainForm::ShowOrderToolBar()
{
    RegistryToolBar->hide();
    OrderToolBar->show();
    ArrangeToolBars();
}

void TMainForm::ShowRegistryToolBar()
{
    OrderToolBar->hide();
    RegistryToolBar->show();
    ArrangeToolBars();
}

void TMainForm::ArrangeToolBars()
{
    // The child's tool bar goes to a line of its own when it does not fit beside the main one.
    QToolBar* child = !OrderToolBar->isHidden() ? OrderToolBar : !RegistryToolBar->isHidden() ? RegistryToolBar : nullptr;
    // 16 pixels of margin. Example: main bar 400, child bar 300, so 716 is needed; a window 700
    // wide wraps the child bar onto its own line.
    const int needed = MainToolBar->sizeHint().width() + (child ? child->sizeHint().width() : 0) + 16;
    const bool wrap = child && needed > width();
    // The break is always placed before OrderToolBar, whichever child bar is shown, and it is
    // inserted or removed only when its current state differs from the wanted one.
    if (wrap && !toolBarBreak(OrderToolBar))
        insertToolBarBreak(OrderToolBar);
    else if (!wrap && toolBarBreak(OrderToolBar))
        removeToolBarBreak(OrderToolBar);
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // A change of width can change whether the child tool bar fits beside the main one.
    ArrangeToolBars();
}

// ---------------------------------------------------------------------------------------------
// Child windows

QList<QWidget*> TMainForm::ChildWidgets() const
{
    QList<QWidget*> widgets;
    // Hidden sub-windows are left out, so they count neither for ChildCount nor for
    // SaveAllItemClick.
    for (QMdiSubWindow* w : MDIArea->subWindowList(QMdiArea::CreationOrder))
        if (w->widget() && !w->isHidden())
            widgets.append(w->widget());
    return widgets;
}

int TMainForm::ChildCount() const
{
    return int(ChildWidgets().size());
}

QWidget* TMainForm::ActiveChildWidget() const
{
    // The current window stays current while a dialog has the focus.
    QMdiSubWindow* w = MDIArea->currentSubWindow();
    // A hidden current window counts as no active child.
    return w && !w->isHidden() ? w->widget() : nullptr;
}

TMdiChild* TMainForm::ActiveChild() const
{
    return dynamic_cast<TMdiChild*>(ActiveChildWidget());
}

QMdiSubWindow* TMainForm::AddChild(QWidget* child)
{
    // This is counted before adding, so it is true only when the new window will be the first
    // visible child.
    const bool only = ChildCount() == 0;
    QMdiSubWindow* window = MDIArea->addSubWindow(child);
    // Closing destroys the window; the menu update on destroyed is posted to the event loop so
    // that it runs after the deletion has finished.
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (window->windowIcon().isNull())
        window->setWindowIcon(ApplicationIcon());
    connect(window, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, &TMainForm::UpdateMenuItems); });
    // A window in normal state opens over the whole workspace: the order list, its sketch and
    // the registry's columns need the room.
    window->resize(MDIArea->viewport()->size());
    // Every window state the user gives a child is the one the next only child takes.
    window->installEventFilter(&FChildStateKeeper);
    // Only a window that opens alone takes the stored state; any other window is simply shown in
    // the size set above.
    if (only)
        ApplyChildState(window);
    else
        window->show();
    MDIArea->setActiveSubWindow(window);
    UpdateMenuItems();
    return window;
}

bool TChildStateKeeper::eventFilter(QObject* watched, QEvent* event)
{
    // Only visible windows are recorded, so state changes made while a window is still being set
    // up do not overwrite the setting.
    if (event->type() == QEvent::WindowStateChange && HasSetup())
        if (auto* window = qobject_cast<QMdiSubWindow*>(watched); window && window->isVisible())
            Setup().TechnologOrderWinState = window->isMaximized() ? 2 : window->isMinimized() ? 1 : 0;
    return QObject::eventFilter(watched, event);
}

void TMainForm::ApplyChildState(QMdiSubWindow* window)
{
    // Without a setup, the window opens in normal state.
    const int state = HasSetup() ? Setup().TechnologOrderWinState : 0;
    if (state == 2)
        window->showMaximized();
    else if (state == 1)
        window->showMinimized();
    else
        window->showNormal();
}

QWidget* TMainForm::CreateChild(const std::function<QWidget*()>& create)
{
    // Any exception from create or from AddChild is shown to the user and gives nullptr; a null
    // child is returned without being added.
    try {
        TWaitCursor wait;
        QWidget* child = create();
        if (child)
            AddChild(child);
        return child;
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
        return nullptr;
    }
}

QWidget* TMainForm::NewChildWindow(TChildKind kind, TMdiChild* source)
{
    // Report designers are not made here; ReportDesignItemClick creates them directly.
    if (kind == TChildKind::Order)
        return new TOrderForm(this);
    if (kind == TChildKind::Registry)
        return new TOrderListForm(this);
    if (kind == TChildKind::Selection) {
        auto* form = new TOrderSelectionForm(this);
        // A null source stays null after the cast, and the selection then starts without registry
        // rows.
        form->SetRegistrySource(dynamic_cast<QWidget*>(source));
        return form;
    }
    return nullptr;
}

bool TMainForm::ExecuteCurrencyDialog(const QString& caption)
{
    TCurrencyDlg dialog(caption, this);
    return dialog.Execute();
}

QMdiSubWindow* TMainForm::FindRegistryWindow() const
{
    // This returns the first visible registry window; callers check it before creating one, so
    // normally at most one exists.
    for (QMdiSubWindow* w : MDIArea->subWindowList())
        if (auto* c = dynamic_cast<TMdiChild*>(w->widget()); c && !w->isHidden() && c->ChildKind() == TChildKind::Registry)
            return w;
    return nullptr;
}

void TMainForm::ChildActivated()
{
    MergeChildMenus(ActiveChild());
    UpdateMenuItems();
}

void TMainForm::MergeChildMenus(TMdiChild* child)
{
    // The previous child's menus are removed first; the QPointer skips menus already destroyed
    // together with their child.
    for (const QPointer<QMenu>& menu : MergedMenus)
        if (menu)
            menuBar()->removeAction(menu->menuAction());
    MergedMenus.clear();
    if (!child)
        return;
    for (QMenu* menu : child->ChildMenus()) {
        // Child menus go just before the setup menu, in the order the child lists them.
        menuBar()->insertMenu(SetupMenu->menuAction(), menu);
        MergedMenus.append(menu);
    }
}

void TMainForm::FillWindowMenu()
{
    // The previously generated entries, including their separator, are removed before the list is
    // rebuilt.
    for (QAction* a : WindowListActions) {
        WindowMenu->removeAction(a);
        a->deleteLater();
    }
    WindowListActions.clear();
    const QList<QMdiSubWindow*> windows = MDIArea->subWindowList(QMdiArea::CreationOrder);
    QMdiSubWindow* current = MDIArea->currentSubWindow();
    int n = 0;
    for (QMdiSubWindow* w : windows) {
        if (w->isHidden())
            continue;
        // A single separator is added before the first entry and stored with the entries, so the
        // next rebuild removes it.
        if (n == 0)
            WindowListActions.append(WindowMenu->addSeparator());
        ++n;
        // Numbers count only visible windows; for example, the second visible window becomes "&2
        // Title", with 2 as its accelerator.
        QAction* a = WindowMenu->addAction(QStringLiteral("&%1 %2").arg(n).arg(w->windowTitle()));
        a->setCheckable(true);
        a->setChecked(w == current);
        // The QPointer makes an entry for a window closed in the meantime do nothing.
        QPointer<QMdiSubWindow> target(w);
        connect(a, &QAction::triggered, this, [this, target] {
            if (target) {
                if (target->isMinimized())
                    target->showNormal();
                MDIArea->setActiveSubWindow(target);
            }
        });
        WindowListActions.append(a);
    }
}

void TMainForm::UpdateMenuItems()
{
    const bool anyChild = ChildCount() > 0;
    CloseItem->setEnabled(anyChild);
    CloseAllItem->setEnabled(anyChild);
    DebugModeItem->setChecked(HasSetup() && Setup().DebugMode);

    // Without an active child nothing can be saved or printed; an active child reports what
    // it has.
    TMdiChild* child = ActiveChild();
    if (!child) {
        OrderToolBar->hide();
        RegistryToolBar->hide();
        ArrangeToolBars();
        // Default-constructed commands set every child-dependent action from their defaults.
        ApplyChildCommands(TChildCommands());
    } else {
        if (child->ChildKind() == TChildKind::Registry) {
            ShowRegistryToolBar();
        } else if (child->ChildKind() == TChildKind::ReportDesigner) {
            // The designer has tool bars of its own.
            OrderToolBar->hide();
            RegistryToolBar->hide();
            ArrangeToolBars();
        } else {
            ShowOrderToolBar();
        }
        ApplyChildCommands(child->ChildCommands());
    }
    // This runs after the child's commands, so these actions stay disabled whatever the child
    // reports.
    for (QAction* a : CommandsWithoutWindow)
        a->setEnabled(false);
    // "New" follows its two sub-items, and the tool buttons mirror their menu items.
    NewItem->setEnabled(NewOrderItem->isEnabled() || NewOrderSelectionItem->isEnabled());
    NewBut->setEnabled(NewItem->isEnabled());
    OpenBut->setEnabled(OpenItem->isEnabled());

    const bool developer = RunState().DeveloperMode;
    ReportDesignItem->setVisible(developer);
    CatalogItem->setVisible(developer);
    FTPItem->setVisible(developer);
}

void TMainForm::ApplyChildCommands(const TChildCommands& commands)
{
    // One Save flag drives Save, Save All and the Save button alike.
    SaveItem->setEnabled(commands.Save);
    SaveAllItem->setEnabled(commands.Save);
    SaveBut->setEnabled(commands.Save);
    SaveAsItem->setEnabled(commands.SaveAs);
    PrintBut->setEnabled(commands.Print);
    OrderPropBut->setEnabled(commands.Properties);
    NewPosBut->setEnabled(commands.NewPosition);
    EditPosBut->setEnabled(commands.EditPosition);
    DeletePosBut->setEnabled(commands.DeletePosition);
    RegistrateOrderBut->setEnabled(commands.Registry);
    OpenRegOrderBut->setEnabled(commands.OpenRegOrder);
    DeleteRegOrderBut->setEnabled(commands.DeleteRegOrders);
    MoveToArchiveBut->setEnabled(commands.MoveToArchive);
    for (QAction* a : NavigatorActions)
        a->setEnabled(commands.Navigator);
}

bool TMainForm::OpenOrderFile(const QString& fileName)
{
    TWaitCursor wait;
    QWidget* child = CreateChild([this] { return NewChildWindow(TChildKind::Order); });
    auto* c = dynamic_cast<TMdiChild*>(child);
    if (!c)
        return false;
    // On success, the menus are updated again to reflect the loaded document.
    if (c->LoadDocument(fileName)) {
        UpdateMenuItems();
        return true;
    }
    // A file that could not be read has shown its error; its window goes again.
    if (QMdiSubWindow* w = qobject_cast<QMdiSubWindow*>(child->parentWidget()))
        w->deleteLater();
    else
        child->deleteLater();
    return false;
}

void TMainForm::RouteCommand(TChildCommand command)
{
    // With no active child, the command is dropped.
    if (TMdiChild* child = ActiveChild())
        child->ExecuteCommand(command);
}

// ---------------------------------------------------------------------------------------------
// Start and close

void TMainForm::OpenWorkspace()
{
    TDM& dm = DM();
    const TRunPaths& paths = RunPaths();
    // Connection order is catalog, registry, report; a failure raises before any window state or
    // request is set.
    dm.ConnectCatalog(ResolvePath(paths.CatalogDir), paths.CatalogServer);
    // A fresh server directory has no registry directory yet.
    ForceDirectories(paths.RegistryDir);
    dm.ConnectRegistry(ResolvePath(paths.RegistryDir), paths.RegistryServer);
    // ...nor the registry table, which saving and registering write into.
    EnsureSchema(dm.DB_Registry, Alias::Registry);
    dm.ConnectReport(ResolvePath(paths.ReportDir), paths.ReportServer);
    dm.OpenCatalog();

    // These are the same codes the destructor stores; state 0 leaves the size chosen in the
    // constructor.
    const int state = HasSetup() ? Setup().TechnologMainWinState : 0;
    if (state == 2)
        setWindowState(Qt::WindowMaximized);
    else if (state == 1)
        setWindowState(Qt::WindowMinimized);

    // Clearing first keeps a second call from noting the requests twice.
    StartupRequests.clear();
    if (HasSetup() && Setup().AutoOpenReg)
        StartupRequests.append([this] {
            // This is checked again when the request runs, in case a registry window has opened
            // meanwhile.
            if (!FindRegistryWindow())
                CreateChild([this] { return NewChildWindow(TChildKind::Registry); });
        });
    if (!RunState().NoPresentation)
        StartupRequests.append([this] { ShowPresentation(); });
    // Due only when today is after the recorded date; a missing file counts as yesterday, so the
    // dialog then always comes.
    if (HasSetup() && Setup().AutoLoadCurrency && QDate::currentDate() > ReadLastCurrencyUpdate(paths.ServerDir))
        StartupRequests.append([this] { RunCurrencyDialog(); });
}

void TMainForm::QueueStartupRequests()
{
    // The list is copied into the timer call and cleared, so a second call queues nothing;
    // AppendStartupRequest must come before this call for its request to run.
    const QList<std::function<void()>> requests = StartupRequests;
    StartupRequests.clear();
    if (requests.isEmpty())
        return;
    // One request after the other: a modal window among them holds back the next.
    QTimer::singleShot(0, this, [requests] {
        for (const auto& request : requests)
            request();
    });
}

bool TMainForm::CloseAllChildren()
{
    QList<QMdiSubWindow*> windows = MDIArea->subWindowList(QMdiArea::CreationOrder);
    // Runs from the last window to the first, skipping hidden ones; windows already closed before
    // a refusal stay closed.
    for (int i = int(windows.size()) - 1; i >= 0; --i) {
        if (windows[i]->isHidden())
            continue;
        if (!windows[i]->close())
            return false;
    }
    UpdateMenuItems();
    return true;
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // A child that refuses (Cancel on its unsaved changes) keeps the program running.
    if (!CloseAllChildren()) {
        // The menus are updated because some children may already have closed before one refused.
        event->ignore();
        UpdateMenuItems();
        return;
    }
    event->accept();
    QMainWindow::closeEvent(event);
    // Closed is emitted only after the close has been accepted.
    Q_EMIT Closed();
}

// ---------------------------------------------------------------------------------------------
// Commands

void TMainForm::OrderListItemClick()
{
    if (QMdiSubWindow* registry = FindRegistryWindow()) {
        if (registry->isMinimized())
            registry->showNormal();
        MDIArea->setActiveSubWindow(registry);
        return;
    }
    // Deferred to the event loop and checked again, so two quick clicks still open only one
    // registry window.
    QTimer::singleShot(0, this, [this] {
        if (!FindRegistryWindow())
            CreateChild([this] { return NewChildWindow(TChildKind::Registry); });
    });
}

void TMainForm::NewOrderItemClick()
{
    // The properties dialog opens after the new window is shown; the guard skips it if the window
    // has gone by then, and c is the same object as child.
    QWidget* child = CreateChild([this] { return NewChildWindow(TChildKind::Order); });
    if (auto* c = dynamic_cast<TMdiChild*>(child)) {
        QPointer<QWidget> guard(child);
        QTimer::singleShot(0, this, [guard, c] {
            if (guard)
                c->ExecuteCommand(TChildCommand::Properties);
        });
    }
}

void TMainForm::NewOrderSelectionItemClick()
{
    // This also guards calls from the tool button or from NewButClick while the menu item is
    // disabled.
    if (!NewOrderSelectionItem->isEnabled())
        return;
    TMdiChild* source = nullptr;
    // The question is asked only for an active registry with selected rows; answering no starts a
    // selection with no source.
    if (TMdiChild* active = ActiveChild(); active && active->ChildKind() == TChildKind::Registry &&
                                           active->SelectedRowCount() > 0 &&
                                           Confirm(QStringLiteral("Создать выборку на основании выделенных заказов?")))
        source = active;
    QWidget* child = CreateChild([this, source] { return NewChildWindow(TChildKind::Selection, source); });
    if (auto* c = dynamic_cast<TMdiChild*>(child)) {
        QPointer<QWidget> guard(child);
        QTimer::singleShot(0, this, [guard, c] {
            if (guard)
                c->ExecuteCommand(TChildCommand::Properties);
        });
    }
}

void TMainForm::NewButClick()
{
    TMdiChild* active = ActiveChild();
    if (active && active->ChildKind() == TChildKind::Selection)
        NewOrderSelectionItemClick();
    else
        NewOrderItemClick();
}

void TMainForm::OpenItemClick(int filter)
{
    if (!OpenItem->isEnabled())
        return;
    if (filter < 0) {
        TMdiChild* active = ActiveChild();
        // -1 resolves to 2 when a selection window is active, and to 0 otherwise; an explicit
        // filter must lie within 0..2 for the indexing below.
        filter = active && active->ChildKind() == TChildKind::Selection ? SelectionOpenFilter : 0;
    }
    const TRunPaths& paths = RunPaths();
    QFileDialog dialog(this, QStringLiteral("Открыть..."));
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    PrepareFileDialog(dialog);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Открыть"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setDefaultSuffix(QStringLiteral("vfo370"));
    dialog.setNameFilters(OpenFilters);
    dialog.selectNameFilter(OpenFilters[filter]);
    const QString dir = ExistingDir(filter == SelectionOpenFilter ? paths.SelectionDir : paths.OrdersDir);
    if (!dir.isEmpty())
        dialog.setDirectory(dir);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // indexOf gives -1 for an unknown filter, and such files then open as orders.
    const int chosen = int(OpenFilters.indexOf(dialog.selectedNameFilter()));
    OpenFiles(dialog.selectedFiles(), chosen == SelectionOpenFilter);
}

void TMainForm::OpenDocuments(const QStringList& files)
{
    for (const QString& file : files) {
        // Report templates open in the designer, which only developers have.
        if (RunState().DeveloperMode && file.endsWith(QStringLiteral(".vxr"), Qt::CaseInsensitive)) {
            ReportDesignItemClick(file);
            continue;
        }
        // Each file goes through its own call, with the selection flag taken from its extension.
        OpenFiles({file}, file.endsWith(QStringLiteral(".vfs370"), Qt::CaseInsensitive));
    }
}

void TMainForm::OpenFiles(const QStringList& files, bool selection)
{
    TWaitCursor wait;
    for (const QString& file : files) {
        // When a window cannot be created, the error has been shown and the file is skipped.
        QWidget* child = CreateChild(
            [this, selection] { return NewChildWindow(selection ? TChildKind::Selection : TChildKind::Order); });
        auto* c = dynamic_cast<TMdiChild*>(child);
        if (!c)
            continue;
        // A file that could not be read has shown its error; its window goes again.
        if (!c->LoadDocument(file)) {
            if (QMdiSubWindow* w = qobject_cast<QMdiSubWindow*>(child->parentWidget()))
                w->deleteLater();
            else
                child->deleteLater();
        }
    }
    UpdateMenuItems();
}

bool TMainForm::SaveChild(TMdiChild* child)
{
    // The registry is never saved through here, and a null child gives false as well.
    if (!child || child->ChildKind() == TChildKind::Registry)
        return false;
    if (child->IsNewDocument())
        return SaveChildAs(child);
    TWaitCursor wait;
    // An existing document is written back to its own file without a dialog.
    const bool saved = child->SaveDocumentInPlace();
    UpdateMenuItems();
    return saved;
}

QString TMainForm::ChooseSaveFileName(bool selection, const QString& proposed, const QString& initialDir)
{
    const TRunPaths& paths = RunPaths();
    QFileDialog dialog(this, selection ? QStringLiteral("Сохранить выборку...") : QStringLiteral("Сохранить заказ..."));
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    PrepareFileDialog(dialog);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Сохранить"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(selection ? QStringLiteral("vfs370") : QStringLiteral("vfo370"));
    dialog.setNameFilters(selection ? QStringList{QStringLiteral("Выборка (*.vfs370)"), QStringLiteral("Все файлы (*.*)")}
                                    : QStringList{QStringLiteral("Заказ (*.vfo370)"), QStringLiteral("Все файлы (*.*)")});
    // A given initial folder takes precedence over the kind's folder.
    const QString dir = !initialDir.isEmpty() ? ExistingDir(initialDir)
                                              : ExistingDir(selection ? paths.SelectionDir : paths.OrdersDir);
    if (!dir.isEmpty())
        dialog.setDirectory(dir);
    // An absolute name is resolved first; a relative one is passed through unchanged and taken
    // against the dialog's folder.
    if (!proposed.isEmpty())
        dialog.selectFile(QFileInfo(proposed).isAbsolute() ? ResolvePath(proposed) : proposed);
    // Cancel and an empty selection both give an empty name.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

QString TMainForm::ChooseOrderFile()
{
    QFileDialog dialog(this, QStringLiteral("Открыть..."));
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    PrepareFileDialog(dialog);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Открыть"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("vfo370"));
    // Only the two order filters are offered, not the selection filter.
    dialog.setNameFilters(OpenFilters.mid(0, 2));
    const QString dir = ExistingDir(RunPaths().OrdersDir);
    if (!dir.isEmpty())
        dialog.setDirectory(dir);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

QStringList TMainForm::ChooseSelectionOrderFiles()
{
    QFileDialog dialog(this, QStringLiteral("Открыть заказ..."));
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    PrepareFileDialog(dialog);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Открыть"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setDefaultSuffix(QStringLiteral("vfo370"));
    // Order files of both formats under the first entry, so that current orders show at once.
    dialog.setNameFilters({QStringLiteral("Заказ (*.vfo370 *.vfo)"), QStringLiteral("Все файлы (*.*)")});
    // The wide layout is used only in this dialog, for choosing several orders to add.
    WidenFileDialog(dialog);
    const QString dir = ExistingDir(RunPaths().OrdersDir);
    if (!dir.isEmpty())
        dialog.setDirectory(dir);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // Cancel gives an empty list.
    return dialog.selectedFiles();
}

bool TMainForm::SaveChildAs(TMdiChild* child)
{
    if (!child || child->ChildKind() == TChildKind::Registry)
        return false;
    // The designer runs its own save-as and does not use the order/selection dialog.
    if (child->ChildKind() == TChildKind::ReportDesigner) {
        const bool saved = child->SaveDocumentAs();
        UpdateMenuItems();
        return saved;
    }
    const bool selection = child->ChildKind() == TChildKind::Selection;
    // A new document proposes the child's default name, while a saved one proposes its current
    // file.
    const QString proposed = child->IsNewDocument() ? child->DefaultFileName() : child->DocumentFileName();
    const QString file = ChooseSaveFileName(selection, proposed);
    if (file.isEmpty())
        return false;
    TWaitCursor wait;
    const bool saved = child->SaveDocument(file);
    UpdateMenuItems();
    return saved;
}

void TMainForm::SaveItemClick()
{
    SaveChild(ActiveChild());
}

void TMainForm::SaveAsItemClick()
{
    SaveChildAs(ActiveChild());
}

void TMainForm::SaveAllItemClick()
{
    const QList<QWidget*> children = ChildWidgets();
    // Runs from the last window to the first; a document never saved opens the save dialog, where
    // Cancel skips only that window.
    for (int i = int(children.size()) - 1; i >= 0; --i) {
        auto* c = dynamic_cast<TMdiChild*>(children[i]);
        if (c && c->ChildKind() != TChildKind::Registry)
            SaveChild(c);
    }
    UpdateMenuItems();
}

void TMainForm::CloseItemClick()
{
    // The child may refuse to close, for example when Cancel is chosen on unsaved changes.
    if (QMdiSubWindow* w = MDIArea->currentSubWindow())
        w->close();
    UpdateMenuItems();
}

void TMainForm::CloseAllItemClick()
{
    CloseAllChildren();
    UpdateMenuItems();
}

QPrinter& TMainForm::Printer()
{
    // The printer is created on first use at high resolution and kept for the session.
    if (!FPrinter)
        FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *FPrinter;
}

void TMainForm::PrinterSetupClick()
{
    // The platform's printer dialog; the printer chosen there prints this session's documents.
    QPrinter& printer = Printer();
    // An empty name leaves the printer on its current choice.
    const QString current = CurrentPrinterName();
    if (!current.isEmpty())
        printer.setPrinterName(current);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Настройка принтера"));
    if (dialog.exec() == QDialog::Accepted)
        SetCurrentPrinterName(printer.printerName());
}

void TMainForm::ExitItemClick()
{
    close();
}

void TMainForm::RunCurrencyDialog()
{
    // The date is recorded only on OK and only when automatic loading is on, so Cancel lets the
    // start-up check ask again.
    if (ExecuteCurrencyDialog(CurrencyItem->text()) && HasSetup() && Setup().AutoLoadCurrency)
        WriteLastCurrencyUpdate(RunPaths().ServerDir, QDate::currentDate());
}

void TMainForm::CurrencyItemClick()
{
    // The dialog runs from the event loop rather than inside the triggering action's handler.
    QTimer::singleShot(0, this, &TMainForm::RunCurrencyDialog);
}

void TMainForm::FirmNameItemClick()
{
    TFirmInfoDlg dialog(this);
    // Unlike the HasSetup-guarded uses elsewhere, this requires the setup to exist.
    dialog.EditFirm(Setup());
}

void TMainForm::PriceGrpItemClick()
{
    TPriceGroupDlg dialog(this);
    dialog.exec();
}

void TMainForm::CatalogItemClick()
{
    // The dialog is given the MDI area as well as its parent.
    TCatalogDlg dialog(MDIArea, this);
    dialog.exec();
}

void TMainForm::OptionsItemClick()
{
    TOptionsDlg dialog(this);
    dialog.EditOptions(Setup());
}

void TMainForm::FTPItemClick()
{
    TFTPSetupDlg dialog(this);
    dialog.EditFtp(Setup());
}

QWidget* TMainForm::ReportDesignItemClick(const QString& templateFile)
{
    // The static_cast holds because the only non-null result of this creator is the designer made
    // here; on failure it is nullptr.
    auto* designer = static_cast<TReportDesignerForm*>(
        CreateChild([this] { return new TReportDesignerForm(this, RunPaths().ReportDir); }));
    // The designer window stays open whatever LoadDocument returns.
    if (designer && !templateFile.isEmpty())
        designer->LoadDocument(templateFile);
    return designer;
}

void TMainForm::WindowCascadeItemClick()
{
    MDIArea->cascadeSubWindows();
}

void TMainForm::WindowTileItemClick()
{
    MDIArea->tileSubWindows();
}

void TMainForm::WindowArrangeItemClick()
{
    // Minimised windows line up along the bottom of the client area.
    const QList<QMdiSubWindow*> windows = MDIArea->subWindowList(QMdiArea::CreationOrder);
    int x = 0;
    for (QMdiSubWindow* w : windows) {
        if (!w->isMinimized() || w->isHidden())
            continue;
        // Example: a viewport 500 wide with icons 200 wide places them at x 0 and 200, then
        // 400+200 > 500 moves the third back to x 0; every icon sits on the bottom edge.
        if (x + w->width() > MDIArea->viewport()->width() && x > 0)
            x = 0;
        w->move(x, MDIArea->viewport()->height() - w->height());
        x += w->width();
    }
}

void TMainForm::WindowMinimizeItemClick()
{
    // Hidden windows are left as they are.
    for (QMdiSubWindow* w : MDIArea->subWindowList())
        if (!w->isHidden())
            w->showMinimized();
}

void TMainForm::AboutUsItemClick()
{
    // Deferred like the currency dialog, so the modal presentation starts from the event loop.
    QTimer::singleShot(0, this, &TMainForm::ShowPresentation);
}

void TMainForm::ShowPresentation()
{
    TPresentVeruradeDlg dialog(this);
    dialog.exec();
}

void TMainForm::DebugModeItemClick()
{
    // The menu item's checked state after the click becomes the setting; without a setup, nothing
    // is stored.
    if (HasSetup())
        Setup().DebugMode = DebugModeItem->isChecked();
}

void TMainForm::AboutItemClick()
{
    TAboutDlg dialog(this);
    dialog.exec();
}

} // namespace vx
