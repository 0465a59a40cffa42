/*
 * Handles the grid's keyboard shortcuts while no cell editor is open. Ctrl+Insert, Shift+Insert
 * and plain Insert copy a cell, paste into it or insert a record. Ctrl+C, Ctrl+V and Ctrl+B run
 * the grid's TGridKeyActions callbacks, and the Delete combinations delete records. True means the
 * key was consumed, even when nothing was done, and false hands it back to the caller.
 */
#include "desktop/common/GridKeyDown.h"
#include "core/db/DataSet.h"
#include "desktop/common/DbGrid.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

namespace vx {

bool GridKeyDown(TDbGrid& grid, QKeyEvent* event)
{
    // While a cell editor is open every key belongs to the editor.
    if (grid.Editing())
        return false;
    TDbGridModel* model = grid.Model();
    TDataSet* ds = model->DataSet();
    if (!ds || !ds->Active())
        return false;
    // Only Ctrl, Shift and Alt count, so other modifiers such as the keypad flag do not prevent a
    // match; any combination with Alt matches nothing and returns false.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const bool canModify = !model->ReadOnly;
    const int key = event->key();
    const QModelIndex cell = grid.currentIndex();

    if (key == Qt::Key_Insert && mods == Qt::ControlModifier) {
        // Copies the stored value, so a lookup column gives its key rather than the shown name;
        // this also works in a read-only grid.
        if (cell.isValid())
            QGuiApplication::clipboard()->setText(model->CellValue(cell));
        return true;
    }
    if (key == Qt::Key_Insert && mods == Qt::ShiftModifier) {
        if (cell.isValid() && canModify)
            model->setData(cell, QGuiApplication::clipboard()->text());
        return true;
    }
    if (key == Qt::Key_Insert && mods == Qt::NoModifier) {
        if (canModify)
            grid.InsertRecord();
        return true;
    }
    // Without a callback this key is not consumed and the function ends with false.
    if (mods == Qt::ControlModifier && key == Qt::Key_C && grid.Actions.CopyRecords) {
        // Copying runs even when the post fails. Pasting and Ctrl+B below run only in a writable
        // grid and only after a successful post.
        grid.PostEdit();
        grid.Actions.CopyRecords();
        return true;
    }
    if (mods == Qt::ControlModifier && key == Qt::Key_V && grid.Actions.PasteRecords) {
        if (canModify && grid.PostEdit())
            grid.Actions.PasteRecords();
        return true;
    }
    if (mods == Qt::ControlModifier && key == Qt::Key_B && grid.Actions.Third) {
        if (canModify && grid.PostEdit())
            grid.Actions.Third();
        return true;
    }
    if (key == Qt::Key_Delete && mods == Qt::ControlModifier) {
        // Ctrl+Delete removes the current or selected records and Ctrl+Shift+Delete removes all
        // records, each asking first when ConfirmDelete is set.
        grid.DeleteRecords(grid.Actions.ConfirmDelete);
        return true;
    }
    if (key == Qt::Key_Delete && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        grid.DeleteAllRecords(grid.Actions.ConfirmDelete);
        return true;
    }
    return false;
}

} // namespace vx
