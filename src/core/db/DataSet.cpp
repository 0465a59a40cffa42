/*
 * The base cursor for row sets, built on virtual Do hooks. It holds the field objects, the current
 * position with its Bof and Eof flags, the edit buffer, and a state of Inactive, Browse, Edit or
 * Insert. Row access goes through the Do* hooks: DoOpen builds the fields through AddField,
 * DoReadRow and DoReadField read values, and DoRowKey and DoFindRowKey map between positions and
 * row keys. Post, Delete and Refresh reposition through RowsChanged, using row keys as bookmarks.
 * Observers hear of every change unless controls are disabled. In that case one DataSetChanged is
 * sent when they are enabled again.
 */
#include "core/db/DataSet.h"
#include "core/db/TableEngineInternal.h"

namespace vx {

namespace {

// This is a counter shared by every data set in the process, and each call returns a new nonzero
// number. IndexFields treats an FLayout of 0 as never assigned.
quint64 NextLayout()
{
    static quint64 counter = 0;
    return ++counter;
}

} // namespace

TDataSet::TDataSet() = default;
TDataSet::~TDataSet() = default;

void TDataSet::Open()
{
    if (Active())
        return;
    // FFieldBuild restarts at 0 so that the AddField calls made by DoOpen refill the slots from
    // the first one, reusing the objects that match.
    FFieldBuild = 0;
    try {
        DoOpen();
        // IndexFields drops any field objects left over beyond those added by this open.
        IndexFields();
        FState = TDataSetState::Browse;
        FBuffer.assign(FFields.size(), QVariant());
        FModified.assign(FFields.size(), false);
        FBufferValid = false;
        FPos = -1;
        // With deferred rows the count is not asked for. The position is set to 0, and Settle
        // corrects it once the rows are read.
        FUnsettled = DoDefersRows();
        if (FUnsettled)
            FPos = 0;   // the first record, or none once the rows are read and there are none
        else
            SetPosition(0);
    } catch (...) {
        // On failure the set goes back to Inactive and the field index is rebuilt over the fields
        // added so far. Errors from DoClose are swallowed so that the original exception is the
        // one rethrown.
        FUnsettled = false;
        FState = TDataSetState::Inactive;
        IndexFields();
        try {
            DoClose();
        } catch (...) {
        }
        throw;
    }
    FBof = true;
    // While the rows are unsettled, Eof stays false. Eof and Bof settle the rows before they
    // answer.
    FEof = FUnsettled ? false : Count() == 0;
    Notify(TDataEvent::DataSetChanged);
}

void TDataSet::Settle(int rows)
{
    // The rows were read for the first time: an empty table has no current record.
    FUnsettled = false;
    if (rows == 0) {
        FPos = -1;
        FEof = true;
    }
}

void TDataSet::IndexFields()
{
    // Field objects stay the same across a close and open with the same fields.
    if (int(FFields.size()) > FFieldBuild || FLayout == 0)
        FLayout = NextLayout();
    while (int(FFields.size()) > FFieldBuild)
        FFields.pop_back();
    FFieldIndex.clear();
    FFieldExact.clear();
    ForgetFieldHits();
    for (int i = 0; i < int(FFields.size()); ++i) {
        QString key = Lower(FFields[i]->FieldName());
        // When two field names differ only in case, the first one keeps the folded entry.
        if (!FFieldIndex.contains(key))
            FFieldIndex.insert(key, i);
    }
    // The names as written: callers mostly spell them so, and find them without folding.
    for (auto it = FFieldIndex.constBegin(); it != FFieldIndex.constEnd(); ++it)
        FFieldExact.insert(FFields[*it]->FieldName(), *it);
}

void TDataSet::Close()
{
    if (!Active())
        return;
    FState = TDataSetState::Inactive;
    FBufferValid = false;
    FUnsettled = false;
    FPos = -1;
    FBof = FEof = true;
    DoClose();
    Notify(TDataEvent::DataSetChanged);
}

TField* TDataSet::Fields(int index) const
{
    if (index < 0 || index >= int(FFields.size()))
        Fail(QStringLiteral("Нет поля с номером %1 в [%2]!").arg(index).arg(DisplayName()));
    return FFields[index].get();
}

TField* TDataSet::FindField(const QString& name) const
{
    // The cache has one slot per bucket, keyed by the address of the name's characters. The slot
    // is used only when the address, the size and the actual name all agree. This way a slot whose
    // address now belongs to a different string is not trusted.
    TFieldHit& hit = FFieldHits[(quintptr(name.constData()) >> 4) % FFieldHits.size()];
    if (hit.Name == name.constData() && hit.Size == name.size() && hit.Field < int(FFields.size())
        && FFields[size_t(hit.Field)]->FieldName() == name)
        return FFields[size_t(hit.Field)].get();
    int field = -1;
    if (auto exact = FFieldExact.constFind(name); exact != FFieldExact.constEnd())
        field = *exact;
    else if (auto it = FFieldIndex.constFind(Lower(name)); it != FFieldIndex.constEnd())
        return FFields[*it].get();   // a name spelt otherwise is not remembered
    if (field < 0)
        return nullptr;
    hit = {name.constData(), name.size(), field};
    return FFields[size_t(field)].get();
}

TField* TDataSet::FieldByName(const QString& name) const
{
    TField* f = FindField(name);
    if (!f)
        Fail(QStringLiteral("Поле [%1] не найдено в [%2]!").arg(name, DisplayName()));
    return f;
}

QStringList TDataSet::FieldNames() const
{
    QStringList names;
    for (const auto& f : FFields)
        names.append(f->FieldName());
    return names;
}

TField* TDataSet::AddField(const QString& name, TFieldType type, int size, TFieldKind kind, const QString& caption)
{
    // A slot is reused when its name, type, size and kind are unchanged, and only its caption is
    // updated. Otherwise every field from this slot onward is discarded and a new object is made,
    // which gives the set a new layout.
    int i = FFieldBuild++;
    if (i < int(FFields.size())) {
        TField* f = FFields[i].get();
        if (f->FieldName() == name && f->DataType() == type && f->Size() == size && f->FieldKind() == kind) {
            f->SetDisplayLabel(caption);
            return f;
        }
        FFields.resize(i);
    }
    FFields.push_back(std::make_unique<TField>(this, i, name, type, size, kind, caption));
    FLayout = NextLayout();
    return FFields.back().get();
}

void TDataSet::ClearFields()
{
    FFields.clear();
    FLayout = NextLayout();
    FFieldIndex.clear();
    FFieldExact.clear();
    ForgetFieldHits();
    FFieldBuild = 0;
}

void TDataSet::CheckActive() const
{
    if (!Active())
        Fail(QStringLiteral("Набор данных [%1] закрыт!").arg(DisplayName()));
}

void TDataSet::CheckBrowse(const char* operation) const
{
    CheckActive();
    if (FState != TDataSetState::Browse)
        Fail(QStringLiteral("Операция %1 невозможна в режиме редактирования [%2]!")
                 .arg(QString::fromLatin1(operation), DisplayName()));
}

// A pending edit is posted if any field was modified. An untouched edit is cancelled instead.
void TDataSet::CheckBrowseMode()
{
    CheckActive();
    if (FState == TDataSetState::Edit || FState == TDataSetState::Insert) {
        if (std::find(FModified.begin(), FModified.end(), true) != FModified.end())
            Post();
        else
            Cancel();
    }
}

void TDataSet::SetPosition(int pos)
{
    int n = Count();
    // Example: with five rows, position 7 clamps to 4. With no rows the position is -1.
    int newPos = n == 0 ? -1 : std::clamp(pos, 0, n - 1);
    FPos = newPos;
    // In Edit or Insert the buffer is kept, since it holds the values being edited.
    if (FState == TDataSetState::Browse)
        FBufferValid = false;
}

bool TDataSet::IsEmpty()
{
    if (!Active())
        return true;
    if (FState == TDataSetState::Insert)
        return false;
    return Count() == 0;
}

int TDataSet::RecordCount()
{
    CheckActive();
    return Count();
}

int TDataSet::RecNo()
{
    if (!Active() || FState == TDataSetState::Insert)
        return 0;
    // Count is called for its effect only: rows not yet read are read first, which can settle
    // FPos.
    Count();
    return FPos + 1;
}

void TDataSet::First()
{
    CheckBrowseMode();
    SetPosition(0);
    FBof = true;
    FEof = Count() == 0;
    Notify(TDataEvent::RecordChanged);
}

void TDataSet::Last()
{
    CheckBrowseMode();
    int n = Count();
    SetPosition(n - 1);
    // Last sets Eof even when there are rows, while Bof is set only when the set is empty.
    FEof = true;
    FBof = n == 0;
    Notify(TDataEvent::RecordChanged);
}

void TDataSet::Next()
{
    MoveBy(1);
}

void TDataSet::Prior()
{
    MoveBy(-1);
}

// MoveBy answers the distance actually moved and stops at the ends. Example: three rows, FPos 1
// and distance 5 give target 2, Eof true and a result of 1.
int TDataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    int n = Count();
    int moved = 0;
    if (n == 0) {
        FBof = FEof = true;
        return 0;
    }
    if (distance > 0) {
        int target = FPos + distance;
        if (target >= n) {
            target = n - 1;
            FEof = true;
        } else {
            FEof = false;
        }
        moved = target - FPos;
        if (moved != 0)
            FBof = false;
        if (moved != 0)
            SetPosition(target);
    } else if (distance < 0) {
        int target = FPos + distance;
        if (target < 0) {
            target = 0;
            FBof = true;
        } else {
            FBof = false;
        }
        moved = target - FPos;
        if (moved != 0)
            FEof = false;
        if (moved != 0)
            SetPosition(target);
    }
    if (moved != 0)
        Notify(TDataEvent::RecordChanged);
    return moved;
}

