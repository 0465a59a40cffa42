/*
 * Implements the desktop user-interaction interface with modal Qt dialogs. The message boxes go
 * through RunBox, which builds a plain-text QMessageBox with the listed buttons, parents it with
 * DialogParent and maps the clicked button back to a TButton. Warnings, errors, abort
 * confirmations and two-button questions beep first, while informational boxes stay silent. A
 * TDefaultCursor lives around each modal call, so a wait cursor pushed by BeginWait shows as the
 * arrow while the dialog is open and comes back afterwards.
 */
#include "desktop/common/DialogInteraction.h"
#include "desktop/common/BtnDlg2.h"
#include "desktop/common/DBLookup2Dlg.h"
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMainWindow>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vx {

namespace {

// While a box shows, a wait cursor gives way to the default one.
class TDefaultCursor {
public:
    // An arrow is pushed only over a non-arrow override cursor. With no override cursor, or with
    // an arrow already showing, nothing is pushed and the destructor has nothing to pop.
    TDefaultCursor()
    {
        const QCursor* current = QApplication::overrideCursor();
        if (current && current->shape() != Qt::ArrowCursor) {
            QApplication::setOverrideCursor(Qt::ArrowCursor);
            Pushed = true;
        }
    }
    ~TDefaultCursor()
    {
        if (Pushed)
            QApplication::restoreOverrideCursor();
    }
    // Copying is disabled so that two destructors cannot restore one pushed cursor twice.
    TDefaultCursor(const TDefaultCursor&) = delete;
    TDefaultCursor& operator=(const TDefaultCursor&) = delete;

private:
    bool Pushed = false;
};

// Turns each CRLF pair into a single newline before the text goes into the box; a lone CR or LF
// stays as it is.
QString Shown(const QString& text)
{
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

enum TButton { bOK, bCancel, bAbort, bYes, bNo };

QString ButtonText(TButton b)
{
    switch (b) {
    case bOK: return QStringLiteral("OK");
    case bCancel: return QStringLiteral("Отмена");
    case bAbort: return QStringLiteral("Прервать");
    case bYes: return QStringLiteral("Да");
    case bNo: return QStringLiteral("Нет");
    }
    return {};
}

// Cancel and Abort both take the reject role. RunBox's answer comes from which button object was
// clicked, not from its role, so the two stay distinguishable.
QMessageBox::ButtonRole ButtonRole(TButton b)
{
    switch (b) {
    case bOK: return QMessageBox::AcceptRole;
    case bYes: return QMessageBox::YesRole;
    case bNo: return QMessageBox::NoRole;
    case bCancel:
    case bAbort: return QMessageBox::RejectRole;
    }
    return QMessageBox::AcceptRole;
}

// Shows the box and answers the button pressed; the escape button when it was closed.
TButton RunBox(QMessageBox::Icon icon, const QString& caption, const QString& text, const QList<TButton>& buttons,
               TButton escape)
{
    // Lives for the whole function, so the arrow cursor stays until exec returns.
    TDefaultCursor cursor;
    QMessageBox box(icon, caption, Shown(text), QMessageBox::NoButton, DialogParent());
    box.setTextFormat(Qt::PlainText);
    QList<QPushButton*> pushButtons;
    for (TButton b : buttons) {
        QPushButton* pb = box.addButton(ButtonText(b), ButtonRole(b));
        pb->setObjectName(ButtonText(b));
        pushButtons.append(pb);
    }
    // A window manager cuts a caption wider than its window: a short text must not make the box
    // narrower than its caption with the title bar's buttons.
    QFont titleFont = box.font();
    titleFont.setBold(true);
    // The extra 140 pixels leave room for the title bar's buttons; for example, a bold caption 200
    // pixels wide asks for a spacer of 340 pixels.
    const int captionWidth = QFontMetrics(titleFont).horizontalAdvance(caption) + 140;
    // The spacer goes into a new bottom row spanning all columns, so it widens the box without
    // moving its widgets; a layout that is not a grid gets no spacer.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
                      1, grid->columnCount());
    // The first listed button is the default one, for example OK in Confirm and Yes in
    // AskYesNoCancel.
    box.setDefaultButton(pushButtons.first());
    // An escape answer that is not among the buttons falls back to the first button, because
    // indexOf gives -1 and qMax turns that into 0.
    box.setEscapeButton(pushButtons[qMax(0, int(buttons.indexOf(escape)))]);
    box.exec();
    // When clickedButton is none of the buttons added here, the index is -1 and the escape answer
    // is returned instead.
    const int index = int(pushButtons.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
    return index < 0 ? escape : buttons[index];
}

} // namespace

// Tries the active modal widget first, so a box raised from inside a dialog stays above it. Then
// it tries the active window, then the first visible top-level QMainWindow; null leaves the box
// without a parent.
QWidget* DialogParent()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && w->isVisible())
            return w;
    return nullptr;
}

