/*
 * Hosts the report designer window: a TDesignerPage in a scroll area, toolbars and a menu of
 * actions, and two tabbed docks holding the data tree and a stack of property pages. Every edit
 * goes through TReportDesign, which records it as an undo step and emits Changed or
 * SelectionChanged; those signals call UpdateProperties, UpdateCaption and UpdateCommands, which
 * refill the widgets. FUpdating is set while UpdateProperties fills the widgets, so the change
 * signals the widgets raise then are dropped instead of becoming new edits. New, open and close
 * first ask whether to save through AskSave. An order or selection file chosen as the document is
 * attached to the DM_Report provider by TProviderScope, only while a copy of the template is being
 * checked or previewed.
 */
#include "desktop/reports/ReportDesignerForm.h"
#include "core/config/ConfigList.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/Error.h"
#include "core/foundation/UserInteraction.h"
#include "core/model/vxfOrder.h"
#include "core/model/vxfOrderSelection.h"
#include "core/reports/DM_Report.h"
#include "core/reports/ReportDataOffer.h"
#include "core/reports/vxfFRDrawView.h"
#include "desktop/common/DialogInteraction.h"
#include "desktop/main/MainForm.h"
#include "desktop/reports/DesignerPage.h"
#include "desktop/reports/PrinterOutput.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QDir>
#include <QActionGroup>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace vx {

namespace {

// Indexes into the Properties stacked widget; they must follow the order in which CreateDocks adds
// the page, band and object pages.
enum TPropertyPage { PagePage, BandPage, ObjectPage };

// Small pictures of the tool buttons, drawn here so that they match at every scale.
QIcon DrawnIcon(const std::function<void(QPainter&)>& draw)
{
    // 20 by 20 pixels to match the icon size both toolbars set; the transparent fill leaves only
    // the drawn strokes visible.
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Default pen for every icon; a draw function may set its own pen, as the sketch and
    // remove-band icons do.
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    draw(p);
    return QIcon(pm);
}

// A single letter centred in the 20-pixel square; the pixel size keeps it the same size whatever
// the font's point size on the screen.
QIcon TextIcon(const QString& text, bool bold = true)
{
    return DrawnIcon([text, bold](QPainter& p) {
        QFont f = p.font();
        f.setPixelSize(13);
        f.setBold(bold);
        p.setFont(f);
        p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, text);
    });
}

// Lines of the align buttons: a guide and two bars.
QIcon AlignIcon(int kind)
{
    // Kinds 0 to 5 follow the order Left, Right, Top, Bottom, HCenter, VCenter used for the first
    // six align actions; 6 is the same-width icon, and any other kind draws the same-height icon.
    // The brush fills the bars.
    return DrawnIcon([kind](QPainter& p) {
        p.setBrush(QColor(120, 150, 200));
        switch (kind) {
        case 0: p.drawLine(3, 2, 3, 18); p.drawRect(4, 4, 12, 4); p.drawRect(4, 12, 7, 4); break;
        case 1: p.drawLine(17, 2, 17, 18); p.drawRect(4, 4, 12, 4); p.drawRect(9, 12, 7, 4); break;
        case 2: p.drawLine(2, 3, 18, 3); p.drawRect(4, 4, 4, 12); p.drawRect(12, 4, 4, 7); break;
        case 3: p.drawLine(2, 17, 18, 17); p.drawRect(4, 4, 4, 12); p.drawRect(12, 9, 4, 7); break;
        case 4: p.drawLine(10, 2, 10, 18); p.drawRect(3, 4, 14, 4); p.drawRect(6, 12, 8, 4); break;
        case 5: p.drawLine(2, 10, 18, 10); p.drawRect(4, 3, 4, 14); p.drawRect(12, 6, 4, 8); break;
        case 6: p.drawRect(3, 4, 14, 4); p.drawRect(3, 12, 14, 4); break;
        default: p.drawRect(4, 3, 4, 14); p.drawRect(12, 3, 4, 14); break;
        }
    });
}

// Keyboard tracking is off, so valueChanged fires when typing ends or an arrow is used, not on
// each keystroke. Each valueChanged becomes one edit of the template. The Russian locale makes the
// edit show and accept a decimal comma.
QDoubleSpinBox* MmEdit(QWidget* parent, double max = 1000)
{
    auto* e = new QDoubleSpinBox(parent);
    e->setDecimals(1);
    e->setRange(0, max);
    e->setSingleStep(1);
    e->setSuffix(QStringLiteral(" мм"));
    e->setKeyboardTracking(false);
    e->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    return e;
}

// Sizes in mm in portrait: Width is the short side and Height the long one.
struct TPaper {
    const char* Name;
    double Width, Height;
};
// UpdateProperties finds the paper by matching short and long sides. The paper combo has one extra
// item after these, at index std::size(Papers), for any other size.
const TPaper Papers[] = {{"A4", 210, 297}, {"A5", 148, 210}, {"A3", 297, 420}, {"Letter", 215.9, 279.4}};

// The names hand their placeholders to the design page as text.
class TDataTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    // Only plain text is offered, so a drop target receives just the placeholder string.
    QStringList mimeTypes() const override { return {QStringLiteral("text/plain")}; }
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override
    {
        // Group rows carry no UserRole text, so dragging one starts no drag. Only the first item
        // of a multiple selection is used.
        if (items.isEmpty() || items.first()->data(0, Qt::UserRole).toString().isEmpty())
            return nullptr;
        auto* mime = new QMimeData;
        mime->setText(items.first()->data(0, Qt::UserRole).toString());
        return mime;
    }
};

// The empty first entry stands for no format. The combo is editable, so formats not listed can be
// typed; the tooltip set in CreateObjectPage explains the letters.
const char* const FormatItems[] = {"", "N0", "N1", "N2", "N3", "N1Z", "N2Z", "M", "M2", "D"};

} // namespace

// Order matters: the page needs the design object, CreateActions creates ZoomCombo and TextEdit's
// neighbours need the docks before UpdateProperties runs. The signal connections come last, then
// one full refresh fills the widgets for the empty design.
TReportDesignerForm::TReportDesignerForm(TMainForm* main, const QString& dir, QWidget* parent)
    : QMainWindow(parent), FMain(main), FDir(dir), FDesign(std::make_unique<TReportDesign>())
{
    setObjectName(QStringLiteral("ReportDesignerForm"));
    // The window deletes itself once closeEvent accepts the close.
    setAttribute(Qt::WA_DeleteOnClose);
    FPage = new TDesignerPage(*FDesign, this);
    FScroll = new QScrollArea(this);
    FScroll->setObjectName(QStringLiteral("DesignerScroll"));
    FScroll->setWidget(FPage);
    // Not resizable: the page keeps the size SetZoom gives it, and the scroll area scrolls over
    // it.
    FScroll->setWidgetResizable(false);
    FScroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    FScroll->setBackgroundRole(QPalette::Dark);
    setCentralWidget(FScroll);
    CreateActions();
    CreateDocks();
    FillDataTree();

    // A change can alter the page width, so in the fit-to-width mode (item data 0) the zoom is
    // worked out again before the widgets are refreshed.
    connect(FDesign.get(), &TReportDesign::Changed, this, [this] {
        if (ZoomCombo->currentData().toDouble() <= 0)
            ApplyZoom();
        UpdateProperties();
        UpdateCaption();
        UpdateCommands();
    });
    connect(FDesign.get(), &TReportDesign::SelectionChanged, this, [this] {
        UpdateProperties();
        UpdateCommands();
    });
    // A save, undo or redo can return the stack to its clean state; the caption's star and the
    // main window's menu items follow it.
    connect(FDesign->UndoStack(), &QUndoStack::cleanChanged, this, [this] {
        UpdateCaption();
        if (FMain)
            FMain->UpdateMenuItems();
    });
    // The page asks for text editing: the focus goes to the property text editor with its whole
    // text selected, so typing replaces it.
    connect(FPage, &TDesignerPage::EditText, this, [this] {
        TextEdit->setFocus();
        TextEdit->selectAll();
    });
    // After an insert the tool buttons return to the selection arrow. setChecked emits toggled,
    // not triggered, so the slot that calls SetInsertKind is not run from here.
    connect(FPage, &TDesignerPage::InsertDone, this, [this] { InsertActions[0]->setChecked(true); });
    UpdateProperties();
    UpdateCaption();
    UpdateCommands();
    resize(1000, 640);
}

