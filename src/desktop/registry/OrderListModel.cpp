/*
 * Shows the registry table as a Qt table model that reads records only when a view asks for them,
 * in blocks of 64 rows kept in a hash keyed by block number. rowCount reads the record count once
 * and caches it, Value turns a row into a block and an offset and picks the field by its index in
 * the table, and data formats that value for each column. The first column is a check box whose
 * state comes from the IsRowSelected callback. When the table reports a changed dataset, Reload
 * resets the model and drops both caches, so the next request reads again.
 */
#include "desktop/registry/OrderListModel.h"
#include "core/db/Table.h"
#include "core/foundation/Formats.h"
#include "core/foundation/Money.h"
#include <QDate>

namespace vx {

namespace {
// Rows read per block: row 130 lies in block 130 / 64 = 2, at offset 130 % 64 = 2.
constexpr int BlockRows = 64;
// Blocks kept before the oldest ones are read again: far more than any screen shows.
constexpr int MaxBlocks = 256;

// Both arrays are indexed by TColumn, so their order must match the enum.
const char* const Fields[TOrderListModel::ColumnCount] = {"Selected", "No", "RegDate", "Customer", "Object", "Cost"};
const char* const Titles[TOrderListModel::ColumnCount] = {"[...]", "Номер заказа", "Дата", "Заказчик", "Объект", "Стоимость"};
} // namespace

TOrderListModel::TOrderListModel(TTable& table, QObject* parent) : QAbstractTableModel(parent), FTable(table)
{
    // The observer id is kept so the destructor can remove it; any event other than DataSetChanged
    // leaves the cached rows in place.
    FObserver = FTable.AddObserver([this](TDataSet&, TDataEvent event) {
        if (event == TDataEvent::DataSetChanged)
            Reload();
    });
}

TOrderListModel::~TOrderListModel()
{
    FTable.RemoveObserver(FObserver);
}

QString TOrderListModel::ColumnField(int column)
{
    // An index outside the columns gives an empty name, for which Value finds no field and returns
    // null.
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(Fields[column]) : QString();
}

// The match ignores case; -1 when no column shows the field.
int TOrderListModel::ColumnOfField(const QString& fieldName)
{
    for (int c = 0; c < ColumnCount; ++c)
        if (fieldName.compare(QLatin1String(Fields[c]), Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void TOrderListModel::Reload()
{
    beginResetModel();
    FBlocks.clear();
    // -1 marks the count as unknown; resetting inside begin/endResetModel makes views ask rowCount
    // again, which reads the fresh count.
    FRows = -1;
    endResetModel();
}

void TOrderListModel::SelectionChanged()
{
    const int rows = rowCount();
    // An empty model has nothing to signal, and index(rows - 1, ...) needs at least one row.
    if (rows > 0)
        Q_EMIT dataChanged(index(0, SelectedColumn), index(rows - 1, SelectedColumn), {Qt::CheckStateRole});
}

int TOrderListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // FRows is mutable so this const method can fill it once per reset; an inactive table counts
    // as empty.
    if (FRows < 0)
        FRows = FTable.Active() ? FTable.RecordCount() : 0;
    return FRows;
}

int TOrderListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

const TOrderListModel::TBlock& TOrderListModel::Block(int block) const
{
    auto it = FBlocks.constFind(block);
    if (it != FBlocks.constEnd())
        return *it;
    // When the cache is full it is emptied whole, so after this the block being read is the only
    // one held.
    if (FBlocks.size() >= MaxBlocks)
        FBlocks.clear();
    TBlock b;
    try {
        // Block 2 reads records 128 to 191; the last block may come back shorter, which Value
        // checks. On a failed read the block stays empty and is still cached until the next reset.
        b.Values = FTable.ReadRecords(block * BlockRows, BlockRows).Values;
    } catch (...) {
        // A table that cannot be read shows empty rows; the operations report the failure.
    }
    // The reference points into the hash; Value uses it at once, before any further insert can
    // move the entries.
    return *FBlocks.insert(block, std::move(b));
}

QVariant TOrderListModel::Value(int row, const QString& fieldName) const
{
    if (row < 0 || row >= rowCount() || !FTable.Active())
        return QVariant();
    const TField* field = FTable.FindField(fieldName);
    if (!field)
        return QVariant();
    const TBlock& b = Block(row / BlockRows);
    const size_t r = size_t(row % BlockRows);
    // Offsets past a short or unreadable block give null.
    if (r >= b.Values.size())
        return QVariant();
    // Each row vector is ordered by the table's field index, not by model column.
    return b.Values[r][size_t(field->Index())];
}

QVariant TOrderListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int column = index.column();
    if (column == SelectedColumn) {
        // The check-box column answers only CheckStateRole; with no callback set every row shows
        // unchecked.
        if (role == Qt::CheckStateRole)
            return IsRowSelected && IsRowSelected(index.row()) ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    }
    // Cost is right-aligned; every other text column is left-aligned.
    if (role == Qt::TextAlignmentRole)
        return column == CostColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    // Tooltips repeat the display text.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return QVariant();
    const QVariant v = Value(index.row(), ColumnField(column));
    // A null field shows as empty text instead of a formatted zero or date.
    if (v.isNull())
        return QString();
    switch (column) {
    case DateColumn: return FormatShortDate(v.toDate());
    // Cost is converted through TMoney and shown with two decimals.
    case CostColumn: return FormatMoney(TMoney::FromDouble(v.toDouble()), 2);
    default: return v.toString();
    }
}

QVariant TOrderListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(Titles[section]);
}

} // namespace vx