bool TDataSet::Eof()
{
    if (!Active())
        return true;
    if (FUnsettled)
        Count();
    // In Browse, an empty set always answers true, whatever the flag holds.
    if (FState == TDataSetState::Browse && Count() == 0)
        return true;
    return FEof;
}

bool TDataSet::Bof()
{
    if (!Active())
        return true;
    if (FUnsettled)
        Count();
    if (FState == TDataSetState::Browse && Count() == 0)
        return true;
    return FBof;
}

TBookmark TDataSet::GetBookmark()
{
    TBookmark b;
    if (!Active() || FState == TDataSetState::Insert)
        return b;
    if (Count() == 0 || FPos < 0)
        return b;
    // A bookmark holds the row key, not the position, so it still finds the row after rows are
    // added or removed.
    b.Key = DoRowKey(FPos);
    b.Set = true;
    return b;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark)
{
    CheckBrowseMode();
    // A null bookmark fails the same way as a key that is no longer present.
    int pos = bookmark.IsNull() ? -1 : DoFindRowKey(bookmark.Key);
    if (pos < 0)
        Fail(QStringLiteral("Запись не найдена в [%1]!").arg(DisplayName()));
    SetPosition(pos);
    FBof = FEof = false;
    Notify(TDataEvent::RecordChanged);
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark)
{
    if (!Active() || bookmark.IsNull())
        return false;
    Count();
    return DoFindRowKey(bookmark.Key) >= 0;
}

