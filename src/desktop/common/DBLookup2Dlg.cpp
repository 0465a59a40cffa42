/*
 * Shows a row picker with a read-only explanatory text above its grid, working over either a
 * dataset or a plain list of choice rows. Execute can swap in a temporary filter on a TTable, then
 * prepares the inherited picker and runs it. ExecuteRows builds an item model from the rows and
 * returns the row left current. Once the dialog is shown, FormActivate moves the grid to the
 * record that matches the bound field's value. ExecuteDBLookup2 and ChooseAlternativeRow wrap each
 * mode in a dialog created on the stack.
 */
#include "desktop/common/DBLookup2Dlg.h"
#include "core/db/TableEngine.h"
#include "core/foundation/Error.h"
#include "desktop/common/DialogInteraction.h"
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace vx {

// ---------------------------------------------------------------------------------------------
// TDBLookup2Dlg

TDBLookup2Dlg::TDBLookup2Dlg(QWidget* parent) : TRowPickerDlg(parent)
{
    setObjectName(QStringLiteral("DBLookup2Dlg"));
    setWindowTitle(QStringLiteral("Список"));
    Memo = new QTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setFrameShape(QFrame::NoFrame);
    // No frame and no background fill, so the memo reads like a label on the dialog's own
    // background.
    Memo->viewport()->setAutoFillBackground(false);
    Memo->setFocusPolicy(Qt::NoFocus);
    // Room for three lines of text plus a margin; the memo does not grow with longer text.
    Memo->setFixedHeight(fontMetrics().height() * 3 + 12);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo);
    layout->addWidget(Grid, 1);
    layout->addWidget(Buttons);
    resize(520, 360);
}

bool TDBLookup2Dlg::Execute(TDataSet& dataSet, const QString& keyField, const QString& text, const QString& title,
                            const QString& filter, TField* boundField, const QStringList& fields)
{
    auto* table = dynamic_cast<TTable*>(&dataSet);
    // Only a TTable takes a filter; for any other dataset the filter argument is ignored.
    const bool filtering = table && !filter.isEmpty();
    std::unique_ptr<TTableViewState> view;
    try {
        if (filtering) {
            // The view state is created before the filter changes and is held by the unique_ptr
            // until Execute returns, so it lasts through Run as well.
            view = std::make_unique<TTableViewState>(table);
            table->SetFilter(filter);
            table->SetFiltered(true);
        }
        Memo->setPlainText(text);
        Memo->setAlignment(Qt::AlignHCenter);
        Prepare(dataSet, keyField, title, boundField, fields, false);
    } catch (const std::exception& e) {
        // A failure while setting up shows the error and returns false without opening the picker.
        ShowError(ExceptionText(e));
        return false;
    }
    return Run();
}

int TDBLookup2Dlg::ExecuteRows(const QString& text, const QString& title,
                               const QList<TUserInteraction::TChoiceRow>& rows)
{
    if (rows.isEmpty())
        return -1;
    setWindowTitle(title);
    Memo->setPlainText(text);
    Memo->setAlignment(Qt::AlignHCenter);
    auto* model = new QStandardItemModel(this);
    // The column count is the largest number of texts in any row, at least 1; texts.value gives
    // empty strings for the missing cells of shorter rows.
    int columns = 1;
    for (const auto& row : rows)
        columns = qMax(columns, int(row.Texts.size()));
    model->setColumnCount(columns);
    for (const auto& row : rows) {
        QList<QStandardItem*> items;
        // A row with no texts shows its key as its only cell.
        const QStringList texts = row.Texts.isEmpty() ? QStringList{row.Key} : row.Texts;
        for (int c = 0; c < columns; ++c)
            items.append(new QStandardItem(texts.value(c)));
        model->appendRow(items);
    }
    Grid->setModel(model);
    Grid->horizontalHeader()->setVisible(false);
    Grid->FitColumns();
    Grid->SelectRow(0);
    exec();
    // Whatever closed the picker, its current row is the answer.
    return Grid->currentIndex().isValid() ? Grid->currentIndex().row() : 0;
}

void TDBLookup2Dlg::showEvent(QShowEvent* event)
{
    TRowPickerDlg::showEvent(event);
    // Deferred to the next pass of the event loop, so the grid is positioned after the dialog has
    // finished showing.
    QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TDBLookup2Dlg::FormActivate()
{
    // Only a non-null bound value on an active dataset is searched for; otherwise the grid keeps
    // the row it already has.
    if (FBoundField && FDataSet && FDataSet->Active() && !FBoundField->IsNull()) {
        TLocateOptions options;
        options.CaseInsensitive = true;
        // The search ignores letter case, so a bound value that differs only in case still finds
        // its row.
        if (FDataSet->Locate(FKeyField, FBoundField->AsVariant(), options))
            Grid->SelectRow(Model->CurrentRow());
    }
    Grid->setFocus();
}

bool ExecuteDBLookup2(QWidget* parent, TDataSet& dataSet, const QString& keyField, const QString& text,
                      const QString& title, const QString& filter, TField* boundField, const QStringList& fields,
                      QVariant* result)
{
    // With no parent given, DialogParent supplies one.
    TDBLookup2Dlg dialog(parent ? parent : DialogParent());
    const bool ok = dialog.Execute(dataSet, keyField, text, title, filter, boundField, fields);
    // The value is written whatever Execute returned; only the returned flag tells OK from cancel.
    if (result)
        *result = dialog.Result();
    return ok;
}

int ChooseAlternativeRow(QWidget* parent, const QString& prompt, const QString& title,
                         const QList<TUserInteraction::TChoiceRow>& rows)
{
    TDBLookup2Dlg dialog(parent ? parent : DialogParent());
    return dialog.ExecuteRows(prompt, title, rows);
}

} // namespace vx
