#pragma once
#include <QDateEdit>

namespace vx {

// The date field of the dialogs, in the program's date format with a calendar to pick from.
// Tab leaves the field as it leaves any other: day, month and year are stepped with the arrow
// keys or by typing the separators, so typing meant for the next field never changes the date.
class TDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit TDateEdit(QWidget* parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;
};

} // namespace vx
