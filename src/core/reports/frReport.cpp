/*
 * Holds the report's template state and the lookups over it. Construction ties the implementation
 * to this report, and Clear resets the template and the built pages to their defaults. The band
 * and object lookups scan in stored order, and Evaluate strips placeholder brackets before the
 * context evaluates.
 */
#include "core/reports/frReport.h"
#include "core/reports/frReportContext.h"

namespace vx {

TfrReport::TfrReport() : D(std::make_unique<TImpl>(*this)) {}
TfrReport::~TfrReport() = default;

void TfrReport::Clear()
{
    Bands.clear();
    Page = TfrPageSetup();
    DefaultFontFamily.clear();
    DefaultFontSize = 9;
    Comment.clear();
    FPages.clear();
}

TfrBand* TfrReport::FindBand(TfrBandType type) const
{
    for (const auto& b : Bands)
        if (b->Type == type)
            return b.get();
    return nullptr;
}

TfrView* TfrReport::FindObject(const QString& name) const
{
    for (const auto& b : Bands)
        for (const auto& o : b->Objects)
            if (o->Name.compare(name, Qt::CaseInsensitive) == 0)
                return o.get();
    return nullptr;
}

QVariant TfrReport::Evaluate(const QString& expression)
{
    return D->Ctx.Evaluate(StripBrackets(expression));
}

} // namespace vx
