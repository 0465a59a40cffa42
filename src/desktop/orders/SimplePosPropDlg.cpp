/*
 * Collects a new simple position: number, quantity, name, object type and one of eight shapes
 * (numbers 0 to 7) with its sizes. The hidden scroll bar holds the chosen shape, which `Figure()`
 * reads; the icon list only mirrors it, and each change runs `FigScrollChange` to reset the sizes
 * to their defaults. The width, X, Y and radius fields are linked through `FieldChanged`, and
 * writes made with fire off are kept in `Silenced` so linked updates cannot loop. `Execute` runs
 * `Prepare`, shows the dialog, then `Apply`. OK first raises the arch radius to its minimum and
 * checks the sizes; `Apply` builds the position and shows any exception as an error.
 */
#include "desktop/orders/SimplePosPropDlg.h"
#include "core/config/vxfSetup.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/Error.h"
#include "core/foundation/SpecStream.h"
#include "core/foundation/UserInteraction.h"
#include "core/model/vxfOrder.h"
#include "desktop/common/NumEdit.h"
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QListWidget>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

namespace vx {

namespace {

// The digit count passed to every numeric field's `TNumEdit` constructor.
constexpr int SizeDigits = 5;

// The outline of a shape in the picture's frame: glass area from (l, t) to (r, b).
QPainterPath FigureOutline(int figure, double l, double t, double r, double b)
{
    // Shapes 3 and 4 put their slanted top's lower end 45% of the height below the top. For
    // example, t = 6 and b = 68 give h = 62, so that end sits at y = 33.9.
    const double h = b - t;
    QPainterPath path;
    switch (figure) {
    // Left side shortened: the outline rises on the left to the 45% point, slants to the top
    // right, then goes down the right side.
    case 3:
        path.moveTo(l, b);
        path.lineTo(l, t + h * 0.45);
        path.lineTo(r, t);
        path.lineTo(r, b);
        break;
    case 4:
        path.moveTo(l, b);
        path.lineTo(l, t);
        path.lineTo(r, t + h * 0.45);
        path.lineTo(r, b);
        break;
    // A triangle with its right angle at the bottom right.
    case 5:
        path.moveTo(l, b);
        path.lineTo(r, t);
        path.lineTo(r, b);
        break;
    // A triangle with its right angle at the bottom left.
    case 6:
        path.moveTo(l, b);
        path.lineTo(l, t);
        path.lineTo(r, b);
        break;
    case 7: {
        // The rise is half the width, so the arch is a half circle. With l = 16 and r = 66, rise =
        // 25, and the arc's box is (16, 6, 50, 50), so the arc's top touches t.
        const double rise = (r - l) / 2.0;
        path.moveTo(l, b);
        path.lineTo(l, t + rise);
        // Starts at 180° (the left end) and sweeps −180° over the top to the right end.
        path.arcTo(QRectF(l, t, r - l, 2 * rise), 180, -180);
        path.lineTo(r, b);
        break;
    }
    default:
        // Shapes 0, 1, 2 and any unknown number get a plain rectangle. It returns early because
        // `addRect` already makes a closed subpath.
        path.addRect(QRectF(l, t, r - l, b - t));
        return path;
    }
    // Closes the bottom edge back to the starting corner (l, b).
    path.closeSubpath();
    return path;
}

void Letter(QPainter& p, const QPointF& centre, const QString& text)
{
    // A 16×14 box centred on the given point, so each single letter is centred on its anchor.
    const QRectF box(centre.x() - 8, centre.y() - 7, 16, 14);
    p.drawText(box, Qt::AlignCenter, text);
}

} // namespace

// ---------------------------------------------------------------------------------------------

QString TSimplePosPropDlg::KitName(int figure)
{
    return ShapeKitName(figure);
}

QString TSimplePosPropDlg::FigureName(int figure)
{
    // An unknown number gets the rectangle's name, matching the rectangle drawn by `FigureOutline`
    // in that case.
    switch (figure) {
    case 1: return QStringLiteral("Две створки, главная правая");
    case 2: return QStringLiteral("Две створки, главная левая");
    case 3: return QStringLiteral("Трапеция, ниже слева");
    case 4: return QStringLiteral("Трапеция, ниже справа");
    case 5: return QStringLiteral("Треугольник, прямой угол справа");
    case 6: return QStringLiteral("Треугольник, прямой угол слева");
    case 7: return QStringLiteral("Арка");
    default: return QStringLiteral("Прямоугольник");
    }
}

QPixmap TSimplePosPropDlg::FigurePicture(int figure)
{
    // The glass area spans 16..66 across and 6..68 down. This leaves room below (b + 9 = 77) and
    // to the right (r + 10 = 76) for the size letters.
    QPixmap pixmap(86, 86);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double l = 16, t = 6, r = 66, b = 68;

    QLinearGradient glass(QPointF(l, t), QPointF(r, b));
    glass.setColorAt(0, QColor(170, 205, 240));
    glass.setColorAt(1, QColor(225, 240, 252));
    const QPainterPath outline = FigureOutline(figure, l, t, r, b);
    p.setPen(QPen(QColor(40, 50, 65), 2.4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(glass);
    p.drawPath(outline);

    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    const QColor dim(170, 40, 40);
    p.setPen(QPen(dim, 1));

    // The two-sash shapes get a centre bar at mid = 41, with X and Y naming the two sash widths.
    // Every other shape names its whole width B.
    if (figure == 1 || figure == 2) {
        const double mid = (l + r) / 2;
        p.setPen(QPen(QColor(40, 50, 65), 2.4));
        p.drawLine(QPointF(mid, t), QPointF(mid, b));
        // The handle marks the main sash: the right one for 1, the left one for 2.
        const double hx = figure == 1 ? r - 5 : l + 5;
        p.setPen(QPen(QColor(60, 60, 60), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(hx, (t + b) / 2 - 1), QPointF(hx, (t + b) / 2 + 8));
        p.setPen(QPen(dim, 1));
        Letter(p, QPointF((l + mid) / 2, b + 9), QStringLiteral("X"));
        Letter(p, QPointF((mid + r) / 2, b + 9), QStringLiteral("Y"));
    } else {
        Letter(p, QPointF((l + r) / 2, b + 9), QStringLiteral("B"));
    }
    // For shape 4 the H letter is pushed 10 px down, because its X letter is also placed on the
    // right side, near y ≈ 34.6.
    Letter(p, QPointF(r + 10, (t + b) / 2 + (figure == 4 ? 10 : 0)), QStringLiteral("H"));
    if (figure == 3)
        Letter(p, QPointF(l - 9, b - (b - t) * 0.28), QStringLiteral("X"));
    if (figure == 4)
        Letter(p, QPointF(r + 10, b - (b - t) * 0.28 - 16), QStringLiteral("X"));
    // The arch shows its radius as a line at 45° from the centre (41, 31) with length 25. Its rise
    // X is marked along the left from t to t + rise.
    if (figure == 7) {
        const double rise = (r - l) / 2.0;
        const QPointF centre((l + r) / 2, t + rise);
        p.drawLine(centre, centre + QPointF(std::cos(M_PI / 4) * rise, -std::sin(M_PI / 4) * rise));
        Letter(p, centre + QPointF(-4, -rise * 0.52), QStringLiteral("R"));
        p.drawLine(QPointF(l - 6, t), QPointF(l - 6, t + rise));
        Letter(p, QPointF(l - 11, t + rise / 2 + 1), QStringLiteral("X"));
    }
    return pixmap;
}

// ---------------------------------------------------------------------------------------------

TSimplePosPropDlg::TSimplePosPropDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SimplePosPropDlg"));
    setWindowTitle(QStringLiteral("Новая позиция"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    PosNoEdit = new QLineEdit(this);
    PosNoEdit->setObjectName(QStringLiteral("PosNoEdit"));
    NumEdit = new TNumEdit(this, nsInteger, SizeDigits);
    NumEdit->setObjectName(QStringLiteral("NumEdit"));
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    ObjTypeCombo = new QComboBox(this);
    ObjTypeCombo->setObjectName(QStringLiteral("ObjTypeCombo"));
    ObjTypeCombo->addItems({QStringLiteral("Окно"), QStringLiteral("Дверь с порогом")});

    WidthEdit = new TNumEdit(this, nsInteger, SizeDigits);
    WidthEdit->setObjectName(QStringLiteral("WidthEdit"));
    HeightEdit = new TNumEdit(this, nsInteger, SizeDigits);
    HeightEdit->setObjectName(QStringLiteral("HeightEdit"));
    HXEdit = new TNumEdit(this, nsInteger, SizeDigits, 1);
    HXEdit->setObjectName(QStringLiteral("HXEdit"));
    HYEdit = new TNumEdit(this, nsInteger, SizeDigits);
    HYEdit->setObjectName(QStringLiteral("HYEdit"));
    RadiusEdit = new TNumEdit(this, nsFloat, SizeDigits, 1);
    RadiusEdit->setObjectName(QStringLiteral("RadiusEdit"));
    for (TNumEdit* e : {NumEdit, WidthEdit, HeightEdit, HXEdit, HYEdit, RadiusEdit})
        e->setFixedWidth(90);

    // The scroll bar stays hidden but holds the chosen shape. Its range 0..7 must match the eight
    // list items.
    FigScroll = new QScrollBar(Qt::Vertical, this);
    FigScroll->setObjectName(QStringLiteral("FigScroll"));
    FigScroll->setRange(0, 7);
    FigScroll->setSingleStep(1);
    FigScroll->setPageStep(3);
    FigScroll->setFixedHeight(88);
    FigScroll->setVisible(false);
    FigList = new QListWidget(this);
    FigList->setObjectName(QStringLiteral("FigList"));
    FigList->setViewMode(QListView::IconMode);
    FigList->setFlow(QListView::LeftToRight);
    FigList->setWrapping(true);
    FigList->setMovement(QListView::Static);
    FigList->setResizeMode(QListView::Adjust);
    FigList->setWordWrap(true);
    FigList->setIconSize(QSize(56, 56));
    FigList->setGridSize(QSize(112, 104));
    FigList->setSelectionMode(QAbstractItemView::SingleSelection);
    FigList->setFocusPolicy(Qt::StrongFocus);
    // Row index equals shape number; the row and scroll-bar syncing relies on this.
    for (int figure = 0; figure <= 7; ++figure) {
        auto* item = new QListWidgetItem(QIcon(FigurePicture(figure)), FigureName(figure), FigList);
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        item->setSizeHint(QSize(108, 100));
    }
    // Four shapes a row, two rows, without scrolling.
    FigList->setFixedSize(4 * 112 + 2 * FigList->frameWidth() + 4, 2 * 104 + 2 * FigList->frameWidth() + 4);
    FigList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FigList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FigImage = new QLabel(this);
    FigImage->setObjectName(QStringLiteral("FigImage"));
    FigImage->setFixedSize(88, 88);
    FigImage->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    FigImage->setAlignment(Qt::AlignCenter);

    // The buddy lets the label's mnemonic move focus to its field.
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };

    auto* top = new QGridLayout;
    top->addWidget(label(QStringLiteral("Позиция №"), PosNoEdit), 0, 0);
    top->addWidget(PosNoEdit, 0, 1);
    top->addWidget(label(QStringLiteral("Кол-во, комп."), NumEdit), 0, 2, Qt::AlignRight);
    top->addWidget(NumEdit, 0, 3);
    top->addWidget(label(QStringLiteral("Наименование"), NameEdit), 1, 0);
    top->addWidget(NameEdit, 1, 1, 1, 3);
    top->addWidget(label(QStringLiteral("Тип изделия"), ObjTypeCombo), 2, 0);
    top->addWidget(ObjTypeCombo, 2, 1);
    top->setColumnStretch(1, 1);
    PosNoEdit->setMinimumWidth(90);
    NameEdit->setMinimumWidth(320);

    auto* shapeBox = new QGroupBox(QStringLiteral("Форма и размеры, мм"), this);
    auto* pictureColumn = new QVBoxLayout;
    pictureColumn->addWidget(FigImage);
    pictureColumn->addStretch();

    HeightLab = label(QStringLiteral("Размер H"), HeightEdit);
    HXLab = label(QStringLiteral("Размер X"), HXEdit);
    HYLab = label(QStringLiteral("Размер Y"), HYEdit);
    RadiusLab = label(QStringLiteral("Радиус R"), RadiusEdit);
    auto* sizes = new QGridLayout;
    sizes->setVerticalSpacing(4);
    sizes->addWidget(label(QStringLiteral("Размер B"), WidthEdit), 0, 0);
    sizes->addWidget(WidthEdit, 0, 1);
    sizes->addWidget(HeightLab, 1, 0);
    sizes->addWidget(HeightEdit, 1, 1);
    sizes->addWidget(HXLab, 2, 0);
    sizes->addWidget(HXEdit, 2, 1);
    sizes->addWidget(HYLab, 3, 0);
    sizes->addWidget(HYEdit, 3, 1);
    sizes->addWidget(RadiusLab, 4, 0);
    sizes->addWidget(RadiusEdit, 4, 1);
    sizes->setRowStretch(5, 1);

    auto* sizesRow = new QHBoxLayout;
    sizesRow->addLayout(pictureColumn);
    sizesRow->addSpacing(18);
    sizesRow->addLayout(sizes);
    sizesRow->addStretch();
    auto* shapeLayout = new QVBoxLayout(shapeBox);
    shapeLayout->addWidget(label(QStringLiteral("&Тип"), FigList));
    shapeLayout->addWidget(FigList);
    shapeLayout->addLayout(sizesRow);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("CancelBtn"));
    // OK goes through the overridden `accept`, which can keep the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &TSimplePosPropDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(4);
    layout->addWidget(shapeBox);
    layout->addWidget(buttons);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(FigScroll, &QScrollBar::valueChanged, this, &TSimplePosPropDlg::FigScrollChange);
    // Setting the scroll value emits `valueChanged`, and so runs `FigScrollChange`, only when the
    // value actually differs.
    connect(FigList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            FigScroll->setValue(row);
    });
    // Height and quantity are not linked to any other field.
    for (TNumEdit* e : {WidthEdit, HXEdit, HYEdit, RadiusEdit})
        connect(e, &QLineEdit::textChanged, this, [this, e] {
            // Fields in `Silenced` are being written by `Assign` with fire off, so their own text
            // change must not trigger another linked update.
            if (!Silenced.contains(e))
                FieldChanged(e);
        });
    // The filter catches the radius field losing focus.
    RadiusEdit->installEventFilter(this);

    setTabOrder(PosNoEdit, NumEdit);
    setTabOrder(NumEdit, NameEdit);
    setTabOrder(NameEdit, ObjTypeCombo);
    setTabOrder(ObjTypeCombo, FigList);
    setTabOrder(FigList, WidthEdit);
    setTabOrder(WidthEdit, HeightEdit);
    setTabOrder(HeightEdit, HXEdit);
    setTabOrder(HXEdit, HYEdit);
    setTabOrder(HYEdit, RadiusEdit);
}

bool TSimplePosPropDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The event still goes on to the base filter, so the field itself also receives the focus-out.
    if (watched == RadiusEdit && event->type() == QEvent::FocusOut) {
        // The field's own normalisation first, then the arch's minimum.
        RadiusEdit->Normalize();
        RadiusEditExit();
    }
    return QDialog::eventFilter(watched, event);
}

int TSimplePosPropDlg::Figure() const
{
    return FigScroll->value();
}

// ---------------------------------------------------------------------------------------------
// Linked fields

void TSimplePosPropDlg::FieldChanged(TNumEdit* edit)
{
    // Sends a field change to the handler for the linked fields. Height is not handled here.
    if (edit == WidthEdit)
        WidthEditChange();
    else if (edit == HXEdit || edit == HYEdit)
        HXEditChange(edit);
    else if (edit == RadiusEdit)
        RadiusEditChange();
}

void TSimplePosPropDlg::Assign(TNumEdit* edit, const QString& text, bool fire)
{
    // Remembers whether the field was already silenced by an outer `Assign`, so this call does not
    // lift that outer silence too early.
    const bool wasSilenced = Silenced.contains(edit);
    if (!fire)
        Silenced.insert(edit);
    const QString before = edit->text();
    edit->SetValueText(text);
    if (!fire && !wasSilenced)
        Silenced.remove(edit);
    // A value set anew counts as a change even when the text stays the same.
    if (fire && edit->text() == before && !Silenced.contains(edit))
        FieldChanged(edit);
}

void TSimplePosPropDlg::SetInteger(TNumEdit* edit, int value, bool fire)
{
    // The text is formatted by the field's own rules, so it matches what the user could type.
    Assign(edit, edit->EditRules().TextOfInteger(value), fire);
}

void TSimplePosPropDlg::SetFloat(TNumEdit* edit, double value, bool fire)
{
    Assign(edit, edit->EditRules().TextOfFloat(RoundTo(8, value)), fire);
}

void TSimplePosPropDlg::SetFieldEnabled(TNumEdit* edit, QLabel* label, bool enabled)
{
    edit->setEnabled(enabled);
    label->setEnabled(enabled);
}

// Every shape change resets width and height to the defaults, and with them any sizes typed
// earlier.
void TSimplePosPropDlg::FigScrollChange()
{
    const int figure = Figure();
    FigImage->setPixmap(FigurePicture(figure));
    if (FigList->currentRow() != figure) {
        // Blocked so that setting the row does not feed back through `currentRowChanged`.
        const QSignalBlocker quiet(FigList);
        FigList->setCurrentRow(figure);
    }
    SetInteger(WidthEdit, FDefWidth, true);
    SetInteger(HeightEdit, FDefHeight, true);
    SetFieldEnabled(HeightEdit, HeightLab, true);
    // Read after the defaults are set, so the cases below split the default sizes.
    const int b = WidthEdit->AsInteger();
    const int h = HeightEdit->AsInteger();
    switch (figure) {
    // Two sashes: X = b / 2 and Y = b − X. For example, b = 1301 gives X = 650 and Y = 651.
    case 1:
    case 2:
        HXEdit->SetStyle(nsInteger);
        SetInteger(HXEdit, b / 2, true);
        SetFieldEnabled(HXEdit, HXLab, true);
        SetInteger(HYEdit, b - HXEdit->AsInteger(), true);
        SetFieldEnabled(HYEdit, HYLab, true);
        SetFloat(RadiusEdit, 0, true);
        SetFieldEnabled(RadiusEdit, RadiusLab, false);
        break;
    case 3:
    case 4:
        HXEdit->SetStyle(nsInteger);
        // A trapezoid's X starts at half the height.
        SetInteger(HXEdit, h / 2, true);
        SetFieldEnabled(HXEdit, HXLab, true);
        SetInteger(HYEdit, 0, true);
        SetFieldEnabled(HYEdit, HYLab, false);
        SetFloat(RadiusEdit, 0, true);
        SetFieldEnabled(RadiusEdit, RadiusLab, false);
        break;
    case 7:
        // The arch takes X with one decimal. Setting the radius to b / 2 fires `RadiusEditChange`,
        // which sets X back to the rise of a half circle. For example, b = 1000 gives R = 500 and
        // X = 500.
        HXEdit->SetStyle(nsFloat);
        HXEdit->SetDecimals(1);
        SetFloat(HXEdit, 0, true);
        SetFieldEnabled(HXEdit, HXLab, true);
        SetInteger(HYEdit, 0, true);
        SetFieldEnabled(HYEdit, HYLab, false);
        SetFloat(RadiusEdit, b / 2.0, true);
        SetFieldEnabled(RadiusEdit, RadiusLab, true);
        break;
    default:
        HXEdit->SetStyle(nsInteger);
        SetInteger(HXEdit, 0, true);
        SetFieldEnabled(HXEdit, HXLab, false);
        SetInteger(HYEdit, 0, true);
        SetFieldEnabled(HYEdit, HYLab, false);
        SetFloat(RadiusEdit, 0, true);
        SetFieldEnabled(RadiusEdit, RadiusLab, false);
        break;
    }
    // The name is rebuilt from the object type and shape, replacing any typed name.
    NameEdit->setText(DefaultPositionName(ObjTypeCombo->currentIndex(), figure));
}

void TSimplePosPropDlg::WidthEditChange()
{
    // A width change makes the arch a half circle again, or splits a two-sash shape evenly again.
    const int figure = Figure();
    const int b = WidthEdit->AsInteger();
    if (figure == 7)
        SetFloat(RadiusEdit, b / 2.0, true);
    else if (figure == 1 || figure == 2)
        SetInteger(HXEdit, b / 2, true);
}

void TSimplePosPropDlg::HXEditChange(TNumEdit* sender)
{
    const int figure = Figure();
    const int b = WidthEdit->AsInteger();
    // For the arch, X is the rise. A rise above half the width is pulled back to b / 2 silently,
    // and the radius is not updated in that step.
    if (figure == 7) {
        const double x = HXEdit->AsFloat();
        if (x <= b / 2.0) {
            // The radius of the arc through the chord B with the rise X.
            const double r = b > 0 && x > 0 ? (double(b) * b / 4.0 + x * x) / (2.0 * x) : 0.0;
            SetFloat(RadiusEdit, r, false);
        } else {
            SetFloat(HXEdit, b / 2.0, false);
        }
    } else if (figure == 1 || figure == 2) {
        // Keeps X + Y = b for two sashes. For example, b = 1300 and X = 500 give Y = 800. Values
        // of b or more leave the other field unchanged, and silenced writes do not bounce back.
        if (sender == HXEdit) {
            const int x = HXEdit->AsInteger();
            if (b > x)
                SetInteger(HYEdit, b - x, false);
        } else {
            const int y = HYEdit->AsInteger();
            if (y < b)
                SetInteger(HXEdit, b - y, false);
        }
    }
}

void TSimplePosPropDlg::RadiusEditChange()
{
    if (Figure() != 7)
        return;
    const double r = RadiusEdit->AsFloat();
    const int b = WidthEdit->AsInteger();
    const double half = b / 2.0;
    // The rise of the arc of radius R over the chord B.
    const double x = b > 0 && r * r >= half * half ? r - std::sqrt(r * r - half * half) : 0.0;
    SetFloat(HXEdit, x, false);
}

void TSimplePosPropDlg::RadiusEditExit()
{
    if (Figure() != 7)
        return;
    // The smallest arch is a half circle.
    const double half = WidthEdit->AsInteger() / 2.0;
    // Raised with fire on, so X is recomputed to the half circle's rise.
    if (RadiusEdit->AsFloat() < half)
        SetFloat(RadiusEdit, half, true);
}

// ---------------------------------------------------------------------------------------------
// Opening and OK

TShapeRecord TSimplePosPropDlg::ShapeRecord() const
{
    TShapeRecord shape;
    shape.Width = WidthEdit->AsInteger();
    shape.Height = HeightEdit->AsInteger();
    shape.Figure = uint8_t(Figure());
    // X is fractional only for the arch. The other shapes store the integer value.
    shape.HX = Figure() == 7 ? HXEdit->AsFloat() : double(HXEdit->AsInteger());
    shape.HY = HYEdit->AsInteger();
    // Both radius fields get the same value.
    shape.Radius1 = shape.Radius2 = float(RadiusEdit->AsFloat());
    return shape;
}

void TSimplePosPropDlg::Prepare(const TNewPositionContext& order)
{
    // Quantity starts at 1. The number comes after the existing count, padded to three digits: for
    // example, 4 positions give "005".
    NumEdit->SetAsInteger(1);
    PosNoEdit->setText(QString::asprintf("%.3d", order.PositionCount + 1));
    NameEdit->setText(KitName(0));
    // An object type the list does not have counts as a window.
    const int group = HasSetup() ? Setup().DefFurnSysGroup : 0;
    ObjTypeCombo->setCurrentIndex(group == 1 ? 1 : 0);
    // The defaults are read after the object type is chosen, because `FigScrollChange` applies
    // them.
    FDefWidth = DefaultPositionWidth(ObjTypeCombo->currentIndex());
    FDefHeight = DefaultPositionHeight(ObjTypeCombo->currentIndex());
    {
        // Blocked so that setting 0 fires nothing. `FigScrollChange` is then called directly, so
        // it runs even when the value was already 0.
        const QSignalBlocker blocker(FigScroll);
        FigScroll->setRange(0, 7);
        FigScroll->setValue(0);
    }
    FigScrollChange();
}

bool TSimplePosPropDlg::CheckSizes()
{
    // An empty problem text means the sizes pass. Otherwise the warning is shown and the dialog
    // stays open.
    const QString problem = PositionSizeProblem(ShapeRecord(), NumEdit->AsInteger());
    if (problem.isEmpty())
        return true;
    ShowWarning(problem);
    return false;
}

void TSimplePosPropDlg::accept()
{
    // The radius minimum is applied first, so the check sees the final radius.
    RadiusEditExit();
    if (!CheckSizes())
        return;
    QDialog::accept();
}

bool TSimplePosPropDlg::Apply(const TNewPositionContext& order, TvxfConstruction& position)
{
    // Applies the radius minimum again, since `Apply` may run without `accept`.
    RadiusEditExit();
    TPositionInput input;
    input.PosNo = PosNoEdit->text();
    input.Name = NameEdit->text();
    input.Num = NumEdit->AsInteger();
    // Any object type index other than 1 is stored as 0.
    input.ObjType = uint8_t(ObjTypeCombo->currentIndex() == 1 ? 1 : 0);
    input.Shape = ShapeRecord();
    try {
        // Errors raised while building are caught, shown to the user, and reported as false.
        BuildPosition(order, input, position);
        return true;
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
        return false;
    }
}

bool TSimplePosPropDlg::Execute(const TNewPositionContext& order, TvxfConstruction* position)
{
    // A missing position returns false without showing the dialog.
    if (!position)
        return false;
    Prepare(order);
    PosNoEdit->setFocus();
    // Cancel returns false before `Apply`, leaving the position untouched.
    if (exec() != QDialog::Accepted)
        return false;
    return Apply(order, *position);
}

bool ExecuteSimplePosProp(QWidget* parent, const TNewPositionContext& order, TvxfConstruction* position)
{
    // A fresh dialog for each call, destroyed on return.
    TSimplePosPropDlg dialog(parent);
    return dialog.Execute(order, position);
}

bool ExecuteSimplePosProp(QWidget* parent, const TvxfOrder& order, TvxfConstruction* position)
{
    // Builds the new-position context from the order, then uses the overload above.
    return ExecuteSimplePosProp(parent, TNewPositionContext::OfOrder(order), position);
}

} // namespace vx
