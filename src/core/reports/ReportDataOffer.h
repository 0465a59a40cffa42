#pragma once
#include <QList>
#include <QString>

namespace vx {

// What a template can read from the report data provider and the engine, with a short Russian
// description of each name: the designer's tree and the expression check use it.
struct TfrOfferedName {
    QString Name;
    QString Description;
};

struct TfrOfferedGroup {
    QString Caption;
    QList<TfrOfferedName> Names;
};

struct TfrDataOffer {
    QList<TfrOfferedName> Datasets;
    QList<TfrOfferedGroup> VariableGroups;
    // A function's name carries its parameters as written ("_MONEYBYWORD_RUS(сумма)").
    QList<TfrOfferedName> Functions;
};

const TfrDataOffer& ReportDataOffer();
// A variable named in the offer, upper or lower case alike.
bool IsOfferedVariable(const QString& name);
// The text a name is inserted into a memo as: "[_ORDER_NO]", "[SUM()]".
QString OfferedPlaceholder(const QString& name);

} // namespace vx
