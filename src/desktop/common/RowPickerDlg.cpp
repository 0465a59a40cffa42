/*
 * Builds the dialogs that let the user pick one record of a data set. TDataSetGridModel reads the
 * chosen fields of every record into text in one pass, keyed by bookmark, so painting the grid
 * never moves the data set's cursor. GotoRow and CurrentRow translate between grid rows and that
 * cursor. TRowPickerDlg ties the grid's current row to the cursor. Prepare must run before Run,
 * which copies the key field of the chosen record into the result and, when given, into the bound
 * field. The remembered table view lives from Prepare until Run ends.
 */
#include "desktop/common/RowPickerDlg.h"
#include "core/db/TableEngine.h"
#include "core/foundation/Error.h"
#include "desktop/common/DialogInteraction.h"
#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>

namespace vx {

// ---------------------------------------------------------------------------------------------
// Grid model

namespace {

// Widths in characters: a string follows its size clamped to 4..40, so a 60-character field gets
// 40 and a 1-character field gets 4; other types are fixed.
int DisplayWidth(const TField& field)
{
    switch (field.DataType()) {
    case TFieldType::String: return qBound(4, field.Size(), 40);
    case TFieldType::Date: return 10;
    case TFieldType::Boolean: return 4;
    default: return 10;
    }
}

} // namespace

TDataSetGridModel::TDataSetGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void TDataSetGridModel::SetDataSet(TDataSet* dataSet, const QStringList& fields)
{
    // The rows of any earlier data set are dropped, so a Reload must follow before any row shows.
    beginResetModel();
    FDataSet = dataSet;
    FFields.clear();
    FLabels.clear();
    FWidths.clear();
    // Names the data set does not know drop out, shifting later columns left; kept names are
    // stored as the field reports them.
    if (FDataSet)
        for (const QString& name : fields)
            if (TField* f = FDataSet->FindField(name)) {
                FFields.append(f->FieldName());
                FLabels.append(f->DisplayLabel());
                FWidths.append(DisplayWidth(*f));
            }
    FKeys.clear();
    FTexts.clear();
    FRowOfKey.clear();
    endResetModel();
}

void TDataSetGridModel::Reload()
{
    beginResetModel();
    FKeys.clear();
    FTexts.clear();
    FRowOfKey.clear();
    if (FDataSet && FDataSet->Active()) {
        TDataSet& ds = *FDataSet;
        // Taken before the scan, since the loop moves the cursor; an empty set has no bookmark.
        const TBookmark mark = ds.IsEmpty() ? TBookmark() : ds.GetBookmark();
        QList<TField*> fields;
        for (const QString& name : FFields)
            fields.append(ds.FieldByName(name));
        // DisableControls is paired with EnableControls on both the normal and the exception path.
        ds.DisableControls();
        try {
            for (ds.First(); !ds.Eof(); ds.Next()) {
                QStringList texts;
                for (TField* f : fields)
                    texts.append(f->AsString());
                // The row is the size before push_back, so key and row agree: the third record
                // gets row 2.
                FRowOfKey.insert(ds.GetBookmark().Key, int(FKeys.size()));
                FKeys.push_back(ds.GetBookmark().Key);
                FTexts.push_back(texts);
            }
            // When the saved record is no longer valid, or the set was empty, the cursor ends on
            // the first record.
            if (!mark.IsNull() && ds.BookmarkValid(mark))
                ds.GotoBookmark(mark);
            else
                ds.First();
        } catch (...) {
            // The reset is still closed, with the rows read so far, before the error goes on.
            ds.EnableControls();
            endResetModel();
            throw;
        }
        ds.EnableControls();
    }
    endResetModel();
}

QString TDataSetGridModel::FieldName(int column) const
{
    return column >= 0 && column < FFields.size() ? FFields.at(column) : QString();
}

int TDataSetGridModel::CurrentRow()
{
    if (!FDataSet || !FDataSet->Active() || FDataSet->IsEmpty())
        return -1;
    // A record added since the last Reload is not in the map and gives -1.
    return FRowOfKey.value(FDataSet->GetBookmark().Key, -1);
}

void TDataSetGridModel::GotoRow(int row)
{
    // A bookmark is rebuilt from the stored key; a record deleted since Reload fails
    // BookmarkValid, and the cursor stays put.
    if (!FDataSet || row < 0 || row >= int(FKeys.size()))
        return;
    TBookmark mark;
    mark.Key = FKeys[size_t(row)];
    mark.Set = true;
    if (FDataSet->BookmarkValid(mark))
        FDataSet->GotoBookmark(mark);
}

void TDataSetGridModel::SetMarkedFields(const QStringList& fields)
{
    FMarked.clear();
    for (const QString& f : fields)
        FMarked.append(f.trimmed().toUpper());
    // Only the titles are repainted; the rows stay.
    if (!FFields.isEmpty())
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, int(FFields.size()) - 1);
}

int TDataSetGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FKeys.size());
}

int TDataSetGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FFields.size());
}

QVariant TDataSetGridModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || size_t(index.row()) >= FTexts.size())
        return QVariant();
    // QStringList::value gives an empty QString for a column beyond the row's texts.
    return FTexts[size_t(index.row())].value(index.column());
}

