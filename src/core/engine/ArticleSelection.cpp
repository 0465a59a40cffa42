/*
 * Picks the hardware article for one element from the FrnArt table by the request's measures, sash
 * parameters, profile system, stulp type, direction and colour. Two paths give the same match:
 * filter texts applied to the table, or a memo of the element's rows tested by a compiled
 * predicate whose decimal values are rounded as the texts round them. The memo path answers only
 * when every stored value fits its field and at most one candidate results. Otherwise the filter
 * texts run, and several matches go to the user's choice. A request with no match returns false
 * unless required, in which case the error quotes the filter text.
 */
#include "core/engine/ArticleSelection.h"
#include "core/engine/CatalogRows.h"
#include "core/engine/TableMemo.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/UserInteraction.h"
#include <charconv>
#include <cstdio>

namespace vx {

namespace {

// Each message takes the element's name (or the set's owner name) as %1; the missing-article one
// also shows the main filter text as %2.
const QString MsgNoProfSys = QStringLiteral("Для комплекта фурнитуры [%1]\r\nне указана система ответных планок!");
const QString MsgArticleMissing = QStringLiteral(
    "В БД артикулов фурнитуры не найден подходящий\r\nартикул для элемента фурнитуры [%1]!\r\n\r\nИскомый запрос:\r\n%2");
const QString MsgEmptyArticle = QStringLiteral(
    "В БД артикулов фурнитуры найден пустой\r\nартикул для элемента фурнитуры [%1]!");

const QString ChoicePrompt = QStringLiteral(
    "В документации присутствует несколько альтернативных вариантов. Выберите нужный элемент.");
const QString ChoiceTitle = QStringLiteral("Список артикулов");

// Worked example: condition 1 with W = 120, only direction checked with Direction 2, element E1,
// colour White gives "FFBMin <= 120 and FFBMax >= 120 and (Direct = 3 or Direct = 2) and ID='E1'
// and Color = 'White' ". The fallback text is the same but ends in "and Color = '' ".
void BuildFilterTexts(const TArticleRequest& r, const TItemInfo& info, QString& mainText, QString& fallbackText)
{
    const TArticleMeasures& m = r.Measures;
    TText t;
    // "<lo> <= v and <hi> >= v " with v whole or with the given decimals.
    auto bounds = [&t](const char* lo, const char* hi, int v) {
        t << QLatin1String(lo) << QLatin1String(" <= ") << v << QLatin1String(" and ") << QLatin1String(hi)
          << QLatin1String(" >= ") << v << QLatin1String(" ");
    };
    auto fixedBounds = [&t](const char* lo, const char* hi, double v, int decimals, const char* middle = " and ") {
        t << QLatin1String(lo) << QLatin1String(" <= ");
        t.Fixed(v, decimals) << QLatin1String(middle) << QLatin1String(hi) << QLatin1String(" >= ");
        t.Fixed(v, decimals) << QLatin1String(" ");
    };
    // Condition picks which dimension range is checked, and any other value, 0 included, adds no
    // dimension clause. Cases 1 to 3 write W and H as integers. The rest go through Fixed: lengths
    // and radii with 0 decimals, A with 2.
    switch (m.Condition) {
    case 1:
        bounds("FFBMin", "FFBMax", m.W);
        break;
    case 2:
        bounds("FFHMin", "FFHMax", m.H);
        break;
    case 3:
        t << QLatin1String("FFBMin <= ") << m.W << QLatin1String(" and FFBMax >= ") << m.W;
        t << QLatin1String(" and FFHMin <= ") << m.H << QLatin1String(" and FFHMax >= ") << m.H << QLatin1String(" ");
        break;
    case 4:
        fixedBounds("FFL1Min", "FFL1Max", m.L1, 0);
        break;
    case 5:
        fixedBounds("FFL2Min", "FFL2Max", m.L2, 0);
        break;
    case 6:
        fixedBounds("FFL1Min", "FFL1Max", m.L1, 0);
        // fixedBounds ends in a space, so this "and " joins the two ranges into one text.
        t << QLatin1String("and ");
        fixedBounds("FFL2Min", "FFL2Max", m.L2, 0);
        break;
    case 7:
        fixedBounds("FFAMin", "FFAMax", m.A, 2);
        break;
    case 8:
        fixedBounds("FFR1Min", "FFR1Max", m.R1, 0);
        break;
    case 9:
        fixedBounds("FFR2Min", "FFR2Max", m.R2, 0);
        break;
    case 10:
        fixedBounds("FFR1Min", "FFR1Max", m.R1, 0);
        t << QLatin1String("and ");
        fixedBounds("FFR2Min", "FFR2Max", m.R2, 0);
        break;
    default:
        break;
    }
    // Each clause in its first form, or after another one in its "and" form.
    auto next = [&t](const char* prefix) {
        if (!t.Text.isEmpty())
            t << QLatin1String(prefix);
    };
    const TSashParams& p = r.Params;
    if (info.HasFalzLuft) {
        next("and ");
        t << QLatin1String("FalzLuft = ") << p.FalzLuft << QLatin1String(" ");
    }
    if (info.HasFalzSize) {
        next("and ");
        t << QLatin1String("FalzSize = ") << p.FalzSize << QLatin1String(" ");
    }
    if (info.HasFalzPos) {
        next("and ");
        t << QLatin1String("FalzPos = ") << p.FalzPos << QLatin1String(" ");
    }
    if (info.CheckWeight) {
        next("and ");
        fixedBounds("WeightMin", "WeightMax", r.WeightValue, 2, " and  ");
    }
    if (info.HasDornMass) {
        next("and ");
        fixedBounds("DornMassMin", "DornMassMax", double(p.DornMass), 2);
    }
    if (info.CheckThickness) {
        next(" and ");
        fixedBounds("ThicknessMin", "ThicknessMax", double(p.Thickness), 0);
    }
    if (info.CheckProfWidth) {
        next(" and ");
        fixedBounds("ProfWidthMin", "ProfWidthMax", r.ProfWidthValue, 0);
    }
    // A compared profile system that the request lacks is an error, not a comparison with empty
    // text.
    if (info.HasProfSys) {
        if (r.ProfSys.isEmpty())
            Raise(MsgNoProfSys.arg(r.OwnerName));
        next("and ");
        t << QLatin1String("ProfSys = '");
        t.Quote(r.ProfSys) << QLatin1String("' ");
    }
    if (info.CheckStulpType) {
        next("and ");
        t << QLatin1String("StulpType = ") << r.StulpType << QLatin1String(" ");
    }
    if (info.CheckDirect) {
        next("and ");
        t << QLatin1String("(Direct = 3 or Direct = ") << r.Direction << QLatin1String(") ");
    }
    // The ID clause is always written, so every text names the element.
    next("and ");
    t << QLatin1String("ID='");
    t.Quote(r.ElementId) << QLatin1String("' ");

    // Fallback stays empty when no colour is compared; the caller applies it only when HasColor is
    // set.
    fallbackText.clear();
    if (!info.HasColor) {
        mainText = t.Text;
        return;
    }
    const bool first = t.Text.isEmpty();
    TText color;
    color << QLatin1String(first ? "Color = '" : "and Color = '");
    color.Quote(r.Color) << QLatin1String("' ");
    mainText = t.Text + color.Text;
    // Fallback keeps every other condition but asks for an empty colour; the caller tries it when
    // the requested colour matches no row.
    fallbackText = t.Text + (first ? QStringLiteral("Color = '' ") : QStringLiteral("and Color = '' "));
}

// One matching row's article code and handle height.
struct TCandidate {
    QString CatalogID;
    int32_t HandleHeight = 0;
};

// Walks the table as currently filtered, from First to Eof, in table order; the cursor is left at
// Eof.
std::vector<TCandidate> ReadCandidates(TTable& arts)
{
    std::vector<TCandidate> rows;
    static TFieldRef catalogId("CatalogID"), handleHeight("HandleHeight");
    TField* id = catalogId.Of(arts);
    TField* hh = handleHeight.Of(arts);
    for (arts.First(); !arts.Eof(); arts.Next())
        rows.push_back({id->AsString(), hh->AsInteger()});
    return rows;
}

// The alternatives as the picker shows them: article code and catalog name.
int ChooseCandidate(TTable& arts, const std::vector<TCandidate>& candidates)
{
    // Table rows pair with candidates by position: both come from the same filtered walk, so row i
    // is candidate i.
    QList<TUserInteraction::TChoiceRow> rows;
    TField* name = arts.FieldByName(QStringLiteral("CatalogNameLookup"));
    size_t i = 0;
    for (arts.First(); !arts.Eof() && i < candidates.size(); arts.Next(), ++i)
        rows.append({candidates[i].CatalogID, {candidates[i].CatalogID, name->AsString()}});
    // A negative or out-of-range answer falls back to index 0.
    const int chosen = ChooseAlternative(ChoicePrompt, ChoiceTitle, rows);
    // The picker opens on the first row; whatever closes it, its current row is taken.
    return chosen >= 0 && size_t(chosen) < candidates.size() ? chosen : 0;
}

// ---------------------------------------------------------------------------------------------
// The same choice without filter texts: an element's article rows read once per reading of
// FrnArt with the values the filter compares, and the filter's conditions as a predicate with
// its constants bound.

// The whole-number fields first, then those with decimals.
enum TArtNumber : uint8_t {
    // Values index both ArtNumberNames and TArtRow's arrays. The 21 fields before FFAMin are whole
    // numbers and the 6 from FFAMin on have decimals, so the order must match the names list.
    FFBMin, FFBMax, FFHMin, FFHMax, FFL1Min, FFL1Max, FFL2Min, FFL2Max, FFR1Min, FFR1Max, FFR2Min, FFR2Max,
    FalzLuft, FalzSize, FalzPos, ThicknessMin, ThicknessMax, ProfWidthMin, ProfWidthMax, StulpType, Direct,
    FFAMin, FFAMax, WeightMin, WeightMax, DornMassMin, DornMassMax, ArtNumberCount
};
constexpr int ArtWholeCount = FFAMin;
// Same order as TArtNumber; ElementArticles resolves field indices by these names.
const char* const ArtNumberNames[ArtNumberCount] = {
    "FFBMin", "FFBMax", "FFHMin", "FFHMax", "FFL1Min", "FFL1Max", "FFL2Min", "FFL2Max", "FFR1Min", "FFR1Max",
    "FFR2Min", "FFR2Max", "FalzLuft", "FalzSize", "FalzPos", "ThicknessMin", "ThicknessMax", "ProfWidthMin",
    "ProfWidthMax", "StulpType", "Direct", "FFAMin", "FFAMax", "WeightMin", "WeightMax", "DornMassMin",
    "DornMassMax"};

// The values of one FrnArt row that the predicate compares, with the candidate the row yields.
struct TArtRow {
    int32_t Whole[ArtWholeCount] = {};
    double Fraction[ArtNumberCount - ArtWholeCount] = {};
    QString ProfSys, Color;
    TCandidate Candidate;

