/*
 * Edits the article catalog in a grid bound to the catalog table, with currency and price group
 * shown through lookups. It also runs three buttons that act on the whole table: a printable list
 * in a preview, a supplier price import, and the undo of that import. Each button first posts any
 * pending grid edit and stops if the post fails. The import goes through file choice, plan,
 * preview and apply, and reaches the file choice and the preview through two replaceable function
 * members. A failed import or undo reloads the grid model before the error is shown.
 */
#include "desktop/refdata/CatalogDlg.h"
#include "core/db/DM.h"
#include "core/engine/PriceImport.h"
#include "core/foundation/Error.h"
#include "core/foundation/Formats.h"
#include "core/foundation/UserInteraction.h"
#include "core/reports/CatalogList.h"
#include "core/reports/frReport.h"
#include "desktop/common/DbGrid.h"
#include "desktop/reports/PreviewForm.h"
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx {

TCatalogDlg::TCatalogDlg(QWidget* placeArea, QWidget* parent) : QDialog(parent), FPlaceArea(placeArea)
{
    setObjectName(QStringLiteral("CatalogDlg"));
    setWindowTitle(QStringLiteral("Справочник комплектующих"));
    auto* layout = new QVBoxLayout(this);
    Grid = new TDbGrid(this);
    // The navigator has no insert or delete button, so rows here are browsed and edited but not
    // added or removed.
    Navigator = new TDbNavigator(Grid,
                                 {TNavButton::First, TNavButton::PriorPage, TNavButton::Prior, TNavButton::Next,
                                  TNavButton::NextPage, TNavButton::Last, TNavButton::Edit, TNavButton::Post,
                                  TNavButton::Cancel, TNavButton::Refresh},
                                 this);
    layout->addWidget(Navigator);
    layout->addWidget(Grid, 1);
    TDM& dm = DM();
    // Makes a lookup column: the stored field value is matched against key in set, and the column
    // shows that set's Name field.
    auto lookup = [](const char* field, const char* title, int width, TDataSet* set, const char* key) {
        TDbColumn c{QLatin1String(field), QString::fromUtf8(title), width};
        c.LookupSet = set;
        c.LookupKey = QLatin1String(key);
        c.LookupResult = QStringLiteral("Name");
        return c;
    };
    Grid->SetDataSet(&dm.T_Catalog, {TDbColumn{QStringLiteral("Article"), QStringLiteral("Артикул"), 14},
                                     TDbColumn{QStringLiteral("ProdArticle"), QStringLiteral("Артикул\nпроизводителя #1"), 14},
                                     TDbColumn{QStringLiteral("ProdArticle2"), QStringLiteral("Артикул\nпроизводителя #2"), 14},
                                     TDbColumn{QStringLiteral("ProdArticle3"), QStringLiteral("Артикул\nпроизводителя #3"), 14},
                                     TDbColumn{QStringLiteral("Price"), QStringLiteral("Цена"), 10},
                                     lookup("Currency", "Цена", 6, &dm.T_Currency, "ID"),
                                     lookup("PriceGrp", "Ценовая\nгруппа", 22, &dm.T_PriceGrp, "GroupID"),
                                     TDbColumn{QStringLiteral("Name"), QStringLiteral("Наименование"), 40},
                                     TDbColumn{QStringLiteral("Unit"), QStringLiteral("Ед.изм."), 6},
                                     TDbColumn{QStringLiteral("Virtual"), QStringLiteral("Фиктивный"), 3}});
    Grid->horizontalHeader()->setStretchLastSection(true);

    auto* buttons = new QHBoxLayout;
    PrintBut = new QPushButton(QStringLiteral("Печать..."), this);
    PrintBut->setObjectName(QStringLiteral("PrintBut"));
    PrintBut->setToolTip(QStringLiteral("Список комплектующих: просмотр, печать, экспорт"));
    ImportBut = new QPushButton(QStringLiteral("Импорт цен..."), this);
    ImportBut->setObjectName(QStringLiteral("ImportBut"));
    ImportBut->setToolTip(QStringLiteral("Цены поставщика из файла CSV или Excel (.xlsx)"));
    UndoImportBut = new QPushButton(QStringLiteral("Отменить импорт цен"), this);
    UndoImportBut->setObjectName(QStringLiteral("UndoImportBut"));
    OkBut = new QPushButton(QStringLiteral("OK"), this);
    OkBut->setObjectName(QStringLiteral("OkBut"));
    OkBut->setAutoDefault(false);
    buttons->addWidget(PrintBut);
    buttons->addWidget(ImportBut);
    buttons->addWidget(UndoImportBut);
    buttons->addStretch(1);
    buttons->addWidget(OkBut);
    layout->addLayout(buttons);
    // No button is auto-default, so Enter pressed while editing in the grid presses no button and
    // does not close the dialog.
    for (QPushButton* b : {PrintBut, ImportBut, UndoImportBut})
        b->setAutoDefault(false);
    connect(PrintBut, &QPushButton::clicked, this, &TCatalogDlg::PrintButClick);
    connect(ImportBut, &QPushButton::clicked, this, &TCatalogDlg::ImportButClick);
    connect(UndoImportBut, &QPushButton::clicked, this, &TCatalogDlg::UndoImportButClick);
    connect(OkBut, &QPushButton::clicked, this, &QDialog::accept);
    resize(900, 560);

    // The default file choice is the open dialog filtered to CSV and xlsx; cancelling gives an
    // empty string, which ImportButClick treats as no import.
    ChoosePriceFile = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Прайс-лист поставщика"), QString(),
                                            QStringLiteral("Прайс-листы (*.csv *.xlsx);;Все файлы (*)"));
    };
    // The default confirmation is a modal TPriceImportDlg for the plan; it returns true only when
    // that dialog is accepted through its apply button.
    ConfirmImport = [this](const TPriceImportPlan& plan) {
        TPriceImportDlg preview(plan, this);
        return preview.exec() == QDialog::Accepted;
    };
}

