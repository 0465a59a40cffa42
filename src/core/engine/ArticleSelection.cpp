#include "core/engine/ArticleSelection.h"
#include "core/engine/CatalogRows.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/UserInteraction.h"

namespace vx {

namespace {

const QString MsgNoProfSys = QStringLiteral("Для комплекта фурнитуры [%1]\r\nне указана система ответных планок!");
const QString MsgArticleMissing = QStringLiteral(
    "В БД артикулов фурнитуры не найден подходящий\r\nартикул для элемента фурнитуры [%1]!\r\n\r\nИскомый запрос:\r\n%2");
const QString MsgEmptyArticle = QStringLiteral(
    "В БД артикулов фурнитуры найден пустой\r\nартикул для элемента фурнитуры [%1]!");

const QString ChoicePrompt = QStringLiteral(
    "В документации присутствует несколько альтернативных вариантов. Выберите нужный элемент.");
const QString ChoiceTitle = QStringLiteral("Список артикулов");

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
    next("and ");
    t << QLatin1String("ID='");
    t.Quote(r.ElementId) << QLatin1String("' ");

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
    fallbackText = t.Text + (first ? QStringLiteral("Color = '' ") : QStringLiteral("and Color = '' "));
}

struct TCandidate {
    QString CatalogID;
    int32_t HandleHeight = 0;
};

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
    QList<TUserInteraction::TChoiceRow> rows;
    TField* name = arts.FieldByName(QStringLiteral("CatalogNameLookup"));
    size_t i = 0;
    for (arts.First(); !arts.Eof() && i < candidates.size(); arts.Next(), ++i)
        rows.append({candidates[i].CatalogID, {candidates[i].CatalogID, name->AsString()}});
    const int chosen = ChooseAlternative(ChoicePrompt, ChoiceTitle, rows);
    // The picker opens on the first row; whatever closes it, its current row is taken.
    return chosen >= 0 && size_t(chosen) < candidates.size() ? chosen : 0;
}

} // namespace

bool SelectArticleWith(const TArticleRequest& r, const TItemInfo* known, int32_t& handleHeight, QString& article)
{
    handleHeight = 0;
    article.clear();
    TTable& arts = DM().T_FrnArt;
    if (!arts.Locate(QStringLiteral("ID"), r.ElementId))
        return false;
    const TItemInfo info = ElementInfo(r.ElementId, known);

    QString mainText, fallbackText;
    BuildFilterTexts(r, info, mainText, fallbackText);

    TCandidate found;
    bool any = false;
    {
        TTableFilter filter(arts, mainText);
        std::vector<TCandidate> candidates = ReadCandidates(arts);
        if (candidates.empty() && info.HasColor) {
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
        Raise(MsgArticleMissing.arg(info.Name, mainText));
    }
    if (found.CatalogID.isEmpty())
        Raise(MsgEmptyArticle.arg(info.Name));
    article = found.CatalogID;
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

bool SelectArticle(const TArticleRequest& request, int32_t& handleHeight, QString& article)
{
    return SelectArticleWith(request, nullptr, handleHeight, article);
}

void ArticleFilterTexts(const TArticleRequest& request, QString& mainText, QString& fallbackText)
{
    const TItemInfo info = ElementInfo(request.ElementId, nullptr);
    BuildFilterTexts(request, info, mainText, fallbackText);
}

} // namespace vx
