/*
 * Answers look-ups on the data module's catalog tables: articles, currencies and rates, price
 * groups, systems, colours, complects, the four parameter lists and the property filter. Most
 * look-ups position a shared table of DM() with Locate and read fields of the found row, so a call
 * moves that table's cursor. The most frequent look-ups keep their answers, misses included, in
 * static memos. A memo is read or filled only while Usable reports it fits the table. Pricing
 * scales an article's raw price by its currency's rate over the current rate, in 128-bit integers
 * when the numbers fit, then applies the price group reduction with one half-even rounding. Errors
 * are raised as EValtrixError, and silent variants return defaults.
 */
#include "core/engine/CatalogService.h"
#include "core/db/DM.h"
#include "core/engine/CatalogRows.h"
#include "core/engine/TableMemo.h"
#include "core/foundation/Error.h"
#include <cmath>
#include <cstdint>

namespace vx {

namespace {

// Sets a filter on a shared table for one scope and puts the previous filter state back on
// every exit, errors included.
class TScopedTableFilter {
public:
    // The previous filter text and flag are copied before anything changes, so the destructor can
    // restore exactly what was there.
    TScopedTableFilter(TTable& table, const QString& filter)
        : Table(table), OldFilter(table.Filter()), OldFiltered(table.Filtered())
    {
        Table.SetFilter(filter);
        Table.SetFiltered(true);
    }
    // When the table was unfiltered before, filtering is switched off first and only then is the
    // old text put back.
    ~TScopedTableFilter()
    {
        try {
            if (OldFiltered) {
                Table.SetFilter(OldFilter);
            } else {
                Table.SetFiltered(false);
                Table.SetFilter(OldFilter);
            }
        } catch (...) {
            // A destructor must not throw; the table keeps whatever state it reached.
        }
    }
    TScopedTableFilter(const TScopedTableFilter&) = delete;
    TScopedTableFilter& operator=(const TScopedTableFilter&) = delete;

private:
    TTable& Table;
    QString OldFilter;
    bool OldFiltered;
};

// Builds the message for an article missing from the catalog, naming the code and the field that
// was being looked for.
QString NoArticleData(const QString& code, const QString& what)
{
    return QStringLiteral("В каталоге отсутствуют данные для [%1]!\r\n(Поиск [%2] через [Код])").arg(code, what);
}

QString ProdArticleNotFound(const QString& code)
{
    return NoArticleData(code, QStringLiteral("Артикул производителя"));
}

// Resolves a column of T_Catalog by name on every call, unlike the TFieldRef overload below.
TField* CatalogField(const char* name)
{
    return DM().T_Catalog.FieldByName(QLatin1String(name));
}

// The fields every priced item reads, found once per layout of the table.
TField* CatalogField(TFieldRef& field)
{
    return field.Of(DM().T_Catalog);
}
TFieldRef PriceField("Price"), CurrencyCodeField("Currency"), PriceGrpField("PriceGrp"), VirtualField("Virtual");

// value / divisor rounded to the nearest integer, ties to even; divisor > 0.
int64_t DivRoundHalfEven(__int128 value, __int128 divisor)
{
    // Example of the flooring step: -5 / 2 truncates to q = -2, r = -1. The negative remainder
    // moves this to q = -3, r = 1, so r always lies in [0, divisor).
    __int128 q = value / divisor;
    __int128 r = value % divisor;
    if (r < 0) {          // floor division
        q -= 1;
        r += divisor;
    }
    // Compares twice the remainder with the divisor to decide the rounding. For 7 / 2, q = 3 and
    // twice = 2 equals the divisor, and q is odd, so the result is 4. For 5 / 2, q = 2 is even, so
    // it stays 2. For -5 / 2, q = -3 is odd, so the result is -2.
    __int128 twice = r * 2;
    if (twice > divisor || (twice == divisor && (q & 1) != 0))
        q += 1;
    // The quotient can exceed 64 bits when a large value is divided by a small divisor, so it is
    // checked before narrowing.
    if (q > INT64_MAX || q < INT64_MIN)
        throw EValtrixError(QStringLiteral("Переполнение денежной величины!"));
    return int64_t(q);
}

// Counts the significant bits by shifting until nothing is left. For example, 5 (binary 101) gives
// 3, and 0 gives 0.
int BitLength(unsigned __int128 v)
{
    int n = 0;
    while (v) {
        v >>= 1;
        ++n;
    }
    return n;
}

// raw × rate / divisorRaw × 10000, rounded once to four decimals, ties to even. The single
// rate is an exact binary fraction, so the quotient is computed exactly when it fits.
int64_t ScaleRaw(int64_t raw, float rate, int64_t divisorRaw)
{
    // A negative divisor is turned positive by flipping both signs. This keeps the quotient
    // unchanged and meets DivRoundHalfEven's need for a positive divisor.
    if (divisorRaw < 0) {
        divisorRaw = -divisorRaw;
        raw = -raw;
    }
    // A zero raw amount or a zero rate gives zero directly, before frexp splits the rate.
    if (raw == 0 || rate == 0)
        return 0;
    int exp = 0;
    // frexp returns a mantissa in [0.5, 1), and scaling it by 2^24 gives an integer m in [2^23,
    // 2^24). A float's 24-bit significand holds m exactly. For example, rate 0.5 gives mant 0.5
    // and exp 0, so m = 2^23 and e = -24.
    float mant = std::frexp(rate, &exp);
    const int64_t m = int64_t(std::ldexp(mant, 24));   // rate = m × 2^(exp - 24), exactly
    const int e = exp - 24;
    // The bound holds because raw is below 2^63, m is below 2^24 and the four-decimal scale of
    // 10000 is below 2^14.
    __int128 num = __int128(raw) * m * TMoney::Scale;   // < 2^101
    __int128 den = divisorRaw;
    if (e >= 0) {
        // The shift is kept to at most 125 bits so that twice the remainder in DivRoundHalfEven
        // still fits a signed 128-bit value. A negative exponent shifts the divisor instead of the
        // numerator.
        if (BitLength(num < 0 ? -num : num) + e <= 125) {
            num <<= e;
            return DivRoundHalfEven(num, den);
        }
    } else if (BitLength(den) - e <= 125) {
        den <<= -e;
        return DivRoundHalfEven(num, den);
    }
    // When the exact form would not fit, the result is computed in long double and rounded once
    // instead.
    return RoundHalfEven(static_cast<long double>(raw) * rate * TMoney::Scale / divisorRaw);
}

// CurrencyName answers empty for a currency missing from T_Currency, so the message then shows the
// currency's number.
QString CurrencyTitle(int currency)
{
    QString name = CurrencyName(currency).trimmed();
    return name.isEmpty() ? QString::number(currency) : name;
}

// What pricing reads of an article, once per reading of the catalog: an item's article is
// priced and checked for being virtual, in every position that holds it.
struct TArticleFacts {
    // When Found is false, every other field keeps its zero default, so a missing article reads as
    // not virtual with a zero price.
    bool Found = false;
    bool Virtual = false;
    qint64 PriceRaw = 0;
    int32_t Currency = 0, Group = 0;
};

TArticleFacts ArticleFacts(const QString& code)
{
    // Kept across calls. Each code's answer is stored whether or not the article was found, so
    // repeated misses do not search again.
    static TKeyedMemo<QString, TArticleFacts> memo;
    TArticleFacts facts;
    // An empty code is answered as not found without touching the table or the memo.
    if (code.isEmpty())
        return facts;
    TTable& t = DM().T_Catalog;
    // When the memo does not fit the table's current state, it is neither read nor filled, and the
    // row is located directly.
    const bool usable = memo.Usable(t);
    if (usable)
        if (const TArticleFacts* kept = memo.Find(code))
            return *kept;
    // Reads all four fields from the row Locate found, through the cached field references.
    if (t.Locate(QStringLiteral("ID"), code)) {
        facts.Found = true;
        facts.PriceRaw = CatalogField(PriceField)->AsCurrency().raw();
        facts.Currency = CatalogField(CurrencyCodeField)->AsInteger();
        facts.Group = CatalogField(PriceGrpField)->AsInteger();
        facts.Virtual = CatalogField(VirtualField)->AsInteger() == 1;
    }
    if (usable)
        memo.Insert(code, facts);
    return facts;
}

} // namespace

// Reads every table in DM().CatalogTables() in one ReadTogether call.
void ReadCatalogTables()
{
    TTable::ReadTogether(DM().CatalogTables());
}

// =============================================================================================
// Articles

bool FindArticle(const QString& code)
{
    // An empty code is refused before Locate, so the catalog cursor stays where it was.
    if (code.isEmpty())
        return false;
    return DM().T_Catalog.Locate(QStringLiteral("ID"), code);
}

QString ArticleProd(const QString& code, int mode, bool silent)
{
    if (!FindArticle(code)) {
        if (!silent)
            throw EValtrixError(ProdArticleNotFound(code));
        return QString();
    }
    // Mode 0 chooses the article by the row's UseArticle flag (2 selects ProdArticle2), mode 1 and
    // mode 2 force one column each, and any other mode gives an empty string.
    switch (mode) {
    case 0:
        if (CatalogField("UseArticle")->AsInteger() == 2)
            return CatalogField("ProdArticle2")->AsString();
        return CatalogField("ProdArticle")->AsString();
    case 1:
        return CatalogField("ProdArticle")->AsString();
    case 2:
        return CatalogField("ProdArticle2")->AsString();
    default:
        return QString();
    }
}

TArticleInfo ArticleInfo(const QString& code, bool silent)
{
    TArticleInfo info;
    // A silent miss returns the default TArticleInfo, whose four strings are all empty.
    if (!FindArticle(code)) {
        if (!silent)
            throw EValtrixError(ProdArticleNotFound(code));
        return info;
    }
    info.ProdArticle = CatalogField("ProdArticle")->AsString();
    info.ProdArticle2 = CatalogField("ProdArticle2")->AsString();
    info.Name = CatalogField("Name")->AsString();
    info.Unit = CatalogField("Unit")->AsString();
    return info;
}

QString ArticleUnit(const QString& code)
{
    // Has no silent form and raises whenever the article is missing.
    if (!FindArticle(code))
        throw EValtrixError(NoArticleData(code, QStringLiteral("Ед.изм")));
    return CatalogField("Unit")->AsString();
}

QString ArticleName(const QString& code, bool silent)
{
    if (!FindArticle(code)) {
        if (!silent)
            throw EValtrixError(NoArticleData(code, QStringLiteral("Наименование")));
        return QString();
    }
    return CatalogField("Name")->AsString();
}

TMoney ArticlePrice(const QString& code, bool silent)
{
    // The rates come from the settings' CurrentRates list, and the current currency's presence and
    // rate are read before the article is looked up.
    TvxfSetup& setup = Setup();
    const QList<TRateEntry>& rates = setup.CurrentRates;
    const bool currentKnown = RateIndex(&rates, setup.CurrentCurrency) >= 0;
    const float currentRate = RateOf(&rates, setup.CurrentCurrency);

    const TArticleFacts facts = ArticleFacts(code);
    if (!facts.Found) {
        if (!silent)
            throw EValtrixError(NoArticleData(code, QStringLiteral("Наименование")));
        return TMoney();
    }
    const TMoney price = TMoney::FromRaw(facts.PriceRaw);
    const int currency = facts.Currency;
    const int group = facts.Group;

    // A current rate below zero would turn every price negative; 0 is refused by ConvertPrice.
    if (currentKnown && !(currentRate >= 0))
        throw EValtrixError(RateProblem(setup.CurrentCurrency, currentRate));
    // The check above refuses a negative or NaN current rate. An unknown current currency reaches
    // this line with RateOf's -1, and is refused below only when the price is non-zero.
    const TMoney current = TMoney::FromDouble(currentRate);
    // A rate missing from the order's list would give a negative price (the list answers -1):
    // such a price is refused. A zero price needs no rate.
    if (!current.isZero() && !price.isZero()) {
        // Reached only when both the current rate and the price are non-zero.
        if (!currentKnown)
            throw EValtrixError(QStringLiteral("Не задан курс текущей валюты [%1]!").arg(CurrencyTitle(setup.CurrentCurrency)));
        if (RateIndex(&rates, currency) < 0)
            throw EValtrixError(QStringLiteral("Для артикула [%1] не задан курс валюты [%2]!").arg(code, CurrencyTitle(currency)));
    }
    // Raises for a current rate of 0, and returns zero for a zero price.
    const TMoney p = ConvertPrice(currency, current, price);
    // Group 0 means no price group, so the converted price is returned without any reduction.
    if (group == 0)
        return p;
    // Raises when the group has no row in T_PriceGrp.
    const double reduce = PriceGroupReduce(group, 0);
    // Example: p = 100.0000 (raw 1000000) and g = -10 (raw -100000). Then 1000000 × (-100000 +
    // 1000000) / 1000000 = 900000, which is 90.0000. A g of -100 or below would make the factor
    // zero or negative, which is why the check below refuses it.
    const TMoney g = std::isfinite(reduce) ? TMoney::FromDouble(reduce) : TMoney();
    // A reduction of 100 % or more would give the article away or pay for taking it.
    if (!std::isfinite(reduce) || g <= TMoney::FromInt(-100))
        throw EValtrixError(QStringLiteral("Скидка ценовой группы [%1] должна быть больше -100%!").arg(group));
    // p × (1 + g/100) on the raw values: (p·g + p·1000000) / 1000000, rounded once.
    return TMoney::FromRaw(DivRoundHalfEven(__int128(p.raw()) * (g.raw() + 100 * TMoney::Scale), 100 * TMoney::Scale));
}

QVariant ArticleField(const QString& code, const QString& fieldName, bool silent)
{
    // An empty code or field name returns an empty string without a search, even when silent is
    // false.
    if (code.isEmpty() || fieldName.isEmpty())
        return QString();
    if (!FindArticle(code)) {
        if (!silent)
            throw EValtrixError(QStringLiteral("В каталоге не найден материал с кодом [%1]!").arg(code));
        return QString();
    }
    // An unknown column name gives an empty string rather than an error.
    TField* field = DM().T_Catalog.FindField(fieldName);
    if (!field)
        return QString();
    return field->AsVariant();
}

bool IsVirtualArticle(const QString& code)
{
    // Goes through the memoized facts, so a missing or empty code answers false.
    return ArticleFacts(code).Virtual;
}

// =============================================================================================
// Currencies

namespace {

bool FindCurrency(int currency)
{
    // Positions T_Currency on the row whose ID matches, and the CurrencyField reads that follow
    // depend on this position.
    return DM().T_Currency.Locate(QStringLiteral("ID"), currency);
}

TField* CurrencyField(const char* name)
{
    return DM().T_Currency.FieldByName(QLatin1String(name));
}

} // namespace

QString CurrencyName(int currency)
{
    return FindCurrency(currency) ? CurrencyField("Name")->AsString() : QString();
}

int CurrencyDec(int currency)
{
    // A missing currency is taken to have 2 decimals.
    return FindCurrency(currency) ? CurrencyField("Dec")->AsInteger() : 2;
}

void CurrencyWords(int currency, TCurrencyWordForms& forms)
{
    // On a miss, forms is left as the caller passed it.
    if (!FindCurrency(currency))
        return;
    forms.Nominative = CurrencyField("Nominative")->AsString();
    forms.Genitive = CurrencyField("Genitive")->AsString();
    forms.GenitivePlural = CurrencyField("GenitivePlural")->AsString();
    forms.Gender = uint8_t(CurrencyField("Gender")->AsInteger());
    forms.Dec = CurrencyField("Dec")->AsInteger();
    forms.DecNominative = CurrencyField("DecNominative")->AsString();
    forms.DecGenitive = CurrencyField("DecGenitive")->AsString();
    forms.DecGenitivePlural = CurrencyField("DecGenitivePlural")->AsString();
    forms.DecGender = uint8_t(CurrencyField("DecGender")->AsInteger());
}

void LoadRates(TRateList& rates)
{
    // Walks T_Currency from its first row to Eof, so the table's cursor ends past the last row.
    // The list is cleared first, so an empty table leaves it empty.
    rates.clear();
    TTable& t = DM().T_Currency;
    TField* id = t.FieldByName(QStringLiteral("ID"));
    TField* value = t.FieldByName(QStringLiteral("Value"));
    for (t.First(); !t.Eof(); t.Next()) {
        auto item = std::make_unique<TvxfCurrencyItem>();
        item->ID = id->AsInteger();
        // The rate is narrowed to float, and every later rate computation works on that float.
        item->Rate = float(value->AsFloat());
        rates.push_back(std::move(item));
    }
}

// Same walk as the TRateList overload, but filling a list of plain values.
void LoadRates(QList<TRateEntry>& rates)
{
    rates.clear();
    TTable& t = DM().T_Currency;
    TField* id = t.FieldByName(QStringLiteral("ID"));
    TField* value = t.FieldByName(QStringLiteral("Value"));
    for (t.First(); !t.Eof(); t.Next())
        rates.append(TRateEntry{id->AsInteger(), float(value->AsFloat())});
}

float RateOf(const TRateList* rates, int currency)
{
    // RateIndex copes with a null list, so calling it before the null check is harmless. For
    // example, a currency absent from a non-null list gives -1.0f, while a null list gives 0.
    int i = RateIndex(rates, currency);
    if (!rates)
        return 0;
    return i < 0 ? -1.0f : (*rates)[size_t(i)]->Rate;
}

float RateOf(const QList<TRateEntry>* rates, int currency)
{
    int i = RateIndex(rates, currency);
    if (!rates)
        return 0;
    return i < 0 ? -1.0f : (*rates)[i].Rate;
}

// A linear search that answers the first entry with a matching ID.
int RateIndex(const TRateList* rates, int currency)
{
    if (!rates)
        return -1;
    for (size_t i = 0; i < rates->size(); ++i)
        if ((*rates)[i]->ID == currency)
            return int(i);
    return -1;
}

int RateIndex(const QList<TRateEntry>* rates, int currency)
{
    if (!rates)
        return -1;
    for (int i = 0; i < rates->size(); ++i)
        if ((*rates)[i].ID == currency)
            return i;
    return -1;
}

QString RateProblem(int currency, double rate)
{
    // Any rate that is not strictly positive and finite gets the message: zero, a negative, NaN or
    // infinity.
    if (rate > 0 && std::isfinite(rate))
        return QString();
    return QStringLiteral("Курс валюты [%1] должен быть больше нуля!").arg(CurrencyTitle(currency));
}

TMoney ConvertPrice(int priceCurrency, TMoney currentRate, TMoney price)
{
    // The order of the checks matters: a zero current rate raises even for a zero price, while a
    // negative current rate is refused only for a non-zero price.
    if (currentRate.isZero())
        throw EValtrixError(QStringLiteral("Значение текущей валюты = 0!"));
    const QList<TRateEntry>& rates = Setup().CurrentRates;
    if (price.isZero())
        return TMoney();
    if (currentRate < TMoney())
        throw EValtrixError(QStringLiteral("Значение текущей валюты меньше нуля!"));
    if (RateIndex(&rates, priceCurrency) < 0)
        throw EValtrixError(QStringLiteral("Не задан курс валюты [%1]!").arg(CurrencyTitle(priceCurrency)));
    const QString problem = RateProblem(priceCurrency, RateOf(&rates, priceCurrency));
    if (!problem.isEmpty())
        throw EValtrixError(problem);
    // Example: a price of 100.0000 (raw 1000000) in a currency with rate 2.5, and a current rate
    // of 5.0000 (raw 50000). ScaleRaw gives 1000000 × 2.5 × 10000 / 50000 = 500000, which is
    // 50.0000.
    return TMoney::FromRaw(ScaleRaw(price.raw(), RateOf(&rates, priceCurrency), currentRate.raw()));
}

TMoney ConvertAmount(TMoney amount, float fromRate, float toRate)
{
    // The target rate is first taken at four decimals, so a toRate that becomes zero there is
    // refused like a zero rate.
    const TMoney to = TMoney::FromDouble(toRate);
    if (!(fromRate > 0) || !std::isfinite(fromRate) || !(to > TMoney()))
        throw EValtrixError(QStringLiteral("Курс валюты должен быть больше нуля!"));
    return TMoney::FromRaw(ScaleRaw(amount.raw(), fromRate, to.raw()));
}

double PriceGroupReduce(int group, int index)
{
    TTable& t = DM().T_PriceGrp;
    // The first reduction is the one every priced article asks for.
    struct TReduce {
        bool Found = false;
        double Value = 0;
    };
    static TKeyedMemo<qint64, TReduce> memo;
    // Only index 0 uses the memo. Other indexes always locate the group row and read it anew.
    const bool usable = index == 0 && memo.Usable(t);
    if (usable)
        if (const TReduce* kept = memo.Find(group)) {
            // A remembered miss raises the same error as a fresh one.
            if (!kept->Found)
                throw EValtrixError(QStringLiteral("В каталоге ценовых групп отсутствуют данные для группы [%1]!").arg(group));
            return kept->Value;
        }
    // The miss is stored before the throw, so the next request for that group raises without
    // searching.
    if (!t.Locate(QStringLiteral("GroupID"), group)) {
        if (usable)
            memo.Insert(group, TReduce());
        throw EValtrixError(QStringLiteral("В каталоге ценовых групп отсутствуют данные для группы [%1]!").arg(group));
    }
    // Cached references for the ten columns Reduce_1 to Reduce_10, used for indexes 0 to 9.
    static TFieldRef reduces[] = {TFieldRef("Reduce_1"), TFieldRef("Reduce_2"), TFieldRef("Reduce_3"), TFieldRef("Reduce_4"),
                                  TFieldRef("Reduce_5"), TFieldRef("Reduce_6"), TFieldRef("Reduce_7"), TFieldRef("Reduce_8"),
                                  TFieldRef("Reduce_9"), TFieldRef("Reduce_10")};
    if (index >= 0 && index < int(std::size(reduces))) {
        const double value = reduces[index].Of(t)->AsFloat();
        if (usable)
            memo.Insert(group, TReduce{true, value});
        return value;
    }
    // An index outside 0 to 9 builds the column name as index + 1, so index 10 asks for Reduce_11.
    // FieldByName decides what happens for a column that does not exist.
    return t.FieldByName(QStringLiteral("Reduce_%1").arg(index + 1))->AsFloat();
}

// =============================================================================================
// Systems, colours, complects

QString ColorName(const QString& color)
{
    // An empty colour returns empty without a search.
    if (color.isEmpty())
        return QString();
    TTable& t = DM().T_Color;
    return t.Locate(QStringLiteral("Color"), color) ? t.FieldByName(QStringLiteral("Name"))->AsString() : QString();
}

namespace {

bool FindSystem(const QString& system)
{
    return DM().T_SysList.Locate(QStringLiteral("ID"), system);
}

} // namespace

QString SystemName(const QString& system)
{
    return FindSystem(system) ? DM().T_SysList.FieldByName(QStringLiteral("Name"))->AsString() : QString();
}

int SystemCommonGrp(const QString& system, bool silent)
{
    // A silent miss answers group 0.
    if (!FindSystem(system)) {
        if (!silent)
            throw EValtrixError(QStringLiteral("В БД отсутствуют данные для системы [%1]!").arg(system));
        return 0;
    }
    return DM().T_SysList.FieldByName(QStringLiteral("CommonGrp"))->AsInteger();
}

QString SystemBaseColor(const QString& system)
{
    return FindSystem(system) ? DM().T_SysList.FieldByName(QStringLiteral("BaseColor"))->AsString() : QString();
}

QString ProfSysName(const QString& profSys)
{
    TTable& t = DM().T_SysProf;
    return t.Locate(QStringLiteral("SchlSysID"), profSys) ? t.FieldByName(QStringLiteral("Name"))->AsString() : QString();
}

// Leaves T_FrnComp positioned on the complect's row when it is found, and the ComplectField reads
// rely on that.
bool FindComplect(const QString& id)
{
    return DM().T_FrnComp.Locate(QStringLiteral("ID"), id);
}

namespace {

TField* ComplectField(const char* name)
{
    return DM().T_FrnComp.FieldByName(QLatin1String(name));
}

} // namespace

// Has no silent form, and any missing complect raises.
QString ComplectName(const QString& id)
{
    if (!FindComplect(id))
        throw EValtrixError(QStringLiteral("В БД комплектов фурнитур отсутствуют\r\nданные для комплекта [%1]").arg(id));
    return ComplectField("Name")->AsString();
}

// Reports a miss through the return value and clears name, so the caller never sees a stale value.
bool ComplectNameOpt(const QString& id, QString& name)
{
    if (!FindComplect(id)) {
        name.clear();
        return false;
    }
    name = ComplectField("Name")->AsString();
    return true;
}

int ComplectGroup(const QString& id)
{
    return FindComplect(id) ? ComplectField("Group")->AsInteger() : 0;
}

int ComplectImage(const QString& id)
{
    // Reads through ComplectFacts rather than FindComplect, so the T_FrnComp cursor is not relied
    // upon here. A miss gives image 0.
    const TComplectFacts facts = ComplectFacts(id);
    return facts.Found ? facts.Image : 0;
}

int ComplectScrColor(const QString& id)
{
    const TComplectFacts facts = ComplectFacts(id);
    // 16777215 is the answer for a complect that is missing.
    return facts.Found ? facts.ScrColor : 16777215;
}

bool ComplectPrint(const QString& id, QString& printName)
{
    if (!FindComplect(id)) {
        printName.clear();
        return false;
    }
    printName = ComplectField("PrintName")->AsString();
    // The returned flag is true only when Printable is exactly 1. printName is filled either way.
    return ComplectField("Printable")->AsInteger() == 1;
}

int SideHandleDirect(const QString& id, int side)
{
    TTable& t = DM().T_FrnSide;
    // By complect, the sides' answers in one list.
    static TKeyedMemo<QString, std::vector<std::pair<int, int>>> memo;
    // Each complect's entry is a list of (side, direction) pairs, grown one side at a time as
    // sides are asked for.
    const bool usable = memo.Usable(t);
    if (usable)
        if (const auto* kept = memo.Find(id))
            for (const auto& [s, direct] : *kept)
                if (s == side)
                    return direct;
    // A side with no row answers 0, and that 0 is remembered like a found value.
    int direct = 0;
    if (t.Locate(QStringList{QStringLiteral("ID"), QStringLiteral("Side")}, QVariantList{id, side}))
        direct = t.FieldByName(QStringLiteral("HandleDirect"))->AsInteger();
    // When the complect is already known, the new side is added to its list. Otherwise the
    // complect's list starts with this side.
    if (usable) {
        if (auto* kept = memo.FindToChange(id))
            kept->emplace_back(side, direct);
        else
            memo.Insert(id, {{side, direct}});
    }
    return direct;
}

// =============================================================================================
// Parameter lists: each in its own view, so a code of another hundred is not found.

namespace {

bool FindParam(TTable& view, int code)
{
    return view.Locate(QStringLiteral("ID"), code);
}

// A parameter row's values, once per reading of the list.
struct TParamRow {
    bool Found = false;
    int32_t A = 0, B = 0, C = 0;
    double Real = 0;
};
using TParamMemo = TKeyedMemo<qint64, TParamRow>;

// Shared by the four parameter look-ups. Each of them passes its own static memo and a callback
// that fills the row's fields.
template <typename Read>
TParamRow KeptParam(TParamMemo& memo, TTable& view, int code, Read read)
{
    const bool usable = memo.Usable(view);
    if (usable)
        if (const TParamRow* kept = memo.Find(code))
            return *kept;
    TParamRow row;
    // The callback runs only after Locate succeeds, so it always reads the matching row.
    if (FindParam(view, code)) {
        row.Found = true;
        read(row);
    }
    // A miss is stored with Found false, so a later call for the same code raises or answers the
    // default without searching.
    if (usable)
        memo.Insert(code, row);
    return row;
}

// Not memoized: every call locates the code again.
QString ParamName(TTable& view, int code)
{
    return FindParam(view, code) ? view.FieldByName(QStringLiteral("Name"))->AsString() : QString();
}

} // namespace

TFalzParams FalzParams(int code, bool silent)
{
    TTable& t = DM().T_FalzList;
    static TParamMemo memo;
    // A, B and C hold FalzLuft, FalzSize and FalzPos in that order, and they are copied back out
    // below.
    const TParamRow row = KeptParam(memo, t, code, [&t](TParamRow& r) {
        r.A = t.FieldByName(QStringLiteral("FalzLuft"))->AsInteger();
        r.B = t.FieldByName(QStringLiteral("FalzSize"))->AsInteger();
        r.C = t.FieldByName(QStringLiteral("FalzPos"))->AsInteger();
    });
    TFalzParams params;
    if (!row.Found) {
        if (!silent)
            throw EValtrixError(QStringLiteral("В БД параметров фальца отсутствуют данные для кода [%1]!").arg(code));
        return params;
    }
    params.FalzLuft = row.A;
    params.FalzSize = row.B;
    params.FalzPos = row.C;
    return params;
}

float DornMass(int code, bool silent)
{
    TTable& t = DM().T_DornList;
    static TParamMemo memo;
    // The mass is kept as a double in the memo and narrowed to float when returned.
    const TParamRow row =
        KeptParam(memo, t, code, [&t](TParamRow& r) { r.Real = t.FieldByName(QStringLiteral("DornMass"))->AsFloat(); });
    if (!row.Found) {
        if (!silent)
            throw EValtrixError(QStringLiteral("В БД параметров дорнмасса отсутствуют данные для кода [%1]!").arg(code));
        return 0;
    }
    return float(row.Real);
}

// The integer from the row is truncated to 8 bits on return.
uint8_t StulpTypeOf(int code, bool silent)
{
    TTable& t = DM().T_StulpList;
    static TParamMemo memo;
    const TParamRow row =
        KeptParam(memo, t, code, [&t](TParamRow& r) { r.A = t.FieldByName(QStringLiteral("StulpType"))->AsInteger(); });
    if (!row.Found) {
        if (!silent)
            throw EValtrixError(QStringLiteral("В БД типов штульпа отсутствуют данные для кода [%1]!").arg(code));
        return 0;
    }
    return uint8_t(row.A);
}

uint8_t OpenTypeOf(int code, bool silent)
{
    TTable& t = DM().T_OpenList;
    static TParamMemo memo;
    const TParamRow row =
        KeptParam(memo, t, code, [&t](TParamRow& r) { r.A = t.FieldByName(QStringLiteral("OpenType"))->AsInteger(); });
    if (!row.Found) {
        if (!silent)
            throw EValtrixError(QStringLiteral("В БД типов открываний створок отсутствуют данные для кода [%1]!").arg(code));
        return 0;
    }
    return uint8_t(row.A);
}

QString FalzName(int code)
{
    return ParamName(DM().T_FalzList, code);
}

QString DornName(int code)
{
    return ParamName(DM().T_DornList, code);
}

QString StulpName(int code)
{
    return ParamName(DM().T_StulpList, code);
}

QString OpenName(int code)
{
    return ParamName(DM().T_OpenList, code);
}

// =============================================================================================
// Filters

namespace {

// The property filter's answers: whether a key is listed, whether a value of it is, and whether
// a family of ten values of it is, by key and value.
class TPropMemo : public TTableMemo {
public:
    // Each map stores 1 for a yes and 0 for a no. Keys is keyed by propKey alone, while Values and
    // Families are keyed by Pair.
    TFlatMap<qint64, quint8> Keys, Values, Families;

