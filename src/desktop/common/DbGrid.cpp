/*
 * Shows a TDataSet in an editable QTableView. TDbGridModel reads every record once into a cache of
 * row keys and display texts and follows dataset events through an observer; it shows the record
 * being edited or inserted live from its fields. TDbGridDelegate gives lookup columns a combo box.
 * TDbGrid keeps the view's current row and the dataset cursor in step and wraps posting,
 * cancelling, inserting and deleting. TDbNavigator offers these actions as buttons enabled by the
 * dataset state, and the model's Run performs each dataset operation with FBusy raised, so the
 * observer ignores the events it causes.
 */
#include "desktop/common/DbGrid.h"
#include "core/db/TableEngine.h"
#include "core/foundation/Error.h"
#include "core/foundation/UserInteraction.h"
#include "desktop/common/GridKeyDown.h"
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>

namespace vx {

namespace {

// Widths are in characters: strings use their declared size clamped to 4..40, dates 10, booleans 4
// and every other type 10; a 60-character field gets 40.
int FieldWidth(const TField& field)
{
    switch (field.DataType()) {
    case TFieldType::String: return qBound(4, field.Size(), 40);
    case TFieldType::Date: return 10;
    case TFieldType::Boolean: return 4;
    default: return 10;
    }
}

// Sets a flag for a scope.
struct TBusy {
    // The destructor restores the earlier value instead of false, so busy scopes can nest, as when
    // setData's scope calls GotoRow, which opens its own.
    explicit TBusy(bool& flag) : Flag(flag), Was(flag) { Flag = true; }
    ~TBusy() { Flag = Was; }
    bool& Flag;
    bool Was;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Model

TDbGridModel::TDbGridModel(QObject* parent) : QAbstractTableModel(parent) {}

TDbGridModel::~TDbGridModel()
{
    // The observer is removed so the dataset no longer calls back into the model, whose lambda
    // captures this.
    if (FDataSet && FObserver)
        FDataSet->RemoveObserver(FObserver);
}

void TDbGridModel::SetDataSet(TDataSet* dataSet, const QList<TDbColumn>& columns)
{
    if (FDataSet && FObserver)
        FDataSet->RemoveObserver(FObserver);
    // 0 means no observer is registered; the old one was removed above before the dataset changes.
    FObserver = 0;
    beginResetModel();
    FDataSet = dataSet;
    FColumns.clear();
    FEdits.clear();
    // Columns whose field the dataset does not have are dropped, so column indexes count only the
    // fields that were found.
    if (FDataSet)
        for (TDbColumn c : columns)
            if (TField* f = FDataSet->FindField(c.FieldName)) {
                // The field's own name replaces the one given, so later FieldByName calls use the
                // dataset's spelling.
                c.FieldName = f->FieldName();
                if (c.Title.isEmpty())
                    c.Title = f->DisplayLabel();
                if (c.Width <= 0)
                    c.Width = FieldWidth(*f);
                const TFieldType type = f->DataType();
                // Numeric and other non-text types align right; lookup columns show names, so they
                // align left whatever the key's type.
                c.AlignRight = !c.IsLookup() && type != TFieldType::String && type != TFieldType::Date
                            && type != TFieldType::DateTime && type != TFieldType::Boolean;
                FColumns.append(c);
            }
    endResetModel();
    // RecordChanged only moves the view's current row (see Observe); every other event rebuilds
    // the whole cache.
    if (FDataSet)
        FObserver = FDataSet->AddObserver([this](TDataSet&, TDataEvent e) { Observe(int(e)); });
    Reload();
}

void TDbGridModel::ReadLookups()
{
    FLookups.clear();
    for (int c = 0; c < FColumns.size(); ++c) {
        const TDbColumn& col = FColumns[c];
        // Inactive lookup sets are skipped, so their columns show empty names and have no combo
        // items.
        if (!col.IsLookup() || !col.LookupSet->Active())
            continue;
        TDataSet& ls = *col.LookupSet;
        QList<std::pair<QString, QString>> items;
        // The lookup set's position is saved and restored, so reading all its rows leaves its
        // cursor where it was; an empty set has no bookmark to save.
        const TBookmark mark = ls.IsEmpty() ? TBookmark() : ls.GetBookmark();
        TField* key = ls.FieldByName(col.LookupKey);
        TField* name = ls.FieldByName(col.LookupResult);
        for (ls.First(); !ls.Eof(); ls.Next())
            items.append({key->AsString(), name->AsString()});
        if (!mark.IsNull() && ls.BookmarkValid(mark))
            ls.GotoBookmark(mark);
        FLookups.insert(c, items);
    }
}

QList<std::pair<QString, QString>> TDbGridModel::LookupItems(int column) const
{
    return FLookups.value(column);
}

void TDbGridModel::Observe(int event)
{
    // Events caused while the model is itself moving or changing the dataset are ignored; those
    // paths reload or resync on their own.
    if (FBusy)
        return;
    if (event == int(TDataEvent::RecordChanged))
        Q_EMIT CursorMoved();
    else
        Reload();
}

int TDbGridModel::ColumnWidth(int column) const
{
    return FColumns.value(column).Width;
}

QStringList TDbGridModel::RowTexts()
{
    QStringList texts;
    for (int c = 0; c < FColumns.size(); ++c)
        texts.append(LiveText(c));
    return texts;
}

// Reads the cursor's record directly, turning a lookup key into its name; a key with no match in
// the lookup list shows as empty.
QString TDbGridModel::LiveText(int column) const
{
    const TDbColumn& col = FColumns[column];
    const QString value = FDataSet->FieldByName(col.FieldName)->AsString();
    if (!col.IsLookup())
        return value;
    for (const auto& [key, name] : FLookups.value(column))
        if (key == value)
            return name;
    return QString();
}

void TDbGridModel::Reload()
{
    TBusy busy(FBusy);
    // The empty reset still makes views ask for the row count again, so the insert row appears or
    // disappears.
    if (FDataSet && FDataSet->Active() && FDataSet->State() != TDataSetState::Browse) {
        // While a record is open the cursor may not move: the rows read before stay, the open
        // one is read live.
        beginResetModel();
        endResetModel();
        return;
    }
    beginResetModel();
    FKeys.clear();
    FTexts.clear();
    FRowOfKey.clear();
    if (FDataSet && FDataSet->Active()) {
        ReadLookups();
        TDataSet& ds = *FDataSet;
        // The cursor is bookmarked before the scan and put back afterwards, or moved to the first
        // record when the bookmark no longer holds.
        const TBookmark mark = ds.IsEmpty() ? TBookmark() : ds.GetBookmark();
        ds.DisableControls();
        try {
            for (ds.First(); !ds.Eof(); ds.Next()) {
                // Each row is identified by its bookmark key; FRowOfKey maps a key back to its
                // row, so CurrentRow is a hash lookup, not a scan.
                const qint64 key = ds.GetBookmark().Key;
                FRowOfKey.insert(key, int(FKeys.size()));
                FKeys.push_back(key);
                FTexts.push_back(RowTexts());
            }
            if (!mark.IsNull() && ds.BookmarkValid(mark))
                ds.GotoBookmark(mark);
            else
                ds.First();
        } catch (...) {
            // On a failed scan, controls are re-enabled and the reset is closed before rethrowing,
            // so both pairs stay balanced.
            ds.EnableControls();
            endResetModel();
            throw;
        }
        ds.EnableControls();
    }
    endResetModel();
    // Emitted after every reload so the grid selects the cursor's row again.
    Q_EMIT CursorMoved();
}

void TDbGridModel::ReloadCurrentRow()
{
    const int row = CurrentRow();
    // No cached texts exist past the last row, so the insert row, whose index equals the cache
    // size, is left alone; it is read live anyway.
    if (row < 0 || row >= int(FTexts.size()))
        return;
    FTexts[size_t(row)] = RowTexts();
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int TDbGridModel::CurrentRow()
{
    if (!FDataSet || !FDataSet->Active())
        return -1;
    // The record being inserted sits one past the cached rows, matching the extra row that
    // rowCount adds.
    if (FDataSet->State() == TDataSetState::Insert)
        return int(FKeys.size());
    if (FDataSet->IsEmpty())
        return -1;
    // -1 when the cursor's key was not cached by the last reload.
    return FRowOfKey.value(FDataSet->GetBookmark().Key, -1);
}

bool TDbGridModel::EditRow(int row) const
{
    if (!FDataSet)
        return false;
    switch (FDataSet->State()) {
    case TDataSetState::Insert: return row == int(FKeys.size());
    // const_cast because CurrentRow is not const.
    case TDataSetState::Edit: return row == const_cast<TDbGridModel*>(this)->CurrentRow();
    default: return false;
    }
}

void TDbGridModel::GotoRow(int row)
{
    if (!FDataSet || row < 0 || row >= int(FKeys.size()))
        return;
    // The observer must not react to this move, which only follows a row already chosen in the
    // view.
    TBusy busy(FBusy);
    TBookmark mark;
    mark.Key = FKeys[size_t(row)];
    mark.Set = true;
    if (FDataSet->BookmarkValid(mark))
        FDataSet->GotoBookmark(mark);
}

QList<qint64> TDbGridModel::RowKeys(const QList<int>& rows) const
{
    QList<qint64> keys;
    for (int r : rows)
        if (r >= 0 && r < int(FKeys.size()))
            keys.append(FKeys[size_t(r)]);
    return keys;
}

void TDbGridModel::Run(const std::function<void(TDataSet&)>& operation, bool reload)
{
    if (!FDataSet)
        return;
    {
        TBusy busy(FBusy);
        // The row count before the operation shows whether an Append or Cancel added or removed
        // the insert row, which then needs a reset without a full reload.
        const int rowsBefore = rowCount();
        operation(*FDataSet);
        if (!reload && rowCount() != rowsBefore) {
            // The insert row came or went.
            beginResetModel();
            endResetModel();
        }
    }
    // After the busy scope ends, a reload re-reads every row; otherwise only the view's current
    // row is resynced.
    if (reload)
        Reload();
    else
        Q_EMIT CursorMoved();
}

void TDbGridModel::ApplyEdits()
{
    if (FEdits.empty() || !FDataSet)
        return;
    // The pending edits are copied and cleared before any is written, so after a failure the
    // unwritten ones are not kept.
    const auto edits = FEdits;
    FEdits.clear();
    Run(
        [this, &edits](TDataSet& ds) {
            for (const auto& [cell, text] : edits) {
                TBookmark mark;
                mark.Key = cell.first;
                mark.Set = true;
                // Edits to records that are no longer valid are skipped.
                if (!ds.BookmarkValid(mark))
                    continue;
                ds.GotoBookmark(mark);
                ds.Edit();
                try {
                    // SetCellText takes a model index, so the row is found again from the edit's
                    // record key.
                    SetCellText(index(FRowOfKey.value(cell.first), cell.second), text);
                    ds.Post();
                } catch (...) {
                    // A failing post cancels this record's edit before rethrowing, so the dataset
                    // is back in browse state; Run's reload is then skipped.
                    ds.Cancel();
                    throw;
                }
            }
        },
        true);
}

void TDbGridModel::CancelEdits()
{
    beginResetModel();
    FEdits.clear();
    endResetModel();
}

// Returns the stored value, not the shown text: the open record reads its field, a pending edit
// wins over the cache, and a lookup column maps its cached name back to the key.
QString TDbGridModel::CellValue(const QModelIndex& index)
{
    if (!index.isValid() || index.column() >= FColumns.size())
        return QString();
    const TDbColumn& col = FColumns[index.column()];
    if (EditRow(index.row()))
        return FDataSet->FieldByName(col.FieldName)->AsString();
    const auto edit = FEdits.find({FKeys.at(size_t(index.row())), index.column()});
    if (edit != FEdits.end())
        return edit->second;
    if (!col.IsLookup())
        return FTexts.at(size_t(index.row())).value(index.column());
    const QString name = FTexts.at(size_t(index.row())).value(index.column());
    // The name is matched back to a key; if two keys share one name, the first one wins.
    for (const auto& [key, n] : FLookups.value(index.column()))
        if (n == name)
            return key;
    return QString();
}

bool TDbGridModel::SetCellText(const QModelIndex& index, const QString& text)
{
    const TDbColumn& col = FColumns.at(index.column());
    TField* f = FDataSet->FieldByName(col.FieldName);
    if (!col.IsLookup()) {
        f->SetAsString(text);
        return true;
    }
    // Lookup text is trimmed; empty clears the field; otherwise it must equal a key exactly or a
    // name ignoring case, and with no match the field is left untouched and false is returned.
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        f->Clear();
        return true;
    }
    for (const auto& [key, name] : FLookups.value(index.column()))
        if (key == t || name.compare(t, Qt::CaseInsensitive) == 0) {
            f->SetAsString(key);
            return true;
        }
    return false;
}

int TDbGridModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // One extra row while inserting: with 5 cached records, the insert row is row 5.
    const bool inserting = FDataSet && FDataSet->State() == TDataSetState::Insert;
    return int(FKeys.size()) + (inserting ? 1 : 0);
}

int TDbGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FColumns.size());
}

