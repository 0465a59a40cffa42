#include "desktop/common/DateEdit.h"

namespace vx {

TDateEdit::TDateEdit(QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setCalendarPopup(true);
}

bool TDateEdit::focusNextPrevChild(bool next)
{
    // QDateTimeEdit moves between its sections here; the dialog's focus chain is wanted instead.
    return QWidget::focusNextPrevChild(next);
}

} // namespace vx
