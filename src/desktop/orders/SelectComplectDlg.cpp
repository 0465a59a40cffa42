/*
 * Implements the complect picker: a fixed tree of complect groups sits beside the row grid of
 * TRowPickerDlg, and choosing a node filters the table by that node's Group code and reloads the
 * grid. Execute prepares the base picker, selects the requested groups and then runs the dialog
 * modally; a failure during preparation is shown and ends with false. ExecuteSelectComplect
 * creates one dialog per call and passes back its Result(), and SelectComplect fixes that call to
 * the FrnComp table keyed by ID and showing Name.
 */
#include "desktop/orders/SelectComplectDlg.h"
#include "core/db/DM.h"
#include "core/foundation/Error.h"
#include "desktop/common/DialogInteraction.h"
#include <QDialogButtonBox>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vx {

QList<TGroupNode> TSelectComplectDlg::ComplectGroups()
{
    // Each code here becomes the value of the Group filter in TreeViewChange, so it must match the
    // codes stored in the table's Group column.
    static const QList<std::pair<const char*, int>> groups = {
        {"Комплект оконный", 10},   {"Комплект дверной", 11}, {"Комплект универсальный", 12},
        {"Петля оконная", 20},      {"Петля дверная", 21},    {"Петля универсальная", 22},
        {"Ручка оконная", 30},      {"Ручка дверная", 31},    {"Ручка универсальная", 32},
        {"Замок оконный", 40},      {"Замок дверной", 41},    {"Замок универсальный", 42},
        {"Цилиндр", 43},            {"Доводчик", 50},         {"Фрамужный механизм", 60},
        {"Прочее", 70},
    };
    // The root has code 0, which TreeViewChange treats as "no filter", so choosing it shows every
    // row; the groups hang directly under it.
    TGroupNode root{QStringLiteral("Все комплекты"), 0, {}};
    for (const auto& [caption, code] : groups)
        root.Children.append({QString::fromUtf8(caption), code, {}});
    return {root};
}

TSelectComplectDlg::TSelectComplectDlg(QWidget* parent) : TRowPickerDlg(parent)
{
    setObjectName(QStringLiteral("SelectComplectDlg"));
    setWindowTitle(QStringLiteral("Список комплектов"));
    TreeView = new QTreeWidget(this);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    FillGroupTree(TreeView, ComplectGroups());
    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->addWidget(TreeView);
    // Grid and Buttons come from TRowPickerDlg; adding them to the splitter and layout places them
    // in this dialog.
    Splitter->addWidget(Grid);
    // The grid side takes any extra width on resize; the tree starts at 200 of the 700 pixels.
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({200, 500});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Splitter, 1);
    layout->addWidget(Buttons);
    resize(720, 440);
    connect(TreeView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { TreeViewChange(current); });
    // Collapsing a node also makes it current, so the filter follows it: collapsing the root, for
    // example, shows all rows again.
    connect(TreeView, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* node) {
        if (TreeView->currentItem() != node)
            TreeView->setCurrentItem(node);
    });
}

bool TSelectComplectDlg::Execute(TDataSet& dataSet, const QString& keyField, const QString& title, int expandGroup,
                                 int selectGroup, TField* boundField, const QStringList& fields)
{
    try {
        // Prepare runs first, because ShowGroups selects a node, and that selection fires
        // TreeViewChange against the dataset.
        Prepare(dataSet, keyField, title, boundField, fields, true);
        ShowGroups(TreeView, expandGroup, selectGroup);
    } catch (const std::exception& e) {
        // On a preparation error the view is released before the message appears, and the dialog
        // is never run.
        FView.reset();
        ShowError(ExceptionText(e));
        return false;
    }
    return Run();
}

void TSelectComplectDlg::TreeViewChange(QTreeWidgetItem* node)
{
    // Only a TTable can be filtered; with any other dataset, or with no node, a tree click changes
    // nothing.
    auto* table = dynamic_cast<TTable*>(FDataSet);
    if (!node || !table)
        return;
    try {
        const int code = NodeCode(node);
        // For a node with code 21 the filter becomes "Group=21"; code 0 switches filtering off
        // instead of looking for Group 0.
        if (code != 0) {
            table->SetFilter(QStringLiteral("Group=%1").arg(code));
            table->SetFiltered(true);
        } else {
            table->SetFiltered(false);
        }
        ReloadGrid();
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
    }
}

bool ExecuteSelectComplect(QWidget* parent, TDataSet& dataSet, const QString& keyField, const QString& title,
                           int expandGroup, int selectGroup, TField* boundField, const QStringList& fields,
                           QVariant* result)
{
    // When no parent is given, the dialog is placed over DialogParent().
    TSelectComplectDlg dialog(parent ? parent : DialogParent());
    const bool ok = dialog.Execute(dataSet, keyField, title, expandGroup, selectGroup, boundField, fields);
    // Result() is copied even after Cancel; callers decide by the return value.
    if (result)
        *result = dialog.Result();
    return ok;
}

bool SelectComplect(QWidget* parent, QString& complectId)
{
    QVariant chosen;
    // Empty title, both group codes 0, no bound field, and only the Name column shown.
    if (!ExecuteSelectComplect(parent, DM().T_FrnComp, QStringLiteral("ID"), QString(), 0, 0, nullptr,
                               {QStringLiteral("Name")}, &chosen))
        return false;
    complectId = chosen.toString();
    // Pressing OK on a row with an empty key still counts as no choice.
    return !complectId.isEmpty();
}

} // namespace vx
