#pragma once

class QKeyEvent;

namespace vx {

class TDbGrid;

// The keys of the data grids: Ctrl+Insert copies the cell (a lookup column's key), Shift+Insert
// writes the clipboard into it, Insert adds a record, Ctrl+C, Ctrl+V and Ctrl+B run the grid's
// record actions (the last two only when the grid may change the table), Ctrl+Delete deletes
// the current or the selected records, Ctrl+Shift+Delete every record. True when the key was
// taken.
bool GridKeyDown(TDbGrid& grid, QKeyEvent* event);

} // namespace vx
