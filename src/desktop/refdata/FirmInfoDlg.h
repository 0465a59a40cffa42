#pragma once
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace vx {

class TvxfSetup;

// The firm's own details printed on the documents, with its logo. OK writes every field into
// the settings (stored with them); Cancel changes nothing. The "(*)" marks are captions only.
class TFirmInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit TFirmInfoDlg(QWidget* parent = nullptr);

    QLineEdit* NameEdit;
    QLineEdit* LogoEdit;
    QToolButton* LogoBrowseBut;
    QLineEdit* AddressEdit;
    QLineEdit* JustAddressEdit;
    QLineEdit* ZipCodeEdit;
    QLineEdit* Phone1Edit;
    QLineEdit* Phone2Edit;
    QLineEdit* Phone3Edit;
    QLineEdit* FaxEdit;
    QLineEdit* EMailEdit;
    QLineEdit* InternetEdit;
    QLineEdit* INNEdit;
    QLineEdit* AccountEdit;
    QLineEdit* DirectorEdit;
    QLineEdit* BookKeeperEdit;
    QLabel* LogoImage;

    // Fills the fields from the settings, shows the dialog and on OK writes them back.
    bool EditFirm(TvxfSetup& setup);
    void LogoEditCustomDlg();
    // Shows the picture of the file; a file that is missing or no picture leaves it empty.
    void ShowLogo(const QString& fileName);

    // The logo file chosen in the browse dialog (tests put in their own).
    std::function<QString(const QString& current)> ChooseLogoFile;
};

} // namespace vx
