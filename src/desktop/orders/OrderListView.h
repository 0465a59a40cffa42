#pragma once
#include <QTreeWidget>

namespace vx {

class TOrderForm;

// The position list: rows are dragged only within the list, and the window moves the position.
class TOrderListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TOrderListView(TOrderForm* form);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TOrderForm* Form;
};

} // namespace vx
