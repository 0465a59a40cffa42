/*
 * Keeps a combo box's chosen key apart from its listed rows, so the list can be read again under a
 * changing filter without losing the choice. In cmKeepRows the key lives in FKey and changes on
 * activation. In cmOneRow, Key answers the current row's data, and a choice is settled only in
 * FinishPopup, which is queued from hidePopup and then shrinks the list to that row. showPopup
 * records the key and text at opening, so FinishPopup can restore them and emit KeyChanged only on
 * a real change. Fill and ShowKeyAlone rebuild the items under a QSignalBlocker, so rebuilding
 * emits no index or activation signals.
 */
#include "desktop/common/LookupCombo.h"
#include "core/foundation/Error.h"
#include "desktop/common/DialogInteraction.h"
#include <QKeyEvent>

namespace vx {

TLookupCombo::TLookupCombo(QWidget* parent, TChoiceMode mode) : QComboBox(parent), FMode(mode)
{
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Only cmKeepRows takes a choice on activation; cmOneRow waits for FinishPopup.
    if (FMode == cmKeepRows)
        connect(this, &QComboBox::activated, this, [this](int index) {
            const QString key = itemData(index).toString();
            // Activating the row that is already chosen emits nothing.
            if (key != FKey) {
                FKey = key;
                Q_EMIT KeyChanged();
            }
        });
}

QString TLookupCombo::Key() const
{
    if (FMode == cmKeepRows)
        return FKey;
    // In cmOneRow, FKey only seeds ShowKeyAlone; the key is the current row's data, and it is
    // empty when no row is current.
    return currentIndex() >= 0 ? currentData().toString() : QString();
}

void TLookupCombo::Fill(const QList<TLookupRow>& rows)
{
    // Read before clear(), since clearing drops the current row and with it a cmOneRow key.
    const QString key = Key();
    const QSignalBlocker block(this);
    clear();
    bool found = false;
    for (const TLookupRow& row : rows) {
        addItem(FMode == cmOneRow && row.Text.isEmpty() ? row.Key : row.Text, row.Key);
        found = found || row.Key == key;
    }
    // The current choice stays visible even when the filter leaves it out.
    if (FMode == cmKeepRows && !found && !key.isEmpty() && KeyText)
        insertItem(0, KeyText(key), key);
    // findData gives -1 when no item holds the key, and the box then shows no current row.
    setCurrentIndex(findData(key));
}

void TLookupCombo::ShowKeyAlone(const QString& text)
{
    if (FMode == cmKeepRows) {
        // cmKeepRows shows its key through Fill with no rows, so only the KeyText item can appear
        // and the text argument is unused.
        Fill({});
        return;
    }
    const QSignalBlocker block(this);
    clear();
    if (!FKey.isEmpty()) {
        addItem(text.isEmpty() ? FKey : text, FKey);
        setCurrentIndex(0);
    } else {
        setCurrentIndex(-1);
    }
}

void TLookupCombo::SetKey(const QString& key, const QString& text)
{
    FKey = key;
    // A fixed list is read here on every SetKey, because showPopup does not read it.
    if (FMode == cmKeepRows && Fixed && Rows)
        Fill(Rows());
    else
        ShowKeyAlone(text);
}

void TLookupCombo::LoadRows()
{
    if (Rows)
        Fill(Rows());
}

void TLookupCombo::showPopup()
{
    // Taken before the rows are read, because reading may remove the current row.
    FOpenKey = Key();
    FOpenText = currentText();
    if (!Fixed) {
        try {
            LoadRows();
        } catch (const std::exception& e) {
            ShowError(ExceptionText(e));
            // FOpen stays false, so the hidePopup that may follow queues no FinishPopup.
            return;
        }
    }
    FOpen = true;
    QComboBox::showPopup();
}

void TLookupCombo::hidePopup()
{
    QComboBox::hidePopup();
    if (!FOpen)
        return;
    FOpen = false;
    // A choice by the keyboard is made only after the list has closed: look at it then.
    QMetaObject::invokeMethod(this, &TLookupCombo::FinishPopup, Qt::QueuedConnection);
}

void TLookupCombo::FinishPopup()
{
    if (FMode == cmOneRow) {
        // No row is current after closing, so the key and text from before the opening are shown
        // again.
        if (currentIndex() < 0 && !FOpenKey.isEmpty()) {
            SetKey(FOpenKey, FOpenText);
        } else if (currentIndex() >= 0) {
            // Only the chosen row stays: the list is read again when it next opens.
            SetKey(Key(), currentText());
        }
        // Compared with the key at opening, so reopening and closing on the same row emits
        // nothing.
        if (Key() != FOpenKey)
            Q_EMIT KeyChanged();
    }
    Q_EMIT CloseUp();
}

void TLookupCombo::keyPressEvent(QKeyEvent* event)
{
    if (Clearable && event->key() == Qt::Key_Delete) {
        const bool had = !Key().isEmpty();
        // cmOneRow is rebuilt even when already empty; cmKeepRows without a key is left alone.
        if (had || FMode == cmOneRow) {
            FKey.clear();
            ShowKeyAlone(QString());
        }
        if (had)
            Q_EMIT KeyChanged();
        // CloseUp follows Delete even when nothing was cleared.
        Q_EMIT CloseUp();
        return;
    }
    QComboBox::keyPressEvent(event);
}

} // namespace vx
