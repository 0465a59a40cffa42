/*
 * Reads and writes rate and material entries through a TSpecStream and merges priced material
 * lists. CopyMaterial goes through Write and Read, so a copy carries exactly the fields a file
 * carries. MergeMaterials uses FindMaterial to match articles, summing scaled quantities for known
 * ones and appending scaled copies of new ones.
 */
#include "core/engine/vxfMatListItem.h"
#include "core/foundation/Error.h"
#include "core/foundation/SpecStream.h"
#include "core/foundation/UserInteraction.h"

namespace vx {

void TvxfCurrencyItem::Write(TSpecStream& s) const
{
    s.WriteValue(ID);
    s.WriteValue(double(Rate));
}

void TvxfCurrencyItem::Read(TSpecStream& s, const QString&)
{
    ID = s.ReadInt();
    Rate = s.ReadSingle();
}

void TvxfMatListItem::Write(TSpecStream& s) const
{
    s.WriteValue(Article);
    // Floats are written as doubles and read back as singles; the field order here must stay
    // identical to Read.
    s.WriteValue(double(Quantity));
    s.WriteValue(Price);
    s.WriteValue(double(ExtraRate));
    s.WriteValue(Discount);
    s.WriteValue(NetPrice);
    s.WriteValue(Sum);
}

void TvxfMatListItem::Read(TSpecStream& s, const QString&)
{
    Article = s.ReadString();
    Quantity = s.ReadSingle();
    Price = s.ReadMoney();
    ExtraRate = s.ReadSingle();
    Discount = s.ReadMoney();
    NetPrice = s.ReadMoney();
    Sum = s.ReadMoney();
}

TvxfMatListItem* FindMaterial(const TMatList& list, const TvxfMatListItem& item)
{
    for (const auto& m : list)
        if (SameArticle(*m, item))
            return m.get();
    return nullptr;
}

void CopyMaterial(TvxfMatListItem& target, const TvxfMatListItem& source)
{
    try {
        TSpecStream s;
        source.Write(s);
        s.Seek(0);
        // The version text is passed along; this Read does not use it.
        target.Read(s, QStringLiteral("26.12.2019"));
    } catch (const std::exception& e) {
        // The error is only shown, so the target may be left partly filled.
        ShowError(QStringLiteral("Ошибка копирования материала!\r\n(%1)").arg(ExceptionText(e)));
    }
}

void MergeMaterials(TMatList& target, const TMatList& source, float factor)
{
    for (const auto& item : source) {
        if (TvxfMatListItem* found = FindMaterial(target, *item)) {
            // E.g. an existing quantity of 2.4 plus a source quantity of 1.2 at factor 3 gives
            // 6.0.
            found->Quantity += item->Quantity * factor;
        } else {
            auto copy = std::make_unique<TvxfMatListItem>();
            CopyMaterial(*copy, *item);
            // The copied quantity is replaced, not added to, since the new entry starts from
            // nothing.
            copy->Quantity = item->Quantity * factor;
            target.push_back(std::move(copy));
        }
    }
}

int ByArticle(const TvxfMatListItem& a, const TvxfMatListItem& b)
{
    int c = QString::compare(a.Article, b.Article, Qt::CaseSensitive);
    // The result is normalised to -1, 0 or 1, whatever magnitude QString::compare returns.
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

} // namespace vx
