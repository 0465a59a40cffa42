#pragma once
#include <QDialog>

class QLineEdit;
class QRadioButton;

namespace vx {

// The first start on a computer without any configuration: creates the demonstration
// installation (as "valtrix-cli demo" does) or a configuration of existing directories.
class TFirstStartDlg : public QDialog {
    Q_OBJECT
public:
    explicit TFirstStartDlg(QWidget* parent = nullptr);

    QRadioButton* DemoRadio;
    QLineEdit* DemoDirEdit;
    QRadioButton* DirsRadio;
    QLineEdit* ConfigNameEdit;
    QLineEdit* CatalogDirEdit;
    QLineEdit* ServerDirEdit;
    QLineEdit* ReportDirEdit;

    void accept() override;

private:
    void UpdateControls();
    // Makes what the user chose; false after the failure was shown (the dialog stays).
    bool Apply();
};

// Offers the first start's choice when there is no configuration at all; true when a
// configuration was made.
bool OfferFirstConfiguration();

} // namespace vx
