/*
 * Edits the fittings of one construction position across three tabs: the main complect and its
 * parts with the profile parameters and a sketch, the extra complects of each sash, and the
 * computed specification. FChoice keeps one TSashChoice per sash (index 0 left, 1 right); the part
 * combos show only the current sash, so StoreChoice copies them back before a sash switch, a
 * preview rebuild or reading the whole choice. FPreview is a copy of the position that
 * RebuildPreview updates and TFurnSketch draws. Apply writes the choice into the real position and
 * runs on OK or on opening the specification tab, and ExecuteSetFurn restores the position unless
 * the dialog ends with OK.
 */
#include "desktop/orders/SetFurnDlg.h"
#include "core/config/vxfSetup.h"
#include "core/db/DM.h"
#include "core/engine/CatalogService.h"
#include "core/engine/vxfConstruction.h"
#include "core/engine/vxfSizing.h"
#include "core/foundation/Error.h"
#include "core/foundation/SpecStream.h"
#include "core/foundation/UserInteraction.h"
#include "core/model/vxfOrder.h"
#include "core/orders/FittingsApply.h"
#include "desktop/common/NumEdit.h"
#include "desktop/orders/ChangeFurnDlg.h"
#include "desktop/orders/SelectComplectDlg.h"
#include <QAbstractItemView>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QStackedLayout>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vx {