void TCatalogDlg::showEvent(QShowEvent* event)
{
    // Amounts show without a currency name until a document window sets its own again.
    FormatSettings().CurrencyString = QStringLiteral(" ");
    // Lays the dialog 50 pixels inside the area and 100 pixels smaller, but never below 400 x 300.
    // An area of 1000 x 700 gives 900 x 600, and one of 450 x 350 gives 400 x 300.
    if (FPlaceArea) {
        const QPoint topLeft = FPlaceArea->mapToGlobal(QPoint(50, 50));
        resize(qMax(FPlaceArea->width() - 100, 400), qMax(FPlaceArea->height() - 100, 300));
        move(topLeft);
    }
    QDialog::showEvent(event);
}

void TCatalogDlg::PrintButClick()
{
    // A row still being edited is posted first so the list includes it; if posting fails nothing
    // is printed.
    if (!Grid->PostEdit())
        return;
    TDataSet& table = DM().T_Catalog;
    TfrReport report;
    try {
        LoadCatalogList(report, table);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка печати списка комплектующих!\r\n(%1)").arg(ExceptionText(e)));
        return;
    }
    // The preview walks the table while it builds; the grid keeps its rows and its current one.
    Grid->Model()->Run(
        [this, &report](TDataSet& t) {
            // An empty table has no row to return to, so a null bookmark skips the restore; a row
            // that is no longer valid is not restored either.
            const TBookmark mark = t.IsEmpty() ? TBookmark() : t.GetBookmark();
            TPreviewForm preview(report, this);
            preview.Execute();
            if (!mark.IsNull() && t.BookmarkValid(mark))
                t.GotoBookmark(mark);
        },
        false);
}