    // propKey fills the high 32 bits and the value the low 32 bits. Both go through unsigned
    // types, so a negative value cannot spill into the high half. For example, (3, 5) gives 3 ×
    // 2^32 + 5 = 12884901893.
    static qint64 Pair(int propKey, int value) { return qint64(quint64(quint32(propKey)) << 32 | quint32(value)); }
    // Sums the three maps' sizes, so all the remembered answers are counted.
    size_t Bytes() const override { return Keys.Bytes() + Values.Bytes() + Families.Bytes(); }

protected:
    // Empties all three maps together, so no answer survives from an earlier state of the table.
    void Forget() override
    {
        Keys.Clear();
        Values.Clear();
        Families.Clear();
    }
};

// When usable is false, ask runs every time and nothing is stored.
template <typename Ask>
bool KeptAnswer(TFlatMap<qint64, quint8>& map, bool usable, qint64 key, Ask ask)
{
    if (usable)
        if (const quint8* kept = map.Find(key))
            return *kept != 0;
    const bool answer = ask();
    if (usable)
        map.Insert(key, answer ? 1 : 0);
    return answer;
}

} // namespace

bool PropAllowed(int propKey, const QStringList& chosen, int group)
{
    TTable& t = DM().T_FrnProp;
    static TPropMemo memo;
    // One usability check covers all three maps for the whole call.
    const bool usable = memo.Usable(t);
    const QString fPropKey = QStringLiteral("PropKey");
    // A property key with no rows in T_FrnProp restricts nothing, so every choice is allowed.
    if (!KeptAnswer(memo.Keys, usable, propKey, [&] { return t.Locate(fPropKey, propKey); }))
        return true;
    // Only the first character of a line is compared with the group's text.
    const QString groupText = QString::number(group);
    for (const QString& line : chosen) {
        if (line.left(1) != groupText)
            continue;
        bool ok = false;
        // The ID is read from the third character on, after the group digit and its separator.
        const int id = line.mid(2).trimmed().toInt(&ok);
        if (!ok)
            continue;   // not a property line of the fittings dialog
        // A value listed under this key allows the line, and the loop moves on to the next chosen
        // line.
        if (KeptAnswer(memo.Values, usable, TPropMemo::Pair(propKey, id), [&] {
                return t.Locate(QStringList{fPropKey, QStringLiteral("ID")}, QVariantList{propKey, id});
            }))
            continue;
        // The value is not listed: its family of ten restricts only when one of its values is.
        const int base = id / 10 * 10;
        // Example: id 37 gives base 30, so the family is IDs 30 to 39 under this key. If any of
        // them has a row, the unlisted 37 is refused.
        const bool inFamily = KeptAnswer(memo.Families, usable, TPropMemo::Pair(propKey, base), [&] {
            // The filter is removed when the lambda returns, even if RecordCount throws.
            TScopedTableFilter filter(t, QStringLiteral("PropKey = %1 and ID >= %2 and ID < %3").arg(propKey).arg(base).arg(base + 10));
            return t.RecordCount() > 0;
        });
        if (inFamily)
            return false;
    }
    // Reached when no chosen line of the group was refused.
    return true;
}

void CheckProps(const QStringList& chosen)
{
    TTable& t = DM().T_SysProp;
    for (const QString& line : chosen) {
        // A valid line looks like "3=120": one digit, then '=', then the ID. A line too short or
        // without '=' gets group -1, and digitValue also gives -1 for a non-digit first character.
        const int group = line.size() > 2 && line[1] == QLatin1Char('=') ? line[0].digitValue() : -1;
        bool ok = false;
        const int id = line.mid(2).trimmed().toInt(&ok);
        // An ID the catalog does not know restricts no family, so every alternative would pass.
        if (group < 0 || group > 6 || !ok || !t.Locate(QStringLiteral("ID"), id))
            throw EValtrixError(QStringLiteral("В БД свойств отсутствуют данные для свойства [%1]!").arg(line));
    }
}

// Counts the ';'-separated numbers that do not exceed length, skipping parts that fail to parse
// and the value -1. For example, "100;200;-1;x;300" with length 250 gives 2.
int ScaleCount(const QString& scheme, int length)
{
    if (scheme.isEmpty())
        return 0;
    int count = 0;
    const QStringList parts = scheme.split(QLatin1Char(';'));
    for (const QString& part : parts) {
        bool ok = false;
        const int a = part.trimmed().toInt(&ok);
        if (!ok || a == -1)
            continue;
        if (a <= length)
            ++count;
    }
    return count;
}

// A three-way comparison, case-sensitive, answering -1, 0 or 1. ArticleName is called without
// silent, so a missing article raises here.
int ByCatalogName(const TvxfMatListItem& a, const TvxfMatListItem& b)
{
    const QString nameA = ArticleName(a.Article);
    const QString nameB = ArticleName(b.Article);
    const int c = QString::compare(nameA, nameB, Qt::CaseSensitive);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

} // namespace vx
