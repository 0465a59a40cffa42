#pragma once
#include <QTreeWidget>
#include <functional>

namespace vx {

// A list whose rows are dragged only within it, onto another row; the window moves the item
// itself (the order's positions, the selection's items).
class TRowDragList : public QTreeWidget {
    Q_OBJECT
public:
    explicit TRowDragList(QWidget* parent = nullptr);

    // Called with the dragged row's index and the target row's index.
    std::function<void(int source, int target)> OnDragDrop;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

} // namespace vx
