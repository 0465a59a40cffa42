#pragma once
#include <QDialog>
#include <functional>

class QPushButton;

namespace vx {

class TDbGrid;
class TDbNavigator;
struct TPriceImportPlan;

// The catalog of articles, edited in the grid, with currency and price group chosen from
// drop-downs; the printable catalog list; the supplier's price-list import and its undo.
class TCatalogDlg : public QDialog {
    Q_OBJECT
public:
    // placeArea: the main window's client area the dialog is laid over (50 pixels in, 100
    // smaller), or nullptr.
    explicit TCatalogDlg(QWidget* placeArea = nullptr, QWidget* parent = nullptr);

    TDbNavigator* Navigator;
    TDbGrid* Grid;
    QPushButton* PrintBut;
    QPushButton* ImportBut;
    QPushButton* UndoImportBut;
    QPushButton* OkBut;

    // The catalog list in the preview, from where it is printed or exported.
    void PrintButClick();
    void ImportButClick();
    void UndoImportButClick();

    // The file chosen in the file dialog and the answer of the import preview (tests put in
    // their own).
    std::function<QString()> ChoosePriceFile;
    std::function<bool(const TPriceImportPlan&)> ConfirmImport;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* FPlaceArea;
};

// The preview of a price-list import: the changes with old and new prices, the unknown
// articles and the rows that cannot be read; "Применить" applies.
class TPriceImportDlg : public QDialog {
    Q_OBJECT
public:
    TPriceImportDlg(const TPriceImportPlan& plan, QWidget* parent = nullptr);
    QPushButton* ApplyBut;
};

} // namespace vx
