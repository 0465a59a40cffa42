#pragma once
#include "core/engine/vxfConstruction.h"
#include "core/foundation/Error.h"
#include "core/foundation/SheetReader.h"
#include "core/foundation/SpecStream.h"
#include "core/foundation/UserInteraction.h"
#include "core/model/vxfOrder.h"
#include "core/model/vxfOrderSelection.h"
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// The bodies of the fuzz targets of the order and the selection loader, shared with the test
// that replays the corpus. Any bytes must load without a crash, a hang or unbounded memory.
// A load either fails (damaged data raise, and nothing is shown beyond the version question or
// warning) or yields what was read; either way what the loader holds must hang together, and
// saved and loaded again it must give the same bytes: the desktop opens what a damaged file
// held as a new order. Each answers what went wrong, or an empty text.
namespace vxfuzz {

inline QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The links of a loaded position: its order, its sashes, sides between corners of their own sash,
// items of their complect.
inline QString CheckLinks(const vx::TvxfOrder& order)
{
    for (int i = 0; i < order.PositionCount(); ++i) {
        const vx::TvxfConstruction& p = *order.Position(i);
        if (p.Order != &order)
            return QStringLiteral("a position does not point to its order");
        for (const vx::TvxfFlugel* f : {p.LeftFlugel.get(), p.RightFlugel.get()}) {
            if (f->Owner != &p || f->Lines.size() != f->Points.size())
                return QStringLiteral("a sash does not hang together");
            for (const auto& l : f->Lines)
                if (l->Owner != f || !l->StartPoint || !l->EndPoint || l->StartPoint->Owner != f || l->EndPoint->Owner != f)
                    return QStringLiteral("a side is not linked to corners of its sash");
            if (f->FurnComp) {
                if (f->FurnComp->Owner != f)
                    return QStringLiteral("a complect does not point to its sash");
                for (const auto& item : f->FurnComp->Items)
                    if (item->Owner != f->FurnComp.get())
                        return QStringLiteral("an item does not point to its complect");
            }
        }
    }
    return {};
}

inline QString FuzzOrder(const uint8_t* data, size_t size)
{
    vx::TScriptedInteraction ui;
    ui.DefaultConfirm = true;   // convert every older file
    vx::TScopedUI scope(&ui);

    vx::TvxfOrder order;
    vx::TSpecStream in(Bytes(data, size));
    try {
        order.LoadFromStream(in);
    } catch (const vx::EValtrixError&) {
        // Damaged data, or a version text that is no date: the order keeps what was read before.
    }
    if (ui.Shown.size() > 1 || ui.count(vx::TMessageKind::Error) > 0)
        return QStringLiteral("loading shows more than the version question: ") + ui.texts().join(QLatin1Char('|'));
    if (QString fault = CheckLinks(order); !fault.isEmpty())
        return fault;

    vx::TSpecStream first;
    order.SaveToStream(first);
    first.Seek(0);
    const qsizetype shown = ui.Shown.size();
    vx::TvxfOrder again;
    try {
        again.LoadFromStream(first);
    } catch (const vx::EValtrixError& e) {
        return QStringLiteral("a saved order does not load: ") + e.message();
    }
    if (ui.Shown.size() != shown)
        return QStringLiteral("loading a saved order shows: ") + ui.Shown.last().Text;
    vx::TSpecStream second;
    again.SaveToStream(second);
    if (second.Data() != first.Data())
        return QStringLiteral("a saved order loads different from what was saved");

    // The totals either come out or raise an error; the sorts keep every position.
    try {
        order.GrossTotal();
        vx::TMatList materials;
        order.CollectMaterials(&materials);
    } catch (const vx::EValtrixError&) {
    }
    order.SortByName();
    order.SortByPosNo();
    if (order.PositionCount() != again.PositionCount() || !CheckLinks(order).isEmpty())
        return QStringLiteral("sorting lost positions");
    return {};
}

inline QString FuzzSelection(const uint8_t* data, size_t size)
{
    vx::TScriptedInteraction ui;
    ui.DefaultConfirm = true;
    vx::TScopedUI scope(&ui);

    vx::TvxfOrderSelection sel;
    vx::TSpecStream in(Bytes(data, size));
    try {
        sel.LoadFromStream(in);
    } catch (const vx::EValtrixError&) {
    }
    // The refusal of another kind of file, or the version question or warning.
    if (ui.Shown.size() > 1)
        return QStringLiteral("loading shows more than one message: ") + ui.texts().join(QLatin1Char('|'));
    for (int i = 0; i < sel.ItemCount(); ++i)
        if (sel.Item(i)->Owner != &sel)
            return QStringLiteral("an item does not point to its selection");

    vx::TSpecStream first;
    sel.SaveToStream(first);
    first.Seek(0);
    const qsizetype shown = ui.Shown.size();
    vx::TvxfOrderSelection again;
    try {
        again.LoadFromStream(first);
    } catch (const vx::EValtrixError& e) {
        return QStringLiteral("a saved selection does not load: ") + e.message();
    }
    if (ui.Shown.size() != shown)
        return QStringLiteral("loading a saved selection shows: ") + ui.Shown.last().Text;
    vx::TSpecStream second;
    again.SaveToStream(second);
    if (second.Data() != first.Data())
        return QStringLiteral("a saved selection loads different from what was saved");

    sel.SortByName();
    sel.SortByFile();
    sel.OrderNumbers();
    if (sel.ItemCount() != again.ItemCount())
        return QStringLiteral("sorting lost items");
    return {};
}

// The price-list reader: any bytes read as an .xlsx workbook either raise a ready message or
// give rows with a line number and cells; as CSV they always do.
inline QString FuzzSheet(const uint8_t* data, size_t size)
{
    const QByteArray bytes = Bytes(data, size);
    try {
        for (const vx::TSheetRow& row : vx::ReadXlsx(bytes))
            if (row.Line <= 0 || row.Cells.isEmpty())
                return QStringLiteral("a sheet row without a line or cells");
    } catch (const vx::EValtrixError& e) {
        if (e.message().isEmpty())
            return QStringLiteral("an error without a message");
    }
    for (const vx::TSheetRow& row : vx::ReadCsv(bytes))
        if (row.Line <= 0 || row.Cells.isEmpty())
            return QStringLiteral("a CSV row without a line or cells");
    return QString();
}

} // namespace vxfuzz