void TDialogInteraction::ShowWarning(const QString& text)
{
    QApplication::beep();
    RunBox(QMessageBox::Warning, WarningCaption, text, {bOK}, bOK);
}

void TDialogInteraction::ShowError(const QString& text)
{
    QApplication::beep();
    RunBox(QMessageBox::Critical, ErrorCaption, text, {bOK}, bOK);
}

void TDialogInteraction::ShowInfo(const QString& text)
{
    RunBox(QMessageBox::Information, InfoCaption, text, {bOK}, bOK);
}

void TDialogInteraction::ShowMessage(const QString& text)
{
    RunBox(QMessageBox::NoIcon, QApplication::applicationName(), text, {bOK}, bOK);
}

bool TDialogInteraction::Confirm(const QString& text)
{
    // Cancel is also the escape answer, so only an explicit OK gives true.
    return RunBox(QMessageBox::Question, ConfirmCaption, text, {bOK, bCancel}, bCancel) == bOK;
}

bool TDialogInteraction::ConfirmAbort(const QString& text)
{
    QApplication::beep();
    return RunBox(QMessageBox::Question, ConfirmCaption, text, {bOK, bAbort}, bAbort) == bOK;
}

void TDialogInteraction::ShowErrorDetail(const QString& text, const QString& detail)
{
    QApplication::beep();
    // ErrorDetailText builds the single text the box shows from the message and the detail.
    RunBox(QMessageBox::Critical, ErrorCaption, ErrorDetailText(text, detail), {bOK}, bOK);
}

int TDialogInteraction::AskTwoButtons(const QString& text, const QString& button1, const QString& button2,
                                      const QString& caption)
{
    QApplication::beep();
    TDefaultCursor cursor;
    TBtnDlg2 dialog(DialogParent());
    // The dialog's Ask result is returned unchanged.
    return dialog.Ask(text, button1, button2, caption);
}

int TDialogInteraction::ChooseAlternative(const QString& prompt, const QString& title, const QList<TChoiceRow>& rows)
{
    TDefaultCursor cursor;
    return ChooseAlternativeRow(DialogParent(), prompt, title, rows);
}

bool TDialogInteraction::InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    TDefaultCursor cursor;
    bool ok = false;
    // value is both the initial text and the output. It changes only when the dialog is accepted,
    // so on cancel the caller keeps its old value.
    const QString text = QInputDialog::getText(DialogParent(), caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = text;
    return ok;
}

void TDialogInteraction::BeginWait()
{
    // Each call pushes one cursor on Qt's override stack, so each call needs one matching EndWait.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TDialogInteraction::EndWait()
{
    // Pops one cursor only when some override cursor is set, so an EndWait with nothing pushed
    // does nothing.
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

TYesNoCancel AskYesNoCancel(const QString& text)
{
    // Any answer other than Yes or No, including the bCancel returned for a closed box, maps to
    // Cancel.
    switch (RunBox(QMessageBox::Question, ConfirmCaption, text, {bYes, bNo, bCancel}, bCancel)) {
    case bYes: return TYesNoCancel::Yes;
    case bNo: return TYesNoCancel::No;
    default: return TYesNoCancel::Cancel;
    }
}

} // namespace vx