bool TDataSet::Locate(const QString& field, const QVariant& value, TLocateOptions options)
{
    // A name such as "A;B" goes to the list form only when the value is a list. Otherwise the
    // whole text is tried as one field name.
    if (field.contains(QLatin1Char(';'))) {
        QStringList fields = field.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (fields.size() > 1 && value.metaType().id() == QMetaType::QVariantList)
            return Locate(fields, value.toList(), options);
    }
    // One field, the look-up of every catalog service call: without the list forms.
    CheckBrowseMode();
    TField* f = FindField(field);
    // The retry with the name trimmed raises when that also fails.
    if (!f)
        f = FieldByName(field.trimmed());
    if (Count() == 0)
        return false;
    int pos = DoLocateOne(f->Index(), value, options);
    if (pos < 0)
        return false;
    SetPosition(pos);
    FBof = FEof = false;
    Notify(TDataEvent::RecordChanged);
    return true;
}

bool TDataSet::Locate(const QStringList& fields, const QVariantList& values, TLocateOptions options)
{
    CheckBrowseMode();
    if (fields.size() != values.size() || fields.isEmpty())
        Fail(QStringLiteral("Неверный список полей поиска [%1] в [%2]!").arg(fields.join(QLatin1Char(';')), DisplayName()));
    std::vector<int> index;
    for (const QString& f : fields)
        index.push_back(FieldByName(f.trimmed())->Index());
    if (Count() == 0)
        return false;
    int pos = DoLocate(index, values, options);
    if (pos < 0)
        return false;
    SetPosition(pos);
    FBof = FEof = false;
    Notify(TDataEvent::RecordChanged);
    return true;
}

