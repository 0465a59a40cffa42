/*
 * Plans, applies and undoes a supplier price-list import into the catalog table. PlanPriceImport
 * finds the column positions in the header row and loads the currency and price-group reference
 * names. It groups the catalog records by upper-cased article, then sorts each later row into a
 * change, an unchanged count, an unknown article or a broken row, writing nothing.
 * ApplyPriceImport rereads the present catalog values, writes only the differing fields of each
 * planned record in one transaction, and stores the plan's old and new values as JSON beside the
 * database. UndoPriceImport reads that file, restores only records that still hold the imported
 * values, and then deletes the file.
 */
#include "core/engine/PriceImport.h"
#include "core/db/Schema.h"
#include "core/db/TableEngine.h"
#include "core/foundation/Error.h"
#include "core/foundation/FileWriter.h"
#include "core/foundation/Formats.h"
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <optional>

namespace vx {

namespace {

// Joined to the catalog's directory by PriceUndoFile. Each successful apply overwrites it, so only
// the latest import can be undone.
const QString UndoFileName = QStringLiteral("PriceImport.undo");

// Header positions of the four columns. -1 marks a column the header lacks, which the planner's
// cell() turns into an empty string.
struct TColumns {
    int Article = -1, Price = -1, Currency = -1, Group = -1;
};

// Each header cell is trimmed and compared case-insensitively with one Russian and one English
// name. The `< 0` tests let the first matching cell win, so a repeated header is ignored. The
// else-if chain lets one cell fill at most one column.
TColumns FindColumns(const QStringList& header)
{
    TColumns c;
    for (int i = 0; i < header.size(); ++i) {
        const QString name = header[i].trimmed();
        auto is = [&name](const char* ru, const char* en) {
            return name.compare(QString::fromUtf8(ru), Qt::CaseInsensitive) == 0
                || name.compare(QLatin1String(en), Qt::CaseInsensitive) == 0;
        };
        if (c.Article < 0 && is("Артикул", "Article"))
            c.Article = i;
        else if (c.Price < 0 && is("Цена", "Price"))
            c.Price = i;
        else if (c.Currency < 0 && is("Валюта", "Currency"))
            c.Currency = i;
        else if (c.Group < 0 && is("Ценовая группа", "PriceGroup"))
            c.Group = i;
    }
    return c;
}

// A price as a list writes it: "1 234,50", "1234.5", or a spreadsheet's "12.300000000000001".
bool ParsePrice(QString text, TMoney& price)
{
    // Spreadsheets write thousands separators as non-breaking or narrow no-break spaces, as in "1
    // 234,50". Both are removed wherever they appear, not only at the ends.
    text.remove(QChar(0x00A0));
    text.remove(QChar(0x202F));
    text = text.trimmed();
    if (text.isEmpty())
        return false;
    TMoney m;
    if (!TMoney::TryParse(text, m)) {
        bool ok = false;
        QString plain = text;
        plain.replace(QLatin1Char(','), QLatin1Char('.'));
        plain.remove(QLatin1Char(' '));
        const double d = plain.toDouble(&ok);
        if (!ok || !std::isfinite(d) || std::fabs(d) > 1e12)
            return false;
        m = TMoney::FromDouble(d);
    }
    // Negative prices are refused and zero is accepted. `price` is left untouched whenever the
    // function answers false.
    if (m < TMoney())
        return false;
    price = m;
    return true;
}

// A code given by its number or by its name in a reference table.
std::optional<int> ResolveCode(const QHash<int, QString>& names, const QString& text)
{
    // The number is tried first: "3" resolves to code 3 only if the table has that key. Otherwise
    // the trimmed text is matched case-insensitively against the trimmed names. When several names
    // match, the key returned is whichever one QHash iteration reaches first.
    const QString t = text.trimmed();
    bool ok = false;
    const int n = t.toInt(&ok);
    if (ok && names.contains(n))
        return n;
    for (auto it = names.begin(); it != names.end(); ++it)
        if (it.value().trimmed().compare(t, Qt::CaseInsensitive) == 0)
            return it.key();
    return std::nullopt;
}

// Builds a code-to-name map of a reference table, skipping rows whose key field is null. A later
// row with the same key replaces an earlier one. The key field's name is passed in because the
// currency table calls it "ID" and the price-group table "GroupID".
QHash<int, QString> CodeNames(TDatabase& db, const QString& table, const char* key)
{
    QHash<int, QString> names;
    TTable t(&db, table);
    t.SetCached(true);
    t.Open();
    TField* k = t.FieldByName(QLatin1String(key));
    TField* n = t.FieldByName(QStringLiteral("Name"));
    for (t.First(); !t.Eof(); t.Next())
        if (!k->IsNull())
            names.insert(k->AsInteger(), n->AsString());
    return names;
}

// The three values an import may change, plus the record's ID used in the UPDATE's WHERE clause.
struct TCatalogRecord {
    QString Id;
    TMoney Price;
    int Currency = 0;
    int Group = 0;
};

// The values the import changes, of every catalog record by its key.
QHash<QString, TCatalogRecord> ReadCatalogValues(TDatabase& db)
{
    // Keyed by ID, so a repeated ID keeps the last row read. Callers read this just before
    // writing, so comparisons use present values rather than those the plan saw.
    QHash<QString, TCatalogRecord> values;
    TTable t(&db, TableFile::Catalog);
    t.SetCached(true);
    t.Open();
    TField* id = t.FieldByName(QStringLiteral("ID"));
    TField* price = t.FieldByName(QStringLiteral("Price"));
    TField* currency = t.FieldByName(QStringLiteral("Currency"));
    TField* group = t.FieldByName(QStringLiteral("PriceGrp"));
    values.reserve(t.RecordCount());
    for (t.First(); !t.Eof(); t.Next())
        values.insert(id->AsString(), {id->AsString(), price->AsCurrency(), currency->AsInteger(), group->AsInteger()});
    return values;
}

// Writes the fields that change with one statement. Posting through a cached table object would
// patch the rows in memory at every record; a statement lets them be read again once.
void WriteRecord(TDatabase& db, const TCatalogRecord& now, TMoney price, int currency, int group)
{
    // Each SET clause and its value are appended together, with the ID last, so the parameters
    // line up with the placeholders. For example, a new price with the same currency and group
    // gives "UPDATE Catalog SET Price = ? WHERE ID = ?" with two parameters.
    QStringList sets;
    QVariantList params;
    if (price != now.Price) {
        sets << QStringLiteral("Price = ?");
        params << price.toDouble();
    }
    if (currency != now.Currency) {
        sets << QStringLiteral("Currency = ?");
        params << currency;
    }
    if (group != now.Group) {
        sets << QStringLiteral("PriceGrp = ?");
        params << group;
    }
    // When nothing differs, no statement is executed.
    if (sets.isEmpty())
        return;
    params << now.Id;
    db.ExecSQL(QStringLiteral("UPDATE Catalog SET %1 WHERE ID = ?").arg(sets.join(QStringLiteral(", "))), params);
}

// Runs the work in a transaction of the catalog; a failure rolls it back and raises.
template <class F>
void InTransaction(TDatabase& db, F work)
{
    // Commit sits inside the try, so a failing commit also rolls back. The bare rethrow hands the
    // original exception to the caller.
    db.StartTransaction();
    try {
        work();
        db.Commit();
    } catch (...) {
        db.Rollback();
        throw;
    }
}

QJsonObject ChangeToJson(const TPriceChange& c)
{
    // Prices are stored as decimal strings of the raw integer, not JSON numbers. UndoPriceImport
    // reads them back with toLongLong and FromRaw, so values beyond what a JSON double holds
    // exactly survive intact.
    return QJsonObject{{"id", c.Id},
                       {"article", c.Article},
                       {"oldPrice", QString::number(c.OldPrice.raw())},
                       {"oldCurrency", c.OldCurrency},
                       {"oldGroup", c.OldGroup},
                       {"newPrice", QString::number(c.NewPrice.raw())},
                       {"newCurrency", c.NewCurrency},
                       {"newGroup", c.NewGroup}};
}

} // namespace

QString PriceUndoFile(const TDatabase& catalog)
{
    return QDir(catalog.Directory()).filePath(UndoFileName);
}

TPriceImportPlan PlanPriceImport(TDatabase& catalog, const QList<TSheetRow>& rows)
{
    // An empty list raises. A header-only list yields an empty plan.
    if (rows.isEmpty())
        throw EValtrixError(QStringLiteral("Прайс-лист пуст!"));
    // Row 0 is the header. Reported line numbers come from each row's Line, not its index.
    const TColumns cols = FindColumns(rows.first().Cells);
    if (cols.Article < 0 || cols.Price < 0)
        throw EValtrixError(QStringLiteral("В первой строке прайс-листа нет столбцов \"Артикул\" (Article) и \"Цена\" (Price)!"));

    const QHash<int, QString> currencies = CodeNames(catalog, TableFile::Currency, "ID");
    const QHash<int, QString> groups = CodeNames(catalog, TableFile::PriceGrp, "GroupID");

    // The catalog's records by article (several records may share one).
    QHash<QString, QList<TCatalogRecord>> byArticle;
    {
        TTable t(&catalog, TableFile::Catalog);
        t.SetCached(true);
        t.Open();
        TField* id = t.FieldByName(QStringLiteral("ID"));
        TField* article = t.FieldByName(QStringLiteral("Article"));
        TField* price = t.FieldByName(QStringLiteral("Price"));
        TField* currency = t.FieldByName(QStringLiteral("Currency"));
        TField* group = t.FieldByName(QStringLiteral("PriceGrp"));
        byArticle.reserve(t.RecordCount());
        // Keys are trimmed and upper-cased, so " ab-12 " and "AB-12" are the same article. List
        // articles get the same treatment through trimming and the key built from them.
        for (t.First(); !t.Eof(); t.Next())
            byArticle[article->AsString().trimmed().toUpper()].append(
                {id->AsString(), price->AsCurrency(), currency->AsInteger(), group->AsInteger()});
    }

    TPriceImportPlan plan;
    QHash<QString, int> seen;          // article -> line of its first row
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const TSheetRow& row = rows[r];
        // Gives an empty string for an absent column (-1) or a row shorter than the header.
        auto cell = [&row](int c) { return c >= 0 && c < row.Cells.size() ? row.Cells[c] : QString(); };
        const QString article = cell(cols.Article).trimmed();
        auto broken = [&](const QString& reason) { plan.Broken.append({row.Line, article, reason}); };
        // Checks run in this order: article, price, currency, group, duplicate. A row failing an
        // earlier check never claims its article in `seen`, so a later valid row with the same
        // article is still accepted.
        if (article.isEmpty()) {
            broken(QStringLiteral("нет артикула"));
            continue;
        }
        TMoney price;
        if (!ParsePrice(cell(cols.Price), price)) {
            broken(QStringLiteral("цена \"%1\" не читается").arg(cell(cols.Price).trimmed()));
            continue;
        }
        std::optional<int> currency, group;
        // An empty or absent currency cell leaves `currency` unset, and value_or below then keeps
        // each record's own currency. The same holds for the group.
        if (cols.Currency >= 0 && !cell(cols.Currency).trimmed().isEmpty()) {
            currency = ResolveCode(currencies, cell(cols.Currency));
            if (!currency) {
                broken(QStringLiteral("неизвестная валюта \"%1\"").arg(cell(cols.Currency).trimmed()));
                continue;
            }
        }
        if (cols.Group >= 0 && !cell(cols.Group).trimmed().isEmpty()) {
            group = ResolveCode(groups, cell(cols.Group));
            if (!group) {
                broken(QStringLiteral("неизвестная ценовая группа \"%1\"").arg(cell(cols.Group).trimmed()));
                continue;
            }
        }
        const QString key = article.toUpper();
        // The second valid row naming an article is reported with the first row's line, and the
        // first row's values stand.
        if (const auto first = seen.constFind(key); first != seen.constEnd()) {
            broken(QStringLiteral("артикул уже был в строке %1").arg(first.value()));
            continue;
        }
        // Registered before the catalog lookup, so a repeated unknown article is reported as a
        // duplicate, not as unknown.
        seen.insert(key, row.Line);
        const auto records = byArticle.constFind(key);
        if (records == byArticle.constEnd()) {
            plan.Unknown.append({row.Line, article, QStringLiteral("нет в справочнике")});
            continue;
        }
        // One list row fans out to every catalog record sharing the article, and each record is
        // compared on its own. Unchanged therefore counts records, not rows.
        for (const TCatalogRecord& rec : records.value()) {
            TPriceChange c{row.Line, article, rec.Id, rec.Price, price, rec.Currency, currency.value_or(rec.Currency),
                           rec.Group, group.value_or(rec.Group)};
            if (c.OldPrice == c.NewPrice && c.OldCurrency == c.NewCurrency && c.OldGroup == c.NewGroup)
                ++plan.Unchanged;
            else
                plan.Changes.append(c);
        }
    }
    return plan;
}

