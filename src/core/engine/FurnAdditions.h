#pragma once
#include "core/engine/ResolveContext.h"
#include <QString>
#include <cstdint>

// What the fittings resolution adds beside the set rows: the parts of composite elements
// (FrnItoI), the strike plates of the chosen articles (FrnSchl) and their accessories by colour
// (FrnAbd) and by condition (FrnDop).

namespace vx {

struct TItemInfo;

// Adds the parts of a composite element (FrnItoI) with their articles.
void ExpandComposite(const TResolveContext& context, const QString& elementId, const QString& componentId,
                     int32_t quantity, int group, int32_t sideNo);

// As ExpandComposite, with the element's FrnItem row when the caller has read it already.
void ExpandCompositeWith(const TResolveContext& context, const QString& elementId, const TItemInfo* known,
                         const QString& componentId, int32_t quantity, int group, int32_t sideNo);

// Adds the strike plates of the items the complect holds so far, with their articles.
void AddStrikePlates(const TResolveContext& context);

// Adds the accessories of the items the complect holds so far: by the fittings colour (FrnAbd)
// or by the strike-plate conditions and properties (FrnDop).
void AddAccessories(const TResolveContext& context, bool byColor);

} // namespace vx
