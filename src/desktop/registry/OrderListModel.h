#pragma once
#include "core/db/DataSet.h"
#include <QAbstractTableModel>
#include <QHash>
#include <functional>
#include <vector>

namespace vx {

class TTable;

// The registry grid's rows: a model over the registry table that reads the rows as the view
// shows them, a block at a time, so that a registry of any length opens at once. Columns: the
// check box of the multi-selection, then No, RegDate, Customer, Object, Cost.
class TOrderListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { SelectedColumn, NoColumn, DateColumn, CustomerColumn, ObjectColumn, CostColumn, ColumnCount };

    explicit TOrderListModel(TTable& table, QObject* parent = nullptr);
    ~TOrderListModel() override;

    // Whether a row belongs to the multi-selection (the check-box column shows it).
    std::function<bool(int row)> IsRowSelected;

    // The table's field shown in a column ("Selected" for the check box).
    static QString ColumnField(int column);
    static int ColumnOfField(const QString& fieldName);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // A field of a row as stored (empty beyond the rows).
    QVariant Value(int row, const QString& fieldName) const;
    // Forgets the rows read; the view asks again.
    void Reload();
    // The check-box column of the rows changed.
    void SelectionChanged();

private:
    struct TBlock {
        std::vector<std::vector<QVariant>> Values;
    };
    const TBlock& Block(int block) const;

    TTable& FTable;
    int FObserver = 0;
    mutable int FRows = -1;
    mutable QHash<int, TBlock> FBlocks;
};

} // namespace vx
