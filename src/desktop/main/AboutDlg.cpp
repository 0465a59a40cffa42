/*
 * Builds the static About dialog: a product picture with a large caption, three read-only text
 * blocks, and a six-row table of version labels and values. Only the build value comes from code,
 * through ProgramVersion; the other values are fixed strings. ReadOnlyText and the table code both
 * set fixed heights computed from their contents, so nothing scrolls.
 */
#include "desktop/main/AboutDlg.h"
#include "core/foundation/CommonTools.h"
#include "desktop/common/AppPictures.h"
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vx {

namespace {

// The block never wraps or scrolls, so its height must fit every line: line spacing times
// (newlines + 1) plus 12, so two lines at a 16-pixel spacing give 44 pixels.
QPlainTextEdit* ReadOnlyText(const QString& text, QWidget* parent)
{
    auto* edit = new QPlainTextEdit(text, parent);
    edit->setReadOnly(true);
    edit->setFrameShape(QFrame::StyledPanel);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int lines = int(text.count(QLatin1Char('\n'))) + 1;
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + 12);
    return edit;
}

} // namespace

TAboutDlg::TAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("О программе"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* icon = new QLabel(this);
    icon->setPixmap(ProductPicture(QSize(64, 64)));
    auto* caption = new QLabel(QStringLiteral("VALTRIX ФУРНИТУРА"), this);
    QFont big = caption->font();
    // The caption is six points larger than the label's default font, and bold.
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    caption->setFont(big);

    auto* name = ReadOnlyText(QStringLiteral("Valtrix: подбор и расчет фурнитуры для окон и дверей"), this);
    auto* address = ReadOnlyText(QStringLiteral("Программа поставляется вместе с каталогом фурнитуры\n"
                                                "вашего поставщика"),
                                 this);
    auto* contacts = ReadOnlyText(QStringLiteral("Техническая поддержка:\nу поставщика каталога фурнитуры"), this);

    // The table has 6 rows, and both lists below hold six entries that the loop indexes by row;
    // the three counts have to change together.
    Grid = new QTableWidget(6, 2, this);
    const QStringList left = {QStringLiteral("Версия"),       QStringLiteral("Сборка"),
                              QStringLiteral("Редакция"),     QStringLiteral("Версия *.vxf"),
                              QStringLiteral("Версия *.vsf"), QStringLiteral("Модификация")};
    const QStringList right = {QStringLiteral("3.81"),       ProgramVersion(),          QStringLiteral("Русская"),
                               QStringLiteral("26.12.2019"), QStringLiteral("06.10.2015"), QStringLiteral("3.81.5.400")};
    for (int row = 0; row < 6; ++row) {
        auto* l = new QTableWidgetItem(left[row]);
        auto* r = new QTableWidgetItem(right[row]);
        // With only ItemIsEnabled set, the cells can be neither selected nor edited.
        l->setFlags(Qt::ItemIsEnabled);
        r->setFlags(Qt::ItemIsEnabled);
        Grid->setItem(row, 0, l);
        Grid->setItem(row, 1, r);
    }
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    // The label column fits its text and the value column takes the rest of the width.
    Grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Grid->setSelectionMode(QAbstractItemView::NoSelection);
    Grid->setFocusPolicy(Qt::NoFocus);
    Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Row heights are settled here, before they are summed below.
    Grid->resizeRowsToContents();
    // The headers are hidden, so the two frame widths plus every row height is the whole table,
    // and all six rows show without a scroll bar.
    int height = 2 * Grid->frameWidth();
    for (int row = 0; row < 6; ++row)
        height += Grid->rowHeight(row);
    Grid->setFixedHeight(height);

    auto* buttons = new QDialogButtonBox(this);
    // OK is the only button; it closes the dialog through accept.
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(10);
    top->addWidget(caption, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(name);
    layout->addWidget(address);
    layout->addWidget(contacts);
    layout->addWidget(Grid);
    layout->addWidget(buttons);
    // The width has a floor of 420 pixels; the height comes from the fixed-height parts.
    setMinimumWidth(420);
}

} // namespace vx
