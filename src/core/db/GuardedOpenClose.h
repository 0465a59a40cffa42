#pragma once

namespace vx {

class TDataSet;

// Guarded open and close: show the error and answer false.

bool OpenDataSet(TDataSet* dataSet);
bool CloseDataSet(TDataSet* dataSet);

} // namespace vx
