#pragma once

namespace vx {

class TDataSet;
class TfrReport;

// The printable catalog list: a title and one row per record of the catalog table with the
// articles, price, currency, price group, name and unit. Loads the built-in template into the
// report and binds it to the table (walked from the first record when the report is built).
void LoadCatalogList(TfrReport& report, TDataSet& catalog);

} // namespace vx
