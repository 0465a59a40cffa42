#pragma once
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace vx {

class TNumEdit;
class TvxfSetup;

// "Настройка FTP": the connection the XML export uploads through. The password is masked
// unless the user asks to see it.
class TFTPSetupDlg : public QDialog {
    Q_OBJECT
public:
    explicit TFTPSetupDlg(QWidget* parent = nullptr);

    // Shows the FTP values of the settings; OK writes them all back and gives true, Cancel
    // changes nothing. The settings reach their file at program end.
    bool EditFtp(TvxfSetup& setup);

    QLineEdit* HostEdit;
    TNumEdit* PortEdit;
    QLineEdit* UserNameEdit;
    QLineEdit* PasswordEdit;
    QCheckBox* ShowPasswordCheck;
    QLineEdit* ftpDirEdit;
    QCheckBox* SecureCheck;
    QCheckBox* UploadFTPCheck;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};

} // namespace vx
