/*
 * Lists the report templates registered for a document's kind in a three-column grid (mark,
 * copies, name), with the printers in a combo above it. Execute keeps a copy of the document,
 * reads the rows with ReadReportList, centres the dialog on its owner and runs it modally;
 * "Показать все" reads the list again. Preview and print act on the current row and group print on
 * all rows. All three take the rows from Rows(), which overlays the grid's edited marks and copies
 * on FRows, and send them to Output(). A static design handler lets the designer button close the
 * dialog and pass the template file on afterwards.
 */
#include "desktop/reports/ReportListDlg.h"
#include "core/config/ConfigList.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/Error.h"
#include "core/foundation/UserInteraction.h"
#include "desktop/reports/PrinterOutput.h"
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QTimer>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vx {

namespace {

// Values double as table column indexes and as indexes into chars[] in the constructor, so
// MarkColumn and CopiesColumn must stay 0 and 1.
enum TColumn { MarkColumn, CopiesColumn, NameColumn };

// "Копий" edited as a whole number of copies.
class TCopiesDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The spin box limits an edited copy count to 1..999; the default QStyledItemDelegate data
    // transfer moves the int EditRole value into and out of it.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* spin = new QSpinBox(parent);
        spin->setRange(1, 999);
        spin->setFrame(false);
        return spin;
    }
};

// A function-local static is built on first use, so it does not depend on static initialisation
// order. One handler is shared by every dialog, and it stays empty until SetDesignHandler is
// called.
TReportListDlg::TDesignHandler& DesignHandlerSlot()
{
    static TReportListDlg::TDesignHandler handler;
    return handler;
}

} // namespace

// The constructor decides whether DesignBut is visible, so a handler set after a dialog is built
// does not show the button on that dialog.
void TReportListDlg::SetDesignHandler(TDesignHandler handler)
{
    DesignHandlerSlot() = std::move(handler);
}

const TReportListDlg::TDesignHandler& TReportListDlg::DesignHandler()
{
    return DesignHandlerSlot();
}

