#pragma once
#include <QTreeWidget>
#include <functional>

namespace vx {

// The selection's list: rows are dragged only within the list, onto another row, and the window
// moves the item itself.
class TSelectionListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TSelectionListView(QWidget* parent = nullptr);

    // Called with the dragged row's index and the target row's index.
    std::function<void(int source, int target)> OnDragDrop;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

} // namespace vx
