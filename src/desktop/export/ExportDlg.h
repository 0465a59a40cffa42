#pragma once
#include "core/export/Export.h"
#include <QDialog>
#include <QTime>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace vx {

class TDateEdit;
class TNumEdit;
class TvxfOrder;
class TvxfOrderSelection;

// The dialog of a supplier export: the requisition's header with its remembered values, the
// file to write and, for the XML order, the comment and the upload. The file name follows the
// firm code and the number until the user edits it; OK remembers the values (the number is
// used up only then) and runs the export.
class TExportDlg : public QDialog {
    Q_OBJECT
public:
    TExportDlg(TExportKind kind, QWidget* parent = nullptr);

    // Fills the dialog for the document, shows it and on OK runs the export; true when the user
    // pressed OK. An invalid document answers false at once.
    bool Execute(const TExportDocument& document);
    bool ExportOrder(const TvxfOrder* order) { return Execute(TExportDocument(order)); }
    bool ExportSelection(const TvxfOrderSelection* selection) { return Execute(TExportDocument(selection)); }

    TExportKind Kind() const { return FKind; }
    void SetValues(const TExportValues& values);
    TExportValues Values() const;
    // How the export that followed OK went.
    const TExportResult& LastResult() const { return FResult; }

    QLineEdit* FirmIDEdit;
    QLineEdit* FirmNameEdit;
    TNumEdit* OrderNoEdit;
    QLineEdit* OrderNameEdit;   // "Список заказов" in the XML order
    TDateEdit* OrderDateEdit;
    QLineEdit* OrderCommentEdit = nullptr;   // XML order only
    QLineEdit* FileNameEdit;
    QCheckBox* UploadFTPCheck = nullptr;     // XML order only
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

public Q_SLOTS:
    void accept() override;

private:
    void FirmIDEditChange();
    void OrderNoEditChange();

    TExportKind FKind;
    QTime FOrderTime;   // the date picker changes the day and keeps the time
    TExportResult FResult;
};

// "Экспорт "ТБМ Навигатор"": the TBM requisition.
class TZNExpTBMDlg : public TExportDlg {
    Q_OBJECT
public:
    explicit TZNExpTBMDlg(QWidget* parent = nullptr) : TExportDlg(TExportKind::TBM, parent) {}
};

// "Экспорт "Ворне Бела"": the priced requisition.
class TZNExpVorneDlg : public TExportDlg {
    Q_OBJECT
public:
    explicit TZNExpVorneDlg(QWidget* parent = nullptr) : TExportDlg(TExportKind::Vorne, parent) {}
};

// "Экспорт XML": the XML order, uploaded by FTP when asked.
class TZNExpVBHDlg : public TExportDlg {
    Q_OBJECT
public:
    explicit TZNExpVBHDlg(QWidget* parent = nullptr) : TExportDlg(TExportKind::VBH, parent) {}
};

// What the order and selection windows call once their own questions are answered: the
// export's dialog for the document, then the export. True when the user pressed OK.
bool ExecuteExportDialog(QWidget* parent, TExportKind kind, const TExportDocument& document);

// Gives the core's exports their desktop parts: the exported file opens in the desktop's
// program for it, and an upload shows its progress with a Cancel.
void InstallDesktopExport();

} // namespace vx
