/*
 * Lets the user pick one configuration name from a list. Choose refills the list, preselects a row
 * when the index is in range, runs the dialog modally and turns the result into an optional. A
 * double-click accepts just as OK does. ChooseConfigurationDialog wraps a dialog on the stack
 * around one call.
 */
#include "desktop/main/ConfigListDlg.h"
#include "desktop/common/AppPictures.h"
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx {

TConfigListDlg::TConfigListDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Выбор конфигурации"));
    setWindowIcon(ApplicationIcon());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* label = new QLabel(QStringLiteral("Конфигурация:"), this);
    ConfigList = new QListWidget(this);
    label->setBuddy(ConfigList);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ConfigList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(ConfigList);
    layout->addWidget(buttons);
    resize(320, 260);
}

std::optional<QString> TConfigListDlg::Choose(const TConfigList& list)
{
    ConfigList->clear();
    ConfigList->addItems(list.Names);
    // The preselection applies only when the index falls inside the list; -1 or an index that is
    // too large leaves no current row.
    if (list.Preselected >= 0 && list.Preselected < ConfigList->count())
        ConfigList->setCurrentRow(list.Preselected);
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    QListWidgetItem* item = ConfigList->currentItem();
    // OK with nothing selected gives an empty string, which is distinct from the nullopt returned
    // for Cancel.
    return item && item->isSelected() ? item->text() : QString();
}

std::optional<QString> ChooseConfigurationDialog(const TConfigList& list)
{
    TConfigListDlg dialog;
    return dialog.Choose(list);
}

} // namespace vx
