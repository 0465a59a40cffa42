#pragma once
#include "core/db/Field.h"
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace vx {

// Data sets: the common base of tables and queries.

enum class TDataSetState { Inactive, Browse, Edit, Insert };

struct TBookmark {
    qint64 Key = 0;
    bool Set = false;
    bool IsNull() const { return !Set; }
};

struct TLocateOptions {
    bool CaseInsensitive = false;
    bool PartialKey = false;        // the field begins with the value
};

enum class TDataEvent {
    DataSetChanged,     // opened, closed, rows or order changed, refreshed, posted, deleted
    RecordChanged,      // the current record moved
    StateChanged,       // edit, insert, browse
};
using TDataSetObserver = std::function<void(TDataSet&, TDataEvent)>;

class TDataSet {
public:
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    // A name for messages: the table file name or the SQL text.
    virtual QString DisplayName() const = 0;

    void Open();
    void Close();
    bool Active() const { return FState != TDataSetState::Inactive; }
    void SetActive(bool value) { value ? Open() : Close(); }
    TDataSetState State() const { return FState; }

    // Fields in table order: data fields, then calculated ones in their declared places,
    // then lookups.
    int FieldCount() const { return int(FFields.size()); }
    TField* Fields(int index) const;
    TField* FieldByName(const QString& name) const;   // raises when missing
    TField* FindField(const QString& name) const;     // nullptr when missing
    QStringList FieldNames() const;
    // Changes whenever field objects are made or destroyed (no two data sets share a value):
    // callers may keep field pointers while it stays the same.
    quint64 FieldsVersion() const { return FLayout; }

    bool IsEmpty();
    int RecordCount();
    int RecNo();                     // 1-based position of the current record, 0 when none

    void First();
    void Next();
    void Prior();
    void Last();
    int MoveBy(int distance);        // answers the distance actually moved
    bool Eof();
    bool Bof();

    TBookmark GetBookmark();
    void GotoBookmark(const TBookmark& bookmark);     // raises when the record is not shown
    bool BookmarkValid(const TBookmark& bookmark);
    void FreeBookmark(TBookmark& bookmark) { bookmark = TBookmark(); }

    // The data and lookup fields of up to count records from the 0-based position first in the
    // current order, with their bookmarks' keys, without moving the cursor: a grid over a long
    // table reads the rows it shows. Calculated fields stay empty.
    struct TRecordWindow {
        std::vector<qint64> Keys;
        std::vector<std::vector<QVariant>> Values;
    };
    TRecordWindow ReadRecords(int first, int count);

    // The first record (in the current order) whose field equals the value; exact and
    // case-sensitive unless told otherwise. Leaves the cursor where it was when none.
    bool Locate(const QString& field, const QVariant& value, TLocateOptions options = {});
    bool Locate(const QStringList& fields, const QVariantList& values, TLocateOptions options = {});

    void Edit();
    void Insert();
    void Append();
    void Post();                     // auto-increment fields get their values here
    void Cancel();
    void Delete();
    // Re-reads the rows; the cursor stays on its record when it is still shown.
    void Refresh();

    // Bound controls are not told of changes while disabled; the last EnableControls tells
    // them once. Pairs nest.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }
    int AddObserver(TDataSetObserver observer);       // answers an id for RemoveObserver
    void RemoveObserver(int id);

    // Called whenever a record is read, to fill calculated fields (SetAs... on them).
    std::function<void(TDataSet&)> OnCalcFields;

protected:
    TDataSet();

    // --- for the subclasses
    virtual void DoOpen() = 0;                        // builds the fields (AddField)
    virtual void DoClose() = 0;
    virtual int DoRowCount() = 0;
    // Fills the data and lookup values of the record at pos (calculated ones stay empty).
    virtual void DoReadRow(int pos, std::vector<QVariant>& values) = 0;
    virtual qint64 DoRowKey(int pos) = 0;
    // Rows [first, first + rows.size()) into rows (each sized to the fields); by default one
    // DoReadRow each.
    virtual void DoReadRows(int first, std::vector<std::vector<QVariant>>& rows);
    virtual int DoFindRowKey(qint64 key) = 0;         // -1 when not shown
    // Writes a record; answers its key. Raises on failure (the state is kept then).
    virtual qint64 DoPost(bool inserting, qint64 key, const std::vector<QVariant>& values,
                          const std::vector<bool>& modified) = 0;
    virtual void DoDelete(qint64 key) = 0;
    virtual void DoRefresh() = 0;                     // forget rows read so far
    // Position of the first matching record from the first one, or -1.
    virtual int DoLocate(const std::vector<int>& fields, const QVariantList& values,
                         TLocateOptions options);
    // Data sets that read single fields cheaply: the current record is then read field by
    // field as asked for (not with calculated fields, which need the whole record).
    // The rows are read when first needed rather than at Open (a table held in memory): Open
    // then leaves the cursor on the first record without counting them.
    virtual bool DoDefersRows() const { return false; }
    virtual bool DoReadsFields() const { return false; }
    virtual QVariant DoReadField(int pos, int field) { return QVariant(); }
    // A whole number or a text read straight from such a store, as AsInteger and AsString
    // would give it; false when the field is not kept so (it is then read as a variant).
    virtual bool DoReadInt(int pos, int field, qint32& value) { return false; }
    virtual bool DoReadText(int pos, int field, QString& value) { return false; }
    // Locate of one field (the usual one).
    virtual int DoLocateOne(int field, const QVariant& value, TLocateOptions options);

    TField* AddField(const QString& name, TFieldType type, int size, TFieldKind kind,
                     const QString& caption);
    void ClearFields();
    // Rows or order changed: to the record with the key when it is still shown, otherwise to
    // the record at fallbackPos (clamped); tells the observers.
    void RowsChanged(const TBookmark& keep = TBookmark(), int fallbackPos = 0);
    void Notify(TDataEvent event);
    void CheckActive() const;
    void CheckBrowse(const char* operation) const;
    // Positions on pos (clamped) without telling anyone.
    void SetPosition(int pos);
    int CurrentPos() const { return FPos; }
    // Posts a pending edit (cancels one that changed nothing) before the cursor moves.
    void CheckBrowseMode();
    // Compares a field's value (as kept) with a wanted value the way Locate does.
    static bool ValueMatches(TFieldType type, const QVariant& stored, const QVariant& wanted,
                             TLocateOptions options);

private:
    friend class TField;
    const QVariant& CurrentValue(int field);
    bool DirectRead(int field) const;
    void SetFieldValue(int field, const QVariant& value);
    void LoadCurrent();
    void ReadRecord(int pos, std::vector<QVariant>& values);
    int Count()
    {
        const int n = DoRowCount();
        if (FUnsettled) [[unlikely]]
            Settle(n);
        return n;
    }
    void Settle(int rows);
    void IndexFields();
    int FFieldBuild = 0;

    std::vector<std::unique_ptr<TField>> FFields;
    QHash<QString, int> FFieldIndex;                 // lower-case name -> index
    QHash<QString, int> FFieldExact;                 // the name as declared -> index
    // Names come mostly as literals at fixed addresses: the last field found for a name's
    // address, checked against the name itself before use.
    struct TFieldHit {
        const QChar* Name = nullptr;
        qsizetype Size = 0;
        int Field = -1;
    };
    mutable std::array<TFieldHit, 32> FFieldHits{};
    void ForgetFieldHits() const { FFieldHits.fill(TFieldHit()); }
    quint64 FLayout = 0;
    TDataSetState FState = TDataSetState::Inactive;
    int FPos = -1;
    bool FBof = true;
    bool FEof = true;
    bool FUnsettled = false;                         // opened, rows not counted yet
    std::vector<QVariant> FBuffer;
    bool FBufferValid = false;
    bool FPartial = false;                           // FBuffer holds only the fields read
    quint64 FStamp = 0;
    std::vector<quint64> FFieldStamp;                // field -> FStamp when read
    std::vector<bool> FModified;
    qint64 FEditKey = 0;
    int FDisableCount = 0;
    bool FPendingChange = false;
    int FNextObserverId = 1;
    std::vector<std::pair<int, TDataSetObserver>> FObservers;
    bool FInCalc = false;
};

// A field of a long-lived data set found by name once: hot paths keep one per name instead
// of looking the name up at every read. Raises as FieldByName does.
class TFieldRef {
public:
    explicit TFieldRef(const char* latin1Name) : FName(latin1Name) {}
    TField* Of(const TDataSet& set)
    {
        if (&set != FSet || set.FieldsVersion() != FVersion || !FField) {
            FField = set.FieldByName(QLatin1String(FName));
            FSet = &set;
            FVersion = set.FieldsVersion();
        }
        return FField;
    }

private:
    const char* FName;
    const TDataSet* FSet = nullptr;
    quint64 FVersion = 0;
    TField* FField = nullptr;
};

} // namespace vx
