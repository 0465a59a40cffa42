/*
 * Shows the currency table in a grid that holds edits back until OK, puts focus on the rate
 * column, and sizes the dialog to fit the columns, the row count and the caption. On OK, done
 * applies the held edits and keeps the dialog open with an error if writing fails; any other
 * result discards the edits.
 */
#include "desktop/refdata/CurrencyDlg.h"
#include "core/db/DM.h"
#include "core/foundation/Error.h"
#include "core/foundation/UserInteraction.h"
#include "desktop/common/DbGrid.h"
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vx {

TCurrencyDlg::TCurrencyDlg(const QString& caption, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CurrencyDlg"));
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    Grid = new TDbGrid(this);
    // Deferred holds edits in the model until done calls ApplyEdits or CancelEdits.
    Grid->Model()->Deferred = true;
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->SetDataSet(&DM().T_Currency, {TDbColumn{QStringLiteral("Name"), QStringLiteral("Валюта"), 12, true},
                                        TDbColumn{QStringLiteral("Value"), QStringLiteral("Курс"), 15}});
    // Start editing the rate, the one column meant to change.
    Grid->setCurrentIndex(Grid->Model()->index(qMax(0, Grid->Model()->CurrentRow()), 1));
    layout->addWidget(Grid);
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(Buttons);
    int width = Grid->verticalHeader()->sizeHint().width() + 4;
    for (int c = 0; c < Grid->Model()->columnCount(); ++c)
        width += Grid->columnWidth(c);
    // Leaves room for 4 to 12 rows: 2 currencies still get the height of 4 rows, while 30 get 12
    // rows and scroll.
    const int rows = qBound(4, Grid->Model()->rowCount(), 12);
    // The caption carries the date and must show whole beside the title bar's buttons.
    QFont titleFont = font();
    titleFont.setBold(true);
    // Keeps 140 pixels for the title bar's buttons; the widest of the grid width plus 40, 300 and
    // the caption width sets the dialog width.
    const int captionWidth = QFontMetrics(titleFont).horizontalAdvance(caption) + 140;
    resize(std::max({width + 40, 300, captionWidth}), Grid->horizontalHeader()->sizeHint().height()
                                     + rows * Grid->verticalHeader()->defaultSectionSize() + 90);
}

bool TCurrencyDlg::Execute()
{
    return exec() == QDialog::Accepted;
}

void TCurrencyDlg::done(int result)
{
    if (result == QDialog::Accepted) {
        // An editor still open holds its typed text; committing it first puts that rate into the
        // edits being applied.
        Grid->CommitEditor();
        try {
            Grid->Model()->ApplyEdits();
        } catch (const std::exception& e) {
            ShowError(QStringLiteral("Ошибка записи курсов валют!\r\n(%1)").arg(ExceptionText(e)));
            return;
        }
    } else {
        Grid->Model()->CancelEdits();
    }
    QDialog::done(result);
}

} // namespace vx