TReportDesignerForm::~TReportDesignerForm()
{
    // The undo stack says it is clean once more as it goes; nobody is to hear it then.
    disconnect(FDesign->UndoStack(), nullptr, this, nullptr);
    // FDesign is a member, so it is destroyed after this body while the form's connections still
    // exist; its signals would otherwise run lambdas on a half-destroyed form.
    disconnect(FDesign.get(), nullptr, this, nullptr);
}

void TReportDesignerForm::CreateActions()
{
    // Shortcuts act only while the focus is inside this window, so several designer windows or
    // other child windows do not fight over the same keys. addAction keeps a shortcut live even
    // for actions not placed on a toolbar, such as SaveAsAction.
    const auto action = [this](const QString& text, const QIcon& icon, const QKeySequence& key = {}) {
        auto* a = new QAction(icon, text, this);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        addAction(a);
        return a;
    };
    const QStyle* st = style();
    NewAction = action(QStringLiteral("Новый отчет"), st->standardIcon(QStyle::SP_FileIcon));
    // Ctrl+O and Ctrl+S stay the main window's: its "Сохранить" saves the active template.
    OpenAction = action(QStringLiteral("Открыть..."), st->standardIcon(QStyle::SP_DialogOpenButton));
    SaveAction = action(QStringLiteral("Сохранить"), st->standardIcon(QStyle::SP_DialogSaveButton));
    SaveAsAction = action(QStringLiteral("Сохранить как..."), QIcon());
    // The undo stack keeps this action's text (the prefix followed by the next command's caption)
    // and its enabled state up to date; the same holds for the redo action below.
    UndoAction = FDesign->UndoStack()->createUndoAction(this, QStringLiteral("Отменить"));
    UndoAction->setIcon(st->standardIcon(QStyle::SP_ArrowBack));
    UndoAction->setShortcut(QKeySequence::Undo);
    UndoAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(UndoAction);
    RedoAction = FDesign->UndoStack()->createRedoAction(this, QStringLiteral("Повторить"));
    RedoAction->setIcon(st->standardIcon(QStyle::SP_ArrowForward));
    RedoAction->setShortcut(QKeySequence::Redo);
    RedoAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(RedoAction);
    CopyAction = action(QStringLiteral("Копировать"), DrawnIcon([](QPainter& p) {
        p.setBrush(Qt::white);
        p.drawRect(2, 2, 10, 12);
        p.drawRect(7, 6, 10, 12);
    }), QKeySequence::Copy);
    PasteAction = action(QStringLiteral("Вставить"), DrawnIcon([](QPainter& p) {
        p.setBrush(QColor(230, 200, 140));
        p.drawRect(3, 3, 12, 15);
        p.setBrush(Qt::white);
        p.drawRect(8, 8, 9, 10);
        p.drawRect(6, 1, 6, 3);
    }), QKeySequence::Paste);
    DeleteAction = action(QStringLiteral("Удалить"), st->standardIcon(QStyle::SP_TrashIcon));
    DocumentAction = action(QStringLiteral("Документ..."), st->standardIcon(QStyle::SP_FileDialogContentsView));
    CheckAction = action(QStringLiteral("Проверить выражения"), st->standardIcon(QStyle::SP_DialogApplyButton));
    PreviewAction = action(QStringLiteral("Просмотр"), st->standardIcon(QStyle::SP_FileDialogDetailedView), QKeySequence(Qt::Key_F9));

    // The group is exclusive, so exactly one insert tool stays checked.
    auto* insertGroup = new QActionGroup(this);
    // Index 0 is the selection tool; indexes 1 to 5 must follow the order of the kinds array
    // below: memo, line, rectangle, picture, sketch.
    const std::pair<QString, QIcon> inserts[] = {
        {QStringLiteral("Выбор объектов"), DrawnIcon([](QPainter& p) {
             p.setBrush(Qt::white);
             const QPointF arrow[] = {{5, 2}, {5, 16}, {9, 12}, {12, 18}, {14, 17}, {11, 11}, {16, 11}};
             p.drawPolygon(arrow, 7);
         })},
        {QStringLiteral("Текст"), TextIcon(QStringLiteral("T"))},
        {QStringLiteral("Линия"), DrawnIcon([](QPainter& p) { p.drawLine(3, 17, 17, 3); })},
        {QStringLiteral("Прямоугольник"), DrawnIcon([](QPainter& p) { p.drawRect(3, 5, 14, 10); })},
        {QStringLiteral("Рисунок"), DrawnIcon([](QPainter& p) {
             p.drawRect(2, 4, 16, 12);
             const QPointF hill[] = {{3, 15}, {8, 9}, {12, 13}, {14, 11}, {17, 15}};
             p.drawPolyline(hill, 5);
         })},
        {SketchHint, DrawnIcon([](QPainter& p) {
             p.setPen(QPen(QColor(160, 30, 30), 1.5));
             p.drawRect(3, 2, 14, 16);
             p.drawLine(10, 2, 10, 18);
             p.drawLine(3, 10, 17, 10);
         })},
    };
    for (const auto& [text, icon] : inserts) {
        QAction* a = action(text, icon);
        a->setCheckable(true);
        insertGroup->addAction(a);
        InsertActions << a;
    }
    InsertActions[0]->setChecked(true);
    const TDesignObjectKind kinds[] = {TDesignObjectKind::Memo, TDesignObjectKind::Line, TDesignObjectKind::Rect,
                                       TDesignObjectKind::Picture, TDesignObjectKind::Sketch};
    connect(InsertActions[0], &QAction::triggered, this, [this] { FPage->SetInsertKind(std::nullopt); });
    // InsertActions[i + 1] gets kinds[i], captured by value for each button.
    for (int i = 0; i < 5; ++i)
        connect(InsertActions[i + 1], &QAction::triggered, this, [this, kind = kinds[i]] { FPage->SetInsertKind(kind); });

    AddBandAction = action(QStringLiteral("Добавить полосу..."), DrawnIcon([](QPainter& p) {
        p.setBrush(QColor(220, 220, 220));
        p.drawRect(2, 6, 16, 8);
        p.drawLine(10, 1, 10, 5);
        p.drawLine(8, 3, 12, 3);
    }));
    RemoveBandAction = action(QStringLiteral("Удалить полосу"), DrawnIcon([](QPainter& p) {
        p.setBrush(QColor(220, 220, 220));
        p.drawRect(2, 6, 16, 8);
        p.setPen(QPen(QColor(190, 30, 30), 2));
        p.drawLine(5, 4, 15, 16);
        p.drawLine(15, 4, 5, 16);
    }));
    BandUpAction = action(QStringLiteral("Полосу выше"), st->standardIcon(QStyle::SP_ArrowUp));
    BandDownAction = action(QStringLiteral("Полосу ниже"), st->standardIcon(QStyle::SP_ArrowDown));

    const QString alignTexts[] = {QStringLiteral("Выровнять левые края"),    QStringLiteral("Выровнять правые края"),
                                  QStringLiteral("Выровнять верхние края"),  QStringLiteral("Выровнять нижние края"),
                                  QStringLiteral("Центры по горизонтали"),   QStringLiteral("Центры по вертикали"),
                                  QStringLiteral("Одинаковая ширина"),       QStringLiteral("Одинаковая высота")};
    // AlignIcon(i) uses the same index as the action; the first six are wired to AlignSelected,
    // the last two to SameSizeSelected.
    for (int i = 0; i < 8; ++i)
        AlignActions << action(alignTexts[i], AlignIcon(i));
    SnapAction = action(QStringLiteral("Привязка к сетке"), DrawnIcon([](QPainter& p) {
        for (int x = 3; x < 20; x += 5)
            for (int y = 3; y < 20; y += 5)
                p.drawPoint(x, y);
    }));
    SnapAction->setCheckable(true);
    // Checked at start to match the design's Snap, which defaults to true.
    SnapAction->setChecked(true);

    connect(NewAction, &QAction::triggered, this, &TReportDesignerForm::NewActionClick);
    connect(OpenAction, &QAction::triggered, this, &TReportDesignerForm::OpenActionClick);
    // Inside the main window, SaveChild decides how this child is saved. Standing alone, a
    // template with no file yet goes to the Save As dialog and any other is written to its own
    // file.
    connect(SaveAction, &QAction::triggered, this, [this] {
        if (FMain)
            FMain->SaveChild(this);
        else if (IsNewDocument())
            SaveDocumentAs();
        else
            SaveDocument(DocumentFileName());
    });
    connect(SaveAsAction, &QAction::triggered, this, [this] { SaveDocumentAs(); });
    connect(CopyAction, &QAction::triggered, this, [this] {
        FDesign->Copy();
        UpdateCommands();
    });
    connect(PasteAction, &QAction::triggered, this, [this] {
        // Paste goes into the band of the first selected object, otherwise into the selected band,
        // otherwise into band 0. PasteAction is enabled only when at least one band exists, so
        // band 0 is there. The result of Paste is not used.
        const int band = !FDesign->Selection().isEmpty() ? FDesign->Selection().first().Band : FDesign->SelectedBand();
        FDesign->Paste(band >= 0 ? band : 0);
    });
    connect(DeleteAction, &QAction::triggered, this, [this] { FDesign->RemoveSelected(); });
    connect(DocumentAction, &QAction::triggered, this, &TReportDesignerForm::DocumentActionClick);
    connect(CheckAction, &QAction::triggered, this, [this] { CheckExpressions(true); });
    connect(PreviewAction, &QAction::triggered, this, [this] { PreviewTemplate(); });
    connect(AddBandAction, &QAction::triggered, this, &TReportDesignerForm::AddBandActionClick);
    // Enabled only with a band selected and no object selected (see UpdateCommands).
    connect(RemoveBandAction, &QAction::triggered, this, [this] { FDesign->RemoveBand(FDesign->SelectedBand()); });
    // Moves the selected band one place up; UpdateCommands disables this at the top and disables
    // BandDownAction at the bottom.
    connect(BandUpAction, &QAction::triggered, this,
            [this] { FDesign->MoveBand(FDesign->SelectedBand(), FDesign->SelectedBand() - 1); });
    connect(BandDownAction, &QAction::triggered, this,
            [this] { FDesign->MoveBand(FDesign->SelectedBand(), FDesign->SelectedBand() + 1); });
    const TDesignAlign aligns[] = {TDesignAlign::Left, TDesignAlign::Right,   TDesignAlign::Top,
                                   TDesignAlign::Bottom, TDesignAlign::HCenter, TDesignAlign::VCenter};
    for (int i = 0; i < 6; ++i)
        connect(AlignActions[i], &QAction::triggered, this, [this, a = aligns[i]] { FDesign->AlignSelected(a); });
    connect(AlignActions[6], &QAction::triggered, this, [this] { FDesign->SameSizeSelected(TDesignSize::Width); });
    connect(AlignActions[7], &QAction::triggered, this, [this] { FDesign->SameSizeSelected(TDesignSize::Height); });
    // One switch for snapping new and moved objects and for drawing the grid on the page.
    connect(SnapAction, &QAction::toggled, this, [this](bool on) {
        FDesign->Snap = on;
        FPage->ShowGrid = on;
        FPage->update();
    });
    // Every push, undo or redo changes the index, so command enablement is refreshed after each.
    connect(FDesign->UndoStack(), &QUndoStack::indexChanged, this, [this] { UpdateCommands(); });

    auto* fileBar = addToolBar(QStringLiteral("Отчет"));
    fileBar->setObjectName(QStringLiteral("DesignerFileBar"));
    fileBar->setIconSize(QSize(20, 20));
    fileBar->addActions({NewAction, OpenAction, SaveAction});
    fileBar->addSeparator();
    fileBar->addActions({UndoAction, RedoAction});
    fileBar->addSeparator();
    fileBar->addActions({CopyAction, PasteAction, DeleteAction});
    fileBar->addSeparator();
    fileBar->addActions({DocumentAction, CheckAction, PreviewAction});
    auto* objectBar = addToolBar(QStringLiteral("Объекты"));
    objectBar->setObjectName(QStringLiteral("DesignerObjectBar"));
    objectBar->setIconSize(QSize(20, 20));
    objectBar->addActions(InsertActions);
    objectBar->addSeparator();
    objectBar->addActions({AddBandAction, RemoveBandAction, BandUpAction, BandDownAction});
    objectBar->addSeparator();
    objectBar->addActions(AlignActions);
    objectBar->addAction(SnapAction);
    objectBar->addSeparator();
    // Item data is the zoom factor: 0.0 means fit to width; the percentages give factors such as
    // 125 giving 1.25.
    ZoomCombo = new QComboBox(objectBar);
    ZoomCombo->setObjectName(QStringLiteral("ZoomCombo"));
    ZoomCombo->setToolTip(QStringLiteral("Масштаб"));
    ZoomCombo->addItem(QStringLiteral("По ширине"), 0.0);
    for (int percent : {50, 75, 100, 125, 150, 200})
        ZoomCombo->addItem(QStringLiteral("%1 %").arg(percent), percent / 100.0);
    objectBar->addWidget(ZoomCombo);
    // Connected after the items are added: adding the first item makes it current, and that must
    // not call ApplyZoom before the page is shown.
    connect(ZoomCombo, &QComboBox::currentIndexChanged, this, [this] { ApplyZoom(); });

    // The same actions again, as the menu ChildMenus hands over.
    FMenu = new QMenu(QStringLiteral("&Отчет"), this);
    FMenu->addActions({NewAction, OpenAction, SaveAction, SaveAsAction});
    FMenu->addSeparator();
    FMenu->addActions({UndoAction, RedoAction, CopyAction, PasteAction, DeleteAction});
    FMenu->addSeparator();
    FMenu->addActions({AddBandAction, RemoveBandAction, BandUpAction, BandDownAction});
    FMenu->addSeparator();
    FMenu->addActions({DocumentAction, CheckAction, PreviewAction});
}

