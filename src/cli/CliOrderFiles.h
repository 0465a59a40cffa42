#pragma once
#include <QString>
#include <memory>

namespace vx {
class TvxfOrder;
class TvxfOrderSelection;
}

namespace vx::cli {

// The order or selection a command works on (a ".vfs370" file is a selection), loaded whole
// (LoadWholeOrder, LoadWholeSelection) and made the current-order context, as its window does
// when activated.
struct TCliDocument {
    std::unique_ptr<TvxfOrder> Order;
    std::unique_ptr<TvxfOrderSelection> Selection;

    TCliDocument();
    ~TCliDocument();
    // False when the file could not be read; the reason has been shown.
    bool Load(const QString& fileName);
};

} // namespace vx::cli