QVariant TDataSetGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= FFields.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return FLabels.at(section);
    if (role == Qt::DecorationRole && FMarked.contains(FFields.at(section).toUpper()))
        return QApplication::style()->standardIcon(QStyle::SP_ArrowDown);
    return QVariant();
}

// ---------------------------------------------------------------------------------------------
// Grid

TPickerGrid::TPickerGrid(QWidget* parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("Grid"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    verticalHeader()->setVisible(false);
    // Row height is the font height plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setWordWrap(false);
    // Only a double click on a cell chooses.
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Q_EMIT Chosen();
    });
}

void TPickerGrid::FitColumns()
{
    auto* m = qobject_cast<TDataSetGridModel*>(model());
    if (!m) {
        // Any other model falls back to fitting the contents.
        resizeColumnsToContents();
        return;
    }
    const int charWidth = fontMetrics().averageCharWidth();
    // A 10-character column with 7-pixel characters gets 10*7+16 = 86 pixels.
    for (int c = 0; c < m->FWidths.size(); ++c)
        setColumnWidth(c, m->FWidths.at(c) * charWidth + 16);
}

void TPickerGrid::SelectRow(int row)
{
    if (!model() || row < 0 || row >= model()->rowCount()) {
        setCurrentIndex(QModelIndex());
        return;
    }
    // Moving to another row keeps the current column, or column 0 when there is none.
    const int column = qMax(0, currentIndex().column());
    const QModelIndex index = model()->index(row, column);
    setCurrentIndex(index);
    scrollTo(index);
}

void TPickerGrid::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Q_EMIT Chosen();
        return;
    case Qt::Key_F3:
        setSelectionBehavior(selectionBehavior() == SelectRows ? SelectItems : SelectRows);
        // Setting the same index again selects it under the new behaviour.
        if (currentIndex().isValid())
            setCurrentIndex(currentIndex());
        return;
    default: QTableView::keyPressEvent(event);
    }
}

// ---------------------------------------------------------------------------------------------
// Row picker

TRowPickerDlg::TRowPickerDlg(QWidget* parent) : QDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    Grid = new TPickerGrid(this);
    Model = new TDataSetGridModel(this);
    Grid->setModel(Model);
    // Moving in the grid moves the data set's cursor, but only while the grid still shows this
    // dialog's model.
    connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && Grid->model() == Model)
                    Model->GotoRow(current.row());
            });
    Buttons = new QDialogButtonBox(this);
    QPushButton* ok = Buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    Buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("CancelBtn"));
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Enter or a double click accepts the dialog the same way OK does.
    connect(Grid, &TPickerGrid::Chosen, this, &QDialog::accept);
}

TRowPickerDlg::~TRowPickerDlg() = default;

void TRowPickerDlg::Prepare(TDataSet& dataSet, const QString& keyField, const QString& title, TField* boundField,
                            const QStringList& fields, bool keepView)
{
    setWindowTitle(title);
    FDataSet = &dataSet;
    FKeyField = keyField;
    FBoundField = boundField;
    FResult = QVariant();
    // An active set is refreshed, so the grid shows current data.
    if (dataSet.Active())
        dataSet.Refresh();
    if (keepView)
        FView = std::make_unique<TTableViewState>(dynamic_cast<TTable*>(&dataSet));
    Model->SetDataSet(&dataSet, fields);
    Model->Reload();
    Grid->FitColumns();
    // Starts on the cursor's record, or on no row when that record is not among the rows.
    Grid->SelectRow(Model->CurrentRow());
}

void TRowPickerDlg::ReloadGrid()
{
    Model->Reload();
    int row = Model->CurrentRow();
    // When the cursor's record was not read, the cursor moves to the first row so that grid and
    // data set agree.
    if (row < 0 && Model->rowCount() > 0) {
        Model->GotoRow(0);
        row = 0;
    }
    Grid->SelectRow(row);
}

bool TRowPickerDlg::Run()
{
    const bool ok = exec() == QDialog::Accepted;
    try {
        if (ok && FDataSet && FDataSet->Active() && !FDataSet->IsEmpty()) {
            // The grid's row is pushed to the cursor once more before the key is read from the
            // cursor's record.
            if (Grid->currentIndex().isValid())
                Model->GotoRow(Grid->currentIndex().row());
            FResult = FDataSet->FieldByName(FKeyField)->AsVariant();
            // Only an active, writable bound field is written; its data set enters Edit unless it
            // is already in Edit or Insert, and nothing is posted here.
            if (FBoundField && !FBoundField->ReadOnly() && FBoundField->DataSet().Active()) {
                TDataSet& target = FBoundField->DataSet();
                if (target.State() != TDataSetState::Edit && target.State() != TDataSetState::Insert)
                    target.Edit();
                FBoundField->SetAsVariant(FResult);
            }
        }
    } catch (const std::exception& e) {
        // Any failure drops the view, shows the error and returns false even after OK, though
        // FResult may already hold the key.
        FView.reset();
        ShowError(ExceptionText(e));
        return false;
    }
    // On the normal path the view is dropped only after the bound field has been written.
    FView.reset();
    return ok;
}

} // namespace vx