TReportListDlg::TReportListDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReportListDlg"));
    setWindowTitle(QStringLiteral("Печать"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* printerLabel = new QLabel(QStringLiteral("Принтер"), this);
    PrinterCombo = new QComboBox(this);
    PrinterCombo->setObjectName(QStringLiteral("PrinterCombo"));
    printerLabel->setBuddy(PrinterCombo);

    Grid = new QTableWidget(0, 3, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("Печать"), QStringLiteral("Копий"), QStringLiteral("Документ")});
    Grid->setAlternatingRowColors(true);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed);
    Grid->verticalHeader()->hide();
    // Each row is one font line plus 6 pixels high.
    Grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    Grid->setItemDelegateForColumn(CopiesColumn, new TCopiesDelegate(Grid));
    // Column widths in characters, as the register's grid always had them, never narrower than
    // their captions; "Документ" takes the rest of the grid.
    const int ch = fontMetrics().averageCharWidth();
    // Widths in average characters for the mark and copies columns. With a char width of 7 the
    // mark column gets max(56, caption advance + 14 + 8).
    const int chars[] = {8, 7};
    for (int c = MarkColumn; c <= CopiesColumn; ++c)
        Grid->setColumnWidth(c, std::max(chars[c] * ch, Grid->horizontalHeader()->fontMetrics().horizontalAdvance(
                                                            Grid->horizontalHeaderItem(c)->text())
                                                            + 2 * ch + 8));
    // The name column takes whatever width is left, so the grid never needs a horizontal scroll
    // bar.
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid->setWordWrap(false);

    PreviewBut = new QPushButton(QStringLiteral("Просмотр"), this);
    PreviewBut->setObjectName(QStringLiteral("PreviewBut"));
    // Enter previews. The other buttons have auto-default turned off so that focusing them does
    // not take Enter over.
    PreviewBut->setDefault(true);
    PrintBut = new QPushButton(QStringLiteral("Печать"), this);
    PrintBut->setObjectName(QStringLiteral("PrintBut"));
    PrintGroupBut = new QPushButton(QStringLiteral("Печать группы"), this);
    PrintGroupBut->setObjectName(QStringLiteral("PrintGroupBut"));
    SetupBut = new QPushButton(QStringLiteral("Настройка..."), this);
    SetupBut->setObjectName(QStringLiteral("SetupBut"));
    SetupBut->setEnabled(false);
    CancelBut = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBut->setObjectName(QStringLiteral("CancelBut"));
    DesignBut = new QPushButton(QStringLiteral("Дизайнер..."), this);
    DesignBut->setObjectName(QStringLiteral("DesignBut"));
    DesignBut->setAutoDefault(false);
    // The button is shown only in developer mode and only when a handler is already set at
    // construction.
    DesignBut->setVisible(RunState().DeveloperMode && DesignHandler() != nullptr);
    ShowAllCheck = new QCheckBox(QStringLiteral("Показать все"), this);
    ShowAllCheck->setObjectName(QStringLiteral("ShowAllCheck"));
    for (QPushButton* b : {PrintBut, PrintGroupBut, SetupBut, CancelBut})
        b->setAutoDefault(false);

    auto* left = new QVBoxLayout;
    auto* printerRow = new QHBoxLayout;
    printerRow->addWidget(printerLabel);
    printerRow->addWidget(PrinterCombo, 1);
    left->addLayout(printerRow);
    left->addWidget(Grid, 1);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {PreviewBut, PrintBut, PrintGroupBut, SetupBut, CancelBut}) {
        b->setMinimumWidth(120);
        buttons->addWidget(b);
    }
    DesignBut->setMinimumWidth(120);
    buttons->addWidget(DesignBut);
    buttons->addStretch(1);
    buttons->addWidget(ShowAllCheck);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    // The fixed size overrides the layout's size hint.
    setFixedSize(674, 432);

    connect(PreviewBut, &QPushButton::clicked, this, &TReportListDlg::PreviewButClick);
    connect(PrintBut, &QPushButton::clicked, this, &TReportListDlg::PrintButClick);
    connect(PrintGroupBut, &QPushButton::clicked, this, &TReportListDlg::PrintGroupButClick);
    connect(CancelBut, &QPushButton::clicked, this, &QDialog::reject);
    connect(ShowAllCheck, &QCheckBox::clicked, this, &TReportListDlg::ShowAllCheckClick);
    connect(DesignBut, &QPushButton::clicked, this, &TReportListDlg::DesignButClick);
    // Only the name column previews on a double click; other columns keep the grid's own
    // double-click handling.
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
        // The mark and the copies are edited by double clicks too.
        if (column == NameColumn)
            PreviewButClick();
    });

    // Printers are read once per dialog, not at each Execute.
    FillPrinters();
}

TReportListDlg::~TReportListDlg() = default;

void TReportListDlg::FillPrinters()
{
    const QStringList printers = InstalledPrinters();
    PrinterCombo->addItems(printers);
    // When the current printer is not in the list, indexOf gives -1 and the combo shows no
    // selection. That -1 is what RunReport and PrintReportGroup then receive.
    PrinterCombo->setCurrentIndex(int(printers.indexOf(CurrentPrinterName())));
}

int TReportListDlg::Execute(const TReportDocument& document)
{
    FDocument = document;
    // The grid is refilled at every opening, so marks and copies edited in an earlier opening are
    // dropped.
    FillList();
    // Centred on the window it belongs to.
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr)
        move(owner->geometry().center() - rect().center());
    return exec();
}

void TReportListDlg::FillList()
{
    try {
        // A read failure is shown and leaves an empty grid instead of throwing out of Execute.
        FRows = ReadReportList(FDocument.Kind(), ShowAllCheck->isChecked());
    } catch (const std::exception& e) {
        FRows.clear();
        ShowError(ExceptionText(e));
    }
    Grid->clearContents();
    Grid->setRowCount(int(FRows.size()));
    for (int r = 0; r < FRows.size(); ++r) {
        const TReportRow& row = FRows[r];
        auto* mark = new QTableWidgetItem;
        mark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Only Default == 1 ticks the mark; Rows() writes the mark back as 1 or 0.
        mark->setCheckState(row.Default == 1 ? Qt::Checked : Qt::Unchecked);
        Grid->setItem(r, MarkColumn, mark);
        auto* copies = new QTableWidgetItem;
        // Stored under EditRole as an int, so the delegate edits a number and Rows() reads it back
        // with toInt.
        copies->setData(Qt::EditRole, row.Copies);
        copies->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        copies->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        Grid->setItem(r, CopiesColumn, copies);
        auto* name = new QTableWidgetItem(row.Name);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        Grid->setItem(r, NameColumn, name);
    }
    // The first row's name cell becomes current so Enter previews at once. An empty list leaves
    // currentRow at -1, and RunCurrent then does nothing.
    if (!FRows.isEmpty())
        Grid->setCurrentCell(0, NameColumn);
}