QVariant TDbGridModel::data(const QModelIndex& index, int role) const
{
    if (index.isValid() && role == Qt::TextAlignmentRole)
        return int((FColumns.at(index.column()).AlignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const int row = index.row();
    if (EditRow(row))
        return LiveText(index.column());
    if (size_t(row) >= FTexts.size())
        return QVariant();
    const auto edit = FEdits.find({FKeys[size_t(row)], index.column()});
    if (edit != FEdits.end())
        return edit->second;
    return FTexts[size_t(row)].value(index.column());
}

bool TDbGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only an edit of an editable cell in a grid that has a dataset is accepted.
    if (role != Qt::EditRole || !index.isValid() || !FDataSet || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const QString text = value.toString();
    // In deferred mode, typed texts wait in FEdits keyed by record key and column until
    // ApplyEdits. The insert row cannot be edited this way, and a text equal to the current one is
    // not stored.
    if (Deferred) {
        if (size_t(index.row()) >= FKeys.size())
            return false;
        if (text == data(index, Qt::EditRole).toString())
            return false;
        FEdits[{FKeys[size_t(index.row())], index.column()}] = text;
        Q_EMIT dataChanged(index, index);
        return true;
    }
    try {
        TBusy busy(FBusy);
        // Editing a cell in another row first posts any open record, then moves the cursor there
        // and opens it; if that post fails, the error is shown and the cell keeps its old value.
        if (!EditRow(index.row())) {
            if (FDataSet->State() != TDataSetState::Browse)
                FDataSet->Post();
            GotoRow(index.row());
            FDataSet->Edit();
        }
        // An unmatched lookup text is refused and the record stays open.
        if (!SetCellText(index, text))
            return false;
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
        return false;
    }
    // Only this cell: an editor open in another cell of the row keeps what was typed in it.
    Q_EMIT dataChanged(index, index);
    // The row header is refreshed so its * marker appears.
    Q_EMIT headerDataChanged(Qt::Vertical, index.row(), index.row());
    return true;
}

Qt::ItemFlags TDbGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // A cell is editable only when the grid, the column and the field are all writable.
    if (!index.isValid() || ReadOnly || FColumns.at(index.column()).ReadOnly)
        return f;
    if (TField* field = FDataSet ? FDataSet->FindField(FColumns.at(index.column()).FieldName) : nullptr;
        field && !field->ReadOnly())
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TDbGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < FColumns.size())
        return FColumns[section].Title;
    // The vertical header shows * on the row being edited or inserted and nothing on the others.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return EditRow(section) ? QStringLiteral("*") : QString();
    return QAbstractTableModel::headerData(section, orientation, role);
}

