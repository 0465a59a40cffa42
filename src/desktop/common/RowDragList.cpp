/*
 * Limits the tree's drag and drop to moving one row onto another row of the same widget. The two
 * top-level indexes go to OnDragDrop, and the view itself never moves the item.
 */
#include "desktop/common/RowDragList.h"
#include <QDragMoveEvent>

namespace vx {

TRowDragList::TRowDragList(QWidget* parent) : QTreeWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

void TRowDragList::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->source() == this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TRowDragList::dragMoveEvent(QDragMoveEvent* event)
{
    // Empty space below the rows refuses the drag, so every drop has a target row.
    if (event->source() == this && itemAt(event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TRowDragList::dropEvent(QDropEvent* event)
{
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    // The dragged row is taken to be the current item.
    QTreeWidgetItem* source = currentItem();
    if (event->source() != this || !target || !source) {
        event->ignore();
        return;
    }
    // The window moves the item; the view must not remove the dragged row.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (OnDragDrop)
        OnDragDrop(indexOfTopLevelItem(source), indexOfTopLevelItem(target));
}

} // namespace vx