QList<TReportRow> TReportListDlg::Rows() const
{
    // FRows itself is never changed by edits. Callers get a copy with the grid state laid over it,
    // and the loop is bounded by both counts.
    QList<TReportRow> rows = FRows;
    for (int r = 0; r < rows.size() && r < Grid->rowCount(); ++r) {
        rows[r].Default = Grid->item(r, MarkColumn)->checkState() == Qt::Checked ? 1 : 0;
        rows[r].Copies = Grid->item(r, CopiesColumn)->data(Qt::EditRole).toInt();
    }
    return rows;
}

int TReportListDlg::CurrentRow() const
{
    return Grid->currentRow();
}

TReportOutput& TReportListDlg::Output()
{
    // An output set with SetOutput wins. Otherwise one TPrinterOutput is created on first use,
    // parented to the dialog, and kept for its lifetime.
    if (FOutput)
        return *FOutput;
    if (!FPrinterOutput)
        FPrinterOutput = std::make_unique<TPrinterOutput>(this);
    return *FPrinterOutput;
}

void TReportListDlg::RunCurrent(TReportAction action)
{
    const int current = CurrentRow();
    if (current < 0 || current >= FRows.size())
        return;
    // An edit still open in the grid counts.
    if (QWidget* editor = Grid->focusWidget(); editor && editor != Grid)
        Grid->setFocus();
    RunReport(Rows()[current], FDocument, action, Output(), PrinterCombo->currentIndex());
}

void TReportListDlg::PreviewButClick()
{
    RunCurrent(TReportAction::Preview);
}

void TReportListDlg::PrintButClick()
{
    RunCurrent(TReportAction::Print);
}

void TReportListDlg::PrintGroupButClick()
{
    if (FRows.isEmpty())
        return;
    if (QWidget* editor = Grid->focusWidget(); editor && editor != Grid)
        Grid->setFocus();
    const int current = CurrentRow();
    const int column = std::max(0, Grid->currentColumn());
    // Repaints are suspended during the group print. The current cell and repaints are restored on
    // both paths, including before rethrowing, so the grid is not left frozen.
    Grid->setUpdatesEnabled(false);
    try {
        PrintReportGroup(Rows(), FDocument, Output(), PrinterCombo->currentIndex());
    } catch (...) {
        Grid->setCurrentCell(current, column);
        Grid->setUpdatesEnabled(true);
        throw;
    }
    Grid->setCurrentCell(current, column);
    Grid->setUpdatesEnabled(true);
}

void TReportListDlg::DesignButClick()
{
    const int current = CurrentRow();
    if (current < 0 || current >= FRows.size() || !DesignHandler())
        return;
    // A template that is not an existing file is reported with its resolved path, and the dialog
    // stays open.
    const QString file = ResolvePath(ReportFilePath(FRows[current].FileName));
    if (!QFileInfo(file).isFile()) {
        ShowError(QStringLiteral("Невозможно найти файл отчета!\r\nФайл: %1.").arg(file));
        return;
    }
    // The designer is a window of the main window: it opens once this modal dialog is closed.
    reject();
    // reject() only ends exec's loop. The zero-delay timer runs the handler once control is back
    // in the application's event loop. The handler and the file are copied into the lambda, so a
    // later SetDesignHandler or the dialog's destruction does not affect this call.
    QTimer::singleShot(0, qApp, [handler = DesignHandler(), file] { handler(file); });
}

void TReportListDlg::ShowAllCheckClick()
{
    // Reading the list again drops every mark and copy edited so far.
    FillList();
}

bool TReportListDlg::event(QEvent* event)
{
    // Each activation gives the grid keyboard focus so arrows and Space work on the list straight
    // away.
    if (event->type() == QEvent::WindowActivate)
        Grid->setFocus();
    return QDialog::event(event);
}

} // namespace vx
