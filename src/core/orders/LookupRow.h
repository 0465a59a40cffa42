#pragma once
#include <QString>

namespace vx {

// One entry of a look-up list: the key and the text shown for it.
struct TLookupRow {
    QString Key;
    QString Text;
    bool operator==(const TLookupRow&) const = default;
};

} // namespace vx
