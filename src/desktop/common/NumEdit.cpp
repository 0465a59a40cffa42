/*
 * Sends every typed key and every pasted or dropped text through the same TNumEditRules, so the
 * line edit holds only text those rules build. Printable characters, Backspace and Delete become a
 * TNumEditChange that carries the new text and cursor, and Apply writes both; other keys go to
 * QLineEdit. The validator replays any inserted text one character at a time through a fresh copy
 * of the rules. Values set from code, and the text on losing focus, pass through Normalized.
 */
#include "desktop/common/NumEdit.h"
#include "core/foundation/Formats.h"
#include <QKeyEvent>
#include <QValidator>

namespace vx {

namespace {

// Text put in by paste or drop must be text the keyboard could have typed.
class TNumValidator : public QValidator {
public:
    TNumValidator(const TNumEditRules& rules, QObject* parent) : QValidator(parent), Rules(rules) {}

    State validate(QString& input, int& pos) const override
    {
        Q_UNUSED(pos);
        // Built from the current settings of the referenced rules, so SetStyle, SetDigits or
        // SetDecimals on the edit reach later validations.
        TNumEditRules probe(Rules.Style(), Rules.Digits(), Rules.Decimals(), Rules.Separator());
        QString text;
        for (QChar c : input) {
            // Each character is typed at the end of the text built so far, with no selection.
            TNumEditChange change = probe.TypeChar(text, text.size(), 0, text.size(), c);
            if (!change.Accepted)
                return Invalid;
            text = change.Text;
        }
        // If the rules changed anything during the replay, the rebuilt text differs and the whole
        // input is rejected; Intermediate is never returned.
        return text == input ? Acceptable : Invalid;
    }

private:
    const TNumEditRules& Rules;
};

} // namespace

// The decimal separator is read from FormatSettings once, at construction.
TNumEdit::TNumEdit(QWidget* parent, TNumStyle style, int digits, int decimals)
    : QLineEdit(parent), Rules(style, digits, decimals, FormatSettings().DecimalSeparator)
{
    setValidator(new TNumValidator(Rules, this));
    setDragEnabled(false);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The empty edit starts from the rules' normal form of an empty text.
    setText(Rules.Normalized(QString()));
}

void TNumEdit::SetStyle(TNumStyle style)
{
    if (style == Rules.Style())
        return;
    Rules.SetStyle(style);
    clear();
}

void TNumEdit::SetAsInteger(int value)
{
    SetValueText(Rules.TextOfInteger(value));
}

void TNumEdit::SetAsFloat(double value)
{
    SetValueText(Rules.TextOfFloat(value));
}

void TNumEdit::SetAsCurrency(TMoney value)
{
    SetValueText(Rules.TextOfCurrency(value));
}

void TNumEdit::SetValueText(const QString& value)
{
    const QString normal = Rules.Normalized(value);
    // setText is skipped when nothing changes, which leaves the cursor where it is.
    if (normal != text())
        setText(normal);
}

void TNumEdit::Normalize()
{
    SetValueText(text());
}

void TNumEdit::Apply(const TNumEditChange& change)
{
    // A rejected change leaves text and cursor alone; keyPressEvent still accepts the key, so it
    // is swallowed.
    if (!change.Accepted)
        return;
    if (change.Text != text())
        setText(change.Text);
    setCursorPosition(change.Cursor);
}

void TNumEdit::keyPressEvent(QKeyEvent* event)
{
    if (isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // With no selection the range is empty at the cursor: a cursor at 3 gives start 3, length 0.
    const int selStart = hasSelectedText() ? selectionStart() : cursorPosition();
    const int selLength = hasSelectedText() ? int(selectedText().size()) : 0;
    // Shift and keypad are masked out, so Shift+Backspace and keypad digits still reach the rules,
    // while Ctrl or Alt combinations fall through to QLineEdit.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if ((event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) && mods == Qt::NoModifier) {
        Apply(Rules.DeleteKey(text(), selStart, selLength, cursorPosition(), event->key() == Qt::Key_Backspace));
        event->accept();
        return;
    }
    const QString typed = event->text();
    // Arrows, Home, Tab and other non-printing keys keep QLineEdit's handling.
    if (mods == Qt::NoModifier && typed.size() == 1 && typed[0].isPrint()) {
        QChar c = typed[0];
        // The keypad's decimal key gives a point on some layouts.
        if ((event->modifiers() & Qt::KeypadModifier) && (c == QLatin1Char('.') || c == QLatin1Char(',')))
            c = Rules.Separator();
        Apply(Rules.TypeChar(text(), selStart, selLength, cursorPosition(), c));
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TNumEdit::focusOutEvent(QFocusEvent* event)
{
    // Normalised before the base class handles the focus loss.
    Normalize();
    QLineEdit::focusOutEvent(event);
}

} // namespace vx
