#pragma once
#include "core/engine/vxfConstruction.h"
#include "core/engine/vxfFurnComp.h"
#include "core/foundation/Error.h"
#include "core/foundation/SpecStream.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

// Small helpers the order, engine and catalog tests share.
namespace vxtest {

// The message of the error the action raises, or "<no error>".
inline QString ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const vx::EValtrixError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// A position's outline as the position dialog gives it; both radii take r.
inline vx::TShapeRecord Shape(uint8_t figure, int w, int h, double hx = 0, int hy = 0, float r = 0)
{
    vx::TShapeRecord s;
    s.Figure = figure;
    s.Width = w;
    s.Height = h;
    s.HX = hx;
    s.HY = hy;
    s.Radius1 = s.Radius2 = r;
    return s;
}

// The fittings items of both sashes, one line each: article, count, length, side and complect key.
inline QStringList ItemTexts(const vx::TvxfConstruction& pos)
{
    QStringList texts;
    for (const vx::TvxfFlugel* sash : {pos.LeftFlugel.get(), pos.RightFlugel.get()})
        if (sash && sash->FurnComp)
            for (const auto& item : sash->FurnComp->Items)
                texts.append(QStringLiteral("%1 %2 %3 %4 %5").arg(item->Article).arg(item->Count).arg(item->Length)
                                 .arg(item->SideNo).arg(item->ComplectKey));
    return texts;
}

// The position's backup record, to compare a position before and after.
inline QByteArray BackupBytes(const vx::TvxfConstruction& pos)
{
    vx::TSpecStream s;
    pos.Backup(s);
    return s.Data();
}

} // namespace vxtest
