/*
 * Builds a modal settings dialog with five check boxes in two groups, plus read-only labels that
 * say where the catalog, registry and report databases are located. The constructor fills those
 * labels once from RunPaths through TDM::BackendText; nothing here writes them back. EditOptions
 * copies the five flags from a TvxfSetup into the check boxes, runs the dialog and copies them
 * back only when it is accepted.
 */
#include "desktop/main/OptionsDlg.h"
#include "core/config/ConfigList.h"
#include "core/config/vxfSetup.h"
#include "core/db/DM.h"
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx {

TOptionsDlg::TOptionsDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Параметры"));
    // Removes the context-help "?" button from the title bar.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* common = new QGroupBox(QStringLiteral("Общие"), this);
    AlertIfNotFullCheck = new QCheckBox(QStringLiteral("Выдавать сообщение при расчете неполного заказа"), common);
    AutoLoadCurrencyCheck = new QCheckBox(QStringLiteral("Автозагрузка курсов валют"), common);
    auto* commonLayout = new QVBoxLayout(common);
    commonLayout->addWidget(AlertIfNotFullCheck);
    commonLayout->addWidget(AutoLoadCurrencyCheck);

    auto* registry = new QGroupBox(QStringLiteral("Реестр и файлы заказов"), this);
    AutoRegCheck = new QCheckBox(QStringLiteral("Авторегистрация и обновление при сохранении заказа"), registry);
    AutoOpenRegCheck = new QCheckBox(QStringLiteral("Автоматическая загрузка реестра при загрузке"), registry);
    MoveToRecycledCheck = new QCheckBox(QStringLiteral("Перемещать удаленные из реестра заказы в мусорку"), registry);
    auto* registryLayout = new QVBoxLayout(registry);
    registryLayout->addWidget(AutoRegCheck);
    registryLayout->addWidget(AutoOpenRegCheck);
    registryLayout->addWidget(MoveToRecycledCheck);

    // Only the directory and server of each database are read here, to build the label texts.
    const TRunPaths& paths = RunPaths();
    auto* databases = new QGroupBox(QStringLiteral("Базы данных"), this);
    auto* databasesLayout = new QFormLayout(databases);
    // The helper captures databases by reference and makes the text mouse-selectable so a path can
    // be copied, with word wrap for long paths.
    auto backend = [&](const QString& dir, const QString& server) {
        auto* label = new QLabel(TDM::BackendText(dir, server), databases);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setWordWrap(true);
        return label;
    };
    CatalogDbLabel = backend(paths.CatalogDir, paths.CatalogServer);
    RegistryDbLabel = backend(paths.RegistryDir, paths.RegistryServer);
    ReportDbLabel = backend(paths.ReportDir, paths.ReportServer);
    databasesLayout->addRow(QStringLiteral("Каталог:"), CatalogDbLabel);
    databasesLayout->addRow(QStringLiteral("Реестр заказов:"), RegistryDbLabel);
    databasesLayout->addRow(QStringLiteral("Отчеты:"), ReportDbLabel);

    auto* buttons = new QDialogButtonBox(this);
    // Default button, so Enter accepts. The object names OKBtn and CancelBtn let the buttons be
    // found with findChild.
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(common);
    layout->addWidget(registry);
    layout->addWidget(databases);
    // The stretch keeps the buttons at the bottom when the dialog is taller than its contents.
    layout->addStretch();
    layout->addWidget(buttons);
}

bool TOptionsDlg::EditOptions(TvxfSetup& setup)
{
    // The boxes are reloaded from setup on every call, so ticks left from an earlier cancelled run
    // do not carry over.
    AlertIfNotFullCheck->setChecked(setup.AlertIfNotFull);
    AutoLoadCurrencyCheck->setChecked(setup.AutoLoadCurrency);
    AutoRegCheck->setChecked(setup.AutoReg);
    AutoOpenRegCheck->setChecked(setup.AutoOpenReg);
    MoveToRecycledCheck->setChecked(setup.MoveToRecycled);
    // exec blocks until OK or Cancel. On Cancel or close, false is returned and setup is left
    // unchanged.
    if (exec() != QDialog::Accepted)
        return false;
    setup.AlertIfNotFull = AlertIfNotFullCheck->isChecked();
    setup.AutoLoadCurrency = AutoLoadCurrencyCheck->isChecked();
    setup.AutoReg = AutoRegCheck->isChecked();
    setup.AutoOpenReg = AutoOpenRegCheck->isChecked();
    setup.MoveToRecycled = MoveToRecycledCheck->isChecked();
    return true;
}

} // namespace vx
