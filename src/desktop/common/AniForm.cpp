/*
 * A small modeless progress window with a looping drawing. TAnimate advances a frame counter on a
 * timer and repaints a sheet with a magnifier circling over it. TAniForm stacks that drawing over
 * a message label and a progress bar. Start and SetProgress let pending non-input events run, so
 * the window paints while the caller's long work holds the event loop. The show, hide and
 * activation-change handlers start and stop the animation's timer, and AniForm hands out one
 * shared window, rebuilt if the previous one was destroyed.
 */
#include "desktop/common/AniForm.h"
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>
#include <cmath>

namespace vx {

TAnimate::TAnimate(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(80, 50);
    // One frame every 80 ms; with the 36 frames below, a full turn of the magnifier takes 36 × 80
    // = 2880 ms.
    Timer.setInterval(80);
    connect(&Timer, &QTimer::timeout, this, [this] {
        // The counter wraps at 36 because paintEvent turns 10 degrees per frame, so frame 36 would
        // repeat frame 0.
        FFrame = (FFrame + 1) % 36;
        update();
    });
}

void TAnimate::SetActive(bool active)
{
    // QTimer::start restarts a running timer, so an unchanged state returns early and the
    // animation keeps its rhythm.
    if (active == Timer.isActive())
        return;
    if (active)
        Timer.start();
    else
        Timer.stop();
}

void TAnimate::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A 36 px wide sheet centred horizontally with 4 px above and below; at the 80×50 minimum size
    // it spans x 22..58 and y 4..46.
    const QRectF sheet(width() / 2.0 - 18, 4, 36, height() - 8);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    p.drawRect(sheet);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    // Ruled lines every 6 px, starting 7 px below the sheet's top and stopping before the last 4
    // px.
    for (double y = sheet.top() + 7; y < sheet.bottom() - 4; y += 6)
        p.drawLine(QPointF(sheet.left() + 5, y), QPointF(sheet.right() - 5, y));
    // The magnifier circles over the sheet.
    const double a = FFrame * 10.0 * M_PI / 180.0;
    // The lens moves on an ellipse 12 px across and 8 px down around the sheet's centre; frame 9
    // is 90 degrees, which puts the lens 8 px below the centre.
    const QPointF c(sheet.center().x() + std::cos(a) * 12, sheet.center().y() + std::sin(a) * 8);
    p.setPen(QPen(QColor(60, 60, 60), 3, Qt::SolidLine, Qt::RoundCap));
    // The handle runs down-right from about the lens radius (6·√2 ≈ 8.5 px) and is drawn before
    // the lens, so the translucent glass covers its inner end.
    p.drawLine(c + QPointF(6, 6), c + QPointF(14, 14));
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.setBrush(QColor(200, 225, 255, 160));
    p.drawEllipse(c, 8, 8);
}

TAniForm::TAniForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Процесс"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(false);
    MessageLab = new QLabel(QStringLiteral("Процесс..."), this);
    Ani = new TAnimate(this);
    Progress = new QProgressBar(this);
    Progress->setRange(0, 100);
    Progress->setValue(0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Ani, 0, Qt::AlignHCenter);
    layout->addWidget(MessageLab);
    layout->addWidget(Progress);
    setMinimumWidth(300);
}

void TAniForm::Start(const QString& message, int maximum)
{
    MessageLab->setText(message.isEmpty() ? QStringLiteral("Процесс...") : message);
    // A maximum of zero or less falls back to 100, so the bar never gets an empty or reversed
    // range.
    Progress->setRange(0, maximum > 0 ? maximum : 100);
    Progress->setValue(0);
    show();
    raise();
    activateWindow();
    // User input is excluded, so clicks made during the work are not handled in the middle of it;
    // paint and timer events still run.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TAniForm::SetProgress(int value)
{
    // QProgressBar ignores a value outside the range set in Start.
    Progress->setValue(value);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TAniForm::changeEvent(QEvent* event)
{
    // The animation runs only while the window is both visible and active, so it stops when
    // another window takes focus and resumes when this one gets it back.
    if (event->type() == QEvent::ActivationChange)
        Ani->SetActive(isVisible() && isActiveWindow());
    QDialog::changeEvent(event);
}

void TAniForm::showEvent(QShowEvent* event)
{
    // A window shown modelessly becomes the active one.
    Ani->SetActive(true);
    QDialog::showEvent(event);
}

void TAniForm::hideEvent(QHideEvent* event)
{
    Ani->SetActive(false);
    QDialog::hideEvent(event);
}

TAniForm& AniForm()
{
    // QPointer turns null when the form is deleted, so a destroyed window is rebuilt on the next
    // call instead of being used after deletion.
    static QPointer<TAniForm> form;
    if (!form) {
        QWidget* parent = nullptr;
        // The first top-level QMainWindow found becomes the parent; with none, the form has no
        // parent.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QMainWindow")) {
                parent = w;
                break;
            }
        form = new TAniForm(parent);
    }
    return *form;
}

} // namespace vx
