#pragma once
#include "core/orders/SelectionEditing.h"
#include <QList>
#include <QString>

class QMenu;

namespace vx {

enum class TChildKind { Order, Registry, Selection, ReportDesigner };

// Commands of the main window's tool bars that go to the active child window.
enum class TChildCommand {
    Properties,      // "Реквизиты"
    NewPosition,     // "Добавить"
    EditPosition,    // "Изменить"
    DeletePosition,  // "Удалить" (order tool bar)
    Print,           // "Печать"
    RegisterOrders,  // "Регистрация" (registry tool bar)
    OpenRegOrder,    // "Открыть" (registry tool bar)
    DeleteRegOrders, // "Удалить" (registry tool bar)
    MoveToArchive,   // "В архив"
    // The registry tool bar's record navigator.
    NavFirst,
    NavPrior,
    NavNext,
    NavLast,
    NavEdit,
    NavPost,
    NavCancel,
    NavRefresh
};

// The main window's commands that an active child window decides, as the child reports them;
// the main window sets its menu items and buttons from them.
struct TChildCommands {
    bool Save = false;   // "Сохранить" and "Сохранить все"
    bool SaveAs = false;
    bool Print = false;
    bool Properties = false;
    bool NewPosition = false;
    bool EditPosition = false;
    bool DeletePosition = false;
    // The registry window's tool bar: "Регистрация", "Открыть", "Удалить", "В архив" and the
    // record navigator.
    bool Registry = false;
    bool OpenRegOrder = false;
    bool DeleteRegOrders = false;
    bool MoveToArchive = false;
    bool Navigator = false;
};

// What the main window needs of its child windows (order, registry and selection windows).
// A child window is a QWidget that also implements this; it refuses to close by ignoring its
// close event, which stops the main window's close and "Close all".
class TMdiChild {
public:
    virtual ~TMdiChild() = default;

    virtual TChildKind ChildKind() const = 0;
    // The child's own top menus, placed between "&Файл" and "&Установки" while it is active.
    virtual QList<QMenu*> ChildMenus() { return {}; }
    // The commands the child decides; asked whenever it becomes the active one and after its
    // commands.
    virtual TChildCommands ChildCommands() { return {}; }
    virtual void ExecuteCommand(TChildCommand command) { Q_UNUSED(command); }

    // Documents (orders and selections).
    virtual bool IsNewDocument() const { return false; }
    virtual QString DocumentFileName() const { return {}; }
    // The name the save dialog proposes for a new document.
    virtual QString DefaultFileName() const { return DocumentFileName(); }
    // Loads the file into the window; false after the failure was shown.
    virtual bool LoadDocument(const QString& fileName) { Q_UNUSED(fileName); return false; }
    // Saves to the given file ("save as"); false after the failure was shown.
    virtual bool SaveDocument(const QString& fileName) { Q_UNUSED(fileName); return false; }
    // Saves to the document's own file ("save"); a document may rename its file on the way.
    virtual bool SaveDocumentInPlace() { return SaveDocument(DocumentFileName()); }
    // A child with a save dialog of its own (the report designer): the dialog, then the save;
    // false for Cancel or after the failure was shown.
    virtual bool SaveDocumentAs() { return false; }

    // The registry window: how many rows are selected (a new selection can start from them).
    virtual int SelectedRowCount() const { return 0; }
    // The registry window: the number and stored file of each selected row, in selection order
    // (none while the registry table is closed), and the end of that selection once a new
    // selection window has taken the rows.
    virtual QList<TSelectedOrder> SelectedOrders() const { return {}; }
    virtual void ClearSelectedRows() {}
};

} // namespace vx
