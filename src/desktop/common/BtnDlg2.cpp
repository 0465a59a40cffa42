/*
 * A two-choice question dialog. The constructor lays out a question icon, a word-wrapped
 * plain-text label and two centred buttons. Ask fills in the text and captions, runs the dialog
 * modally and maps its result. The buttons end the dialog with codes 1 and 2, which Ask passes
 * through; any other way of closing it yields 0.
 */
#include "desktop/common/BtnDlg2.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace vx {

TBtnDlg2::TBtnDlg2(QWidget* parent) : QDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* icon = new QLabel(this);
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    // The icon and its size come from the current style, so they match the platform's standard
    // message boxes.
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(size, size));
    icon->setAlignment(Qt::AlignTop);
    TextLab = new QLabel(this);
    TextLab->setWordWrap(true);
    TextLab->setMinimumWidth(260);
    // Plain text, so characters that look like markup in the question are shown exactly as given.
    TextLab->setTextFormat(Qt::PlainText);
    Button1 = new QPushButton(this);
    Button2 = new QPushButton(this);
    // Enter presses the first button.
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, [this] { done(1); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(2); });

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(8);
    top->addWidget(TextLab, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(buttons);
}

int TBtnDlg2::Ask(const QString& text, const QString& button1, const QString& button2, const QString& caption)
{
    QString shown = text;
    // CR-LF pairs become single newlines, so the text breaks lines the same way whichever line
    // ending it came with.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    TextLab->setText(shown);
    Button1->setText(button1);
    Button2->setText(button2);
    setWindowTitle(caption);
    // The size is recomputed after the texts change, because the same dialog can be asked again
    // with longer or shorter text.
    adjustSize();
    const int result = exec();
    // Escape and the close button reject the dialog with code 0, which ends up here; any code
    // other than 1 or 2 becomes 0.
    return result == 1 || result == 2 ? result : 0;
}

} // namespace vx