// Sets the page's zoom from the combo, or for fit to width from the viewport and page widths.
void TReportDesignerForm::ApplyZoom()
{
    // Guards calls that come before CreateActions has made the combo.
    if (!ZoomCombo)
        return;
    double zoom = ZoomCombo->currentData().toDouble();
    if (zoom <= 0) {
        // The page's width in the view, its margins around it.
        const double pageAtOne = FDesign->Report().Page.Width * FPage->logicalDpiX() / 25.4;
        zoom = (FScroll->viewport()->width() - 40) / pageAtOne;
    }
    FPage->SetZoom(zoom);
}

// Only the fit-to-width mode depends on the viewport width, so fixed percentages are left alone on
// resize.
void TReportDesignerForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (ZoomCombo && ZoomCombo->currentData().toDouble() <= 0)
        ApplyZoom();
}

// The viewport only has its real width once the window is shown, so the zoom is applied here. The
// focus goes to the page so the shortcuts, which are limited to this window's widgets, work at
// once.
void TReportDesignerForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    ApplyZoom();
    FPage->setFocus();
}

// Builds the data dock and the property dock. Both can be moved but not closed or floated.
void TReportDesignerForm::CreateDocks()
{
    auto* dataDock = new QDockWidget(QStringLiteral("Данные"), this);
    dataDock->setObjectName(QStringLiteral("DataDock"));
    dataDock->setFeatures(QDockWidget::DockWidgetMovable);
    auto* dataBox = new QWidget(dataDock);
    auto* dataLayout = new QVBoxLayout(dataBox);
    dataLayout->setContentsMargins(4, 4, 4, 4);
    DocumentLabel = new QLabel(dataBox);
    DocumentLabel->setObjectName(QStringLiteral("DocumentLabel"));
    DocumentLabel->setWordWrap(true);
    DataTree = new TDataTree(dataBox);
    DataTree->setObjectName(QStringLiteral("DataTree"));
    DataTree->setHeaderLabels({QStringLiteral("Имя"), QStringLiteral("Описание")});
    DataTree->setDragEnabled(true);
    DataTree->setDragDropMode(QAbstractItemView::DragOnly);
    DataTree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    dataLayout->addWidget(DocumentLabel);
    dataLayout->addWidget(DataTree, 1);
    dataDock->setWidget(dataBox);
    addDockWidget(Qt::RightDockWidgetArea, dataDock);
    // Dragging a name gives its placeholder; a double click puts it into the selected memo.
    connect(DataTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const QString text = item->data(0, Qt::UserRole).toString();
        // Only with exactly one object selected; the text of group rows is empty, so
        // double-clicking one does nothing.
        if (!text.isEmpty() && FDesign->Selection().size() == 1)
            FDesign->AppendToMemo(FDesign->Selection().first(), text);
    });

    auto* propDock = new QDockWidget(QStringLiteral("Свойства"), this);
    propDock->setObjectName(QStringLiteral("PropertiesDock"));
    propDock->setFeatures(QDockWidget::DockWidgetMovable);
    // Pages go in TPropertyPage order; the object page sits in a scroll area because it is taller
    // than the others.
    Properties = new QStackedWidget(propDock);
    Properties->setObjectName(QStringLiteral("Properties"));
    Properties->addWidget(CreatePagePage());
    Properties->addWidget(CreateBandPage());
    auto* objectScroll = new QScrollArea(Properties);
    objectScroll->setWidget(CreateObjectPage());
    objectScroll->setWidgetResizable(true);
    objectScroll->setFrameShape(QFrame::NoFrame);
    Properties->addWidget(objectScroll);
    propDock->setWidget(Properties);
    propDock->setMinimumWidth(280);
    addDockWidget(Qt::RightDockWidgetArea, propDock);
    // One column beside the page: the page keeps the width of the window.
    tabifyDockWidget(propDock, dataDock);
    // Of the two tabbed docks, the properties tab is the one shown first.
    propDock->raise();
}

