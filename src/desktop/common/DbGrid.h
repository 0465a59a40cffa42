#pragma once
#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVariant>
#include <functional>
#include <map>
#include <vector>

class QToolButton;

namespace vx {

class TDataSet;
class TField;

// A column of an editable grid: a field of the data set, or a lookup column that shows the name
// of the lookup table's row whose key equals the field, chosen from a drop-down.
struct TDbColumn {
    QString FieldName;
    QString Title;                  // empty: the field's caption
    int Width = 0;                  // characters; 0: from the field
    bool ReadOnly = false;
    bool AlignRight = false;        // numbers; set from the field
    // A lookup column: LookupResult of the LookupSet row whose LookupKey equals the field.
    TDataSet* LookupSet = nullptr;
    QString LookupKey;
    QString LookupResult;
    bool IsLookup() const { return LookupSet != nullptr; }
};

// The rows of a data set for an editable grid. Edits go to the current record of the data set
// (put into edit mode first) and are posted when the grid leaves the row; a record being
// inserted shows as an extra last row. With Deferred set, edits are kept in the model until
// ApplyEdits writes them (CancelEdits forgets them).
class TDbGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDbGridModel(QObject* parent = nullptr);
    ~TDbGridModel() override;

    void SetDataSet(TDataSet* dataSet, const QList<TDbColumn>& columns);
    TDataSet* DataSet() const { return FDataSet; }
    const TDbColumn& Column(int column) const { return FColumns.at(column); }
    int ColumnWidth(int column) const;
    // Reads every row again; the cursor stays where it was.
    void Reload();
    // Reads the current record's row again.
    void ReloadCurrentRow();
    int CurrentRow();                 // the grid row of the current record, -1 when none
    void GotoRow(int row);            // moves the cursor (a pending edit is posted first)
    QList<qint64> RowKeys(const QList<int>& rows) const;

    bool Deferred = false;
    bool HasEdits() const { return !FEdits.empty(); }
    void ApplyEdits();
    void CancelEdits();

    // The stored value of a cell as text: a lookup column's key, otherwise the field's text.
    QString CellValue(const QModelIndex& index);
    // Writes text into a cell (a lookup column's key field takes a key or a name).
    bool SetCellText(const QModelIndex& index, const QString& text);

    bool ReadOnly = false;

    // Runs an operation on the data set (moves, edit state, delete) without the model reading
    // every row at each notification; reload: read the rows afterwards.
    void Run(const std::function<void(TDataSet&)>& operation, bool reload);
    // The lookup column's names by key, in the lookup table's order.
    QList<std::pair<QString, QString>> LookupItems(int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // The current record moved or the rows were read again.
    void CursorMoved();

private:
    void Observe(int event);
    void ReadLookups();
    QStringList RowTexts();
    bool EditRow(int row) const;   // the row shows the record being edited or inserted
    QString LiveText(int column) const;

    TDataSet* FDataSet = nullptr;
    int FObserver = 0;
    bool FBusy = false;
    QList<TDbColumn> FColumns;
    std::vector<qint64> FKeys;
    std::vector<QStringList> FTexts;
    QHash<qint64, int> FRowOfKey;
    std::map<std::pair<qint64, int>, QString> FEdits;   // deferred: (record, column) -> text
    QHash<int, QList<std::pair<QString, QString>>> FLookups;   // column -> (key, name)
};

// The drop-down of the lookup columns.
class TDbGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

// What the grid keys do beyond the cells (GridKeyDown): copying and pasting records, a third
// action, and whether deleting asks first.
struct TGridKeyActions {
    std::function<void()> CopyRecords;   // Ctrl+C
    std::function<void()> PasteRecords;  // Ctrl+V
    std::function<void()> Third;         // Ctrl+B
    bool ConfirmDelete = true;
};

// An editable grid over a data set: the cursor follows the current row, leaving an edited row
// posts it (a failure shows its message and keeps the row), and the grid keys of GridKeyDown.
class TDbGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDbGrid(QWidget* parent = nullptr);
    TDbGridModel* Model() const { return FModel; }
    void SetDataSet(TDataSet* dataSet, const QList<TDbColumn>& columns);
    void FitColumns();
    // Shows the data set's current record.
    void SyncToCursor();
    // The selected rows, or the current one.
    QList<int> SelectedRows() const;
    // An editor still open gives its text to the model.
    void CommitEditor();
    bool Editing() const { return state() == QAbstractItemView::EditingState; }
    // Posts a pending edit; false (after the message) when it fails.
    bool PostEdit();
    void CancelEdit();
    void InsertRecord();
    // Deletes the current record or the selected rows, asking first when told so.
    void DeleteRecords(bool confirm);
    void DeleteAllRecords(bool confirm);

    TGridKeyActions Actions;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CurrentRowChanged(const QModelIndex& current, const QModelIndex& previous);
    TDbGridModel* FModel;
    bool FSyncing = false;
};

// The record navigator of a grid.
enum class TNavButton { First, PriorPage, Prior, Next, NextPage, Last, Insert, Delete, Edit, Post, Cancel, Refresh };

class TDbNavigator : public QWidget {
    Q_OBJECT
public:
    TDbNavigator(TDbGrid* grid, const QList<TNavButton>& buttons, QWidget* parent = nullptr);
    QToolButton* Button(TNavButton kind) const { return FButtons.value(int(kind)); }
    void Click(TNavButton kind);
    void UpdateButtons();
    static QString Hint(TNavButton kind);

private:
    TDbGrid* FGrid;
    QHash<int, QToolButton*> FButtons;
};

} // namespace vx