bool TDataSet::ValueMatches(TFieldType type, const QVariant& stored, const QVariant& wanted, TLocateOptions options)
{
    // For strings, a null counts as empty text, and PartialKey matches a prefix.
    if (type == TFieldType::String) {
        QString s = stored.isNull() ? QString() : stored.toString();
        QString w = wanted.isNull() ? QString() : wanted.toString();
        Qt::CaseSensitivity cs = options.CaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (options.PartialKey)
            return s.startsWith(w, cs);
        return s.compare(w, cs) == 0;
    }
    bool ok = true;
    QVariant w = NormalizeValue(type, 0, wanted, &ok);
    // A wanted value that cannot be converted to the field's type matches no row.
    if (!ok)
        return false;
    if (type == TFieldType::Date || type == TFieldType::DateTime)
        return stored.isNull() ? w.isNull() : (!w.isNull() && stored == w);
    // Numbers compare with null read as 0. So a wanted 0 matches a null field, and a null wanted
    // value matches a 0.
    double a = stored.isNull() ? 0.0 : stored.toDouble();
    double b = w.isNull() ? 0.0 : w.toDouble();
    return a == b;
}

int TDataSet::DoLocateOne(int field, const QVariant& value, TLocateOptions options)
{
    return DoLocate(std::vector<int>{field}, QVariantList{value}, options);
}

bool TDataSet::DirectRead(int field) const
{
    // This is true when a field can be read straight from storage. That needs Browse state,
    // settled rows, no calculated fields, a subclass that reads single fields, and a value not
    // already in the partial buffer for this record.
    return FState == TDataSetState::Browse && !FUnsettled && !OnCalcFields && field >= 0 && field < int(FFields.size())
        && DoReadsFields() && !(FBufferValid && FPartial && FFieldStamp[size_t(field)] == FStamp);
}

int TDataSet::DoLocate(const std::vector<int>& fields, const QVariantList& values, TLocateOptions options)
{
    // The default scan reads every row in order and returns the first row that matches all the
    // fields, or -1.
    int n = Count();
    std::vector<QVariant> row;
    for (int pos = 0; pos < n; ++pos) {
        ReadRecord(pos, row);
        bool all = true;
        for (size_t i = 0; i < fields.size() && all; ++i)
            all = ValueMatches(FFields[fields[i]]->DataType(), row[fields[i]], values[int(i)], options);
        if (all)
            return pos;
    }
    return -1;
}

void TDataSet::Edit()
{
    CheckActive();
    if (FState == TDataSetState::Edit || FState == TDataSetState::Insert)
        return;
    // Edit on an empty set switches to Insert.
    if (Count() == 0) {
        Insert();
        return;
    }
    LoadCurrent();
    // The row key is recorded so that DoPost writes back to this row even if positions shift
    // meanwhile.
    FEditKey = DoRowKey(FPos);
    FModified.assign(FFields.size(), false);
    FState = TDataSetState::Edit;
    Notify(TDataEvent::StateChanged);
}

void TDataSet::Insert()
{
    CheckBrowseMode();
    FBuffer.assign(FFields.size(), QVariant());
    FModified.assign(FFields.size(), false);
    FBufferValid = true;
    FPartial = false;
    // Key 0 marks a new record for DoPost.
    FEditKey = 0;
    FState = TDataSetState::Insert;
    Notify(TDataEvent::StateChanged);
}