// Builds the object property page, then connects each widget. Every handler goes through change or
// memoChange, which skip while FUpdating is set, so showing a selection creates no undo steps.
QWidget* TReportDesignerForm::CreateObjectPage()
{
    auto* w = new QWidget;
    auto* form = new QFormLayout(w);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    ObjectKindLabel = new QLabel(w);
    ObjectKindLabel->setObjectName(QStringLiteral("ObjectKindLabel"));
    QFont bold = ObjectKindLabel->font();
    bold.setBold(true);
    ObjectKindLabel->setFont(bold);
    form->addRow(ObjectKindLabel);
    NameEdit = new QLineEdit(w);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    form->addRow(QStringLiteral("Имя"), NameEdit);
    XEdit = MmEdit(w);
    YEdit = MmEdit(w);
    WEdit = MmEdit(w);
    HEdit = MmEdit(w);
    auto* pos = new QHBoxLayout;
    pos->addWidget(XEdit);
    pos->addWidget(YEdit);
    form->addRow(QStringLiteral("X, Y"), pos);
    auto* size = new QHBoxLayout;
    size->addWidget(WEdit);
    size->addWidget(HEdit);
    form->addRow(QStringLiteral("Ширина, высота"), size);
    TextEdit = new QPlainTextEdit(w);
    TextEdit->setObjectName(QStringLiteral("TextEdit"));
    // The text is applied only by the button next to it (ApplyText), not while typing.
    TextEdit->setFixedHeight(72);
    auto* applyText = new QPushButton(QStringLiteral("Применить текст"), w);
    applyText->setObjectName(QStringLiteral("ApplyTextBut"));
    form->addRow(QStringLiteral("Текст"), TextEdit);
    form->addRow(QString(), applyText);
    FontCombo = new QFontComboBox(w);
    FontCombo->setObjectName(QStringLiteral("FontCombo"));
    form->addRow(QStringLiteral("Шрифт"), FontCombo);
    FontSizeEdit = new QDoubleSpinBox(w);
    FontSizeEdit->setRange(4, 72);
    FontSizeEdit->setDecimals(1);
    FontSizeEdit->setKeyboardTracking(false);
    FontSizeEdit->setSuffix(QStringLiteral(" пт"));
    form->addRow(QStringLiteral("Размер"), FontSizeEdit);
    auto* styles = new QHBoxLayout;
    BoldCheck = new QCheckBox(QStringLiteral("Жирный"), w);
    ItalicCheck = new QCheckBox(QStringLiteral("Курсив"), w);
    UnderlineCheck = new QCheckBox(QStringLiteral("Подчерк."), w);
    styles->addWidget(BoldCheck);
    styles->addWidget(ItalicCheck);
    styles->addWidget(UnderlineCheck);
    form->addRow(QString(), styles);
    auto* frames = new QHBoxLayout;
    const QString frameTexts[] = {QStringLiteral("Л"), QStringLiteral("В"), QStringLiteral("П"), QStringLiteral("Н")};
    const QString frameTips[] = {QStringLiteral("Левая линия"), QStringLiteral("Верхняя линия"),
                                 QStringLiteral("Правая линия"), QStringLiteral("Нижняя линия")};
    for (int i = 0; i < 4; ++i) {
        FrameChecks[i] = new QCheckBox(frameTexts[i], w);
        FrameChecks[i]->setToolTip(frameTips[i]);
        frames->addWidget(FrameChecks[i]);
    }
    form->addRow(QStringLiteral("Рамка"), frames);
    // Frame width up to 5 mm, in steps of 0.1 mm shown with two decimals.
    FrameWidthEdit = MmEdit(w, 5);
    FrameWidthEdit->setDecimals(2);
    FrameWidthEdit->setSingleStep(0.1);
    form->addRow(QStringLiteral("Толщина линий"), FrameWidthEdit);
    HAlignCombo = new QComboBox(w);
    HAlignCombo->addItems({QStringLiteral("Слева"), QStringLiteral("По центру"), QStringLiteral("Справа"),
                           QStringLiteral("По ширине")});
    form->addRow(QStringLiteral("По горизонтали"), HAlignCombo);
    VAlignCombo = new QComboBox(w);
    VAlignCombo->addItems({QStringLiteral("Сверху"), QStringLiteral("По центру"), QStringLiteral("Снизу")});
    form->addRow(QStringLiteral("По вертикали"), VAlignCombo);
    WrapCheck = new QCheckBox(QStringLiteral("Перенос слов"), w);
    StretchCheck = new QCheckBox(QStringLiteral("Растягивать по тексту"), w);
    form->addRow(QString(), WrapCheck);
    form->addRow(QString(), StretchCheck);
    FormatCombo = new QComboBox(w);
    FormatCombo->setObjectName(QStringLiteral("FormatCombo"));
    FormatCombo->setEditable(true);
    for (const char* f : FormatItems)
        FormatCombo->addItem(QString::fromLatin1(f));
    FormatCombo->setToolTip(QStringLiteral("N2: число с двумя знаками; M: деньги; D: дата; Z в конце: ноль не печатать"));
    form->addRow(QStringLiteral("Формат"), FormatCombo);
    PictureFileEdit = new QLineEdit(w);
    PictureFileEdit->setObjectName(QStringLiteral("PictureFileEdit"));
    PictureFileEdit->setToolTip(QStringLiteral("Файл рисунка рядом с шаблоном"));
    form->addRow(QStringLiteral("Файл рисунка"), PictureFileEdit);

    // Applies f to every selected object through ChangeSelected, with caption as the undo step's
    // name; ignored while UpdateProperties fills the widgets.
    const auto change = [this](const QString& caption, const std::function<void(TfrView&)>& f) {
        if (!FUpdating)
            FDesign->ChangeSelected(caption, f);
    };
    // Like change, but f runs only on the memo objects among the selection; other kinds are left
    // untouched.
    const auto memoChange = [change](const QString& caption, const std::function<void(TfrMemoView&)>& f) {
        change(caption, [f](TfrView& v) {
            if (auto* m = dynamic_cast<TfrMemoView*>(&v))
                f(*m);
        });
    };
    connect(applyText, &QPushButton::clicked, this, &TReportDesignerForm::ApplyText);
    // The name is checked only when exactly one object is selected.
    connect(NameEdit, &QLineEdit::editingFinished, this, [this] {
        if (FUpdating || FDesign->Selection().size() != 1)
            return;
        const QString name = NameEdit->text().trimmed();
        // An empty name skips the lookup and is stored as it is.
        TfrView* found = name.isEmpty() ? nullptr : FDesign->Report().FindObject(name);
        // A name found on another object is refused, and UpdateProperties puts the object's
        // current name back into the edit.
        if (found && found != FDesign->Object(FDesign->Selection().first())) {
            ShowError(QStringLiteral("Объект с именем \"%1\" уже есть в отчете!").arg(name));
            UpdateProperties();
            return;
        }
        FDesign->ChangeSelected(QStringLiteral("Имя"), [name](TfrView& v) { v.Name = name; });
    });
    // All four edits go to ApplyGeometry, which applies only the value that differs from the first
    // selected object.
    for (QDoubleSpinBox* e : {XEdit, YEdit, WEdit, HEdit})
        connect(e, &QDoubleSpinBox::valueChanged, this, &TReportDesignerForm::ApplyGeometry);
    // Only the family is stored; the size stays as it is.
    connect(FontCombo, &QFontComboBox::currentFontChanged, this, [memoChange](const QFont& f) {
        memoChange(QStringLiteral("Шрифт"), [family = f.family()](TfrMemoView& m) { m.FontFamily = family; });
    });
    connect(FontSizeEdit, &QDoubleSpinBox::valueChanged, this,
            [memoChange](double v) { memoChange(QStringLiteral("Размер шрифта"), [v](TfrMemoView& m) { m.FontSize = v; }); });
    connect(BoldCheck, &QCheckBox::toggled, this,
            [memoChange](bool on) { memoChange(QStringLiteral("Жирный"), [on](TfrMemoView& m) { m.Bold = on; }); });
    connect(ItalicCheck, &QCheckBox::toggled, this,
            [memoChange](bool on) { memoChange(QStringLiteral("Курсив"), [on](TfrMemoView& m) { m.Italic = on; }); });
    connect(UnderlineCheck, &QCheckBox::toggled, this,
            [memoChange](bool on) { memoChange(QStringLiteral("Подчеркнутый"), [on](TfrMemoView& m) { m.Underline = on; }); });
    // Frame bits in the same order as the L, T, R, B check boxes.
    const int sides[] = {frLeft, frTop, frRight, frBottom};
    for (int i = 0; i < 4; ++i)
        connect(FrameChecks[i], &QCheckBox::toggled, this, [change, side = sides[i]](bool on) {
            // Sets or clears one side's bit and keeps the others: a frame with the left bit on,
            // after Top is checked, has left and top on.
            change(QStringLiteral("Рамка"), [side, on](TfrView& v) { v.Frame = on ? v.Frame | side : v.Frame & ~side; });
        });
    connect(FrameWidthEdit, &QDoubleSpinBox::valueChanged, this,
            [change](double v) { change(QStringLiteral("Толщина линий"), [v](TfrView& view) { view.FrameWidth = v; }); });
    // Replaces only the horizontal bits of Align and keeps the vertical ones; clamp maps index -1,
    // which the combo emits when emptied, to the left alignment.
    connect(HAlignCombo, &QComboBox::currentIndexChanged, this, [memoChange](int i) {
        const Qt::Alignment h[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
        memoChange(QStringLiteral("Выравнивание"),
                   [a = h[std::clamp(i, 0, 3)]](TfrMemoView& m) { m.Align = (m.Align & Qt::AlignVertical_Mask) | a; });
    });
    // The same for the vertical bits, keeping the horizontal ones.
    connect(VAlignCombo, &QComboBox::currentIndexChanged, this, [memoChange](int i) {
        const Qt::Alignment v[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
        memoChange(QStringLiteral("Выравнивание"),
                   [a = v[std::clamp(i, 0, 2)]](TfrMemoView& m) { m.Align = (m.Align & Qt::AlignHorizontal_Mask) | a; });
    });
    connect(WrapCheck, &QCheckBox::toggled, this,
            [memoChange](bool on) { memoChange(QStringLiteral("Перенос слов"), [on](TfrMemoView& m) { m.WordWrap = on; }); });
    connect(StretchCheck, &QCheckBox::toggled, this,
            [change](bool on) { change(QStringLiteral("Растягивание"), [on](TfrView& v) { v.Stretched = on; }); });
    connect(FormatCombo, &QComboBox::currentTextChanged, this, [memoChange](const QString& t) {
        memoChange(QStringLiteral("Формат"), [f = t.trimmed()](TfrMemoView& m) { m.Format = f; });
    });
    // A relative picture name is resolved against the template's directory. A template with no
    // file yet uses FDir, through a dummy file name: FDir "reports" gives "reports/x", whose path
    // is "reports".
    connect(PictureFileEdit, &QLineEdit::editingFinished, this, [this, change] {
        const QString file = PictureFileEdit->text().trimmed();
        const QString dir = QFileInfo(FDesign->Report().FileName.isEmpty() ? FDir + QStringLiteral("/x") : FDesign->Report().FileName).path();
        change(QStringLiteral("Файл рисунка"), [file, dir](TfrView& v) {
            if (auto* p = dynamic_cast<TfrPictureView*>(&v)) {
                p->FileName = file;
                // The old image is dropped first, so an empty name leaves the object without a
                // picture.
                p->Picture = QImage();
                if (!file.isEmpty())
                    p->LoadPicture(QDir(dir).filePath(file));
            }
        });
    });
    return w;
}

// Builds the band page. Its handlers edit whatever band is selected in the design.
QWidget* TReportDesignerForm::CreateBandPage()
{
    auto* w = new QWidget;
    auto* form = new QFormLayout(w);
    BandKindLabel = new QLabel(w);
    BandKindLabel->setObjectName(QStringLiteral("BandKindLabel"));
    QFont bold = BandKindLabel->font();
    bold.setBold(true);
    BandKindLabel->setFont(bold);
    BandKindLabel->setWordWrap(true);
    form->addRow(BandKindLabel);
    BandHeightEdit = MmEdit(w, 500);
    form->addRow(QStringLiteral("Высота"), BandHeightEdit);
    DatasetCombo = new QComboBox(w);
    DatasetCombo->setObjectName(QStringLiteral("DatasetCombo"));
    DatasetCombo->setEditable(true);
    // The empty first item stands for no dataset; the combo is editable, so a name not offered can
    // be typed.
    DatasetCombo->addItem(QString());
    for (const TfrOfferedName& ds : ReportDataOffer().Datasets)
        DatasetCombo->addItem(ds.Name);
    form->addRow(QStringLiteral("Набор данных"), DatasetCombo);
    RepeatCheck = new QCheckBox(QStringLiteral("Повторять на каждой странице"), w);
    form->addRow(QString(), RepeatCheck);
    connect(BandHeightEdit, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!FUpdating)
            FDesign->SetBandHeight(FDesign->SelectedBand(), v);
    });
    connect(DatasetCombo, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        if (!FUpdating)
            FDesign->SetBandDataset(FDesign->SelectedBand(), t);
    });
    connect(RepeatCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (!FUpdating)
            FDesign->SetBandRepeat(FDesign->SelectedBand(), on);
    });
    return w;
}