namespace {

// Indexed by part number: BuildPage1 makes category row c of DI from entry c, so the order must
// follow the part indices that PartCombo maps.
const char* const CategoryCaptions[FurnPartCount] = {
    "Свойства комплекта", "Свойства ручки", "Свойства петель", "Свойства замка",
    "Свойства цилиндра", "Свойства доводчика", "Свойства шпингалетов"};

const QString MainSuffix = QStringLiteral(" (Главная)");

// An empty id gives an empty name, and an id that cannot be looked up is shown as itself.
QString NameOfComplect(const QString& id)
{
    QString name;
    if (!id.isEmpty() && ComplectNameOpt(id, name))
        return name;
    return id;
}

// Turns 5 into "5" and 0 into an empty key, so an unset parameter leaves its combo blank.
QString ParamKey(int code)
{
    return code != 0 ? QString::number(code) : QString();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TFurnSketch

TFurnSketch::TFurnSketch(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(240, 240);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void TFurnSketch::paintEvent(QPaintEvent*)
{
    // Until the dialog assigns its preview, nothing is drawn.
    if (!Construction)
        return;
    QPainter painter(this);
    try {
        // Drawn with default size options; any exception is swallowed, so painting never raises an
        // error dialog.
        DrawConstructionSketch(painter, rect(), *Construction, TvxfSizeOptions());
    } catch (const std::exception&) {
        // A sketch that cannot be drawn is left empty.
    }
}

// ---------------------------------------------------------------------------------------------
// TSetFurnDlg: construction

TSetFurnDlg::TSetFurnDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Фурнитура"));
    PageControl = new QTabWidget(this);
    TS_1 = new QWidget;
    TS_2 = new QWidget;
    TS_3 = new QWidget;
    PageControl->addTab(TS_1, QStringLiteral("Основной комплект"));
    PageControl->addTab(TS_2, QStringLiteral("Доп. комплектация"));
    PageControl->addTab(TS_3, QStringLiteral("Спецификация"));
    // The pages must be built before SetupLists and before PaintBox is used below, because both
    // rely on the widgets these calls create.
    BuildPage1();
    BuildPage2();
    BuildPage3();

    DopCompExistsLab = new QLabel(QStringLiteral(">> Смотри также дополнительную комплектацию <<"));
    QPalette red = DopCompExistsLab->palette();
    red.setColor(QPalette::WindowText, Qt::darkRed);
    DopCompExistsLab->setPalette(red);
    DopCompExistsLab->setVisible(false);
    OkBut = new QPushButton(QStringLiteral("OK"));
    CancelBut = new QPushButton(QStringLiteral("Отмена"));
    OkBut->setDefault(true);
    // Enter does the dialog's default action (OK) wherever the focus is; a focused button is
    // pressed with Space.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(button == OkBut);
    connect(OkBut, &QPushButton::clicked, this, &TSetFurnDlg::accept);
    connect(CancelBut, &QPushButton::clicked, this, &TSetFurnDlg::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(DopCompExistsLab);
    bottom->addStretch();
    bottom->addWidget(OkBut);
    bottom->addWidget(CancelBut);

    auto* main = new QVBoxLayout(this);
    main->addWidget(PageControl);
    main->addLayout(bottom);
    connect(PageControl, &QTabWidget::currentChanged, this, &TSetFurnDlg::PageControlChange);

    // The dialog owns the preview copy; the sketch keeps only a raw pointer to it, which stays
    // valid for the dialog's lifetime.
    FPreview = std::make_unique<TvxfConstruction>();
    PaintBox->Construction = FPreview.get();
    SetupLists();
    // As large as the pages need, within the screen.
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1280, 800);
    // At least 960 x 560, at most 92% of the screen: on a 1920 x 1080 screen the cap is 1766 x
    // 994, and on a screen smaller than the minimum the cap wins.
    resize(sizeHint().expandedTo(QSize(960, 560)).boundedTo(screen.size() * 0.92));
}

TSetFurnDlg::~TSetFurnDlg() = default;

void TSetFurnDlg::BuildPage1()
{
    // All combos are one-row lookups; only the part combos are clearable, because a sash may lack
    // a handle, lock and so on, while systems and profile parameters may not be cleared.
    auto combo = [](bool clearable = false) {
        auto* c = new TLookupCombo(nullptr, TLookupCombo::cmOneRow);
        c->setMinimumContentsLength(18);
        c->Clearable = clearable;
        return c;
    };
    PosNoEdit = new QLineEdit;
    PosNoEdit->setMaximumWidth(90);
    NumEdit = new TNumEdit(nullptr, nsInteger, 5);
    NumEdit->setMaximumWidth(70);
    FurnSysCombo = combo();
    ProfSysCombo = combo();
    ColorCombo = combo();

    auto* header = new QGridLayout;
    header->addWidget(new QLabel(QStringLiteral("Позиция №")), 0, 0);
    header->addWidget(PosNoEdit, 0, 1);
    header->addWidget(new QLabel(QStringLiteral("Кол-во, комп.:")), 1, 0);
    header->addWidget(NumEdit, 1, 1);
    header->addWidget(new QLabel(QStringLiteral("Фурнитура: ")), 0, 2);
    header->addWidget(FurnSysCombo, 0, 3);
    header->addWidget(new QLabel(QStringLiteral("Отв. планка:")), 1, 2);
    header->addWidget(ProfSysCombo, 1, 3);
    header->addWidget(new QLabel(QStringLiteral("Цвет накладок: ")), 0, 4);
    header->addWidget(ColorCombo, 0, 5);
    header->setColumnStretch(3, 1);
    header->setColumnStretch(5, 1);

    FalzCombo = combo();
    DornCombo = combo();
    StulpTypeCombo = combo();
    OpenTypeCombo = combo();
    WidthEdit = new TNumEdit(nullptr, nsFloat, 5, 1);
    ThicknessEdit = new TNumEdit(nullptr, nsFloat, 5, 1);
    auto* profile = new QGroupBox(QStringLiteral("ПАРАМЕТРЫ ПРОФИЛЯ:"));
    auto* pf = new QFormLayout(profile);
    pf->addRow(QStringLiteral("Фальц: "), FalzCombo);
    pf->addRow(QStringLiteral("Дорнмасс: "), DornCombo);
    StulpTypeLabel = new QLabel(QStringLiteral("Тип штульпа: "));
    pf->addRow(StulpTypeLabel, StulpTypeCombo);
    pf->addRow(QStringLiteral("Тип створки: "), OpenTypeCombo);
    pf->addRow(QStringLiteral("Ширина профиля:"), WidthEdit);
    pf->addRow(QStringLiteral("Толщина профиля:"), ThicknessEdit);

    ComplectCombo = combo(true);
    // Complect names are long and tell the sashes apart at their end.
    ComplectCombo->setMinimumContentsLength(48);
    HandleCombo = combo(true);
    HingeCombo = combo(true);
    LockCombo = combo(true);
    CylinderCombo = combo(true);
    DriveCombo = combo(true);
    LatchCombo = combo(true);
    auto* parts = new QGroupBox(QStringLiteral("КОМПЛЕКТАЦИЯ СТВОРКИ:"));
    SashPartsBox = parts;
    auto* cf = new QFormLayout(parts);
    NoComplectLab = new QLabel;
    NoComplectLab->setWordWrap(true);
    QPalette note = NoComplectLab->palette();
    note.setColor(QPalette::WindowText, Qt::darkRed);
    NoComplectLab->setPalette(note);
    NoComplectLab->setVisible(false);
    cf->addRow(NoComplectLab);
    cf->addRow(QStringLiteral("Осн. комплект"), ComplectCombo);
    cf->addRow(QStringLiteral("Ручка"), HandleCombo);
    cf->addRow(QStringLiteral("Комплект петель"), HingeCombo);
    cf->addRow(QStringLiteral("Замок дверной"), LockCombo);
    cf->addRow(QStringLiteral("Цилиндр"), CylinderCombo);
    cf->addRow(QStringLiteral("Доводчик"), DriveCombo);
    cf->addRow(QStringLiteral("Шпингалеты"), LatchCombo);

    auto* left = new QVBoxLayout;
    left->addWidget(profile);
    left->addWidget(parts);
    left->addStretch();

    LeftFlugelRadio = new QRadioButton(QStringLiteral("Левая створка"));
    RightFlugelRadio = new QRadioButton(QStringLiteral("Правая створка"));
    // Exclusivity is handled by hand: SwitchSash checks one radio and clears the other, and for a
    // one-sash position it leaves both unchecked, which auto-exclusive radios could not do.
    LeftFlugelRadio->setAutoExclusive(false);
    RightFlugelRadio->setAutoExclusive(false);
    auto* show = new QGroupBox(QStringLiteral("ПОКАЗАТЬ:"));
    auto* sl = new QVBoxLayout(show);
    sl->addWidget(LeftFlugelRadio);
    sl->addWidget(RightFlugelRadio);
    sl->addStretch();
    FalzSizeLab = new QLabel(QStringLiteral("0 x 0"));
    auto* size = new QHBoxLayout;
    size->addWidget(new QLabel(QStringLiteral("РАЗМЕР")));
    size->addWidget(FalzSizeLab);
    size->addStretch();
    PaintBox = new TFurnSketch;
    auto* middle = new QVBoxLayout;
    middle->addWidget(show);
    middle->addLayout(size);
    middle->addWidget(PaintBox, 1);

    UserDefineHeightCheck = new QCheckBox(QStringLiteral("Определить свою высоту ручки"));
    UserDefineHeightEdit = new TNumEdit(nullptr, nsInteger, 5);
    UserDefineHeightEdit->setMaximumWidth(80);
    // Stays disabled until the check box is on; UserDefineHeightCheckClick and LoadChoice keep the
    // two in step.
    UserDefineHeightEdit->setEnabled(false);
    auto* height = new QHBoxLayout;
    height->addWidget(UserDefineHeightCheck);
    height->addWidget(UserDefineHeightEdit);
    height->addStretch();
    DI = new QTreeWidget;
    DI->setMinimumWidth(360);
    DI->setColumnCount(2);
    DI->setHeaderLabels({QStringLiteral("Свойство"), QStringLiteral("Значение")});
    DI->setRootIsDecorated(true);
    DI->setSelectionMode(QAbstractItemView::NoSelection);
    DI->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    DI->header()->setStretchLastSection(true);
    // One bold row per part spanning both columns, with the part index in its data; FCategories
    // keeps these rows so ShowProps can refill a category without searching the tree.
    for (int c = 0; c < FurnPartCount; ++c) {
        auto* cat = new QTreeWidgetItem(DI, {QString::fromUtf8(CategoryCaptions[c])});
        QFont f = cat->font(0);
        f.setBold(true);
        cat->setFont(0, f);
        cat->setFirstColumnSpanned(true);
        cat->setData(0, Qt::UserRole, c);
        FCategories[size_t(c)] = cat;
    }
    auto* right = new QVBoxLayout;
    right->addLayout(height);
    right->addWidget(DI, 1);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 0);
    columns->addLayout(middle, 3);
    columns->addLayout(right, 4);
    auto* page = new QVBoxLayout(TS_1);
    page->addLayout(header);
    page->addLayout(columns, 1);
}

void TSetFurnDlg::BuildPage2()
{
    ComplectListView = new QTreeWidget;
    ComplectListView->setHeaderLabels({QStringLiteral("№"), QStringLiteral("Комплект")});
    ComplectListView->setRootIsDecorated(false);
    ComplectListView->header()->resizeSection(0, 50);
    AddComplectBut = new QPushButton(QStringLiteral("Добавить"));
    DeleteComplectBut = new QPushButton(QStringLiteral("Удалить"));
    connect(AddComplectBut, &QPushButton::clicked, this, &TSetFurnDlg::AddComplectButClick);
    connect(DeleteComplectBut, &QPushButton::clicked, this, &TSetFurnDlg::DeleteComplectButClick);
    // WidgetShortcut makes Insert and Delete act only while the complect list has focus.
    auto* ins = new QShortcut(QKeySequence(Qt::Key_Insert), ComplectListView, nullptr, nullptr, Qt::WidgetShortcut);
    connect(ins, &QShortcut::activated, this, &TSetFurnDlg::AddComplectButClick);
    auto* del = new QShortcut(QKeySequence(Qt::Key_Delete), ComplectListView, nullptr, nullptr, Qt::WidgetShortcut);
    connect(del, &QShortcut::activated, this, &TSetFurnDlg::DeleteComplectButClick);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(AddComplectBut);
    buttons->addWidget(DeleteComplectBut);
    buttons->addStretch();
    auto* page = new QHBoxLayout(TS_2);
    page->addWidget(ComplectListView, 1);
    page->addLayout(buttons);
}

void TSetFurnDlg::BuildPage3()
{
    ItemListView = new QTreeWidget;
    ItemListView->setHeaderLabels({QStringLiteral("№"), QStringLiteral("Артикул #1"), QStringLiteral("Артикул #2"),
                                   QStringLiteral("Длина, мм"), QStringLiteral("Сторона №"), QStringLiteral("Кол."),
                                   QStringLiteral("Наименование"), QStringLiteral("Цена"), QStringLiteral("Стоимость"),
                                   QStringLiteral("Комплект"), QStringLiteral("Комментарий")});
    ItemListView->setRootIsDecorated(false);
    ItemListView->setAlternatingRowColors(true);
    ItemListView->setUniformRowHeights(true);
    // A double click on a row edits its item, the same as the Edit button.
    connect(ItemListView, &QTreeWidget::itemDoubleClicked, this, [this] { EditArticleButClick(); });
    CalcLab = new QLabel(QStringLiteral("Расчет комплекта фурнитуры..."));
    CalcLab->setAlignment(Qt::AlignCenter);
    auto* listHolder = new QWidget;
    auto* stack = new QStackedLayout(listHolder);
    // StackAll keeps the list and the label both in the stack, so PageControlChange can switch
    // between them by visibility alone.
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->addWidget(ItemListView);
    stack->addWidget(CalcLab);
    stack->setCurrentWidget(ItemListView);

    CostPanel = new QLabel(QStringLiteral("0,0000"));
    CostPanel->setFrameShape(QFrame::Panel);
    CostPanel->setFrameShadow(QFrame::Sunken);
    CostPanel->setMinimumWidth(120);
    CostPanel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AddArticleBut = new QPushButton(QStringLiteral("Добавить"));
    EditArticleBut = new QPushButton(QStringLiteral("Изменить"));
    DeleteArticleBut = new QPushButton(QStringLiteral("Удалить"));
    NoRecalcCheck = new QCheckBox(QStringLiteral("Не пересчитывать комплект"));
    connect(AddArticleBut, &QPushButton::clicked, this, &TSetFurnDlg::AddArticleButClick);
    connect(EditArticleBut, &QPushButton::clicked, this, &TSetFurnDlg::EditArticleButClick);
    connect(DeleteArticleBut, &QPushButton::clicked, this, &TSetFurnDlg::DeleteArticleButClick);
    auto* bar = new QHBoxLayout;
    bar->addWidget(AddArticleBut);
    bar->addWidget(EditArticleBut);
    bar->addWidget(DeleteArticleBut);
    bar->addSpacing(12);
    bar->addWidget(NoRecalcCheck);
    bar->addStretch();
    bar->addWidget(new QLabel(QStringLiteral("ИТОГО:")));
    bar->addWidget(CostPanel);
    auto* page = new QVBoxLayout(TS_3);
    page->addWidget(listHolder, 1);
    page->addLayout(bar);
}

// fpComplect and any index not listed fall to the main complect combo.
TLookupCombo* TSetFurnDlg::PartCombo(int part) const
{
    switch (part) {
    case fpHandle: return HandleCombo;
    case fpHinge: return HingeCombo;
    case fpLock: return LockCombo;
    case fpCylinder: return CylinderCombo;
    case fpDrive: return DriveCombo;
    case fpLatch: return LatchCombo;
    default: return ComplectCombo;
    }
}

void TSetFurnDlg::SetupLists()
{
    const QString id = QStringLiteral("ID"), name = QStringLiteral("Name");
    // Row sources are lambdas that run when the combo needs its rows, so filters read
    // FurnSysCombo's key, FSys, FCodes and FMaterial as they are at that moment, not at setup.
    FurnSysCombo->Rows = [=] { return FilteredRows(DM().T_SysList, FurnSysListFilter(), id, name); };
    ProfSysCombo->Rows = [=, this] {
        return FilteredRows(DM().T_SysProf, ProfSysListFilter(FurnSysCombo->Key()), QStringLiteral("SchlSysID"), name);
    };
    ColorCombo->Rows = [=, this] {
        return FilteredRows(DM().T_SysColor, ColorListFilter(FurnSysCombo->Key()), id, QStringLiteral("ColorName"));
    };
    FalzCombo->Rows = [=] { return FilteredRows(DM().T_FalzList, QString(), id, name); };
    DornCombo->Rows = [=] { return FilteredRows(DM().T_DornList, QString(), id, name); };
    StulpTypeCombo->Rows = [=] { return FilteredRows(DM().T_StulpList, QString(), id, name); };
    OpenTypeCombo->Rows = [=] { return FilteredRows(DM().T_OpenList, QString(), id, name); };

    // The complect list depends on the current sash and is empty when there is no position or
    // sash.
    ComplectCombo->Rows = [this] {
        TvxfFlugel* sash = CurrentSash();
        if (!sash)
            return QList<TLookupRow>();
        return ComplectRows(ComplectListFilter(), *sash);
    };
    // Wraps a filter producer into a row source over FrnComp keyed by ID and showing Name; the
    // filter is evaluated anew on each call.
    auto comp = [](std::function<QString()> filter) {
        return [filter] {
            return FilteredRows(DM().T_FrnComp, filter(), QStringLiteral("ID"), QStringLiteral("Name"));
        };
    };
    HandleCombo->Rows = comp([this] { return HandleListFilter(FSys, FCodes, FMaterial); });
    HingeCombo->Rows = comp([this] { return HingeFilter(FSys, FCodes, FMaterial); });
    // Locks are narrowed by the chosen handle's group; with no handle 0 is passed.
    LockCombo->Rows = comp([this] {
        const QString handle = HandleCombo->Key();
        return LockFilter(FSys, FCodes, handle.isEmpty() ? 0 : ComplectGroup(handle), FMaterial);
    });
    CylinderCombo->Rows = comp([this] { return CylinderFilter(FSys, FMaterial); });
    DriveCombo->Rows = comp([this] { return DriveFilter(FSys, FMaterial); });
    LatchCombo->Rows = comp([this] { return LatchFilter(FSys); });

    // KeyChanged refreshes the properties of the changed part; CloseUp, when the drop-down closes,
    // rebuilds the preview, and for the main complect it first rebuilds every property category.
    connect(FurnSysCombo, &TLookupCombo::KeyChanged, this, &TSetFurnDlg::FurnSysComboChange);
    for (int p = 0; p < FurnPartCount; ++p) {
        connect(PartCombo(p), &TLookupCombo::KeyChanged, this, [this, p] { PartChange(p); });
        connect(PartCombo(p), &TLookupCombo::CloseUp, this, [this, p] { PartCloseUp(p); });
    }
    connect(LeftFlugelRadio, &QRadioButton::clicked, this, &TSetFurnDlg::LeftFlugelRadioClick);
    connect(RightFlugelRadio, &QRadioButton::clicked, this, &TSetFurnDlg::RightFlugelRadioClick);
    connect(UserDefineHeightCheck, &QCheckBox::clicked, this, &TSetFurnDlg::UserDefineHeightCheckClick);
    // Finishing an edit of the height redraws the sketch with the new value.
    connect(UserDefineHeightEdit, &QLineEdit::editingFinished, this, &TSetFurnDlg::RebuildPreview);
}

QString TSetFurnDlg::ComplectListFilter() const
{
    // Only the first complect group code is used; the sub-groups depend on the position's Layout
    // (2 when there is no position) and on which sash is current.
    return ComplectFilter(FSys, FCodes.Complect.front(), ComplectSubGroups(FPosition ? FPosition->Layout : 2, FCurrentRight),
                          FMaterial);
}

void TSetFurnDlg::ShowComplectNote()
{
    const TvxfFlugel* sash = CurrentSash();
    // An empty note hides the label, so it appears only when NoFittingComplectNote returns text
    // for the current sash.
    const QString note = sash ? NoFittingComplectNote(ComplectListFilter(), *sash) : QString();
    NoComplectLab->setText(note);
    NoComplectLab->setVisible(!note.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Opening

TvxfFlugel* TSetFurnDlg::CurrentSash() const
{
    if (!FPosition)
        return nullptr;
    // FCurrentRight chooses the sash; the result is null when that side has no sash.
    return FCurrentRight ? FPosition->RightFlugel.get() : FPosition->LeftFlugel.get();
}

void TSetFurnDlg::Prepare(TvxfConstruction* position)
{
    // Order matters below: FCurrentRight is set before CurrentSash() is read, and FSys, FCodes and
    // FMaterial are set before LoadChoice, because the part lists and properties depend on them.
    FPosition = position;
    FOrder = OrderOf(*position);
    const TvxfSetup& setup = Setup();

    PosNoEdit->setText(position->PosNo);
    NumEdit->SetAsInteger(position->Num);
    FPreview->Order = FOrder;
    // Edits are drawn on this copy; the position itself changes only in Apply.
    FPreview->CopyFrom(*position);
    FMaterial = FOrder ? FOrder->Material : 0;

    const int layout = position->Layout;
    const bool two = position->HasTwoFlugels();
    // The main sash gets the suffix and the check: with two sashes and Layout 0 it is the left
    // one, with Layout 1 the right one; a one-sash position with Layout 0 has neither radio
    // checked.
    LeftFlugelRadio->setText(QStringLiteral("Левая створка") + (two && layout == 0 ? MainSuffix : QString()));
    RightFlugelRadio->setText(QStringLiteral("Правая створка") + (layout == 1 ? MainSuffix : QString()));
    LeftFlugelRadio->setChecked(two && layout == 0);
    RightFlugelRadio->setChecked(layout == 1);
    LeftFlugelRadio->setEnabled(two);
    RightFlugelRadio->setEnabled(two);
    StulpTypeCombo->setEnabled(two);
    StulpTypeLabel->setEnabled(two);
    LatchCombo->setEnabled(two);
    FCurrentRight = layout == 1;
    ShowCurrentSash();
    FChoice[0] = ChoiceOfSash(position->LeftFlugel.get());
    // For a one-sash position the right slot stays empty.
    FChoice[1] = two ? ChoiceOfSash(position->RightFlugel.get()) : TSashChoice();

    FCodes = GroupCodesOf(position->ObjType);

    TvxfFlugel* sash = CurrentSash();
    const TvxfFurnComp* comp = sash ? sash->FurnComp.get() : nullptr;
    // A sash that already carries a complect with a system shows its own system values with the
    // position's profile parameters; otherwise the position's systems are shown with the order's
    // parameters (or the position's when there is no order) and the setup's default width and
    // thickness.
    if (comp && !comp->FurnSys.isEmpty()) {
        FurnSysCombo->SetKey(comp->FurnSys, SystemName(comp->FurnSys));
        ProfSysCombo->SetKey(comp->ProfSys, ProfSysName(comp->ProfSys));
        ColorCombo->SetKey(comp->Color, ColorName(comp->Color));
        FalzCombo->SetKey(ParamKey(position->Falz), FalzName(position->Falz));
        StulpTypeCombo->SetKey(ParamKey(position->StulpType), StulpName(position->StulpType));
        OpenTypeCombo->SetKey(ParamKey(position->OpenType), OpenName(position->OpenType));
        WidthEdit->SetAsFloat(position->ProfWidth);
        ThicknessEdit->SetAsFloat(position->Thickness);
    } else {
        FurnSysCombo->SetKey(position->FurnSys, SystemName(position->FurnSys));
        ProfSysCombo->SetKey(position->ProfSys, ProfSysName(position->ProfSys));
        ColorCombo->SetKey(position->Color, ColorName(position->Color));
        const int falz = FOrder ? FOrder->FalzType : position->Falz;
        const int stulp = FOrder ? FOrder->StulpFalzType : position->StulpType;
        const int open = FOrder ? FOrder->FlugelType : position->OpenType;
        FalzCombo->SetKey(ParamKey(falz), FalzName(falz));
        StulpTypeCombo->SetKey(ParamKey(stulp), StulpName(stulp));
        OpenTypeCombo->SetKey(ParamKey(open), OpenName(open));
        WidthEdit->SetAsFloat(setup.DefProfWidth);
        ThicknessEdit->SetAsFloat(setup.DefProfThickness);
        // The order's handle is filled in only when the current sash has none chosen.
        if (FOrder && FChoice[FCurrentRight ? 1 : 0].Components.Handle.isEmpty())
            FChoice[FCurrentRight ? 1 : 0].Components.Handle = FOrder->Handle;
    }
    FSys = SystemGroupOf(SystemCommonGrp(FurnSysCombo->Key(), true));

    // When the setup does not allow a user handle height, the stored flags of both sashes are
    // dropped, so a height from an earlier edit is not applied.
    UserDefineHeightCheck->setEnabled(setup.UserDefineHeight);
    if (!setup.UserDefineHeight)
        for (TSashChoice& c : FChoice)
            c.HeightUserDefined = false;
    // The sketch is rebuilt after loading, so it starts from the loaded choice rather than from
    // the bare copy.
    LoadChoice();
    RebuildPreview();
    PageControl->setCurrentIndex(0);
}

bool TSetFurnDlg::Execute(TvxfConstruction* position)
{
    if (!position) {
        ShowError(QStringLiteral("Указатель на текущий объект = nil!"));
        return false;
    }
    Prepare(position);
    const bool ok = exec() == QDialog::Accepted;
    // Width and thickness become the setup defaults whether the dialog ended with OK or Cancel.
    Setup().DefProfWidth = float(WidthEdit->AsFloat());
    Setup().DefProfThickness = float(ThicknessEdit->AsFloat());
    return ok;
}

void TSetFurnDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each showing opens on the first tab, so the specification is computed only when the user
    // opens it.
    PageControl->setCurrentIndex(0);
}

// ---------------------------------------------------------------------------------------------
// Sash choices

void TSetFurnDlg::StoreChoice()
{
    // Writes into the slot of the sash now on screen; SwitchSash relies on this running before
    // FCurrentRight changes.
    TSashChoice& c = FChoice[FCurrentRight ? 1 : 0];
    for (int p = 0; p < FurnPartCount; ++p)
        PartOf(c.Components, p) = PartCombo(p)->Key();
    c.HeightUserDefined = UserDefineHeightCheck->isChecked();
    c.UserHandleHeight = UserDefineHeightEdit->AsInteger();
    c.Dorn = CodeOfText(DornCombo->Key());
    // FProps already holds the indices chosen in the property combos, because ShowProps' combos
    // write them back.
    c.Props = StorePropChoices(FProps);
}

void TSetFurnDlg::LoadChoice()
{
    const TSashChoice& c = FChoice[FCurrentRight ? 1 : 0];
    for (int p = 0; p < FurnPartCount; ++p) {
        const QString id = PartOf(c.Components, p);
        PartCombo(p)->SetKey(id, NameOfComplect(id));
    }
    UserDefineHeightCheck->setChecked(c.HeightUserDefined);
    UserDefineHeightEdit->setEnabled(c.HeightUserDefined);
    // Without a user-defined height the edit shows 0 instead of a stale number.
    UserDefineHeightEdit->SetAsInteger(c.HeightUserDefined ? c.UserHandleHeight : 0);
    DornCombo->SetKey(ParamKey(c.Dorn), DornName(c.Dorn));
    // Property rows are rebuilt for the loaded parts first; the stored choices are applied before
    // ShowProps creates the combos from FProps.
    FillAllProps(false);
    RestorePropChoices(FProps, c.Props);
    ShowProps();
    ShowSashInfo();
}

void TSetFurnDlg::ShowSashInfo()
{
    // Shows "0 x 0" when there is no sash or it has no outline.
    int32_t w = 0, h = 0;
    if (TvxfFlugel* sash = CurrentSash(); sash && sash->HasOutline())
        sash->Size(w, h);
    FalzSizeLab->setText(QStringLiteral("%1 x %2").arg(w).arg(h));
    ShowComplectNote();
    // The extra complect list is reloaded for this sash with its first entry selected.
    FillComplectList(0);
}

void TSetFurnDlg::SwitchSash(bool right)
{
    // With one sash there is nothing to switch; both radios are cleared and the current side stays
    // as it is.
    if (!FPosition || !FPosition->HasTwoFlugels()) {
        LeftFlugelRadio->setChecked(false);
        RightFlugelRadio->setChecked(false);
        return;
    }
    (right ? RightFlugelRadio : LeftFlugelRadio)->setChecked(true);
    (right ? LeftFlugelRadio : RightFlugelRadio)->setChecked(false);
    // Clicking the radio of the sash already shown only re-checks it.
    if (right == FCurrentRight)
        return;
    // Store, flip, load: the combos first go to the old sash's slot, then are refilled from the
    // new one.
    StoreChoice();
    FCurrentRight = right;
    ShowCurrentSash();
    LoadChoice();
    PaintBox->update();
}

void TSetFurnDlg::ShowCurrentSash()
{
    const bool two = FPosition && FPosition->HasTwoFlugels();
    QString title = QStringLiteral("КОМПЛЕКТАЦИЯ СТВОРКИ:");
    if (two) {
        // The right sash is main when Layout is 1 and the left one otherwise; the radio of the
        // current sash is made bold.
        const bool main = FCurrentRight == (FPosition->Layout == 1);
        title += (FCurrentRight ? QStringLiteral(" ПРАВАЯ") : QStringLiteral(" ЛЕВАЯ"))
               + (main ? QStringLiteral(" (ГЛАВНАЯ)") : QStringLiteral(" (ВТОРАЯ)"));
    }
    SashPartsBox->setTitle(title);
    for (QRadioButton* radio : {LeftFlugelRadio, RightFlugelRadio}) {
        QFont f = radio->font();
        f.setBold(two && (radio == RightFlugelRadio) == FCurrentRight);
        radio->setFont(f);
    }
}

void TSetFurnDlg::LeftFlugelRadioClick()
{
    SwitchSash(false);
}

void TSetFurnDlg::RightFlugelRadioClick()
{
    SwitchSash(true);
}

// Stores first, so the combos of the current sash are included; the profile parameters come
// straight from the controls and are shared by both sashes.
TFurnChoice TSetFurnDlg::FurnChoice()
{
    StoreChoice();
    TFurnChoice c;
    c.Color = ColorCombo->Key();
    c.Falz = CodeOfText(FalzCombo->Key());
    c.StulpType = CodeOfText(StulpTypeCombo->Key());
    c.OpenType = CodeOfText(OpenTypeCombo->Key());
    c.ProfWidth = float(WidthEdit->AsFloat());
    c.Thickness = float(ThicknessEdit->AsFloat());
    c.Left = FChoice[0];
    c.Right = FChoice[1];
    return c;
}

// ---------------------------------------------------------------------------------------------
// Property list

void TSetFurnDlg::FillAllProps(bool keepChoices)
{
    // With keepChoices the current property selections are saved and reapplied after the rebuild,
    // so changing the complect keeps whatever RestorePropChoices can match.
    QStringList chosen;
    if (keepChoices)
        chosen = StorePropChoices(FProps);
    std::array<int, FurnPartCount> keys{};
    for (int p = 0; p < FurnPartCount; ++p)
        keys[size_t(p)] = ComponentPropKey(PartCombo(p)->Key());
    try {
        FProps = BuildPropRows(ReadPropRows(keys), keys);
    } catch (const std::exception& e) {
        // A read error leaves every category empty rather than half filled.
        FProps = TPropCategories();
        ShowError(ExceptionText(e));
    }
    if (keepChoices)
        RestorePropChoices(FProps, chosen);
}

void TSetFurnDlg::FillPropCategory(int part)
{
    // Only this part's key is set and only its category of the result is taken, so the other
    // categories and their choices stay untouched.
    std::array<int, FurnPartCount> keys{};
    keys[size_t(part)] = ComponentPropKey(PartCombo(part)->Key());
    try {
        FProps[size_t(part)] = BuildPropRows(ReadPropRows(keys), keys)[size_t(part)];
    } catch (const std::exception& e) {
        FProps[size_t(part)].clear();
        ShowError(ExceptionText(e));
    }
}

void TSetFurnDlg::ShowProps()
{
    for (int c = 0; c < FurnPartCount; ++c) {
        QTreeWidgetItem* cat = FCategories[size_t(c)];
        // The category's old rows, and the value combos on them, are removed before the rows are
        // recreated from FProps.
        qDeleteAll(cat->takeChildren());
        const QList<TPropRow>& rows = FProps[size_t(c)];
        for (int r = 0; r < rows.size(); ++r) {
            auto* item = new QTreeWidgetItem(cat, {rows[r].Caption});
            item->setData(0, Qt::UserRole, rows[r].GroupID);
            auto* values = new QComboBox;
            values->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            values->addItems(rows[r].Values);
            values->setCurrentIndex(rows[r].Value);
            // Writes the picked index back into FProps so StoreChoice sees it; the size check
            // guards against FProps having been rebuilt shorter since the combo was made.
            connect(values, &QComboBox::currentIndexChanged, this, [this, c, r](int index) {
                if (r < FProps[size_t(c)].size())
                    FProps[size_t(c)][r].Value = index;
            });
            DI->setItemWidget(item, 1, values);
        }
        // Categories are expanded only when they have rows.
        cat->setExpanded(!rows.isEmpty());
    }
}

// ---------------------------------------------------------------------------------------------
// Changes

void TSetFurnDlg::FurnSysComboChange()
{
    const QString system = FurnSysCombo->Key();
    // Clearing the system changes nothing; the previous FSys stays.
    if (system.isEmpty())
        return;
    try {
        // If this fails, the old FSys is kept, but the strike plate is still cleared below because
        // its list depends on the system.
        FSys = SystemGroupOf(SystemCommonGrp(system));
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
    }
    ProfSysCombo->SetKey(QString(), QString());
    ShowComplectNote();
}

void TSetFurnDlg::PartChange(int part)
{
    // A cleared part empties its category; a chosen one reloads only that category.
    if (PartCombo(part)->Key().isEmpty())
        FProps[size_t(part)].clear();
    else
        FillPropCategory(part);
    // Changing the handle clears an already chosen lock together with its properties; other parts
    // stay as they are.
    if (part == fpHandle && !LockCombo->Key().isEmpty()) {
        // The locks a handle admits depend on its group.
        LockCombo->SetKey(QString(), QString());
        FProps[fpLock].clear();
    }
    ShowProps();
}

void TSetFurnDlg::PartCloseUp(int part)
{
    // For the main complect every category is rebuilt, keeping the values the user already picked.
    if (part == fpComplect) {
        FillAllProps(true);
        ShowProps();
    }
    RebuildPreview();
}

void TSetFurnDlg::UserDefineHeightCheckClick()
{
    const bool on = UserDefineHeightCheck->isChecked();
    UserDefineHeightEdit->setEnabled(on);
    int32_t w = 0, h = 0;
    if (TvxfFlugel* sash = CurrentSash(); on && sash && sash->HasOutline())
        sash->Size(w, h);
    // The default height is half the sash height, e.g. 700 for a sash 1400 high; without an
    // outline, or when switched off, it is 0.
    UserDefineHeightEdit->SetAsInteger(on ? h / 2 : 0);
    RebuildPreview();
}

void TSetFurnDlg::RebuildPreview()
{
    if (!FPosition)
        return;
    // The combos are stored first so the preview uses them; the backup lets a failed SetPreview
    // put the copy back, so the sketch keeps its last good state, and errors from the restore
    // itself are ignored.
    StoreChoice();
    TSpecStream backup;
    try {
        FPreview->Backup(backup);
        FPreview->SetPreview(FChoice[0], FChoice[1]);
    } catch (const std::exception& e) {
        try {
            FPreview->Restore(backup);
        } catch (const std::exception&) {
        }
        ShowError(ExceptionText(e));
    }
    PaintBox->update();
}

// ---------------------------------------------------------------------------------------------
// Apply and OK

bool TSetFurnDlg::Apply()
{
    const TFurnChoice choice = FurnChoice();
    // The check runs before anything is changed, so a missing complect leaves the position
    // untouched.
    const QString missing = MissingComplectMessage(*FPosition, choice);
    if (!missing.isEmpty()) {
        ShowError(missing);
        return false;
    }
    // Number and count are written before ApplyFittings and put back if it throws; only these two
    // fields are restored here.
    const QString oldPosNo = FPosition->PosNo;
    const int32_t oldNum = FPosition->Num;
    FPosition->PosNo = PosNoEdit->text();
    FPosition->Num = NumEdit->AsInteger();
    try {
        ApplyFittings(*FPosition, FurnSysCombo->Key(), ProfSysCombo->Key(), choice);
    } catch (const std::exception& e) {
        FPosition->PosNo = oldPosNo;
        FPosition->Num = oldNum;
        ShowError(ExceptionText(e));
        return false;
    }
    return true;
}

void TSetFurnDlg::accept()
{
    if (!FPosition)
        return;
    // With the box on, the hand-edited items stay as they are and only the costs are recomputed.
    if (NoRecalcCheck->isChecked()) {
        FPosition->RecomputeCosts();
        QDialog::accept();
        return;
    }
    if (Apply())
        QDialog::accept();
}

// ---------------------------------------------------------------------------------------------
// Additional complects

void TSetFurnDlg::FillComplectList(int select)
{
    // Entries with unknown ids are listed with a warning name instead of being skipped, so row i
    // always matches ids[i], which DeleteComplectButClick relies on.
    const QStringList& ids = FChoice[FCurrentRight ? 1 : 0].ExtraComplects;
    ComplectListView->clear();
    for (int i = 0; i < ids.size(); ++i) {
        QString name;
        if (!ComplectNameOpt(ids[i], name))
            name = QStringLiteral("------ НЕИЗВЕСТНЫЙ КОМПЛЕКТ: ПРОВЕРЬТЕ ДАННЫЕ ------");
        new QTreeWidgetItem(ComplectListView, {QStringLiteral("%1.").arg(i + 1), name});
    }
    if (!ids.isEmpty())
        ComplectListView->setCurrentItem(ComplectListView->topLevelItem(qBound(0, select, int(ids.size()) - 1)));
    DopCompExistsLab->setVisible(!ids.isEmpty());
}

void TSetFurnDlg::AddComplectButClick()
{
    QString id;
    // The chosen complect is appended to the current sash's list and selected.
    if (!SelectComplect(this, id) || id.isEmpty())
        return;
    QStringList& ids = FChoice[FCurrentRight ? 1 : 0].ExtraComplects;
    ids.append(id);
    FillComplectList(int(ids.size()) - 1);
}

void TSetFurnDlg::DeleteComplectButClick()
{
    QStringList& ids = FChoice[FCurrentRight ? 1 : 0].ExtraComplects;
    QTreeWidgetItem* item = ComplectListView->currentItem();
    if (!item)
        return;
    const int index = ComplectListView->indexOfTopLevelItem(item);
    // The row index is checked against ids before removing, since the list rows mirror ids one to
    // one.
    if (index < 0 || index >= ids.size())
        return;
    ids.removeAt(index);
    FillComplectList(index);
}

// ---------------------------------------------------------------------------------------------
// Specification page

void TSetFurnDlg::PageControlChange(int index)
{
    // This acts only when the specification tab is entered and a position is loaded.
    if (index != PageControl->indexOf(TS_3) || !FPosition)
        return;
    ItemListView->setVisible(false);
    CalcLab->setVisible(true);
    // Repainted at once so the label shows during the slow Apply that follows.
    CalcLab->repaint();
    // Hand-edited items are kept: with the box on, the page only shows what is there.
    if (!NoRecalcCheck->isChecked() && !Apply()) {
        // A failed Apply restores the list and sends the user back to the first tab, where the
        // choice can be corrected.
        ItemListView->setVisible(true);
        CalcLab->setVisible(false);
        PageControl->setCurrentIndex(0);
        return;
    }
    FillItemList();
    ItemListView->setVisible(true);
    CalcLab->setVisible(false);
}

void TSetFurnDlg::FillItemList()
{
    ItemListView->clear();
    TMoney total;
    QList<TSpecRow> rows;
    try {
        // On an error the list stays empty and the total keeps its default value.
        rows = SpecRows(*FPosition, total);
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
    }
    for (const TSpecRow& r : rows) {
        auto* item = new QTreeWidgetItem(ItemListView, r.Texts);
        // Each row keeps a pointer to its item, which RowItem reads back for Edit and Delete.
        item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(r.Item)));
        for (int c : {3, 4, 5, 7, 8})
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        // Names and comments cut to keep the costs in sight show whole on hover.
        for (int c : {6, 10})
            item->setToolTip(c, item->text(c));
    }
    for (int c = 0; c < ItemListView->columnCount(); ++c) {
        ItemListView->resizeColumnToContents(c);
        // Long names are cut so that prices and costs stay in sight.
        if (ItemListView->columnWidth(c) > 300)
            ItemListView->setColumnWidth(c, 300);
    }
    // The total is shown with four decimals and a comma separator, as in the initial "0,0000".
    CostPanel->setText(total.toString(4, QLatin1Char(',')));
}

