/*
 * Holds one sash's fittings choice and turns it into the list of specification items. Assign
 * stores the systems, colour, the seven components, the handle height, properties and extra
 * complects, applies the side rules and then resolves. AssignPreview stores only the components
 * and handle height and applies the side rules, without resolving. Resolve empties Items before
 * handing the complect to ResolveComplect and empties them again if that throws. AddItem is the
 * way in for resolved lines: equal lines merge by summing counts unless noMerge is set.
 */
#include "core/engine/vxfFurnComp.h"
#include "core/engine/CatalogService.h"
#include "core/engine/SetResolution.h"
#include "core/foundation/Error.h"

namespace vx {

TFurnComponents TvxfFurnComp::Components() const
{
    // Brace order must follow the field order of TFurnComponents: Complect, Hinge, Handle, Lock,
    // Cylinder, Drive, Latch.
    return {Complect, Hinge, Handle, Lock, Cylinder, Drive, Latch};
}

void TvxfFurnComp::ClearItems()
{
    Items.clear();
}

void TvxfFurnComp::Reset()
{
    FurnSys.clear();
    ProfSys.clear();
    Color.clear();
    Complect.clear();
    Hinge.clear();
    Handle.clear();
    Lock.clear();
    Cylinder.clear();
    Drive.clear();
    Latch.clear();
    UserHandleHeight = 0;
    HeightUserDefined = false;
    // These match the member initialisers, so a reset complect compares field by field with a
    // newly constructed one.
    ComplectImage = HandleImage = HingeImage = DriveImage = Image5 = -1;
    HandleScrColor = HingeScrColor = DriveScrColor = ScrColor4 = 0;
    Props.clear();
    ExtraComplects.clear();
    ClearItems();
}

namespace {

void StoreComponents(TvxfFurnComp& c, const TFurnComponents& k)
{
    c.Complect = k.Complect;
    c.Hinge = k.Hinge;
    c.Handle = k.Handle;
    c.Lock = k.Lock;
    c.Cylinder = k.Cylinder;
    c.Drive = k.Drive;
    c.Latch = k.Latch;
}

} // namespace

void TvxfFurnComp::Assign(const QString& furnSys, const QString& profSys, const QString& color, const TSashChoice& choice)
{
    // Both tags go back to 0 on every assignment, full or preview.
    Tag1 = Tag2 = 0;
    FurnSys = furnSys;
    ProfSys = profSys;
    Color = color;
    StoreComponents(*this, choice.Components);
    UserHandleHeight = choice.UserHandleHeight;
    HeightUserDefined = choice.HeightUserDefined;
    Props = choice.Props;
    ExtraComplects = choice.ExtraComplects;
    // The side rules run only after the new components and handle height are stored, so they see
    // this choice and not the previous one.
    ApplySideRules(*this);
    Resolve();
}

void TvxfFurnComp::AssignPreview(const TFurnComponents& components, int32_t userHandleHeight, bool heightUserDefined)
{
    Tag1 = Tag2 = 0;
    StoreComponents(*this, components);
    UserHandleHeight = userHandleHeight;
    HeightUserDefined = heightUserDefined;
    ApplySideRules(*this);
}

void TvxfFurnComp::Resolve()
{
    // Clearing first keeps a new resolution from appending to the items of the previous choice.
    ClearItems();
    try {
        ResolveComplect(*this);
    } catch (...) {
        // A resolution that fails halfway leaves no partial list; the same exception is rethrown
        // unchanged.
        ClearItems();
        throw;
    }
}

int TvxfFurnComp::FindItem(const QString& article) const
{
    for (size_t i = 0; i < Items.size(); ++i)
        if (Items[i]->Article == article)
            return int(i);
    return -1;
}

void TvxfFurnComp::AddItem(const QString& article, const QString& complectKey, const QString& origin, bool noMerge,
                           float length, const QString& note, int32_t count, int32_t sideNo)
{
    // Such calls are silently ignored, so callers need no checks of their own.
    if (article.isEmpty() || count == 0 || IsVirtualArticle(article))
        return;
    // The merge key is five fields; Origin and the owner are not compared, so two lines differing
    // only in origin merge.
    if (!noMerge) {
        for (const auto& item : Items) {
            if (item->Article == article && item->ComplectKey == complectKey && item->Length == length
                && item->SideNo == sideNo && item->Note == note) {
                int32_t sum;
                // A sum beyond the int32 range throws and leaves the existing count untouched,
                // e.g. 2147483000 plus 1000.
                if (__builtin_add_overflow(item->Count, count, &sum))
                    throw EValtrixError(
                        QStringLiteral("Количество артикула [%1] выходит за допустимые пределы!").arg(article));
                item->Count = sum;
                return;
            }
        }
    }
    auto item = std::make_unique<TvxfFurnItem>();
    item->Article = article;
    item->ComplectKey = complectKey;
    // A merged line gathers several calls, so only unmerged lines keep an origin text.
    item->Origin = noMerge ? origin : QString();
    item->Length = length;
    item->Note = note;
    item->Count = count;
    item->SideNo = sideNo;
    item->Owner = this;
    Items.push_back(std::move(item));
}

} // namespace vx