// ---------------------------------------------------------------------------------------------
// Delegate

QWidget* TDbGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Only lookup columns of a TDbGridModel get the combo; every other cell uses the default
    // editor.
    auto* m = qobject_cast<const TDbGridModel*>(index.model());
    if (!m || !m->Column(index.column()).IsLookup())
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("LookupEditor"));
    // The empty first item lets the user clear a lookup: its empty key makes SetCellText clear the
    // field.
    combo->addItem(QString(), QString());
    for (const auto& [key, name] : m->LookupItems(index.column()))
        combo->addItem(name, key);
    return combo;
}

void TDbGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    auto* m = qobject_cast<TDbGridModel*>(const_cast<QAbstractItemModel*>(index.model()));
    if (!combo || !m) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    // The combo starts on the item whose key matches the cell's stored value, or on the empty item
    // when none matches (findData gives -1).
    combo->setCurrentIndex(qMax(0, combo->findData(m->CellValue(index))));
}

void TDbGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // The key is written, not the shown name; SetCellText accepts either one.
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        model->setData(index, combo->currentData().toString());
    else
        QStyledItemDelegate::setModelData(editor, model, index);
}

// ---------------------------------------------------------------------------------------------
// Grid

TDbGrid::TDbGrid(QWidget* parent) : QTableView(parent), FModel(new TDbGridModel(this))
{
    setObjectName(QStringLiteral("Grid"));
    setModel(FModel);
    setItemDelegate(new TDbGridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setAlternatingRowColors(true);
    setWordWrap(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // The row header is at least wide enough to show the * marker.
    verticalHeader()->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('*')) + 12);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &TDbGrid::CurrentRowChanged);
    connect(FModel, &TDbGridModel::CursorMoved, this, &TDbGrid::SyncToCursor);
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] {
        // The selection model is the same after a reset; only the current row is new.
        SyncToCursor();
    });
}

