/*
 * Edits the price group table (code, name, discount) in a grid on a single tab, with a navigator
 * that can insert rows. The grid's copy and paste actions call CopyRecords and PasteRecords, which
 * move whole groups through the shared record clipboard. Pasted groups are numbered from the
 * highest existing code. done posts or drops the pending edit before closing.
 */
#include "desktop/refdata/PriceGroupDlg.h"
#include "core/db/DM.h"
#include "core/db/RecClipBoard.h"
#include "core/foundation/Error.h"
#include "core/foundation/UserInteraction.h"
#include "desktop/common/DbGrid.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vx {

TPriceGroupDlg::TPriceGroupDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PriceGroupDlg"));
    setWindowTitle(QStringLiteral("Справочник ценновых групп (скидки)"));
    auto* layout = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    auto* page = new QWidget(Pages);
    auto* pageLayout = new QVBoxLayout(page);
    Grid = new TDbGrid(page);
    // This navigator includes Insert, so groups can be added here.
    Navigator = new TDbNavigator(Grid,
                                 {TNavButton::First, TNavButton::Prior, TNavButton::Next, TNavButton::Last,
                                  TNavButton::Insert, TNavButton::Edit, TNavButton::Post, TNavButton::Cancel,
                                  TNavButton::Refresh},
                                 page);
    pageLayout->addWidget(Navigator);
    pageLayout->addWidget(Grid);
    Pages->addTab(page, QStringLiteral("Группы скидок"));
    layout->addWidget(Pages);

    Grid->SetDataSet(&DM().T_PriceGrp, {TDbColumn{QStringLiteral("GroupID"), QStringLiteral("Код группы"), 10},
                                        TDbColumn{QStringLiteral("Name"), QStringLiteral("Наименование"), 28},
                                        TDbColumn{QStringLiteral("Reduce_1"), QStringLiteral("Скидка, %"), 10}});
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->Actions.CopyRecords = [this] { CopyRecords(); };
    Grid->Actions.PasteRecords = [this] { PasteRecords(); };

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OkBut = new QPushButton(QStringLiteral("&OK"), this);
    OkBut->setObjectName(QStringLiteral("OkBut"));
    OkBut->setDefault(true);
    connect(OkBut, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(OkBut);
    layout->addLayout(buttons);

    // The width is the row header plus every column plus a margin, and never narrower than the
    // navigator plus 60 pixels.
    int width = Grid->verticalHeader()->sizeHint().width() + 8;
    for (int c = 0; c < Grid->Model()->columnCount(); ++c)
        width += Grid->columnWidth(c);
    resize(qMax(width + 60, Navigator->sizeHint().width() + 60), 360);
}

void TPriceGroupDlg::showEvent(QShowEvent* event)
{
    // A reopened dialog always starts on the first tab.
    Pages->setCurrentIndex(0);
    QDialog::showEvent(event);
}

void TPriceGroupDlg::CopyRecords()
{
    TDataSet& table = DM().T_PriceGrp;
    QList<TBookmark> rows;
    // Each selected row becomes a bookmark carrying its record key, which is the form the
    // clipboard copy takes.
    for (qint64 key : Grid->Model()->RowKeys(Grid->SelectedRows())) {
        TBookmark mark;
        mark.Key = key;
        mark.Set = true;
        rows.append(mark);
    }
    try {
        Grid->Model()->Run(
            [&](TDataSet&) {
                RecClipBoard().CopyRecords(&table, {}, QStringLiteral("Наименование новой группы"),
                                           QStringLiteral("Name"), QString(), rows);
            },
            false);
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
    }
    // Afterwards the selection is dropped and the grid is put back on the table's current row.
    Grid->clearSelection();
    Grid->SyncToCursor();
}

void TPriceGroupDlg::PasteRecords()
{
    TDataSet& table = DM().T_PriceGrp;
    // Only records copied from this table are pasted; an empty clipboard or one filled from
    // another table does nothing.
    if (RecClipBoard().SourceTable() != &table || RecClipBoard().IsEmpty())
        return;
    // The pasted groups take the codes after the highest one, so no two groups share a code.
    int last = 0;
    Grid->Model()->Run(
        [&last](TDataSet& t) {
            // The scan moves the cursor, so the current row is remembered and restored afterwards.
            // Codes 3, 5 and 12 give last = 12, and an empty table leaves last at 0.
            const TBookmark mark = t.IsEmpty() ? TBookmark() : t.GetBookmark();
            TField* id = t.FieldByName(QStringLiteral("GroupID"));
            for (t.First(); !t.Eof(); t.Next())
                last = qMax(last, id->AsInteger());
            if (!mark.IsNull() && t.BookmarkValid(mark))
                t.GotoBookmark(mark);
        },
        false);
    try {
        Grid->Model()->Run(
            [last](TDataSet& t) {
                try {
                    RecClipBoard().PasteRecords(&t, true, TPasteMode::Append, last, QStringLiteral("GroupID"));
                } catch (...) {
                    if (t.State() != TDataSetState::Browse)
                        t.Cancel();
                    throw;
                }
            },
            true);
    } catch (const std::exception& e) {
        // The grid is reloaded so it matches the table after the failed paste, and then the error
        // is shown.
        Grid->Model()->Reload();
        ShowError(ExceptionText(e));
    }
}

void TPriceGroupDlg::done(int result)
{
    // OK closes only if the pending edit posts; any other result drops the edit and closes.
    if (result == QDialog::Accepted) {
        if (!Grid->PostEdit())
            return;
    } else {
        Grid->CancelEdit();
    }
    QDialog::done(result);
}

} // namespace vx
