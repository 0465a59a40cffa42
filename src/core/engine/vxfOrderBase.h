#pragma once
#include <QString>

namespace vx {

// What the fittings engine reads of a position's order: the profile colours that colour
// conditions test. The order itself (TvxfOrder) belongs to the model, a layer above, and
// derives from this.
class TvxfOrderBase {
public:
    QString InnerProfColor;
    QString OuterProfColor;

protected:
    TvxfOrderBase() = default;
    ~TvxfOrderBase() = default;
};

} // namespace vx
