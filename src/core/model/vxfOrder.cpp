/*
 * Holds an order's positions as owned pointers and adopts each one, setting its Order
 * back-pointer, whenever it enters through add, insert or replace. Index-based changes raise
 * EValtrixError for an index outside the list, while Position and Rate return null instead.
 * FirstActive and NextActive walk the active positions through WalkCursor, which is state shared
 * by every caller. Totals sum the active positions with overflow checked, and VAT is added only
 * when TotalNDS is set.
 */
#include "core/model/vxfOrder.h"
#include "core/engine/PositionRecords.h"
#include "core/engine/vxfConstruction.h"
#include "core/foundation/Error.h"
#include "core/model/SortKeys.h"
#include <QDateTime>

namespace vx {

namespace {

TMoney CheckedSum(TMoney a, TMoney b)
{
    int64_t r;
    // The raw values are added with overflow detection, so a sum beyond the 64-bit range raises
    // instead of wrapping.
    if (__builtin_add_overflow(a.raw(), b.raw(), &r))
        throw EValtrixError(QStringLiteral("Переполнение денежной величины!"));
    return TMoney::FromRaw(r);
}

[[noreturn]] void IndexError(int index)
{
    throw EValtrixError(QStringLiteral("Индекс позиции вне допустимого диапазона (%1)!").arg(index));
}

} // namespace

TvxfOrder::TvxfOrder() : Version(OrderFileVersion)
{
    const TDateTime now = TDateTime::FromQDateTime(QDateTime::currentDateTime());
    Created = now;
    Modified = now;
    RegDate = TDateTime::FromDate(QDate::currentDate());
}

TvxfOrder::~TvxfOrder() = default;

TvxfConstruction& TvxfOrder::Adopt(const std::unique_ptr<TvxfConstruction>& position)
{
    if (!position)
        throw EValtrixError(QStringLiteral("Позиция заказа не задана!"));
    // Adopt runs before the pointer is moved into the list, so a null position raises and leaves
    // the list unchanged.
    position->Order = this;
    return *position;
}

TvxfConstruction* TvxfOrder::Position(int index) const
{
    return index >= 0 && index < PositionCount() ? FPositions[size_t(index)].get() : nullptr;
}

void TvxfOrder::AddPosition(std::unique_ptr<TvxfConstruction> position)
{
    Adopt(position);
    FPositions.push_back(std::move(position));
}

void TvxfOrder::InsertPosition(int index, std::unique_ptr<TvxfConstruction> position)
{
    // index may equal the count, which inserts at the end.
    if (index < 0 || index > PositionCount())
        IndexError(index);
    Adopt(position);
    FPositions.insert(FPositions.begin() + index, std::move(position));
}

std::unique_ptr<TvxfConstruction> TvxfOrder::TakePosition(int index)
{
    if (!Position(index))
        IndexError(index);
    std::unique_ptr<TvxfConstruction> p = std::move(FPositions[size_t(index)]);
    FPositions.erase(FPositions.begin() + index);
    return p;
}

void TvxfOrder::ReplacePosition(int index, std::unique_ptr<TvxfConstruction> position)
{
    if (!Position(index))
        IndexError(index);
    Adopt(position);
    // The assignment destroys the position that was replaced.
    FPositions[size_t(index)] = std::move(position);
}

void TvxfOrder::RemovePosition(int index)
{
    // The taken position is discarded and freed at once.
    TakePosition(index);
}

void TvxfOrder::ClearPositions()
{
    FPositions.clear();
}

TvxfConstruction* TvxfOrder::FindPosition(const QString& posNo) const
{
    for (const auto& p : FPositions)
        if (QString::compare(p->PosNo, posNo, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

std::unique_ptr<TvxfConstruction> TvxfOrder::CopyPosition(const TvxfConstruction& source)
{
    auto copy = std::make_unique<TvxfConstruction>(this);
    copy->CopyFrom(source);
    return copy;
}

TvxfCurrencyItem* TvxfOrder::Rate(int index) const
{
    return index >= 0 && index < RateCount() ? Rates[size_t(index)].get() : nullptr;
}

int TvxfOrder::ActiveCount() const
{
    int n = 0;
    for (const auto& p : FPositions)
        n += p->Active ? 1 : 0;
    return n;
}

TvxfConstruction* TvxfOrder::FirstActive()
{
    // WalkCursor is shared order state, so starting a second walk during a first one restarts the
    // first.
    WalkCursor = 0;
    return NextActive();
}

TvxfConstruction* TvxfOrder::NextActive()
{
    while (WalkCursor >= 0 && WalkCursor < PositionCount()) {
        TvxfConstruction* p = FPositions[size_t(WalkCursor++)].get();
        if (p->Active)
            return p;
    }
    // At the end the cursor is parked at the count, so further NextActive calls return null until
    // FirstActive is called again.
    WalkCursor = PositionCount();
    return nullptr;
}

TMoney TvxfOrder::PositionsTotal() const
{
    TMoney total;
    for (const auto& p : FPositions)
        if (p->Active)
            total = CheckedSum(total, p->TotalCost());
    return total;
}

TMoney TvxfOrder::VatAmount() const
{
    if (!TotalNDS)
        return TMoney();
    // Example: active positions totalling 1000.00 with NDSTax 20 give 1000.00 × 20 / 100 = 200.00
    // of VAT, and GrossTotal then returns 1200.00.
    return PositionsTotal().mulDouble(double(NDSTax)).divDouble(100);
}

TMoney TvxfOrder::GrossTotal() const
{
    return CheckedSum(PositionsTotal(), VatAmount());
}

void TvxfOrder::SortByPosNo()
{
    // The sort compares the Windows-1251 bytes of PosNo ordinally, so "10" comes before "9", and
    // positions with equal numbers keep their order.
    SortByTextKeys<1>(FPositions, [](const TvxfConstruction& p) { return std::array<QString, 1>{p.PosNo}; });
}

void TvxfOrder::SortByName()
{
    SortByTextKeys<1>(FPositions, [](const TvxfConstruction& p) { return std::array<QString, 1>{p.Name}; });
}

void TvxfOrder::CollectMaterials(TMatList* target) const
{
    if (!target)
        return;
    for (const auto& p : FPositions)
        if (p->Active)
            p->CollectMaterials(*target);
    // Merging keeps the first occurrence's sum; the collected list must add up.
    for (const auto& m : *target)
        m->Sum = m->NetPrice.mulDouble(double(m->Quantity));
}

TvxfOrder* OrderOf(const TvxfConstruction& position)
{
    // Order is the back-pointer that Adopt sets, cast back to the order.
    return static_cast<TvxfOrder*>(position.Order);
}

} // namespace vx