    // Whole fields are widened to double so Admits compares every term the same way.
    double Number(TArtNumber f) const { return f < ArtWholeCount ? Whole[f] : Fraction[f - ArtWholeCount]; }
    // A stored number; false when a whole-number field holds anything else.
    bool Set(int f, double v)
    {
        if (f >= ArtWholeCount) {
            Fraction[f - ArtWholeCount] = v;
            return true;
        }
        // Example: 2.5 or 3e9 for FalzLuft is refused, and NaN fails the range test. The row then
        // counts as not plain.
        if (!(v >= INT32_MIN && v <= INT32_MAX) || double(int32_t(v)) != v)
            return false;
        Whole[f] = int32_t(v);
        return true;
    }
};

// Located says whether the element ID exists at all; Rows holds every row with that ID.
struct TElementArticles {
    bool Located = false;
    bool Plain = true;            // every compared value of the kind of its field
    std::shared_ptr<const std::vector<TArtRow>> Rows;
};

size_t ExtraBytes(const TElementArticles& e)
{
    return vx::ExtraBytes(e.Rows);
}

// The element's rows, or none when the memo cannot answer (the table is read each time).
const TElementArticles* ElementArticles(TTable& arts, const QString& elementId)
{
    // One memo for the process, keyed by element ID. When Usable refuses the table's current
    // reading, the caller reads the table directly.
    static TKeyedMemo<QString, TElementArticles> memo;
    if (!memo.Usable(arts))
        return nullptr;
    if (const TElementArticles* kept = memo.Find(elementId))
        return kept;
    TElementArticles entry;
    // A miss is stored too, so a later request for an absent ID is answered without Locate.
    entry.Located = arts.Locate(QStringLiteral("ID"), elementId);
    if (entry.Located) {
        TText text;
        text << QLatin1String("ID='");
        text.Quote(elementId) << QLatin1String("'");
        TTableFilter filter(arts, text.Text);
        // Field indices are resolved once before the loop, so each row's stored values are read by
        // index.
        int numbers[ArtNumberCount];
        for (int i = 0; i < ArtNumberCount; ++i)
            numbers[i] = arts.FieldByName(QLatin1String(ArtNumberNames[i]))->Index();
        const int profSys = arts.FieldByName(QStringLiteral("ProfSys"))->Index();
        const int color = arts.FieldByName(QStringLiteral("Color"))->Index();
        static TFieldRef catalogId("CatalogID"), handleHeight("HandleHeight");
        TField* id = catalogId.Of(arts);
        TField* hh = handleHeight.Of(arts);
        std::vector<TArtRow> rows;
        for (arts.First(); !arts.Eof(); arts.Next()) {
            TArtRow row;
            // One value of the wrong kind clears Plain for the whole entry, so KeptCandidates
            // declines and the filter texts answer for this element. The row is still kept.
            bool plain = StoredText(arts.StoredValue(profSys), row.ProfSys) && StoredText(arts.StoredValue(color), row.Color);
            for (int i = 0; i < ArtNumberCount && plain; ++i) {
                double v = 0;
                plain = StoredNumber(arts.StoredValue(numbers[i]), v) && row.Set(i, v);
            }
            row.Candidate = {id->AsString(), hh->AsInteger()};
            entry.Plain = entry.Plain && plain;
            rows.push_back(std::move(row));
        }
        entry.Rows = std::make_shared<const std::vector<TArtRow>>(std::move(rows));
    }
    return &memo.Insert(elementId, std::move(entry));
}

// The number a filter reads from "%.<decimals>f" of the value; false for a text that is not a
// number literal of filters (infinities, NaN), which only the filter itself answers.
bool FixedValue(double v, int decimals, double& value)
{
    // The callers pass 0 or 2 decimals; %.0f of the largest double has 309 digits, so 400 bytes
    // hold any value with its sign.
    char buf[400];
    const int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    if (n <= 0 || n >= int(sizeof buf))
        return false;
    // Accepts only an optional minus, digits, then optionally a point followed by digits. "inf"
    // and "nan" have no leading digit and are refused at the check below. Example: 3.75 with 0
    // decimals prints "4", which is read back as 4.0.
    int i = buf[0] == '-' ? 1 : 0;
    const int digits = i;
    while (i < n && buf[i] >= '0' && buf[i] <= '9')
        ++i;
    if (i == digits)
        return false;
    if (i < n && buf[i] == '.') {
        const int fraction = ++i;
        while (i < n && buf[i] >= '0' && buf[i] <= '9')
            ++i;
        if (i == fraction)
            return false;
    }
    if (i != n)
        return false;
    // from_chars must consume the whole text for the value to count.
    const auto r = std::from_chars(buf, buf + n, value);
    return r.ec == std::errc() && r.ptr == buf + n;
}

// BuildFilterTexts' conditions, the element and colour ones aside.
struct TArtPredicate {
    struct TTerm {
        TArtNumber Field;
        int8_t Sign;              // -1: field <= value, 1: field >= value, 0: field = value
        double Value;
    };
    // CompilePredicate adds at most 16 terms: 4 for dimensions, 3 fold values, and 2 each for
    // weight, spindle mass, thickness and profile width, plus 1 for the stulp type.
    TTerm Terms[24];
    int Count = 0;
    bool ByProfSys = false, ByDirect = false;
    double DirectValue = 0;

