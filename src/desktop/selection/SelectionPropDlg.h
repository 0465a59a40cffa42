#pragma once
#include "core/orders/SelectionEditing.h"
#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace vx {

class TNumEdit;
class TvxfOrderSelection;

// The selection's header: number, date and name, VAT rate, rounding mode, the currency with its
// rates, and the notes.
class TSelectionPropDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSelectionPropDlg(QWidget* parent = nullptr);

    QTabWidget* PageControl;
    QWidget* TS_1;
    QWidget* TS_2;

    QLineEdit* SelectionNoEdit;
    QDateEdit* RegDateEdit;
    QLineEdit* NameEdit;
    QComboBox* PriceGrpNoCombo;
    TNumEdit* NDSTaxEdit;
    QComboBox* RoundModeCombo;
    QComboBox* CurrencyCombo;
    QTreeWidget* ListView;
    TNumEdit* RateEdit;
    QPushButton* CurrencyBut;
    QPlainTextEdit* Memo;
    QPushButton* ClearBut;

    // Fills the controls from the selection (call before showing).
    void Prepare(const TvxfOrderSelection& selection);
    // The values as the controls hold them.
    TSelectionProps Props() const;
    // Shows the dialog for the selection; on OK writes it back and answers true.
    bool Execute(TvxfOrderSelection& selection);

    const QList<TRateEntry>& WorkingRates() const { return FRates; }
    bool RateEditing() const { return FEditRow >= 0; }

    void ListViewClick(QTreeWidgetItem* item);
    void RateEditExit();
    void CurrencyButClick();
    void ClearButClick();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillRates(const QList<TRateEntry>& rates, int selectCurrency);

    QList<TRateEntry> FRates;
    int FOpeningCurrency = 0;
    TDateTime FOpeningDate;
    int FOpeningPriceGrpNo = 0;
    int FOpeningRoundMode = 0;
    int FEditRow = -1;
    bool FCancelled = false;
};

// The selection window's properties command: true on OK, the selection written back.
bool ExecuteSelectionProp(QWidget* parent, TvxfOrderSelection& selection);

} // namespace vx
