#pragma once
#include "core/reports/ExpressionCheck.h"
#include "core/reports/ReportList.h"
#include "desktop/common/MdiChild.h"
#include "desktop/reports/ReportDesign.h"
#include <QMainWindow>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;
class QTreeWidget;

namespace vx {

class TDesignerPage;
class TMainForm;
class TvxfOrder;
class TvxfOrderSelection;

// The report designer, a child window of the main window: the design page of a template in the
// middle, the data provider's names on the left to drag into memos, the properties of the
// page, the band or the objects on the right. Every change is a step of the undo stack. The
// expression check and the preview run against an order or a selection the user picks.
class TReportDesignerForm : public QMainWindow, public TMdiChild {
    Q_OBJECT
public:
    // dir: where the open and save dialogs start (the report directory).
    explicit TReportDesignerForm(TMainForm* main, const QString& dir, QWidget* parent = nullptr);
    ~TReportDesignerForm() override;

    TReportDesign& Design() { return *FDesign; }
    TDesignerPage* Page() const { return FPage; }

    // TMdiChild
    TChildKind ChildKind() const override { return TChildKind::ReportDesigner; }
    QList<QMenu*> ChildMenus() override;
    TChildCommands ChildCommands() override;
    bool IsNewDocument() const override { return FDesign->FileName().isEmpty(); }
    QString DocumentFileName() const override { return FDesign->FileName(); }
    QString DefaultFileName() const override { return QStringLiteral("report.vxr"); }
    bool LoadDocument(const QString& fileName) override;
    bool SaveDocument(const QString& fileName) override;
    bool SaveDocumentAs() override;

    // The document the check and the preview read (not owned; cleared by a document of the
    // user's pick).
    void SetDocument(const TReportDocument& document);
    const TReportDocument& Document() const { return FDocument; }
    // Loads an order or selection file as the document; false after the failure was shown.
    bool LoadDocumentFile(const QString& fileName);
    // Previews go to the output (not owned) instead of the preview window.
    void SetOutput(TReportOutput* output) { FOutput = output; }

    // Checks every expression against the document; a fault is shown with its place, its object
    // selected and its text marked. The fault, or none.
    TfrExpressionFault CheckExpressions(bool showSuccess = true);
    // Checks, then builds the template for the document and previews it; false when a fault
    // stopped it.
    bool PreviewTemplate();

    QAction* NewAction;
    QAction* OpenAction;
    QAction* SaveAction;
    QAction* SaveAsAction;
    QAction* UndoAction;
    QAction* RedoAction;
    QAction* CopyAction;
    QAction* PasteAction;
    QAction* DeleteAction;
    QAction* DocumentAction;
    QAction* CheckAction;
    QAction* PreviewAction;
    QList<QAction*> InsertActions;     // pointer, memo, line, rectangle, picture, sketch
    QAction* AddBandAction;
    QAction* RemoveBandAction;
    QAction* BandUpAction;
    QAction* BandDownAction;
    QList<QAction*> AlignActions;      // left, right, top, bottom, h centre, v centre, same width, same height
    QAction* SnapAction;
    QComboBox* ZoomCombo = nullptr;     // "По ширине" or a percentage
    QTreeWidget* DataTree;
    QStackedWidget* Properties;
    QLabel* DocumentLabel;
    // Object properties.
    QLabel* ObjectKindLabel;
    QLineEdit* NameEdit;
    QDoubleSpinBox* XEdit;
    QDoubleSpinBox* YEdit;
    QDoubleSpinBox* WEdit;
    QDoubleSpinBox* HEdit;
    QPlainTextEdit* TextEdit;
    QFontComboBox* FontCombo;
    QDoubleSpinBox* FontSizeEdit;
    QCheckBox* BoldCheck;
    QCheckBox* ItalicCheck;
    QCheckBox* UnderlineCheck;
    QCheckBox* FrameChecks[4];         // left, top, right, bottom
    QDoubleSpinBox* FrameWidthEdit;
    QComboBox* HAlignCombo;
    QComboBox* VAlignCombo;
    QCheckBox* WrapCheck;
    QCheckBox* StretchCheck;
    QComboBox* FormatCombo;
    QLineEdit* PictureFileEdit;
    // Band properties.
    QLabel* BandKindLabel;
    QDoubleSpinBox* BandHeightEdit;
    QComboBox* DatasetCombo;
    QCheckBox* RepeatCheck;
    // Page properties.
    QComboBox* PaperCombo;
    QDoubleSpinBox* PageWidthEdit;
    QDoubleSpinBox* PageHeightEdit;
    QComboBox* OrientationCombo;
    QDoubleSpinBox* MarginEdits[4];    // left, top, right, bottom
    QFontComboBox* ReportFontCombo;
    QDoubleSpinBox* ReportFontSizeEdit;
    QLineEdit* CommentEdit;

public Q_SLOTS:
    void NewActionClick();
    void OpenActionClick();
    void DocumentActionClick();
    void AddBandActionClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateActions();
    void CreateDocks();
    QWidget* CreateObjectPage();
    QWidget* CreateBandPage();
    QWidget* CreatePagePage();
    void FillDataTree();
    void UpdateProperties();
    void UpdateCaption();
    void UpdateCommands();
    void ApplyText();
    void ApplyGeometry();
    void ApplyPage();
    void ApplyZoom();
    TReportOutput& Output();
    // True when the window may go on: saved, not to be saved, or unchanged.
    bool AskSave();

    TMainForm* FMain;
    QString FDir;
    std::unique_ptr<TReportDesign> FDesign;
    TDesignerPage* FPage;
    QScrollArea* FScroll;
    QMenu* FMenu;
    bool FUpdating = false;
    TReportDocument FDocument;
    std::unique_ptr<TvxfOrder> FOwnOrder;
    std::unique_ptr<TvxfOrderSelection> FOwnSelection;
    TReportOutput* FOutput = nullptr;
    std::unique_ptr<TReportOutput> FPrinterOutput;
};

} // namespace vx