namespace {

TvxfFurnItem* RowItem(QTreeWidgetItem* row)
{
    return row ? static_cast<TvxfFurnItem*>(row->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

} // namespace

void TSetFurnDlg::AddArticleButClick()
{
    QString article, comment;
    int side = 0, count = 1;
    double length = 0;
    if (!ExecuteChangeFurn(this, article, side, comment, length, count, QStringLiteral("Добавить"))
        || article.isEmpty())
        return;
    // Hand-added articles always go into the left sash's complect, which is created when missing.
    TvxfFlugel* sash = FPosition->LeftFlugel.get();
    if (!sash)
        return;
    if (!sash->FurnComp)
        sash->FurnComp = std::make_unique<TvxfFurnComp>(sash);
    try {
        AddHandItem(*sash->FurnComp, article, side, comment, count);
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
    }
    // Any hand edit turns the box on, so the next visit to this tab and OK keep the edits instead
    // of recalculating.
    NoRecalcCheck->setChecked(true);
    FillItemList();
}

void TSetFurnDlg::EditArticleButClick()
{
    TvxfFurnItem* item = RowItem(ItemListView->currentItem());
    if (!item)
        return;
    QString article = item->Article, comment = item->Note;
    int side = item->SideNo, count = item->Count;
    double length = item->Length;
    if (!ExecuteChangeFurn(this, article, side, comment, length, count) || article.isEmpty())
        return;
    item->Article = article;
    item->Count = count;
    item->Length = float(length);
    item->Note = comment;
    item->SideNo = side;
    NoRecalcCheck->setChecked(true);
    FillItemList();
}

void TSetFurnDlg::DeleteArticleButClick()
{
    TvxfFurnItem* item = RowItem(ItemListView->currentItem());
    if (!item)
        return;
    // The row index is taken before the rebuild so the selection stays at the same place, or on
    // the last row.
    const int row = ItemListView->indexOfTopLevelItem(ItemListView->currentItem());
    DeleteItem(*FPosition, item);
    NoRecalcCheck->setChecked(true);
    FillItemList();
    if (ItemListView->topLevelItemCount() > 0)
        ItemListView->setCurrentItem(ItemListView->topLevelItem(qMin(row, ItemListView->topLevelItemCount() - 1)));
}

// ---------------------------------------------------------------------------------------------

bool ExecuteSetFurn(QWidget* parent, TvxfConstruction* position)
{
    if (!position) {
        ShowError(QStringLiteral("Указатель на текущий объект = nil!"));
        return false;
    }
    // The position comes back as it was unless the dialog ends with OK.
    TSpecStream backup;
    position->Backup(backup);
    bool ok = false;
    {
        // Scoped so the dialog, with its preview copy, is destroyed before the position is
        // restored.
        TSetFurnDlg dlg(parent);
        ok = dlg.Execute(position);
    }
    if (!ok) {
        position->Restore(backup);
    }
    return ok;
}

} // namespace vx
