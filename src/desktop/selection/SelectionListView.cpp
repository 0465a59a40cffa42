/*
 * Limits the tree's drag and drop to moving one row onto another row of the same list. The view
 * never moves the row itself; it passes the dragged and target row indexes to OnDragDrop.
 */
#include "desktop/selection/SelectionListView.h"
#include <QDragMoveEvent>

namespace vx {

TSelectionListView::TSelectionListView(QWidget* parent) : QTreeWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

void TSelectionListView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->source() == this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TSelectionListView::dragMoveEvent(QDragMoveEvent* event)
{
    // Hovering over the empty space below the last row is refused, so a drop can only land on a
    // row.
    if (event->source() == this && itemAt(event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TSelectionListView::dropEvent(QDropEvent* event)
{
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    QTreeWidgetItem* source = currentItem();
    if (event->source() != this || !target || !source) {
        event->ignore();
        return;
    }
    // The window moves the item; the view must not remove the dragged row.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // With no handler set, the drop is still accepted and nothing moves.
    if (OnDragDrop)
        OnDragDrop(indexOfTopLevelItem(source), indexOfTopLevelItem(target));
}

} // namespace vx