void TDataSet::Append()
{
    Insert();
}

void TDataSet::Post()
{
    CheckActive();
    if (FState != TDataSetState::Edit && FState != TDataSetState::Insert)
        return;
    bool inserting = FState == TDataSetState::Insert;
    // DoPost answers the key of the row written. RowsChanged moves to that row, or stays at FPos
    // when the key is not found.
    qint64 key = DoPost(inserting, FEditKey, FBuffer, FModified);
    FState = TDataSetState::Browse;
    FBufferValid = false;
    FModified.assign(FFields.size(), false);
    TBookmark keep;
    keep.Key = key;
    keep.Set = true;
    RowsChanged(keep, FPos);
}

void TDataSet::Cancel()
{
    if (FState != TDataSetState::Edit && FState != TDataSetState::Insert)
        return;
    FState = TDataSetState::Browse;
    FBufferValid = false;
    FModified.assign(FFields.size(), false);
    SetPosition(FPos);
    Notify(TDataEvent::StateChanged);
}

void TDataSet::Delete()
{
    CheckActive();
    // Deleting an unposted insert just discards it.
    if (FState == TDataSetState::Insert) {
        Cancel();
        return;
    }
    if (FState == TDataSetState::Edit)
        Cancel();
    int n = Count();
    if (n == 0 || FPos < 0)
        Fail(QStringLiteral("Набор данных [%1] пуст!").arg(DisplayName()));
    int pos = FPos;
    DoDelete(DoRowKey(pos));
    RowsChanged(TBookmark(), pos);
    // When the last row was deleted, the cursor stands past the end.
    if (pos >= Count())
        FEof = true;
}

void TDataSet::Refresh()
{
    CheckBrowseMode();
    // Refresh returns to the same row by key, and falls back to the old position when that row is
    // gone.
    TBookmark keep = GetBookmark();
    int pos = FPos;
    DoRefresh();
    RowsChanged(keep, pos);
}

void TDataSet::RowsChanged(const TBookmark& keep, int fallbackPos)
{
    if (!Active())
        return;
    int n = Count();
    int pos = keep.IsNull() ? -1 : DoFindRowKey(keep.Key);
    bool found = pos >= 0;
    SetPosition(found ? pos : fallbackPos);
    // The buffer stays valid only in Edit or Insert. A browsed record is read again.
    FBufferValid = FState != TDataSetState::Browse && FBufferValid;
    // Bof is set when the set is empty, or when the kept row was lost and the cursor stands at the
    // first row.
    FBof = n == 0 || (!found && FPos <= 0);
    FEof = n == 0;
    Notify(TDataEvent::DataSetChanged);
}

void TDataSet::DisableControls()
{
    ++FDisableCount;
}

void TDataSet::EnableControls()
{
    // An EnableControls without a matching DisableControls is ignored.
    if (FDisableCount == 0)
        return;
    // The events suppressed while disabled, RecordChanged ones included, are replaced by a single
    // DataSetChanged.
    if (--FDisableCount == 0 && FPendingChange) {
        FPendingChange = false;
        Notify(TDataEvent::DataSetChanged);
    }
}

int TDataSet::AddObserver(TDataSetObserver observer)
{
    int id = FNextObserverId++;
    FObservers.emplace_back(id, std::move(observer));
    return id;
}

void TDataSet::RemoveObserver(int id)
{
    FObservers.erase(std::remove_if(FObservers.begin(), FObservers.end(), [id](const auto& p) { return p.first == id; }),
                     FObservers.end());
}

void TDataSet::Notify(TDataEvent event)
{
    if (FObservers.empty())
        return;
    // A pending change is remembered only when there are observers, because the check above
    // returns first.
    if (FDisableCount > 0) {
        FPendingChange = true;
        return;
    }
    auto observers = FObservers;   // an observer may remove itself
    for (auto& [id, observer] : observers)
        observer(*this, event);
}