// Builds the page and report properties shown when nothing is selected.
QWidget* TReportDesignerForm::CreatePagePage()
{
    auto* w = new QWidget;
    auto* form = new QFormLayout(w);
    auto* title = new QLabel(QStringLiteral("Страница"), w);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    form->addRow(title);
    PaperCombo = new QComboBox(w);
    PaperCombo->setObjectName(QStringLiteral("PaperCombo"));
    for (const TPaper& p : Papers)
        PaperCombo->addItem(QString::fromLatin1(p.Name));
    PaperCombo->addItem(QStringLiteral("Другой"));
    form->addRow(QStringLiteral("Формат"), PaperCombo);
    PageWidthEdit = MmEdit(w);
    PageHeightEdit = MmEdit(w);
    form->addRow(QStringLiteral("Ширина"), PageWidthEdit);
    form->addRow(QStringLiteral("Высота"), PageHeightEdit);
    OrientationCombo = new QComboBox(w);
    OrientationCombo->setObjectName(QStringLiteral("OrientationCombo"));
    OrientationCombo->addItems({QStringLiteral("Книжная"), QStringLiteral("Альбомная")});
    form->addRow(QStringLiteral("Ориентация"), OrientationCombo);
    const QString margins[] = {QStringLiteral("Поле слева"), QStringLiteral("Поле сверху"), QStringLiteral("Поле справа"),
                               QStringLiteral("Поле снизу")};
    for (int i = 0; i < 4; ++i) {
        MarginEdits[i] = MmEdit(w, 100);
        form->addRow(margins[i], MarginEdits[i]);
    }
    ReportFontCombo = new QFontComboBox(w);
    form->addRow(QStringLiteral("Шрифт отчета"), ReportFontCombo);
    ReportFontSizeEdit = new QDoubleSpinBox(w);
    ReportFontSizeEdit->setRange(4, 72);
    ReportFontSizeEdit->setDecimals(1);
    ReportFontSizeEdit->setKeyboardTracking(false);
    ReportFontSizeEdit->setSuffix(QStringLiteral(" пт"));
    form->addRow(QStringLiteral("Размер шрифта"), ReportFontSizeEdit);
    CommentEdit = new QLineEdit(w);
    CommentEdit->setObjectName(QStringLiteral("CommentEdit"));
    form->addRow(QStringLiteral("Описание"), CommentEdit);
    auto* hint = new QLabel(QStringLiteral("Щелкните полосу или объект, чтобы изменить их свойства."), w);
    hint->setWordWrap(true);
    hint->setEnabled(false);
    form->addRow(hint);

    // activated fires only on a user choice, not when UpdateProperties sets the index. The last
    // item, other size, fails the bounds test and changes nothing.
    connect(PaperCombo, &QComboBox::activated, this, [this](int i) {
        if (FUpdating || i < 0 || i >= int(std::size(Papers)))
            return;
        // In landscape the sides are swapped: A4 becomes 297 by 210 mm.
        const bool landscape = OrientationCombo->currentIndex() == 1;
        // Setting both sizes with FUpdating on keeps their valueChanged handlers quiet, so the
        // single ApplyPage below makes one undo step with both sides.
        FUpdating = true;
        PageWidthEdit->setValue(landscape ? Papers[i].Height : Papers[i].Width);
        PageHeightEdit->setValue(landscape ? Papers[i].Width : Papers[i].Height);
        FUpdating = false;
        ApplyPage();
    });
    connect(OrientationCombo, &QComboBox::activated, this, [this](int i) {
        if (FUpdating)
            return;
        // SetLandscape can refuse the change by raising EValtrixError; the message is shown.
        try {
            FDesign->SetLandscape(i == 1);
        } catch (const EValtrixError& e) {
            ShowError(e.message());
        }
    });
    // Any of the six page edits rebuilds the whole page setup through ApplyPage.
    for (QDoubleSpinBox* e : {PageWidthEdit, PageHeightEdit, MarginEdits[0], MarginEdits[1], MarginEdits[2], MarginEdits[3]})
        connect(e, &QDoubleSpinBox::valueChanged, this, &TReportDesignerForm::ApplyPage);
    connect(ReportFontCombo, &QFontComboBox::currentFontChanged, this, [this](const QFont& f) {
        if (!FUpdating)
            FDesign->SetDefaultFont(f.family(), ReportFontSizeEdit->value());
    });
    connect(ReportFontSizeEdit, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!FUpdating)
            FDesign->SetDefaultFont(FDesign->Report().DefaultFontFamily, v);
    });
    // Stored when editing ends, not on every keystroke.
    connect(CommentEdit, &QLineEdit::editingFinished, this, [this] {
        if (!FUpdating)
            FDesign->SetComment(CommentEdit->text());
    });
    return w;
}