void TDbGrid::SetDataSet(TDataSet* dataSet, const QList<TDbColumn>& columns)
{
    FModel->SetDataSet(dataSet, columns);
    // Columns are sized, and the view moved to the cursor's row, only after the model has its new
    // columns.
    FitColumns();
    SyncToCursor();
}

void TDbGrid::FitColumns()
{
    const int charWidth = fontMetrics().averageCharWidth();
    for (int c = 0; c < FModel->columnCount(); ++c) {
        int title = 0;
        for (const QString& line : FModel->Column(c).Title.split(QLatin1Char('\n')))
            title = qMax(title, fontMetrics().horizontalAdvance(line) + 16);
        // A column gets the larger of its width in characters times the average character width
        // plus 12 px and its widest title line plus 16 px; at 7 px per character, a 10-character
        // column is 82 px unless its title is wider.
        setColumnWidth(c, qMax(FModel->ColumnWidth(c) * charWidth + 12, title));
    }
}

void TDbGrid::SyncToCursor()
{
    // FSyncing stops re-entry: setting the current index fires currentChanged, which would
    // otherwise move the dataset again.
    if (FSyncing)
        return;
    FSyncing = true;
    const int row = FModel->CurrentRow();
    if (row >= 0 && row < FModel->rowCount()) {
        // The current column is kept when the row changes; with no current index it starts at
        // column 0.
        const int column = qMax(0, currentIndex().column());
        if (currentIndex().row() != row) {
            const QModelIndex index = FModel->index(row, column);
            // ClearAndSelect drops any multi-cell selection when the cursor moves to a different
            // row.
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
            scrollTo(index);
        }
    }
    FSyncing = false;
}

