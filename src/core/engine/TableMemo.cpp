/*
 * Keeps a list of every live table memo so their held bytes can be summed, and decides whether a
 * memo's answers still match its table, forgetting them once the table's rows, filter or index
 * change.
 */
#include "core/engine/TableMemo.h"
#include <algorithm>

namespace vx {

namespace {

std::vector<TTableMemo*>& Memos()
{
    static std::vector<TTableMemo*> list;
    return list;
}

} // namespace

TTableMemo::TTableMemo()
{
    Memos().push_back(this);
}

TTableMemo::~TTableMemo()
{
    auto& list = Memos();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool TTableMemo::Check(TTable& table)
{
    // Outside a scope 0 is kept, which no scope's epoch equals, since opening a scope raises the
    // epoch first.
    CheckedEpoch = ScopeDepth > 0 ? ScopeEpoch : 0;
    const quint64 stamp = table.RowsStamp();
    if (stamp == 0) {
        Ok = false;
        return false;
    }
    if (&table != Table || stamp != Stamp || table.Filtered() != Filtered || table.Filter() != Filter
        || table.IndexName() != IndexName || table.IndexFieldNames() != IndexFields) {
        Forget();
        Table = &table;
        Stamp = stamp;
        Filtered = table.Filtered();
        Filter = table.Filter();
        IndexName = table.IndexName();
        IndexFields = table.IndexFieldNames();
    }
    Ok = true;
    return true;
}

size_t CatalogMemoBytes()
{
    size_t n = 0;
    for (const TTableMemo* memo : Memos())
        n += memo->Bytes();
    return n;
}

} // namespace vx
