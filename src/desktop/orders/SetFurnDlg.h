#pragma once
#include "core/orders/SetFurnLogic.h"
#include "desktop/common/LookupCombo.h"
#include <QDialog>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace vx {

class TNumEdit;
class TvxfConstruction;
class TvxfOrder;

// The sketch of the position with the chosen hardware, without dimensions.
class TFurnSketch : public QWidget {
    Q_OBJECT
public:
    explicit TFurnSketch(QWidget* parent = nullptr);
    const TvxfConstruction* Construction = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The fittings of a position: systems, colour, profile parameters, the components and
// properties of each sash, additional complects, and the resolved specification.
class TSetFurnDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSetFurnDlg(QWidget* parent = nullptr);
    ~TSetFurnDlg() override;

    QTabWidget* PageControl;
    QWidget* TS_1;
    QWidget* TS_2;
    QWidget* TS_3;

    QLineEdit* PosNoEdit;
    TNumEdit* NumEdit;
    TLookupCombo* FurnSysCombo;
    TLookupCombo* ProfSysCombo;
    TLookupCombo* ColorCombo;
    TLookupCombo* FalzCombo;
    TLookupCombo* DornCombo;
    TLookupCombo* StulpTypeCombo;
    QLabel* StulpTypeLabel;
    TLookupCombo* OpenTypeCombo;
    TNumEdit* WidthEdit;
    TNumEdit* ThicknessEdit;
    QLabel* NoComplectLab;      // says when no complect of the system fits the sash's size
    TLookupCombo* ComplectCombo;
    TLookupCombo* HandleCombo;
    TLookupCombo* HingeCombo;
    TLookupCombo* LockCombo;
    TLookupCombo* CylinderCombo;
    TLookupCombo* DriveCombo;
    TLookupCombo* LatchCombo;
    QGroupBox* SashPartsBox;    // its title names the sash whose parts are shown
    QRadioButton* LeftFlugelRadio;
    QRadioButton* RightFlugelRadio;
    QCheckBox* UserDefineHeightCheck;
    TNumEdit* UserDefineHeightEdit;
    QLabel* FalzSizeLab;
    TFurnSketch* PaintBox;
    QTreeWidget* DI;

    QTreeWidget* ComplectListView;
    QPushButton* AddComplectBut;
    QPushButton* DeleteComplectBut;

    QTreeWidget* ItemListView;
    QLabel* CalcLab;
    QLabel* CostPanel;
    QPushButton* AddArticleBut;
    QPushButton* EditArticleBut;
    QPushButton* DeleteArticleBut;
    QCheckBox* NoRecalcCheck;

    QLabel* DopCompExistsLab;
    QPushButton* OkBut;
    QPushButton* CancelBut;

    // Fills the dialog from the position (the opening steps before it shows).
    void Prepare(TvxfConstruction* position);
    // True on OK. A missing position is refused with an error.
    bool Execute(TvxfConstruction* position);

    // The component list of a property category.
    TLookupCombo* PartCombo(int part) const;
    // The choices of both sashes as the controls have them (the current one stored first).
    const TSashChoice& SashChoice(bool right) const { return FChoice[right ? 1 : 0]; }
    TFurnChoice FurnChoice();
    const TPropCategories& Props() const { return FProps; }
    bool CurrentIsRight() const { return FCurrentRight; }
    const TvxfConstruction* Preview() const { return FPreview.get(); }

    // Handlers, named after their controls.
    void FurnSysComboChange();
    void PartChange(int part);
    void PartCloseUp(int part);
    void LeftFlugelRadioClick();
    void RightFlugelRadioClick();
    void UserDefineHeightCheckClick();
    void AddComplectButClick();
    void DeleteComplectButClick();
    void AddArticleButClick();
    void EditArticleButClick();
    void DeleteArticleButClick();
    void PageControlChange(int index);

    // Stores the controls into the current sash's choice.
    void StoreChoice();
    void RebuildPreview();
    // The apply: checks, backup, set fittings; false (with the error shown) on failure.
    bool Apply();
    void FillItemList();

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildPage1();
    void BuildPage2();
    void BuildPage3();
    void SetupLists();
    void LoadChoice();
    void SwitchSash(bool right);
    // Names the current sash in the parts' title and marks its radio button.
    void ShowCurrentSash();
    void FillAllProps(bool keepChoices);
    void FillPropCategory(int part);
    void ShowProps();
    void ShowSashInfo();
    void FillComplectList(int select);
    QString ComplectListFilter() const;
    void ShowComplectNote();
    TvxfFlugel* CurrentSash() const;

    TvxfConstruction* FPosition = nullptr;
    TvxfOrder* FOrder = nullptr;
    std::unique_ptr<TvxfConstruction> FPreview;
    bool FCurrentRight = false;
    std::array<TSashChoice, 2> FChoice;
    TGroupCodes FCodes;
    TSystemGroup FSys;
    int FMaterial = 0;
    TPropCategories FProps;
    std::array<QTreeWidgetItem*, FurnPartCount> FCategories{};
};

// The fittings dialog on a position (its order is the position's owner): true on OK. Cancel and
// a refused position leave the position as it was.
bool ExecuteSetFurn(QWidget* parent, TvxfConstruction* position);

} // namespace vx
