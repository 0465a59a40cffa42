#pragma once
#include <QDialog>

class QDialogButtonBox;

namespace vx {

class TDbGrid;

// The exchange rates: the currencies with their rates, edited in place. OK writes the edited
// rates; Cancel forgets them, so a mistyped rate never reaches the prices.
class TCurrencyDlg : public QDialog {
    Q_OBJECT
public:
    explicit TCurrencyDlg(const QString& caption, QWidget* parent = nullptr);
    TDbGrid* Grid;
    QDialogButtonBox* Buttons;
    // Shows the dialog; true when OK stored the rates.
    bool Execute();

    void done(int result) override;
};

} // namespace vx
