#pragma once
#include <QString>

namespace vx {

// The fonts the engine writes with: DejaVu Sans (Cyrillic included) from the system's fonts,
// registered with Qt when it does not know the family yet.
QString ReportFontFamily();

} // namespace vx
