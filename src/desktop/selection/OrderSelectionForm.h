#pragma once
#include "core/orders/SelectionEditing.h"
#include "desktop/common/MdiChild.h"
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTreeWidgetItem;

namespace vx {

class TMainForm;
class TRowDragList;
class TvxfOrderSelection;
enum class TExportKind;

// Prints a selection in place of the report list of the selection documents (tests); empty, the
// report list opens.
using TSelectionPrintHandler = std::function<void(QWidget* parent, TvxfOrderSelection& selection)>;

// The selection window: one selection, its items in a list with check boxes, and the commands
// on them. It owns its selection.
class TOrderSelectionForm : public QWidget, public TMdiChild {
    Q_OBJECT
public:
    explicit TOrderSelectionForm(TMainForm* main, QWidget* parent = nullptr);
    ~TOrderSelectionForm() override;

    // The main window's side.
    TChildKind ChildKind() const override { return TChildKind::Selection; }
    QList<QMenu*> ChildMenus() override;
    TChildCommands ChildCommands() override;
    void ExecuteCommand(TChildCommand command) override;
    bool IsNewDocument() const override { return Doc.IsNew; }
    QString DocumentFileName() const override { return Doc.FileName; }
    QString DefaultFileName() const override;
    bool LoadDocument(const QString& fileName) override { return LoadSelection(fileName); }
    bool SaveDocument(const QString& fileName) override { return SaveSelection(fileName); }
    bool SaveDocumentInPlace() override { return SaveSelection(QString()); }

    // Loads the file into the window; false when it could not be read or the load was refused.
    bool LoadSelection(const QString& fileName);
    // Saves as the file, or with an empty name to the window's own file.
    bool SaveSelection(const QString& fileName);
    bool IsNewSelection() const { return Doc.IsNew; }
    // The report list for the selection, when at least one item is included.
    void PrintSelection();
    // Sets the window's commands, and the main window's when this window is the active one.
    void UpdateCommands();

    // The registry window whose selected rows are added once, after the first properties dialog.
    void SetRegistrySource(QWidget* registry);
    // Adds the positions of the order files, as "Добавить заказ..." does with the chosen files.
    void AddOrdersFromFiles(const QStringList& files);
    // Adds the orders of registry rows; a missing file is reported and skipped.
    void AddOrdersFromRegistry(const QList<TSelectedOrder>& rows);

    // Deferred request: the properties dialog once the current command has returned.
    void PostShowProperties();

    static void SetPrintHandler(TSelectionPrintHandler handler);
    static const TSelectionPrintHandler& PrintHandler();

    TvxfOrderSelection& Selection() const { return *FSelection; }
    const TSelectionDocument& Document() const { return Doc; }
    bool Saved() const { return Doc.Saved; }
    int FocusedIndex() const { return FFocused; }
    int SelectedIndex() const;
    void SelectRow(int index);

    // Widgets.
    QLabel* StatusPanels[2] = {};
    TRowDragList* ListView;

    // Menus merged into the main menu.
    QMenu* SelectionMenu;
    QMenu* SortPosMenu;
    QMenu* ServiceMenu;
    QMenu* SpecExportMenu1;
    QAction* PropertyItem;
    QAction* AddOrderItem;
    QAction* DeletePosItem;
    QAction* RefreshSelectionItem;
    QAction* SortOrderItem;
    QAction* SortPosItem;
    QAction* SortNameItem;
    QAction* SortFileNameItem;
    QAction* ExportTBMItem;
    QAction* ExportVorneItem;
    QAction* ExportXMLItem;

public Q_SLOTS:
    void PropertyItemClick();
    void AddOrderItemClick();
    void DeletePosItemClick();
    void RefreshSelectionItemClick();
    void SortOrderItemClick();
    void SortPosItemClick();
    void SortNameItemClick();
    void SortFileNameItemClick();
    void ExportTBMItemClick();
    void ExportVorneItemClick();
    void ExportXMLItemClick();
    // Takes the first check box that differs from its item's flag into the flag.
    void ListViewClick();
    // Moves the item of the source row to the target row's place.
    void ListViewDragDrop(int source, int target);
    void ListViewColumnClick(int column);

protected:
    // The order files to add; empty for Cancel.
    virtual QStringList ChooseOrderFiles();
    // Writes the selection in the export's format; the questions before it have been answered.
    virtual void ExportSelection(TExportKind kind);

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void customEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateMenus();
    void ShowProperties();
    void SetModified();
    void PublishContext();
    void RebuildList();
    QTreeWidgetItem* MakeRow(int index);
    // Sizes with the given decimals: none when rows are filled or added, one when rewritten.
    void WriteRow(QTreeWidgetItem* row, int index, int sizeDecimals);
    void RewriteAllRows();
    void FitColumns();
    void ApplyChanges(const QList<TSelectionItemChange>& changes);
    void UpdateStatusBar();
    void UpdateCaption();
    void UpdateOwnCommands();
    void ListViewChange();
    void ToggleAllChecks();
    void AfterSort();
    void AskAndExport(const QString& question, TExportKind kind);

    TMainForm* FMain;
    std::unique_ptr<TvxfOrderSelection> FSelection;
    TSelectionDocument Doc;
    int FFocused = -1;
    bool FFilling = false;
    bool FPlaced = false;
    QPointer<QWidget> FRegistry;
};

} // namespace vx
