#pragma once
#include <QDialog>

class QPushButton;
class QTabWidget;

namespace vx {

class TDbGrid;
class TDbNavigator;

// The discount price groups: code, name and the first discount, edited in the grid; Ctrl+C
// copies the selected groups and Ctrl+V pastes them as new groups, each with the name asked
// for and the next free code.
class TPriceGroupDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPriceGroupDlg(QWidget* parent = nullptr);
    QTabWidget* Pages;
    TDbNavigator* Navigator;
    TDbGrid* Grid;
    QPushButton* OkBut;

    void CopyRecords();
    void PasteRecords();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace vx