QString TPriceImportPlan::Summary() const
{
    return QStringLiteral("Изменений цен: %1, без изменений: %2, неизвестных артикулов: %3, ошибочных строк: %4")
        .arg(Changes.size())
        .arg(Unchanged)
        .arg(Unknown.size())
        .arg(Broken.size());
}

QStringList TPriceImportPlan::ReportLines() const
{
    QStringList lines;
    for (const TPriceChange& c : Changes) {
        // Prices pass through double and show two decimals. Currency and group appear as codes,
        // and only when they change.
        QString line = QStringLiteral("Строка %1: %2 [%3]: %4 -> %5")
                           .arg(c.Line)
                           .arg(c.Article, c.Id, FormatNumber(c.OldPrice.toDouble(), 2), FormatNumber(c.NewPrice.toDouble(), 2));
        if (c.OldCurrency != c.NewCurrency)
            line += QStringLiteral(", валюта %1 -> %2").arg(c.OldCurrency).arg(c.NewCurrency);
        if (c.OldGroup != c.NewGroup)
            line += QStringLiteral(", ценовая группа %1 -> %2").arg(c.OldGroup).arg(c.NewGroup);
        lines << line;
    }
    for (const TPriceRowIssue& i : Unknown)
        lines << QStringLiteral("Строка %1: неизвестный артикул %2").arg(i.Line).arg(i.Article);
    for (const TPriceRowIssue& i : Broken)
        lines << QStringLiteral("Строка %1: ошибка: %2").arg(i.Line).arg(i.Reason);
    // The order is changes, unknown articles, broken rows, then the summary as the last line.
    lines << Summary();
    return lines;
}

