#pragma once
#include "core/orders/LookupRow.h"
#include <QComboBox>
#include <QList>
#include <functional>

namespace vx {

// A drop-down list of look-up rows (a key and its text) that holds the key of the choice. The
// rows are read each time the list opens, under the filter of that moment; a failure to read
// them is shown and the list stays closed. KeyChanged follows a choice of another key and the
// Delete key of a clearable list, CloseUp every closing and the Delete key.
class TLookupCombo : public QComboBox {
    Q_OBJECT
public:
    // How a choice is taken.
    enum TChoiceMode {
        // A row counts as soon as it is activated, the arrow keys of the closed list too, and
        // the rows read stay listed.
        cmKeepRows,
        // A choice counts once the list has closed (a keyboard choice lands only then), and then
        // the list holds the chosen row alone, so it is read again at the next opening. A row
        // without text shows its key.
        cmOneRow
    };

    explicit TLookupCombo(QWidget* parent = nullptr, TChoiceMode mode = cmKeepRows);

    // The rows of the moment.
    std::function<QList<TLookupRow>()> Rows;
    // The text of a key the rows leave out, so that the choice stays visible (cmKeepRows).
    std::function<QString(const QString&)> KeyText;
    // The rows are read by SetKey instead of at each opening (a fixed code list, cmKeepRows).
    bool Fixed = false;
    // The Delete key empties the choice.
    bool Clearable = false;

    QString Key() const;
    // Sets the key without KeyChanged; the text, when given, is shown for it.
    void SetKey(const QString& key, const QString& text = QString());
    // Reads the rows as opening the list does (without showing it).
    void LoadRows();

    void showPopup() override;
    void hidePopup() override;

Q_SIGNALS:
    void KeyChanged();
    void CloseUp();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Fill(const QList<TLookupRow>& rows);
    void ShowKeyAlone(const QString& text);
    void FinishPopup();

    TChoiceMode FMode;
    QString FKey;           // the key set last (a cmOneRow list answers its current row)
    bool FOpen = false;
    QString FOpenKey;
    QString FOpenText;
};

} // namespace vx