// Fills the data tree from ReportDataOffer. UserRole holds what a drag or double click inserts: a
// dataset's own name, and for variables and functions the text OfferedPlaceholder makes from the
// name.
void TReportDesignerForm::FillDataTree()
{
    DataTree->clear();
    const TfrDataOffer& offer = ReportDataOffer();
    const auto add = [](QTreeWidgetItem* parent, const TfrOfferedName& n, const QString& dragText) {
        auto* item = new QTreeWidgetItem(parent, {n.Name, n.Description});
        item->setData(0, Qt::UserRole, dragText);
        item->setToolTip(0, n.Description);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    };
    auto* datasets = new QTreeWidgetItem(DataTree, {QStringLiteral("Наборы данных")});
    for (const TfrOfferedName& ds : offer.Datasets)
        add(datasets, ds, ds.Name);
    auto* variables = new QTreeWidgetItem(DataTree, {QStringLiteral("Переменные")});
    for (const TfrOfferedGroup& g : offer.VariableGroups) {
        auto* group = new QTreeWidgetItem(variables, {g.Caption});
        for (const TfrOfferedName& n : g.Names)
            add(group, n, OfferedPlaceholder(n.Name));
    }
    auto* functions = new QTreeWidgetItem(DataTree, {QStringLiteral("Функции")});
    for (const TfrOfferedName& f : offer.Functions)
        add(functions, f, OfferedPlaceholder(f.Name));
    // The three top rows are only enabled: not selectable and not draggable. The variable group
    // rows get no UserRole text, so they give no drag and no insert either.
    for (QTreeWidgetItem* top : {datasets, variables, functions})
        top->setFlags(Qt::ItemIsEnabled);
    // Only the variables branch opens at start.
    variables->setExpanded(true);
}

} // namespace vx

