#pragma once
#include "core/engine/ResolveContext.h"
#include <QString>

// Fittings resolution: which complects fit a sash, the side rules a complect puts on the
// sash, and the turning of a sash's fittings choices into specification items through the
// catalog's set rows, then the composites, strike plates and accessories (FurnAdditions.h)
// with the articles chosen as ArticleSelection.h does.

namespace vx {

class TvxfFlugel;
class TvxfFurnComp;

// Whether a main complect fits the sash by its side rules.
bool ComplectFitsSash(const TvxfFlugel& sash, const QString& complectId);

// Copies the side rules of the complect's main complect onto its sash's sides and fills the
// complect's sketch fields from the chosen components.
void ApplySideRules(TvxfFurnComp& comp);

// Resolves the set rows of one component into items of the context's complect.
void ResolveSetElements(const TResolveContext& context, const QString& componentId, int group, bool userHeight);

// Fills the complect's item list from its choices (the list was cleared before). Raises on
// catalog inconsistencies; the caller then discards what was added.
bool ResolveComplect(TvxfFurnComp& comp);

} // namespace vx