const QVariant& TDataSet::CurrentValue(int field)
{
    static const QVariant empty;
    if (FState == TDataSetState::Inactive || field < 0 || field >= int(FFields.size()))
        return empty;
    if (FState == TDataSetState::Browse) {
        if (Count() == 0 || FPos < 0)
            return empty;
        if (!FBufferValid) {
            // The whole record is loaded when calculated fields need every value, or when the
            // subclass cannot read single fields.
            if (OnCalcFields || !DoReadsFields()) {
                LoadCurrent();
            } else {
                // Only the fields asked for are read: look-ups touch two or three of seventy.
                if (FFieldStamp.size() != FFields.size())
                    FFieldStamp.assign(FFields.size(), 0);
                // Raising the stamp marks every field of the previous record as stale without
                // clearing the buffer. Example: FStamp goes from 4 to 5, so a field stamped 4 is
                // read again on its first access.
                ++FStamp;
                FPartial = true;
                FBufferValid = true;
            }
        }
        if (FPartial && FFieldStamp[size_t(field)] != FStamp) {
            FBuffer[size_t(field)] = DoReadField(FPos, field);
            FFieldStamp[size_t(field)] = FStamp;
        }
    }
    return FBuffer[field];
}

void TDataSet::SetFieldValue(int field, const QVariant& value)
{
    CheckActive();
    TField* f = FFields[field].get();
    // Calculated fields can be set in any active state and are never marked modified. In Browse
    // the record is loaded first, and in partial mode the field's stamp is updated so that the
    // value set is not read over. No notification is sent while OnCalcFields is running.
    if (f->FieldKind() == TFieldKind::Calculated) {
        if (FState == TDataSetState::Browse) {
            if (Count() == 0 || FPos < 0)
                return;
            if (!FBufferValid)
                LoadCurrent();
            if (FPartial)
                FFieldStamp[size_t(field)] = FStamp;
        }
        FBuffer[field] = value;
        if (!FInCalc)
            Notify(TDataEvent::RecordChanged);
        return;
    }
    if (f->ReadOnly())
        Fail(QStringLiteral("Поле [%1] нельзя изменить!").arg(f->FieldName()));
    if (FState != TDataSetState::Edit && FState != TDataSetState::Insert)
        Fail(QStringLiteral("Набор данных [%1] не в режиме редактирования!").arg(DisplayName()));
    FBuffer[field] = value;
    FModified[field] = true;
    Notify(TDataEvent::RecordChanged);
}

void TDataSet::ReadRecord(int pos, std::vector<QVariant>& values)
{
    // Every value is reset to empty before the subclass fills the row.
    values.assign(FFields.size(), QVariant());
    DoReadRow(pos, values);
}

TDataSet::TRecordWindow TDataSet::ReadRecords(int first, int count)
{
    CheckActive();
    TRecordWindow window;
    const int n = Count();
    first = std::max(first, 0);
    // Example: with ten rows, first 8 and count 5 give two records, and first 12 gives none.
    count = std::clamp(count, 0, std::max(n - first, 0));
    window.Keys.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        window.Keys.push_back(DoRowKey(first + i));
    window.Values.assign(size_t(count), std::vector<QVariant>(FFields.size()));
    if (count > 0)
        DoReadRows(first, window.Values);
    return window;
}

void TDataSet::DoReadRows(int first, std::vector<std::vector<QVariant>>& rows)
{
    // The default reads the rows one by one. Subclasses can read the whole window at once.
    for (size_t i = 0; i < rows.size(); ++i)
        DoReadRow(first + int(i), rows[i]);
}

void TDataSet::LoadCurrent()
{
    FPartial = false;
    // With no current row, the buffer holds empty values but still counts as valid.
    if (FPos < 0) {
        FBuffer.assign(FFields.size(), QVariant());
        FBufferValid = true;
        return;
    }
    ReadRecord(FPos, FBuffer);
    FBufferValid = true;
    if (OnCalcFields) {
        FInCalc = true;
        try {
            OnCalcFields(*this);
        } catch (...) {
            // FInCalc is cleared even when OnCalcFields throws, so that later calculated writes
            // notify again.
            FInCalc = false;
            throw;
        }
        FInCalc = false;
    }
}

} // namespace vx
