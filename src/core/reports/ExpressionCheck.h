#pragma once
#include <QString>

namespace vx {

class TfrReport;

// The first [expression] of a template that cannot be evaluated, and where it stands.
struct TfrExpressionFault {
    int Band = -1;          // index in TfrReport::Bands
    int Object = -1;        // index in the band's objects; -1: the band itself (its dataset)
    int Offset = -1;        // of the placeholder's "[" in the memo text, from 0; -1: no fault
    int Length = 0;         // of the placeholder with its brackets
    int Line = 0;           // from 1
    int Column = 0;         // from 1
    QString Expression;
    QString Message;

    bool Found() const { return Offset >= 0; }
    // "Ошибка в выражении [..] (строка 1, позиция 7):\r\nmessage"
    QString Text() const;
};

// The first placeholder of the memo text that fails to evaluate in the report's current context
// (unknown variables fail as well; the provider's names count as known even where it has no
// row for them). Band and Object are left at -1.
TfrExpressionFault CheckMemoText(TfrReport& report, const QString& memo);

// Every memo of the template, band by band in the order they are printed, each data band's
// dataset at its first row; the report has the data provider attached to its document.
TfrExpressionFault CheckReportExpressions(TfrReport& report);

} // namespace vx