namespace vx {

// ---------------------------------------------------------------------------------------------
// State shown

void TReportDesignerForm::UpdateProperties()
{
    // Shows the object page when objects are selected, otherwise the band page when a band is
    // selected, otherwise the page properties. FUpdating stays set throughout, so the signals
    // raised by filling the widgets are ignored; it must be cleared at the end.
    FUpdating = true;
    const QList<TDesignRef>& sel = FDesign->Selection();
    const TfrReport& r = FDesign->Report();
    if (!sel.isEmpty()) {
        Properties->setCurrentIndex(ObjectPage);
        // With several objects selected, the fields show the first one's values.
        const TfrView* v = FDesign->Object(sel.first());
        const auto* memo = dynamic_cast<const TfrMemoView*>(v);
        const auto* picture = dynamic_cast<const TfrPictureView*>(v);
        static const QHash<QString, QString> kinds = {
            {QStringLiteral("memo"), QStringLiteral("Текст")},       {QStringLiteral("line"), QStringLiteral("Линия")},
            {QStringLiteral("rect"), QStringLiteral("Прямоугольник")}, {QStringLiteral("picture"), QStringLiteral("Рисунок")},
            {QStringLiteral("sketch"), QStringLiteral("Эскиз изделия")}};
        // A kind missing from the table gives an empty caption, the default of QHash::value.
        ObjectKindLabel->setText(sel.size() > 1 ? QStringLiteral("Выбрано объектов: %1").arg(sel.size())
                                                : kinds.value(v->TypeName()));
        NameEdit->setText(v->Name);
        NameEdit->setEnabled(sel.size() == 1);
        XEdit->setValue(v->Rect.x());
        YEdit->setValue(v->Rect.y());
        WEdit->setValue(v->Rect.width());
        HEdit->setValue(v->Rect.height());
        for (QWidget* e : std::initializer_list<QWidget*>{TextEdit, FontCombo, FontSizeEdit, BoldCheck, ItalicCheck,
                                                          UnderlineCheck, HAlignCombo, VAlignCombo, WrapCheck, FormatCombo})
            e->setEnabled(memo != nullptr);
        if (memo) {
            // setPlainText resets the editor's cursor and its own undo history, so it is skipped
            // when the text is already the same; a text range marked by CheckExpressions stays
            // marked.
            if (TextEdit->toPlainText() != memo->Memo)
                TextEdit->setPlainText(memo->Memo);
            // An empty family means the report's font, shown through ReportFontFamily().
            FontCombo->setCurrentFont(QFont(memo->FontFamily.isEmpty() ? ReportFontFamily() : memo->FontFamily));
            FontSizeEdit->setValue(memo->FontSize);
            BoldCheck->setChecked(memo->Bold);
            ItalicCheck->setChecked(memo->Italic);
            UnderlineCheck->setChecked(memo->Underline);
            const Qt::Alignment h = memo->Align & Qt::AlignHorizontal_Mask;
            // Example: Align = AlignRight | AlignVCenter gives h = AlignRight, index 2, and below
            // va = AlignVCenter, index 1. Justify is tested first, then centre, then right, and
            // anything else shows as left.
            HAlignCombo->setCurrentIndex((h & Qt::AlignJustify) ? 3 : (h & Qt::AlignHCenter) ? 1 : (h & Qt::AlignRight) ? 2 : 0);
            const Qt::Alignment va = memo->Align & Qt::AlignVertical_Mask;
            VAlignCombo->setCurrentIndex((va & Qt::AlignVCenter) ? 1 : (va & Qt::AlignBottom) ? 2 : 0);
            WrapCheck->setChecked(memo->WordWrap);
            FormatCombo->setCurrentText(memo->Format);
        } else {
            TextEdit->clear();
        }
        const int sides[] = {frLeft, frTop, frRight, frBottom};
        for (int i = 0; i < 4; ++i)
            FrameChecks[i]->setChecked(v->Frame & sides[i]);
        FrameWidthEdit->setValue(v->FrameWidth);
        StretchCheck->setChecked(v->Stretched);
        PictureFileEdit->setEnabled(picture != nullptr);
        PictureFileEdit->setText(picture ? picture->FileName : QString());
    } else if (FDesign->SelectedBand() >= 0) {
        Properties->setCurrentIndex(BandPage);
        // The selected band index is used directly as an index into Bands.
        const TfrBand& b = *r.Bands[size_t(FDesign->SelectedBand())];
        BandKindLabel->setText(BandCaption(b.Type));
        BandHeightEdit->setValue(b.Height);
        DatasetCombo->setEnabled(IsDataBand(b.Type));
        DatasetCombo->setCurrentText(b.DatasetName);
        // Repeating on each page is offered only for the three header band types; the check box
        // still shows the stored value for other bands.
        const bool header = b.Type == TfrBandType::MasterHeader || b.Type == TfrBandType::DetailHeader
                         || b.Type == TfrBandType::SubDetailHeader;
        RepeatCheck->setEnabled(header);
        RepeatCheck->setChecked(b.Repeat);
    } else {
        Properties->setCurrentIndex(PagePage);
        PageWidthEdit->setValue(r.Page.Width);
        PageHeightEdit->setValue(r.Page.Height);
        // Matching the short and long sides makes the paper found in either orientation: 297 by
        // 210 gives short 210 and long 297, so A4 (index 0), and the orientation shows landscape
        // because the width is larger. Each side may differ by less than 0.5 mm, which lets
        // Letter's 215.9 match. With no match the index stays std::size(Papers), the other-size
        // item.
        const double shortSide = std::min(r.Page.Width, r.Page.Height), longSide = std::max(r.Page.Width, r.Page.Height);
        int paper = int(std::size(Papers));
        for (int i = 0; i < int(std::size(Papers)); ++i)
            if (std::abs(Papers[i].Width - shortSide) < 0.5 && std::abs(Papers[i].Height - longSide) < 0.5)
                paper = i;
        PaperCombo->setCurrentIndex(paper);
        OrientationCombo->setCurrentIndex(r.Page.Width > r.Page.Height ? 1 : 0);
        const double margins[] = {r.Page.Left, r.Page.Top, r.Page.Right, r.Page.Bottom};
        for (int i = 0; i < 4; ++i)
            MarginEdits[i]->setValue(margins[i]);
        ReportFontCombo->setCurrentFont(QFont(r.DefaultFontFamily.isEmpty() ? ReportFontFamily() : r.DefaultFontFamily));
        ReportFontSizeEdit->setValue(r.DefaultFontSize);
        CommentEdit->setText(r.Comment);
        // Puts the cursor at the start so a long comment shows from its beginning.
        CommentEdit->setCursorPosition(0);
    }
    FUpdating = false;
}

// Title with the file's name, or a placeholder for a new template, and a star while the undo stack
// is not clean.
void TReportDesignerForm::UpdateCaption()
{
    const QString name = FDesign->FileName().isEmpty() ? QStringLiteral("Новый отчет")
                                                       : QFileInfo(FDesign->FileName()).fileName();
    setWindowTitle(QStringLiteral("Дизайнер отчетов - %1%2").arg(name, FDesign->IsModified() ? QStringLiteral(" *") : QString()));
}

// Enablement rules: copy and delete need a selection, alignment needs two or more objects, pasting
// and inserting need at least one band, and band commands need a selected band and no selected
// objects.
void TReportDesignerForm::UpdateCommands()
{
    const bool any = !FDesign->Selection().isEmpty();
    const bool several = FDesign->Selection().size() > 1;
    const int band = FDesign->SelectedBand();
    const int bands = int(FDesign->Report().Bands.size());
    CopyAction->setEnabled(any);
    DeleteAction->setEnabled(any);
    PasteAction->setEnabled(bands > 0);
    for (QAction* a : AlignActions)
        a->setEnabled(several);
    RemoveBandAction->setEnabled(band >= 0 && !any);
    BandUpAction->setEnabled(band > 0 && !any);
    // Example with 3 bands: band 2 cannot move down and band 0 cannot move up.
    BandDownAction->setEnabled(band >= 0 && band < bands - 1 && !any);
    // Index 0 is the selection tool and stays enabled; the others need a band to place an object
    // in.
    for (int i = 1; i < InsertActions.size(); ++i)
        InsertActions[i]->setEnabled(bands > 0);
    // The document used for checking and previewing: an order's number, or a selection's number,
    // or none.
    const QString doc = FDocument.Order       ? QStringLiteral("Заказ № %1").arg(FDocument.Order->OrderNo)
                      : FDocument.Selection ? QStringLiteral("Выборка № %1").arg(FDocument.Selection->SelectionNo)
                                            : QStringLiteral("не выбран");
    DocumentLabel->setText(QStringLiteral("Документ: %1").arg(doc));
}

QList<QMenu*> TReportDesignerForm::ChildMenus()
{
    // The report menu, handed to the caller that hosts this child window.
    return {FMenu};
}

TChildCommands TReportDesignerForm::ChildCommands()
{
    // Only Save and SaveAs are set; the other fields keep their defaults.
    TChildCommands c;
    c.Save = true;
    c.SaveAs = true;
    return c;
}

// ---------------------------------------------------------------------------------------------
// Editing from the property editor

void TReportDesignerForm::ApplyText()
{
    // Text goes to the one selected object only; with several selected the button does nothing.
    if (FDesign->Selection().size() == 1)
        FDesign->SetMemoText(FDesign->Selection().first(), TextEdit->toPlainText());
}

// Applies the place and size edits to every selected object. Only a value differing from the first
// selected object's rect is applied, so the objects keep their other values: with objects at x 10
// and 30, the first at 10, setting X to 15 moves both to x 15 and leaves their y, widths and
// heights as they were.
void TReportDesignerForm::ApplyGeometry()
{
    if (FUpdating || FDesign->Selection().isEmpty())
        return;
    const double x = XEdit->value(), y = YEdit->value(), w = WEdit->value(), h = HEdit->value();
    // Every selected object takes the edited place or size.
    const QRectF first = FDesign->Object(FDesign->Selection().first())->Rect;
    FDesign->ChangeSelected(QStringLiteral("Размер и место"), [&](TfrView& v) {
        QRectF r = v.Rect;
        if (x != first.x()) r.moveLeft(x);
        if (y != first.y()) r.moveTop(y);
        if (w != first.width()) r.setWidth(w);
        if (h != first.height()) r.setHeight(h);
        v.Rect = r;
    });
}

// Rebuilds the page setup from the six edits. If SetPage raises EValtrixError, the message is
// shown and UpdateProperties puts the report's values back into the edits.
void TReportDesignerForm::ApplyPage()
{
    if (FUpdating)
        return;
    TfrPageSetup page;
    page.Width = PageWidthEdit->value();
    page.Height = PageHeightEdit->value();
    page.Left = MarginEdits[0]->value();
    page.Top = MarginEdits[1]->value();
    page.Right = MarginEdits[2]->value();
    page.Bottom = MarginEdits[3]->value();
    try {
        FDesign->SetPage(page);
    } catch (const EValtrixError& e) {
        ShowError(e.message());
        UpdateProperties();
    }
}

void TReportDesignerForm::AddBandActionClick()
{
    // A popup menu of the band types in print order; a type already in the template is disabled,
    // since a template holds one band of each type.
    QMenu menu(this);
    for (TfrBandType type : BandTypesInPrintOrder()) {
        QAction* a = menu.addAction(BandCaption(type));
        a->setEnabled(!FDesign->Report().FindBand(type));
        connect(a, &QAction::triggered, this, [this, type] {
            // New data bands start 5 mm high, other bands 10 mm.
            FDesign->AddBand(type, IsDataBand(type) ? 5 : 10);
        });
    }
    // exec blocks until the menu closes, so the actions, owned by the menu, live long enough to be
    // triggered.
    menu.exec(QCursor::pos());
}

// ---------------------------------------------------------------------------------------------
// Files

bool TReportDesignerForm::AskSave()
{
    // Returns true when the caller may go on: nothing to save, the user declined, or the save
    // succeeded.
    if (!FDesign->IsModified())
        return true;
    switch (AskYesNoCancel(QStringLiteral("Сохранить изменения в шаблоне отчета?"))) {
    // Yes saves through the main window when there is one. Standing alone, a template with no file
    // yet returns false here, so the caller's action stops.
    case TYesNoCancel::Yes: return FMain ? FMain->SaveChild(this) : (!IsNewDocument() && SaveDocument(DocumentFileName()));
    case TYesNoCancel::No: return true;
    case TYesNoCancel::Cancel: return false;
    }
    return false;
}

void TReportDesignerForm::closeEvent(QCloseEvent* event)
{
    // Cancel or a failed save keeps the window open; with WA_DeleteOnClose an accepted close
    // destroys it.
    if (!AskSave()) {
        event->ignore();
        return;
    }
    event->accept();
}

void TReportDesignerForm::NewActionClick()
{
    // NewReport also starts the undo stack anew, so the fresh template counts as unmodified.
    if (AskSave())
        FDesign->NewReport();
}

// Asks to save, then opens a chosen template file. The non-native dialog has Russian button labels
// and starts in the report directory.
void TReportDesignerForm::OpenActionClick()
{
    if (!AskSave())
        return;
    QFileDialog dialog(this, QStringLiteral("Открыть шаблон отчета..."));
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Открыть"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Отмена"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Шаблон отчета (*.vxr)"), QStringLiteral("Все файлы (*.*)")});
    dialog.setDirectory(ResolvePath(FDir));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        LoadDocument(dialog.selectedFiles().first());
}

// The wait cursor is scoped inside the try, so it is gone before the error box appears. Errors are
// shown and reported as false. The caption is refreshed for the new file name.
bool TReportDesignerForm::LoadDocument(const QString& fileName)
{
    try {
        TWaitCursor wait;
        FDesign->LoadFile(fileName);
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
        return false;
    }
    UpdateCaption();
    return true;
}

// Errors are shown and reported as false; on success the caption takes the file's name.
bool TReportDesignerForm::SaveDocument(const QString& fileName)
{
    try {
        FDesign->SaveFile(fileName);
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
        return false;
    }
    UpdateCaption();
    return true;
}

// Starts in the report directory with DefaultFileName() for a template with no file yet, otherwise
// in its file's directory with its name. A name typed without extension gets "vxr". Returns false
// when the dialog is cancelled.
bool TReportDesignerForm::SaveDocumentAs()
{
    QFileDialog dialog(this, QStringLiteral("Сохранить шаблон отчета..."));
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Сохранить"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Отмена"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("vxr"));
    dialog.setNameFilters({QStringLiteral("Шаблон отчета (*.vxr)"), QStringLiteral("Все файлы (*.*)")});
    dialog.setDirectory(IsNewDocument() ? ResolvePath(FDir) : QFileInfo(DocumentFileName()).path());
    dialog.selectFile(IsNewDocument() ? DefaultFileName() : QFileInfo(DocumentFileName()).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    return SaveDocument(dialog.selectedFiles().first());
}

// ---------------------------------------------------------------------------------------------
// The document, the check and the preview

void TReportDesignerForm::SetDocument(const TReportDocument& document)
{
    // An owned order or selection is freed once the new document no longer points to it, so a
    // document passed in from outside replaces one loaded from a file.
    FDocument = document;
    if (document.Order != FOwnOrder.get())
        FOwnOrder.reset();
    if (document.Selection != FOwnSelection.get())
        FOwnSelection.reset();
    UpdateCommands();
}

// Chooses the kind by extension: ".vfs370" in any case is a selection, any other file an order.
// The new object is loaded first, so a failed load returns false and keeps the current document.
bool TReportDesignerForm::LoadDocumentFile(const QString& fileName)
{
    TWaitCursor wait;
    if (fileName.endsWith(QStringLiteral(".vfs370"), Qt::CaseInsensitive)) {
        auto selection = std::make_unique<TvxfOrderSelection>();
        if (!selection->LoadFromFile(fileName))
            return false;
        FOwnSelection = std::move(selection);
        // Both owned objects are set before SetDocument compares them, so it keeps the new one and
        // nothing else.
        FOwnOrder.reset();
        SetDocument(TReportDocument{nullptr, FOwnSelection.get()});
    } else {
        auto order = std::make_unique<TvxfOrder>();
        if (!order->LoadFromFile(fileName))
            return false;
        FOwnOrder = std::move(order);
        FOwnSelection.reset();
        SetDocument(TReportDocument{FOwnOrder.get(), nullptr});
    }
    return true;
}

void TReportDesignerForm::DocumentActionClick()
{
    // Picks the order or selection file used for checking and previewing, starting in the orders
    // directory; a failed load leaves the current document and shows nothing.
    QFileDialog dialog(this, QStringLiteral("Документ для проверки и просмотра..."));
    dialog.setObjectName(QStringLiteral("DocumentDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Открыть"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Отмена"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Заказ (*.vfo370 *.vfo)"), QStringLiteral("Выборка (*.vfs370)")});
    dialog.setDirectory(ResolvePath(RunPaths().OrdersDir));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        LoadDocumentFile(dialog.selectedFiles().first());
}

