#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace vx {

// A row of a spreadsheet or CSV file: its line (CSV: the line the record starts on; .xlsx: the
// row number) and its cells from the first column on.
struct TSheetRow {
    int Line = 0;
    QStringList Cells;
};

// CSV text in UTF-8 (with or without a byte-order mark) or, when it is not valid UTF-8,
// Windows-1251; separated by ";" or "," (whichever the first line holds more of; ";" on a
// tie), fields in double quotes may hold separators, line breaks and doubled quotes.
QList<TSheetRow> ReadCsv(const QByteArray& bytes);

// The first sheet of an .xlsx workbook: shared, inline and formula strings, numbers as
// written, Booleans as 0 and 1. Empty rows are left out. Raises EValtrixError for anything
// that is not a readable workbook.
QList<TSheetRow> ReadXlsx(const QByteArray& bytes);

// The rows of a file: .xlsx by its name, any other as CSV. Raises when it cannot be read.
QList<TSheetRow> ReadSheetFile(const QString& fileName);

} // namespace vx