int ApplyPriceImport(TDatabase& catalog, const TPriceImportPlan& plan)
{
    // An empty plan starts no transaction and leaves any earlier undo file in place.
    if (plan.Changes.isEmpty())
        return 0;
    // The undo takes the plan's old values, as they were at planning time, not the values reread
    // below.
    QJsonArray undo;
    for (const TPriceChange& c : plan.Changes)
        undo.append(ChangeToJson(c));
    // Read outside the transaction. A record deleted since planning is skipped and not counted.
    const QHash<QString, TCatalogRecord> now = ReadCatalogValues(catalog);
    int changed = 0;
    InTransaction(catalog, [&] {
        for (const TPriceChange& c : plan.Changes) {
            const auto rec = now.constFind(c.Id);
            if (rec == now.constEnd())
                continue;
            WriteRecord(catalog, rec.value(), c.NewPrice, c.NewCurrency, c.NewGroup);
            // Counts every record still present, including one whose values already match the plan
            // and so get no UPDATE.
            ++changed;
        }
        // Kept before the commit: a commit that fails leaves an undo that restores what is there.
        WriteFileDurably(PriceUndoFile(catalog), QJsonDocument(QJsonObject{{"changes", undo}}).toJson());
    });
    return changed;
}

TPriceUndoResult UndoPriceImport(TDatabase& catalog)
{
    TPriceUndoResult result;
    QFile file(PriceUndoFile(catalog));
    // With no file, HadImport stays false and nothing is read or changed.
    if (!file.exists())
        return result;
    if (!file.open(QIODevice::ReadOnly))
        throw EValtrixError(QStringLiteral("Ошибка чтения файла %1!\r\n(%2)").arg(file.fileName(), file.errorString()));
    // A document that does not parse, or lacks "changes", gives an empty array. Nothing is then
    // restored, yet HadImport is set and the file is removed.
    const QJsonArray changes = QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("changes")).toArray();
    file.close();
    result.HadImport = true;
    const QHash<QString, TCatalogRecord> now = ReadCatalogValues(catalog);
    InTransaction(catalog, [&] {
        for (const QJsonValue& v : changes) {
            const QJsonObject o = v.toObject();
            const QString id = o.value(QLatin1String("id")).toString();
            const auto rec = now.constFind(id);
            const TMoney newPrice = TMoney::FromRaw(o.value(QLatin1String("newPrice")).toString().toLongLong());
            // A record gone or changed again since the import keeps its present values.
            if (rec == now.constEnd() || rec->Price != newPrice
                || rec->Currency != o.value(QLatin1String("newCurrency")).toInt()
                || rec->Group != o.value(QLatin1String("newGroup")).toInt()) {
                result.Skipped << id;
                continue;
            }
            // WriteRecord compares the old values with the present ones, so only fields the import
            // actually changed are written back.
            WriteRecord(catalog, rec.value(),
                        TMoney::FromRaw(o.value(QLatin1String("oldPrice")).toString().toLongLong()),
                        o.value(QLatin1String("oldCurrency")).toInt(), o.value(QLatin1String("oldGroup")).toInt());
            ++result.Restored;
        }
    });
    // Reached only after the commit. A failed transaction throws first, which leaves the file so
    // the undo can be run again.
    if (!QFile::remove(file.fileName()))
        throw EValtrixError(QStringLiteral("Ошибка удаления файла %1!").arg(file.fileName()));
    return result;
}

} // namespace vx