void TDbGrid::CurrentRowChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Moves within the same row, and those made by SyncToCursor itself, leave the dataset alone.
    if (FSyncing || !current.isValid() || current.row() == previous.row())
        return;
    TDataSet* ds = FModel->DataSet();
    if (!ds)
        return;
    // Leaving a row first posts the open record; if that fails, the view snaps back to the
    // previous row and the dataset stays where it is.
    if (ds->State() != TDataSetState::Browse && !PostEdit()) {
        FSyncing = true;
        selectionModel()->setCurrentIndex(previous, QItemSelectionModel::ClearAndSelect);
        FSyncing = false;
        return;
    }
    FModel->GotoRow(current.row());
}

QList<int> TDbGrid::SelectedRows() const
{
    QList<int> rows;
    // Each selected cell adds its row once, and the rows are sorted ascending; with no selection
    // the current row is used.
    for (const QModelIndex& i : selectionModel()->selectedIndexes())
        if (!rows.contains(i.row()))
            rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty() && currentIndex().isValid())
        rows.append(currentIndex().row());
    return rows;
}

void TDbGrid::CommitEditor()
{
    // There is nothing to commit unless an editor is open.
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        // The editor's text is written to the model and the editor closed, so a following Post
        // sees what was typed.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool TDbGrid::PostEdit()
{
    TDataSet* ds = FModel->DataSet();
    if (!ds || ds->State() == TDataSetState::Browse)
        return true;
    // The open editor is committed first, so text still being typed becomes part of the post.
    CommitEditor();
    const bool inserting = ds->State() == TDataSetState::Insert;
    try {
        // A posted insert reloads the cache, since the new record must join the cached rows; a
        // posted edit only refreshes its own row below.
        FModel->Run([](TDataSet& d) { d.Post(); }, inserting);
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
        return false;
    }
    if (!inserting)
        FModel->ReloadCurrentRow();
    return true;
}

void TDbGrid::CancelEdit()
{
    TDataSet* ds = FModel->DataSet();
    if (!ds || ds->State() == TDataSetState::Browse)
        return;
    // Without a reload, a cancelled insert's row disappears through Run's row-count check; the
    // cursor's row is then re-read from the dataset.
    FModel->Run([](TDataSet& d) { d.Cancel(); }, false);
    FModel->ReloadCurrentRow();
    viewport()->update();
}

void TDbGrid::InsertRecord()
{
    if (FModel->ReadOnly || !FModel->DataSet() || !PostEdit())
        return;
    // Append adds the insert row one past the cached rows, and the view moves to it, keeping the
    // current column.
    FModel->Run([](TDataSet& d) { d.Append(); }, false);
    SyncToCursor();
    const int row = FModel->rowCount() - 1;
    setCurrentIndex(FModel->index(row, qMax(0, currentIndex().column())));
}

void TDbGrid::DeleteRecords(bool confirm)
{
    TDataSet* ds = FModel->DataSet();
    if (FModel->ReadOnly || !ds || !ds->Active())
        return;
    // Delete while inserting just abandons the new record.
    if (ds->State() == TDataSetState::Insert) {
        CancelEdit();
        return;
    }
    if (ds->IsEmpty())
        return;
    const QList<int> rows = SelectedRows();
    // Rows are turned into record keys before anything is deleted, because row numbers shift as
    // records go.
    const QList<qint64> keys = FModel->RowKeys(rows);
    if (keys.isEmpty())
        return;
    if (confirm) {
        const QString question = keys.size() == 1 ? QStringLiteral("Удалить запись?")
                                                  : QStringLiteral("Удалить %1 записей?").arg(keys.size());
        // If the confirmation is declined, nothing is deleted.
        if (!Confirm(question))
            return;
    }
    try {
        FModel->Run(
            [&keys](TDataSet& d) {
                if (d.State() != TDataSetState::Browse)
                    d.Cancel();
                // Each key is checked again before its delete; keys that are no longer valid are
                // skipped.
                for (qint64 key : keys) {
                    TBookmark mark;
                    mark.Key = key;
                    mark.Set = true;
                    if (!d.BookmarkValid(mark))
                        continue;
                    d.GotoBookmark(mark);
                    d.Delete();
                }
            },
            true);
    } catch (const std::exception& e) {
        // A failure partway through may leave some records already gone, so the cache is rebuilt
        // before the error is shown.
        FModel->Reload();
        ShowError(ExceptionText(e));
    }
    // The selection is cleared, since the selected rows may now show other records.
    clearSelection();
    SyncToCursor();
}

void TDbGrid::DeleteAllRecords(bool confirm)
{
    TDataSet* ds = FModel->DataSet();
    if (FModel->ReadOnly || !ds || !ds->Active() || ds->IsEmpty())
        return;
    if (confirm && !Confirm(QStringLiteral("Удалить все записи?")))
        return;
    try {
        FModel->Run(
            [](TDataSet& d) {
                if (d.State() != TDataSetState::Browse)
                    d.Cancel();
                d.First();
                // Deletes the current record again and again until the dataset is empty.
                while (!d.IsEmpty())
                    d.Delete();
            },
            true);
    } catch (const std::exception& e) {
        FModel->Reload();
        ShowError(ExceptionText(e));
    }
    clearSelection();
}

void TDbGrid::keyPressEvent(QKeyEvent* event)
{
    // GridKeyDown sees the key first; when it returns true, the table's default handling is
    // skipped.
    if (GridKeyDown(*this, event))
        return;
    QTableView::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Navigator

QString TDbNavigator::Hint(TNavButton kind)
{
    switch (kind) {
    case TNavButton::First: return QStringLiteral("Первая");
    case TNavButton::PriorPage: return QStringLiteral("На 10 записей назад");
    case TNavButton::Prior: return QStringLiteral("Предыдущая");
    case TNavButton::Next: return QStringLiteral("Следующая");
    case TNavButton::NextPage: return QStringLiteral("На 10 записей вперед");
    case TNavButton::Last: return QStringLiteral("Последняя");
    case TNavButton::Insert: return QStringLiteral("Новая");
    case TNavButton::Delete: return QStringLiteral("Удалить");
    case TNavButton::Edit: return QStringLiteral("Редактировать");
    case TNavButton::Post: return QStringLiteral("Записать изменения");
    case TNavButton::Cancel: return QStringLiteral("Отказаться от изменений");
    case TNavButton::Refresh: return QStringLiteral("Обновить экран");
    }
    return QString();
}

TDbNavigator::TDbNavigator(TDbGrid* grid, const QList<TNavButton>& buttons, QWidget* parent)
    : QWidget(parent), FGrid(grid)
{
    setObjectName(QStringLiteral("Navigator"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    QStyle* st = style();
    for (TNavButton kind : buttons) {
        auto* b = new QToolButton(this);
        QIcon icon;
        QString text;
        switch (kind) {
        case TNavButton::First: icon = st->standardIcon(QStyle::SP_MediaSkipBackward); break;
        case TNavButton::PriorPage: icon = st->standardIcon(QStyle::SP_MediaSeekBackward); break;
        case TNavButton::Prior: icon = st->standardIcon(QStyle::SP_ArrowLeft); break;
        case TNavButton::Next: icon = st->standardIcon(QStyle::SP_ArrowRight); break;
        case TNavButton::NextPage: icon = st->standardIcon(QStyle::SP_MediaSeekForward); break;
        case TNavButton::Last: icon = st->standardIcon(QStyle::SP_MediaSkipForward); break;
        case TNavButton::Insert: text = QStringLiteral("+"); break;
        case TNavButton::Delete: text = QStringLiteral("−"); break;
        case TNavButton::Edit: text = QStringLiteral("▲"); break;
        case TNavButton::Post: text = QStringLiteral("✓"); break;
        case TNavButton::Cancel: text = QStringLiteral("✗"); break;
        case TNavButton::Refresh: icon = st->standardIcon(QStyle::SP_BrowserReload); break;
        }
        // Buttons with a style icon show it; the others show a text symbol.
        if (icon.isNull())
            b->setText(text);
        else
            b->setIcon(icon);
        b->setToolTip(Hint(kind));
        b->setStatusTip(Hint(kind));
        b->setAutoRaise(false);
        b->setFixedSize(26, 24);
        // No focus, so clicking a button leaves the grid's focus and current cell where they were.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, kind] { Click(kind); });
        layout->addWidget(b);
        // Buttons are kept by kind so UpdateButtons can find the ones that were asked for; kinds
        // that were not created are skipped there.
        FButtons.insert(int(kind), b);
    }
    layout->addStretch(1);
    // Any cursor move, cell change or reset re-evaluates which buttons are enabled.
    connect(grid->Model(), &TDbGridModel::CursorMoved, this, &TDbNavigator::UpdateButtons);
    connect(grid->Model(), &QAbstractItemModel::dataChanged, this, &TDbNavigator::UpdateButtons);
    connect(grid->Model(), &QAbstractItemModel::modelReset, this, &TDbNavigator::UpdateButtons);
    UpdateButtons();
}

void TDbNavigator::Click(TNavButton kind)
{
    TDbGridModel* m = FGrid->Model();
    TDataSet* ds = m->DataSet();
    if (!ds || !ds->Active())
        return;
    // Cursor moves post any open record first and do not move if that post fails.
    auto move = [&](const std::function<void(TDataSet&)>& op) {
        if (!FGrid->PostEdit())
            return;
        m->Run(op, false);
    };
    try {
        switch (kind) {
        case TNavButton::First: move([](TDataSet& d) { d.First(); }); break;
        // The page buttons move ten records at a time.
        case TNavButton::PriorPage: move([](TDataSet& d) { d.MoveBy(-10); }); break;
        case TNavButton::Prior: move([](TDataSet& d) { d.Prior(); }); break;
        case TNavButton::Next: move([](TDataSet& d) { d.Next(); }); break;
        case TNavButton::NextPage: move([](TDataSet& d) { d.MoveBy(10); }); break;
        case TNavButton::Last: move([](TDataSet& d) { d.Last(); }); break;
        case TNavButton::Insert: FGrid->InsertRecord(); break;
        case TNavButton::Delete: FGrid->DeleteRecords(true); break;
        case TNavButton::Edit:
            // Edit opens a record only when browsing a non-empty dataset that the grid may modify.
            if (!m->ReadOnly && ds->State() == TDataSetState::Browse && !ds->IsEmpty())
                m->Run([](TDataSet& d) { d.Edit(); }, false);
            break;
        case TNavButton::Post: FGrid->PostEdit(); break;
        case TNavButton::Cancel: FGrid->CancelEdit(); break;
        // Refresh posts first and then reloads the whole cache, since records may have been added
        // or removed.
        case TNavButton::Refresh:
            if (FGrid->PostEdit())
                m->Run([](TDataSet& d) { d.Refresh(); }, true);
            break;
        }
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
    }
    // Syncing after every click, even a failed one, keeps the view's row on the dataset cursor.
    FGrid->SyncToCursor();
    UpdateButtons();
}

void TDbNavigator::UpdateButtons()
{
    TDataSet* ds = FGrid->Model()->DataSet();
    const bool active = ds && ds->Active();
    const bool browse = active && ds->State() == TDataSetState::Browse;
    const bool editing = active && !browse;
    // An inactive dataset counts as empty, so every move button is disabled with it.
    const bool empty = !active || ds->IsEmpty();
    const bool canModify = active && !FGrid->Model()->ReadOnly;
    auto set = [this](TNavButton kind, bool enabled) {
        if (QToolButton* b = Button(kind))
            b->setEnabled(enabled);
    };
    set(TNavButton::First, active && !empty);
    set(TNavButton::PriorPage, active && !empty);
    set(TNavButton::Prior, active && !empty);
    set(TNavButton::Next, active && !empty);
    set(TNavButton::NextPage, active && !empty);
    set(TNavButton::Last, active && !empty);
    set(TNavButton::Insert, canModify);
    set(TNavButton::Delete, canModify && !empty);
    set(TNavButton::Edit, canModify && browse && !empty);
    set(TNavButton::Post, editing);
    set(TNavButton::Cancel, editing);
    set(TNavButton::Refresh, active);
}

} // namespace vx