// Cancelling the file dialog or the preview, or a plan with no changes, ends before anything is
// written to the database.
void TCatalogDlg::ImportButClick()
{
    if (!Grid->PostEdit())
        return;
    const QString file = ChoosePriceFile ? ChoosePriceFile() : QString();
    if (file.isEmpty())
        return;
    TDatabase& db = DM().DB_Catalog;
    try {
        TPriceImportPlan plan;
        {
            // The wait cursor lives only for this block, so it is back to normal before the
            // preview asks the user.
            TWaitCursor wait;
            plan = PlanPriceImport(db, ReadSheetFile(file));
        }
        if (!ConfirmImport || !ConfirmImport(plan) || plan.Changes.isEmpty())
            return;
        int changed = 0;
        // Applying runs through the grid model's Run, as the undo does; changed is the count
        // ApplyPriceImport returns, and the message reports it.
        Grid->Model()->Run([&](TDataSet&) { changed = ApplyPriceImport(db, plan); }, true);
        ShowInfo(QStringLiteral("Изменено цен: %1").arg(changed));
    } catch (const std::exception& e) {
        // Any failure, from reading the file to applying the plan, reloads the grid model before
        // the message.
        Grid->Model()->Reload();
        ShowError(QStringLiteral("Ошибка импорта цен!\r\n(%1)").arg(ExceptionText(e)));
    }
}

void TCatalogDlg::UndoImportButClick()
{
    if (!Grid->PostEdit())
        return;
    if (!Confirm(QStringLiteral("Отменить последний импорт цен?")))
        return;
    try {
        TPriceUndoResult result;
        // result is filled inside Run; HadImport false means there was nothing to undo, so only a
        // notice is shown.
        Grid->Model()->Run([&](TDataSet&) { result = UndoPriceImport(DM().DB_Catalog); }, true);
        if (!result.HadImport) {
            ShowInfo(QStringLiteral("Нет импорта цен для отмены."));
            return;
        }
        QString text = QStringLiteral("Восстановлено цен: %1").arg(result.Restored);
        // Skipped names the articles whose prices changed after the import; they keep their
        // current price and are listed in the message, joined by commas.
        if (!result.Skipped.isEmpty())
            text += QStringLiteral("\r\nИзменены после импорта и оставлены как есть: %1")
                        .arg(result.Skipped.join(QStringLiteral(", ")));
        ShowInfo(text);
    } catch (const std::exception& e) {
        Grid->Model()->Reload();
        ShowError(QStringLiteral("Ошибка отмены импорта цен!\r\n(%1)").arg(ExceptionText(e)));
    }
}

// OK closes only if the pending grid edit posts, so a row that fails to post keeps the dialog
// open; every other result drops the edit and closes.
void TCatalogDlg::done(int result)
{
    if (result == QDialog::Accepted) {
        if (!Grid->PostEdit())
            return;
    } else {
        Grid->CancelEdit();
    }
    QDialog::done(result);
}

// Puts the summary label on top and the plan's report lines below without wrapping, then Apply and
// Cancel. Apply is disabled for a plan without changes, so such a plan can only be cancelled.
TPriceImportDlg::TPriceImportDlg(const TPriceImportPlan& plan, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PriceImportDlg"));
    setWindowTitle(QStringLiteral("Импорт цен"));
    auto* layout = new QVBoxLayout(this);
    auto* summary = new QLabel(plan.Summary(), this);
    summary->setObjectName(QStringLiteral("SummaryLab"));
    summary->setWordWrap(true);
    layout->addWidget(summary);
    auto* list = new QPlainTextEdit(this);
    list->setObjectName(QStringLiteral("ChangesList"));
    list->setReadOnly(true);
    list->setLineWrapMode(QPlainTextEdit::NoWrap);
    QStringList lines = plan.ReportLines();
    lines.removeLast();   // the summary stands above
    list->setPlainText(lines.join(QLatin1Char('\n')));
    layout->addWidget(list, 1);
    auto* buttons = new QDialogButtonBox(this);
    ApplyBut = buttons->addButton(QStringLiteral("Применить"), QDialogButtonBox::AcceptRole);
    ApplyBut->setObjectName(QStringLiteral("ApplyBut"));
    ApplyBut->setEnabled(!plan.Changes.isEmpty());
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(640, 420);
}

} // namespace vx
