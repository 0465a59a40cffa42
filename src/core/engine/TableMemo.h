#pragma once
#include "core/db/Table.h"
#include "core/db/TableCache.h"
#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// What the fittings resolution keeps of the catalog between look-ups: the answers of look-ups
// and the rows of a key, decoded once. A memo belongs to one table and holds while the table
// shows the same rows (TTable::RowsStamp) in the same order under the same filter; a table not
// held in memory is read at every look-up. The engine runs on the main thread only.

namespace vx {

class TTableMemo {
public:
    TTableMemo();
    virtual ~TTableMemo();
    TTableMemo(const TTableMemo&) = delete;
    TTableMemo& operator=(const TTableMemo&) = delete;

    // Whether the memo may answer for the table now; what it held is forgotten first when the
    // table changed. Checked once per look-up scope (TCatalogScope), at every call outside one.
    bool Usable(TTable& table)
    {
        if (ScopeDepth > 0 && CheckedEpoch == ScopeEpoch && Table == &table)
            return Ok;
        return Check(table);
    }

    // Bytes held, for the benchmarks' figures.
    virtual size_t Bytes() const = 0;

    // A scope of look-ups during which the catalog is not written: each memo checks its table
    // once.
    class TScope {
    public:
        TScope()
        {
            if (ScopeDepth++ == 0)
                ++ScopeEpoch;
        }
        ~TScope() { --ScopeDepth; }
        TScope(const TScope&) = delete;
        TScope& operator=(const TScope&) = delete;
    };

protected:
    virtual void Forget() = 0;

private:
    bool Check(TTable& table);

    static inline int ScopeDepth = 0;
    static inline quint64 ScopeEpoch = 0;

    TTable* Table = nullptr;
    quint64 Stamp = 0;
    QString IndexName, IndexFields, Filter;
    bool Filtered = false;
    bool Ok = false;
    quint64 CheckedEpoch = 0;
};

using TCatalogScope = TTableMemo::TScope;

// Bytes held by every memo of the engine.
size_t CatalogMemoBytes();

// An open-addressing map with stored hashes and a power-of-two table; values in one array in
// the order they were added. Adding may move the values: do not keep a pointer across it.
template <typename K, typename V>
class TFlatMap {
public:
    const V* Find(const K& key) const
    {
        if (Slots.empty())
            return nullptr;
        const quint32 h = HashOf(key);
        const size_t mask = Slots.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const quint64 slot = Slots[i];
            if (slot == 0)
                return nullptr;
            if (quint32(slot >> 32) == h && Keys[size_t(quint32(slot)) - 1] == key)
                return &Values[size_t(quint32(slot)) - 1];
        }
    }
    V* Find(const K& key) { return const_cast<V*>(static_cast<const TFlatMap&>(*this).Find(key)); }
    const V& Insert(const K& key, V value)
    {
        if ((Keys.size() + 1) * 2 > Slots.size())
            Grow();
        Keys.push_back(key);
        Values.push_back(std::move(value));
        Place(HashOf(key), Keys.size());
        return Values.back();
    }
    void Clear()
    {
        Slots = {};
        Keys = {};
        Values = {};
    }
    size_t Size() const { return Keys.size(); }
    const std::vector<V>& AllValues() const { return Values; }
    size_t Bytes() const
    {
        return Slots.capacity() * sizeof(quint64) + Keys.capacity() * sizeof(K) + Values.capacity() * sizeof(V);
    }

private:
    static quint32 HashOf(const QString& key) { return quint32(qHash(key, 0)); }
    static quint32 HashOf(qint64 key)
    {
        return quint32((quint64(key) * 0x9E3779B97F4A7C15ull) >> 32);
    }
    void Place(quint32 h, size_t index)
    {
        const size_t mask = Slots.size() - 1;
        size_t i = h & mask;
        while (Slots[i] != 0)
            i = (i + 1) & mask;
        Slots[i] = (quint64(h) << 32) | quint64(index);
    }
    void Grow()
    {
        Slots.assign(Slots.empty() ? 16 : Slots.size() * 2, 0);
        for (size_t k = 0; k < Keys.size(); ++k)
            Place(HashOf(Keys[k]), k + 1);
    }

    std::vector<quint64> Slots;   // hash << 32 | index + 1; 0 empty
    std::vector<K> Keys;
    std::vector<V> Values;
};

// Bytes a kept value holds beyond its own size.
inline size_t ExtraBytes(const QString& s)
{
    return s.isDetached() ? size_t(s.capacity()) * 2 : 0;
}
template <typename T>
size_t ExtraBytes(const T&)
{
    return 0;
}
template <typename T>
size_t ExtraBytes(const std::shared_ptr<const std::vector<T>>& rows)
{
    return rows ? rows->capacity() * sizeof(T) : 0;
}

// The answers of one kind of look-up of one table, by key. A memo that grows past its budget
// starts again empty: an order over the whole catalog does not keep all of it twice.
template <typename K, typename V>
class TKeyedMemo : public TTableMemo {
public:
    static constexpr size_t Budget = size_t(4) << 20;

    const V* Find(const K& key) { return Map.Find(key); }
    V* FindToChange(const K& key) { return Map.Find(key); }
    // Adding forgets what Find answered before.
    const V& Insert(const K& key, V value)
    {
        const size_t bytes = sizeof(K) + sizeof(V) + 2 * sizeof(quint64) + ExtraBytes(value);
        if (Held + bytes > Budget) {
            Map.Clear();
            Held = 0;
        }
        Held += bytes;
        return Map.Insert(key, std::move(value));
    }

    size_t Bytes() const override
    {
        size_t n = Map.Bytes();
        for (const V& v : Map.AllValues())
            n += ExtraBytes(v);
        return n;
    }

protected:
    void Forget() override
    {
        Map.Clear();
        Held = 0;
    }

private:
    TFlatMap<K, V> Map;
    size_t Held = 0;
};

// A value as a filter compares it: a number, or a text; an empty field as 0 or '' by its type.
// Rows holding another kind of value than their field's (a text in a number field) are marked
// so, and their look-ups take the table's own filter.
inline bool StoredNumber(const QVariant& v, double& number)
{
    const TCell cell = TCell::FromVariant(v);
    if (cell.Class == TCell::TClass::Text)
        return false;
    number = cell.Number;   // 0 for an empty field
    return true;
}

inline bool StoredText(const QVariant& v, QString& text)
{
    if (v.isNull()) {
        text = QString();
        return true;
    }
    if (v.metaType().id() != QMetaType::QString)
        return false;
    text = v.toString();
    return true;
}

} // namespace vx
