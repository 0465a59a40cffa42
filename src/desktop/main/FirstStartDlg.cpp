/*
 * Offers, on first start, to install the demo into a directory or to register a named
 * configuration over existing catalog, server and report directories. Two radio buttons decide
 * which group of fields is enabled, through UpdateControls. accept runs Apply, which checks the
 * input and then installs the demo or writes the configuration. On any warning or error Apply
 * returns false, so the dialog stays open. OfferFirstConfiguration runs the dialog modally and
 * reports whether it was accepted.
 */
#include "desktop/main/FirstStartDlg.h"
#include "core/config/ConfigList.h"
#include "core/foundation/Error.h"
#include "core/foundation/UserInteraction.h"
#include "core/install/DemoInstallation.h"
#include "desktop/common/AppPictures.h"
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vx {

namespace {

// A directory field with its "..." button.
QWidget* DirField(QLineEdit* edit, QWidget* parent, const QString& title)
{
    // The edit is laid out inside this box, so the box becomes its parent; UpdateControls enables
    // and disables that parent together with the browse button.
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* browse = new QToolButton(box);
    browse->setText(QStringLiteral("..."));
    browse->setToolTip(QStringLiteral("Выбрать каталог"));
    // The chooser starts from the field's current text; if it is cancelled, it returns an empty
    // string and the field is left as it was.
    QObject::connect(browse, &QToolButton::clicked, box, [edit, box, title] {
        const QString dir = QFileDialog::getExistingDirectory(box, title, edit->text());
        if (!dir.isEmpty())
            edit->setText(QDir::toNativeSeparators(dir));
    });
    row->addWidget(edit, 1);
    row->addWidget(browse);
    return box;
}

} // namespace

TFirstStartDlg::TFirstStartDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Первый запуск"));
    setWindowIcon(ApplicationIcon());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* intro = new QLabel(QStringLiteral("Пути доступа к базам данных еще не настроены. Создайте демонстрационную "
                                            "установку, чтобы сразу начать работу, или укажите каталоги уже "
                                            "существующей установки."),
                             this);
    intro->setWordWrap(true);

    DemoRadio = new QRadioButton(QStringLiteral("&Демонстрационная установка (каталог, сервер, отчеты, образцы заказов) в каталоге:"), this);
    // The default demo directory is valtrix-demo under the user's home directory.
    DemoDirEdit = new QLineEdit(QDir::toNativeSeparators(QDir::home().filePath(QStringLiteral("valtrix-demo"))), this);

    DirsRadio = new QRadioButton(QStringLiteral("&Существующие каталоги:"), this);
    ConfigNameEdit = new QLineEdit(QStringLiteral("Основная"), this);
    CatalogDirEdit = new QLineEdit(this);
    ServerDirEdit = new QLineEdit(this);
    ReportDirEdit = new QLineEdit(this);
    auto* dirs = new QWidget(this);
    auto* form = new QFormLayout(dirs);
    // The left margin of 24 indents the fields under their radio button.
    form->setContentsMargins(24, 0, 0, 0);
    form->addRow(QStringLiteral("Имя конфигурации:"), ConfigNameEdit);
    form->addRow(QStringLiteral("База данных каталога:"), DirField(CatalogDirEdit, dirs, QStringLiteral("База данных каталога")));
    form->addRow(QStringLiteral("Сервер (заказы, реестр):"), DirField(ServerDirEdit, dirs, QStringLiteral("Каталог сервера")));
    form->addRow(QStringLiteral("Отчеты:"), DirField(ReportDirEdit, dirs, QStringLiteral("Каталог отчетов")));

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addSpacing(6);
    layout->addWidget(DemoRadio);
    auto* demoRow = new QHBoxLayout;
    demoRow->setContentsMargins(24, 0, 0, 0);
    demoRow->addWidget(DirField(DemoDirEdit, this, QStringLiteral("Каталог демонстрационной установки")));
    layout->addLayout(demoRow);
    layout->addSpacing(6);
    layout->addWidget(DirsRadio);
    layout->addWidget(dirs);
    layout->addStretch(1);
    layout->addWidget(buttons);

    // Checking the radio happens before the connect, so UpdateControls is called once by hand to
    // set the initial enabled state.
    DemoRadio->setChecked(true);
    // Only DemoRadio is connected; the two radios share one parent and are auto-exclusive, so
    // choosing either one toggles DemoRadio.
    connect(DemoRadio, &QRadioButton::toggled, this, &TFirstStartDlg::UpdateControls);
    UpdateControls();
    resize(620, sizeHint().height());
}

void TFirstStartDlg::UpdateControls()
{
    const bool demo = DemoRadio->isChecked();
    // The demo edit's parent is its DirField box, so this also switches the browse button.
    DemoDirEdit->parentWidget()->setEnabled(demo);
    DemoDirEdit->setEnabled(demo);
    // ConfigNameEdit sits directly in the dirs widget, so its parent is the whole group; the
    // directory edits' parents are their DirField boxes inside it.
    for (QLineEdit* edit : {ConfigNameEdit, CatalogDirEdit, ServerDirEdit, ReportDirEdit})
        edit->parentWidget()->setEnabled(!demo);
}

void TFirstStartDlg::accept()
{
    if (Apply())
        QDialog::accept();
}

bool TFirstStartDlg::Apply()
{
    try {
        if (DemoRadio->isChecked()) {
            const QString dir = DemoDirEdit->text().trimmed();
            if (dir.isEmpty()) {
                ShowWarning(QStringLiteral("Не указан каталог демонстрационной установки!"));
                return false;
            }
            // The wait cursor covers the install; the catch below restores the normal cursor if
            // the install throws.
            setCursor(Qt::WaitCursor);
            // The path is converted to forward slashes before the install.
            InstallDemo(QDir::fromNativeSeparators(dir));
            unsetCursor();
            return true;
        }
        const QString name = ConfigNameEdit->text().trimmed();
        // The name is rejected if it is empty or contains either kind of slash.
        if (name.isEmpty() || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char('/'))) {
            ShowWarning(QStringLiteral("Недопустимое имя конфигурации!"));
            return false;
        }
        const QString catalog = CatalogDirEdit->text().trimmed();
        const QString server = ServerDirEdit->text().trimmed();
        const QString reports = ReportDirEdit->text().trimmed();
        // An empty string means the three directories passed; otherwise the text is shown as a
        // warning.
        const QString problem = ConfigurationDirsProblem(catalog, server, reports);
        if (!problem.isEmpty()) {
            ShowWarning(problem);
            return false;
        }
        WriteConfiguration(name, catalog, server, reports);
        return true;
    } catch (const std::exception& e) {
        unsetCursor();
        ShowError(ExceptionText(e));
        return false;
    }
}

bool OfferFirstConfiguration()
{
    TFirstStartDlg dialog;
    return dialog.exec() == QDialog::Accepted;
}

} // namespace vx
