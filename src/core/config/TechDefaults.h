#pragma once
#include <QString>
#include <cstdint>

namespace vx {

// The technical defaults of new positions: the profile and fittings systems, the fittings
// colour, and the rebate, Dornmass, stulp and sash type codes. An order holds them for its new
// positions, the settings for new orders. The order file and the settings file store the fields
// one by one, each where it always was.
struct TTechDefaults {
    QString ProfSys;
    QString FurnSys;
    QString FurnColor;
    int32_t FalzType = 0;
    int32_t DornType = 0;
    int32_t StulpFalzType = 0;
    int32_t FlugelType = 0;
};

} // namespace vx
