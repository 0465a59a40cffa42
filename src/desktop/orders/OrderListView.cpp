#include "desktop/orders/OrderListView.h"
#include "desktop/orders/OrderForm.h"
#include <QDragMoveEvent>

namespace vx {

TOrderListView::TOrderListView(TOrderForm* form) : QTreeWidget(form), Form(form)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

void TOrderListView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->source() == this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TOrderListView::dragMoveEvent(QDragMoveEvent* event)
{
    // Only a row of this list onto another row of it.
    if (event->source() == this && itemAt(event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TOrderListView::dropEvent(QDropEvent* event)
{
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    QTreeWidgetItem* source = currentItem();
    if (event->source() != this || !target || !source) {
        event->ignore();
        return;
    }
    // The window moves the position itself; the view must not remove the dragged row.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    Form->ListViewDragDrop(indexOfTopLevelItem(source), indexOfTopLevelItem(target));
}

} // namespace vx
