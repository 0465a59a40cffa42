/*
 * Builds a fixed-size frameless splash window, centred on the primary screen, with the product
 * picture and texts above a status label and a progress bar. SetProgress and SetText change those
 * two widgets and then process pending events other than user input, so the window repaints while
 * start-up keeps the event loop busy.
 */
#include "desktop/main/SplashForm.h"
#include "desktop/common/AppPictures.h"
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace vx {

TSplashForm::TSplashForm(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SplashForm"));
    // Needed so the #SplashForm stylesheet paints the background and border of a plain QWidget.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#SplashForm { background: white; border: 1px solid #5a6a7e; }"));
    auto* picture = new QLabel(this);
    picture->setPixmap(ProductPicture(QSize(120, 150)));
    auto* product = new QLabel(QStringLiteral("ФУРНИТУРА "), this);
    QFont big = product->font();
    big.setPointSize(22);
    big.setBold(true);
    product->setFont(big);
    product->setStyleSheet(QStringLiteral("color: #1f3b63;"));
    auto* brand = new QLabel(QStringLiteral("Valtrix"), this);
    QFont brandFont = brand->font();
    brandFont.setPointSize(14);
    brandFont.setItalic(true);
    brand->setFont(brandFont);
    brand->setStyleSheet(QStringLiteral("color: #5a6a7e;"));
    auto* version = new QLabel(QStringLiteral("ВЕРСИЯ 3.80"), this);
    QFont versionFont = version->font();
    versionFont.setBold(true);
    version->setFont(versionFont);
    LoadLab = new QLabel(this);
    ProgressBar = new QProgressBar(this);
    // QProgressBar ignores a value outside 0..100, so SetProgress with such a number leaves the
    // bar as it was.
    ProgressBar->setRange(0, 100);
    ProgressBar->setTextVisible(false);
    ProgressBar->setFixedHeight(14);

    auto* texts = new QVBoxLayout;
    texts->addStretch();
    texts->addWidget(brand);
    texts->addWidget(product);
    texts->addWidget(version);
    texts->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addSpacing(16);
    top->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->addLayout(top);
    layout->addSpacing(10);
    layout->addWidget(LoadLab);
    layout->addWidget(ProgressBar);
    setFixedSize(420, 260);
    // setFixedSize comes first, so rect() is already 420 by 260 when its centre is moved onto the
    // centre of the free screen area.
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TSplashForm::SetProgress(int percent)
{
    ProgressBar->setValue(percent);
    // Paint events get through, while clicks and keys stay queued until the loop runs normally.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TSplashForm::SetText(const QString& text)
{
    LoadLab->setText(text);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace vx
