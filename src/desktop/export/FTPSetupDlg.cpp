/*
 * Edits the FTP connection values stored in a TvxfSetup. The constructor builds a form of host,
 * port, account, password, remote directory and two flags, with a check that only switches the
 * password's echo mode. EditFtp copies the current values out through FtpSettingsOf into the
 * widgets and runs the dialog modally. On OK it builds a fresh TFtpSettings from every field and
 * writes it back through ApplyFtpSettings; on Cancel it returns false before anything is written.
 */
#include "desktop/export/FTPSetupDlg.h"
#include "core/config/vxfSetup.h"
#include "core/export/FtpUpload.h"
#include "desktop/common/NumEdit.h"
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx {

TFTPSetupDlg::TFTPSetupDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FTPSetupDlg"));
    setWindowTitle(QStringLiteral("Настройка FTP"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    HostEdit = new QLineEdit(this);
    // The minimum width is 40 advances of 'x', so ordinary host names fit without scrolling.
    HostEdit->setMinimumWidth(HostEdit->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);
    PortEdit = new TNumEdit(this, nsInteger, 8, 0);
    // The field is capped at ten digit advances plus 16 pixels, which is enough for any port
    // number.
    PortEdit->setMaximumWidth(PortEdit->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 16);
    UserNameEdit = new QLineEdit(this);
    PasswordEdit = new QLineEdit(this);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    ShowPasswordCheck = new QCheckBox(QStringLiteral("Показать пароль"), this);
    ftpDirEdit = new QLineEdit(this);
    SecureCheck = new QCheckBox(QStringLiteral("Защищенное соединение (FTPS)"), this);
    SecureCheck->setToolTip(QStringLiteral("Шифровать соединение (TLS); сертификат сервера проверяется"));
    UploadFTPCheck = new QCheckBox(QStringLiteral("Загружать файл экспорта на FTP"), this);
    // The lambda only changes how the text is echoed; unchecking the box masks the password again.
    connect(ShowPasswordCheck, &QCheckBox::toggled, this, [this](bool shown) {
        PasswordEdit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->addRow(QStringLiteral("Сервер"), HostEdit);
    form->addRow(QStringLiteral("Порт"), PortEdit);
    form->addRow(QStringLiteral("Учетная запись"), UserNameEdit);
    form->addRow(QStringLiteral("Пароль"), PasswordEdit);
    form->addRow(QString(), ShowPasswordCheck);
    form->addRow(QStringLiteral("Удаленный каталог"), ftpDirEdit);
    form->addRow(QString(), SecureCheck);
    form->addRow(QString(), UploadFTPCheck);

    auto* buttons = new QDialogButtonBox(this);
    OKBtn = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool TFTPSetupDlg::EditFtp(TvxfSetup& setup)
{
    const TFtpSettings was = FtpSettingsOf(setup);
    HostEdit->setText(was.Host);
    PortEdit->SetAsInteger(was.Port);
    UserNameEdit->setText(was.UserName);
    PasswordEdit->setText(was.Password);
    // The check is reset on every call, so the password always starts masked, even when the same
    // dialog object was used before with the password shown.
    ShowPasswordCheck->setChecked(false);
    ftpDirEdit->setText(was.Dir);
    SecureCheck->setChecked(was.Secure);
    UploadFTPCheck->setChecked(was.Upload);
    if (exec() != QDialog::Accepted)
        return false;
    // A fresh struct is filled from every widget, so OK replaces all values, including ones the
    // user did not touch.
    TFtpSettings now;
    now.Host = HostEdit->text();
    // The port is taken as whatever integer the numeric edit holds.
    now.Port = PortEdit->AsInteger();
    now.UserName = UserNameEdit->text();
    now.Password = PasswordEdit->text();
    now.Dir = ftpDirEdit->text();
    now.Secure = SecureCheck->isChecked();
    now.Upload = UploadFTPCheck->isChecked();
    // Nothing reaches the settings before this point, which is why Cancel leaves them unchanged.
    ApplyFtpSettings(setup, now);
    return true;
}

} // namespace vx
