#pragma once
#include "core/foundation/Money.h"
#include "core/foundation/SheetReader.h"
#include <QList>
#include <QString>
#include <QStringList>

namespace vx {

class TDatabase;

// A supplier's price list applied to the catalog: the rows are matched to catalog articles
// (Catalog.DB "Article") by the header row's columns, the changes shown before they are made,
// made in one transaction, and the last import can be undone.

// A catalog record whose price, currency or price group the list changes.
struct TPriceChange {
    int Line = 0;
    QString Article;
    QString Id;                // the catalog record's key
    TMoney OldPrice, NewPrice;
    int OldCurrency = 0, NewCurrency = 0;
    int OldGroup = 0, NewGroup = 0;
};

// A row of the list that is not applied: an article the catalog lacks, or a row that cannot
// be read, with the reason.
struct TPriceRowIssue {
    int Line = 0;
    QString Article;
    QString Reason;
};

struct TPriceImportPlan {
    QList<TPriceChange> Changes;
    int Unchanged = 0;         // catalog records the list names with the values they have
    QList<TPriceRowIssue> Unknown;
    QList<TPriceRowIssue> Broken;
    // The preview: the changes with old and new values, the unknown articles and the rows
    // that cannot be read with their line numbers, and the counts.
    QStringList ReportLines() const;
    QString Summary() const;
};

// Reads the list against the catalog; changes nothing. The header row names the columns,
// case-insensitively: "Артикул" or "Article", "Цена" or "Price", optionally "Валюта" or
// "Currency" (a currency's ID or Name) and "Ценовая группа" or "PriceGroup" (a group's
// GroupID or Name). Prices take a decimal comma or point. Raises when the header lacks the
// article or the price column.
TPriceImportPlan PlanPriceImport(TDatabase& catalog, const QList<TSheetRow>& rows);

// Makes the plan's changes in one transaction and keeps what they replaced for
// UndoPriceImport (replacing an earlier import's). Answers the records changed. Raises and
// changes nothing on failure.
int ApplyPriceImport(TDatabase& catalog, const TPriceImportPlan& plan);

struct TPriceUndoResult {
    bool HadImport = false;
    int Restored = 0;
    // Records changed again since the import; they keep their present values.
    QStringList Skipped;
};

// Puts back the values the last import replaced, in one transaction, and forgets that import.
TPriceUndoResult UndoPriceImport(TDatabase& catalog);

// Where the last import's replaced values are kept: beside the catalog database.
QString PriceUndoFile(const TDatabase& catalog);

} // namespace vx