namespace {

// The provider's source for one check or preview, cleared on every exit path.
class TProviderScope {
public:
    // A selection is preferred over an order when both are set. The report is attached to the
    // DM_Report provider with the source.
    TProviderScope(const TReportDocument& document, TfrReport& report)
    {
        if (document.Selection)
            DM_Report().SetSource(document.Selection);
        else
            DM_Report().SetSource(document.Order);
        DM_Report().AttachReport(&report);
    }
    // Clears the source and detaches the report even when the check or preview throws.
    ~TProviderScope()
    {
        DM_Report().ClearSource();
        DM_Report().AttachReport(nullptr);
    }
    // No copies, so the provider is cleared only once for each scope.
    TProviderScope(const TProviderScope&) = delete;
    TProviderScope& operator=(const TProviderScope&) = delete;
};

} // namespace

// Checks a copy of the template made from its XML, so the check does not touch the template being
// edited. The template's file name goes with it, as the base for relative names.
TfrExpressionFault TReportDesignerForm::CheckExpressions(bool showSuccess)
{
    TfrReport report;
    report.LoadFromXml(FDesign->Report().SaveToXml(), FDesign->Report().FileName);
    TfrExpressionFault fault;
    {
        TWaitCursor wait;
        TProviderScope scope(FDocument, report);
        fault = CheckReportExpressions(report);
    }
    if (!fault.Found()) {
        if (showSuccess)
            ShowInfo(QStringLiteral("Ошибок в выражениях не найдено."));
        return fault;
    }
    if (fault.Object >= 0) {
        // Selecting the object refills TextEdit through UpdateProperties, so the range below is
        // marked in the faulty object's text.
        FDesign->Select({TDesignRef{fault.Band, fault.Object}});
        // The faulty placeholder marked in the text.
        QTextCursor cursor(TextEdit->document());
        // The fault's range is clamped to the text's length: with 20 characters, offset 18 and
        // length 5, characters 18 to 20 are marked.
        cursor.setPosition(std::min(fault.Offset, int(TextEdit->toPlainText().size())));
        cursor.setPosition(std::min(fault.Offset + fault.Length, int(TextEdit->toPlainText().size())),
                           QTextCursor::KeepAnchor);
        TextEdit->setTextCursor(cursor);
        // Scrolls so the centre of the faulty object is in view.
        FScroll->ensureVisible(FPage->ObjectRect(FDesign->Selection().first()).center().x(),
                               FPage->ObjectRect(FDesign->Selection().first()).center().y());
    } else {
        // A fault with no object lies in the band itself, so the band's page is shown.
        FDesign->SelectBand(fault.Band);
    }
    ShowError(fault.Text());
    return fault;
}

TReportOutput& TReportDesignerForm::Output()
{
    // FOutput is used when set; otherwise a printer output owned by the form is created on first
    // use and kept.
    if (FOutput)
        return *FOutput;
    if (!FPrinterOutput)
        FPrinterOutput = std::make_unique<TPrinterOutput>(this);
    return *FPrinterOutput;
}

bool TReportDesignerForm::PreviewTemplate()
{
    // The check shows its own error and selects the fault, so a failed check only stops the
    // preview.
    if (CheckExpressions(false).Found())
        return false;
    TfrReport report;
    // Pictures named by the template are found beside it, a new one's in the report directory.
    const QString source = FDesign->Report().FileName.isEmpty()
                             ? QDir(ResolvePath(FDir)).filePath(DefaultFileName())
                             : FDesign->Report().FileName;
    try {
        // A copy is previewed, loaded with the path that relative picture names are resolved
        // against.
        report.LoadFromXml(FDesign->Report().SaveToXml(), source);
        // The provider's source is cleared when the scope ends, before an error box is shown.
        TProviderScope scope(FDocument, report);
        Output().Preview(report);
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
        return false;
    }
    return true;
}

} // namespace vx