    void Add(TArtNumber field, int8_t sign, double value) { Terms[Count++] = {field, sign, value}; }
    void Bounds(TArtNumber lo, TArtNumber hi, double v)
    {
        Add(lo, -1, v);
        Add(hi, 1, v);
    }
    bool FixedBounds(TArtNumber lo, TArtNumber hi, double v, int decimals)
    {
        double k = 0;
        if (!FixedValue(v, decimals, k))
            return false;
        Bounds(lo, hi, k);
        return true;
    }

    bool Admits(const TArtRow& row, const TArticleRequest& r) const
    {
        for (int i = 0; i < Count; ++i) {
            const double v = row.Number(Terms[i].Field);
            const double k = Terms[i].Value;
            // Comparisons are negated, so a NaN on either side rejects the row.
            if (Terms[i].Sign < 0 ? !(v <= k) : Terms[i].Sign > 0 ? !(v >= k) : !(v == k))
                return false;
        }
        // A stored Direct of 3 accepts any direction, as the text's "(Direct = 3 or Direct = d)"
        // does.
        if (ByDirect && !(row.Whole[Direct] == 3 || row.Whole[Direct] == DirectValue))
            return false;
        return !ByProfSys || row.ProfSys == r.ProfSys;
    }
};

// Mirrors BuildFilterTexts clause for clause, except the ID and colour clauses. It returns false
// when a decimal value has no number literal, and the caller then falls back to the texts. All
// terms are joined by AND, so their order does not affect Admits.
bool CompilePredicate(const TArticleRequest& r, const TItemInfo& info, TArtPredicate& p)
{
    const TArticleMeasures& m = r.Measures;
    bool ok = true;
    switch (m.Condition) {
    case 1:
        p.Bounds(FFBMin, FFBMax, m.W);
        break;
    case 2:
        p.Bounds(FFHMin, FFHMax, m.H);
        break;
    case 3:
        p.Bounds(FFBMin, FFBMax, m.W);
        p.Bounds(FFHMin, FFHMax, m.H);
        break;
    case 4:
        ok = p.FixedBounds(FFL1Min, FFL1Max, m.L1, 0);
        break;
    case 5:
        ok = p.FixedBounds(FFL2Min, FFL2Max, m.L2, 0);
        break;
    case 6:
        ok = p.FixedBounds(FFL1Min, FFL1Max, m.L1, 0) && p.FixedBounds(FFL2Min, FFL2Max, m.L2, 0);
        break;
    case 7:
        ok = p.FixedBounds(FFAMin, FFAMax, m.A, 2);
        break;
    case 8:
        ok = p.FixedBounds(FFR1Min, FFR1Max, m.R1, 0);
        break;
    case 9:
        ok = p.FixedBounds(FFR2Min, FFR2Max, m.R2, 0);
        break;
    case 10:
        ok = p.FixedBounds(FFR1Min, FFR1Max, m.R1, 0) && p.FixedBounds(FFR2Min, FFR2Max, m.R2, 0);
        break;
    default:
        break;
    }
    const TSashParams& s = r.Params;
    if (info.HasFalzLuft)
        p.Add(FalzLuft, 0, s.FalzLuft);
    if (info.HasFalzSize)
        p.Add(FalzSize, 0, s.FalzSize);
    if (info.HasFalzPos)
        p.Add(FalzPos, 0, s.FalzPos);
    // After one failure, ok stays false and the later FixedBounds calls are skipped; the predicate
    // is discarded anyway.
    if (info.CheckWeight)
        ok = ok && p.FixedBounds(WeightMin, WeightMax, r.WeightValue, 2);
    if (info.HasDornMass)
        ok = ok && p.FixedBounds(DornMassMin, DornMassMax, double(s.DornMass), 2);
    if (info.CheckThickness)
        ok = ok && p.FixedBounds(ThicknessMin, ThicknessMax, double(s.Thickness), 0);
    if (info.CheckProfWidth)
        ok = ok && p.FixedBounds(ProfWidthMin, ProfWidthMax, r.ProfWidthValue, 0);
    p.ByProfSys = info.HasProfSys;
    if (info.CheckStulpType)
        p.Add(StulpType, 0, r.StulpType);
    p.ByDirect = info.CheckDirect;
    // DirectValue is set every time but read only when ByDirect is set.
    p.DirectValue = r.Direction;
    return ok;
}

// The candidates the filter texts would show, when the rows answer for them.
bool KeptCandidates(const TArticleRequest& r, const TItemInfo& info, const TElementArticles& kept,
                    std::vector<TCandidate>& candidates)
{
    if (!kept.Plain)
        return false;
    // Raises the same error as the filter path, before any row is tested, so both paths fail
    // alike.
    if (info.HasProfSys && r.ProfSys.isEmpty())
        Raise(MsgNoProfSys.arg(r.OwnerName));
    TArtPredicate p;
    if (!CompilePredicate(r, info, p))
        return false;
    for (const TArtRow& row : *kept.Rows)
        if (p.Admits(row, r) && (!info.HasColor || row.Color == r.Color))
            candidates.push_back(row.Candidate);
    // Empty-colour rows are tried only when no row matched the exact colour, the same step the
    // caller takes with the fallback text.
    if (candidates.empty() && info.HasColor)
        for (const TArtRow& row : *kept.Rows)
            if (p.Admits(row, r) && row.Color.isEmpty())
                candidates.push_back(row.Candidate);
    // True with no candidates means no matching article, not that the rows cannot answer.
    return true;
}

} // namespace

bool SelectArticleWith(const TArticleRequest& r, const TItemInfo* known, int32_t& handleHeight, QString& article)
{
    // Outputs are cleared first, so a false return leaves them empty.
    handleHeight = 0;
    article.clear();
    TTable& arts = DM().T_FrnArt;
    const TElementArticles* kept = ElementArticles(arts, r.ElementId);
    // With a memo entry, Located answers; without one, the table is searched. An absent element
    // returns false before ElementInfo is consulted.
    if (kept ? !kept->Located : !arts.Locate(QStringLiteral("ID"), r.ElementId))
        return false;
    const TItemInfo info = ElementInfo(r.ElementId, known);

    QString mainText, fallbackText;
    TCandidate found;
    bool any = false;
    std::vector<TCandidate> keptCandidates;
    // Several alternatives are offered with their names from the table itself.
    if (kept && KeptCandidates(r, info, *kept, keptCandidates) && keptCandidates.size() <= 1) {
        any = !keptCandidates.empty();
        if (any)
            found = keptCandidates.front();
    } else {
        BuildFilterTexts(r, info, mainText, fallbackText);
        TTableFilter filter(arts, mainText);
        std::vector<TCandidate> candidates = ReadCandidates(arts);
        if (candidates.empty() && info.HasColor) {
            // The fallback replaces the filter on the same TTableFilter object and the candidates
            // are read again.
            filter.Apply(fallbackText);
            candidates = ReadCandidates(arts);
        }
        if (!candidates.empty()) {
            any = true;
            found = candidates[candidates.size() > 1 ? size_t(ChooseCandidate(arts, candidates)) : 0];
        }
    }

    if (!any) {
        if (!r.Required)
            return false;
        if (!r.AlertText.isEmpty())
            Raise(r.AlertText);
        // mainText is still empty when the memo path answered, so the texts are built here only
        // for the message.
        if (mainText.isEmpty())
            BuildFilterTexts(r, info, mainText, fallbackText);
        Raise(MsgArticleMissing.arg(info.Name, mainText));
    }
    // A matching row with an empty article code is an error, not a miss.
    if (found.CatalogID.isEmpty())
        Raise(MsgEmptyArticle.arg(info.Name));
    article = found.CatalogID;
    // Example: condition 4 with L1 = 1235 gives 617.5 before rounding. Conditions 3 and 7 to 10
    // leave half at 0, so the height is 0.
    if (r.DefineHandleHeight) {
        if (found.HandleHeight != 0) {
            handleHeight = found.HandleHeight;
        } else {
            // Half of the condition's own dimension: W or H (10 mm units) or a side length.
            double half = 0;
            switch (r.Measures.Condition) {
            case 1:
                half = r.Measures.W;
                break;
            case 2:
                half = r.Measures.H;
                break;
            case 4:
            case 6:
                half = r.Measures.L1;
                break;
            case 5:
                half = r.Measures.L2;
                break;
            default:
                break;
            }
            handleHeight = RoundHalfAway(half / 2.0);
        }
    }
    return true;
}

// The element's info is looked up by ID, with nothing known beforehand.
bool SelectArticle(const TArticleRequest& request, int32_t& handleHeight, QString& article)
{
    return SelectArticleWith(request, nullptr, handleHeight, article);
}

// Builds the same texts SelectArticle would apply, without touching the table; the fallback is
// empty when no colour is compared.
void ArticleFilterTexts(const TArticleRequest& request, QString& mainText, QString& fallbackText)
{
    const TItemInfo info = ElementInfo(request.ElementId, nullptr);
    BuildFilterTexts(request, info, mainText, fallbackText);
}

} // namespace vx
