#pragma once
#include "core/engine/ArticleSelection.h"
#include <QString>
#include <cstdint>

// What every component of a sash is resolved with, shared by the set resolution and the
// additions.

namespace vx {

class TvxfFlugel;
class TvxfFurnComp;

// What every component of one sash is resolved with.
struct TResolveContext {
    TvxfFurnComp* Comp = nullptr;        // receives the items; its properties and profile system
    TvxfFlugel* Sash = nullptr;
    TvxfFlugel* Adjacent = nullptr;      // the other sash of a two-sash position, else none
    int32_t W = 0;                       // sash size in units of 10 mm
    int32_t H = 0;
    int32_t Multiplier = 1;
    int32_t Direction = 0;               // Direct of the main complect
    int32_t StulpType = 6;               // 6 for a one-sash position
    double ProfWidthValue = 100;         // what profile-width conditions of articles see
    double WeightValue = 0;              // what weight conditions of articles see
    QString OuterColor, InnerColor, FurnColor;
    TSashParams Params;
};

// The colour an element takes by its colour condition.
inline QString ElementColor(const TResolveContext& ctx, int32_t colorCondition)
{
    switch (colorCondition) {
    case 1:
        return ctx.OuterColor;
    case 2:
        return ctx.InnerColor;
    case 3:
        return ctx.Params.OpenType == 1 ? ctx.OuterColor : ctx.InnerColor;
    default:
        return ctx.FurnColor;
    }
}

} // namespace vx
