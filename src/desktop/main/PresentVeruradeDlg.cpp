/*
 * Builds a fixed-width information dialog: a blue gradient banner holding the product picture, a
 * large bold title and a subtitle, followed by a bulleted feature list and a single OK button.
 * Only the constructor exists and no state is kept, so the caller creates and runs it.
 */
#include "desktop/main/PresentVeruradeDlg.h"
#include "desktop/common/AppPictures.h"
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx {

TPresentVeruradeDlg::TPresentVeruradeDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Valtrix ФУРНИТУРА"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setObjectName(QStringLiteral("PresentVeruradeDlg"));

    auto* banner = new QWidget(this);
    banner->setObjectName(QStringLiteral("Banner"));
    // A plain QWidget paints a style-sheet background only with WA_StyledBackground set; without
    // it the gradient would not appear.
    banner->setAttribute(Qt::WA_StyledBackground);
    // The #Banner selector limits the gradient to the banner itself, so the child labels do not
    // each repaint it.
    banner->setStyleSheet(QStringLiteral("#Banner { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                                         "stop:0 #1f3b63, stop:1 #3d6aa5); }"));
    auto* picture = new QLabel(banner);
    picture->setPixmap(ProductPicture(QSize(110, 130)));
    auto* title = new QLabel(QStringLiteral("Valtrix ФУРНИТУРА"), banner);
    QFont big = title->font();
    // The title is 9 points larger than the default label font, and the subtitle below is 2 points
    // larger.
    big.setPointSize(big.pointSize() + 9);
    big.setBold(true);
    title->setFont(big);
    title->setStyleSheet(QStringLiteral("color: white;"));
    auto* subtitle = new QLabel(QStringLiteral("Подбор и расчет фурнитуры\nдля окон и дверей"), banner);
    QFont sub = subtitle->font();
    sub.setPointSize(sub.pointSize() + 2);
    subtitle->setFont(sub);
    subtitle->setStyleSheet(QStringLiteral("color: #dfe8f5;"));
    auto* bannerTexts = new QVBoxLayout;
    // Stretches above and below centre the title and subtitle vertically next to the picture.
    bannerTexts->addStretch();
    bannerTexts->addWidget(title);
    bannerTexts->addWidget(subtitle);
    bannerTexts->addStretch();
    auto* bannerLayout = new QHBoxLayout(banner);
    bannerLayout->setContentsMargins(18, 14, 18, 14);
    bannerLayout->addWidget(picture);
    bannerLayout->addSpacing(16);
    // Stretch factor 1 gives the text column all of the banner's spare width, while the picture
    // keeps its own size.
    bannerLayout->addLayout(bannerTexts, 1);

    auto* text = new QLabel(QStringLiteral("• подбор комплектов фурнитуры для створок любой формы: прямоугольных, "
                                           "трапециевидных, треугольных и арочных;\n"
                                           "• спецификация заказа с ценами, скидками и НДС;\n"
                                           "• реестр заказов и выборки по нескольким заказам;\n"
                                           "• печать документов и передача заказов поставщикам фурнитуры."),
                            this);
    text->setWordWrap(true);
    // Side margins of 18 match the banner's, so the text lines up with the banner content.
    text->setContentsMargins(18, 10, 18, 4);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    // Zero top and side margins let the banner run edge to edge. Only the bottom keeps 12 px below
    // the buttons.
    layout->setContentsMargins(0, 0, 0, 12);
    layout->addWidget(banner);
    layout->addWidget(text);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(18, 0, 18, 0);
    buttonRow->addWidget(buttons);
    layout->addLayout(buttonRow);
    // Only the width is fixed, at 520. The word-wrapped text wraps to it, and the layout sets the
    // height.
    setFixedWidth(520);
}

} // namespace vx
