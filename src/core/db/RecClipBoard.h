#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace vx {

class TDataSet;
struct TBookmark;

// One field of a copied record.
struct TRecField {
    QString FieldName;
    QVariant Value;
};

// A whole record copied from a table: its data fields by name, and the table it came from.
class TCustomRec {
public:
    // The current record of the table: every data field (calculated and lookup ones are left
    // out), or only those named, or with exclude every one but those named. Names compare
    // case-insensitively; names the table lacks are skipped.
    explicit TCustomRec(TDataSet& table, const QStringList* names = nullptr, bool exclude = false);
    virtual ~TCustomRec();

    QList<TRecField> Fields;
    TDataSet* Table() const { return FTable; }

    // Frees the fields and forgets the table.
    virtual void Clear();
    virtual bool NeedsAfterPaste() const { return false; }
    virtual void AfterPaste(TDataSet& table) { Q_UNUSED(table); }
    // Sets every field of the table's current record named as a stored field; false (and
    // nothing set) when the table is not the one the record came from.
    virtual bool AssignTo(TDataSet& table);
    // AssignTo, then each stored field named in names gets the value at the same index.
    virtual bool AssignToWith(TDataSet& table, const QStringList& names, const QVariantList& values);

    // The stored field of that name (case-insensitive), or nullptr.
    TRecField* Find(const QString& name);

private:
    TDataSet* FTable;
};

// How pasted records are placed.
enum class TPasteMode { Insert = 0, Append = 1, EditCurrent = 2 };

// Copies whole records of a table into memory and pastes them back into the same table as new
// records, optionally with a new random key, a value asked from the user and running numbers.
class TRecClipBoard {
public:
    TRecClipBoard();
    ~TRecClipBoard();
    TRecClipBoard(const TRecClipBoard&) = delete;
    TRecClipBoard& operator=(const TRecClipBoard&) = delete;

    // Nothing happens for a missing or empty table. Otherwise the clipboard is emptied and
    // filled: with each of the selected rows when more than one is given (the current record
    // is put back afterwards and the bound controls are not told of the walk), else with the
    // current record. names and exclude choose the fields as TCustomRec does.
    void CopyRecords(TDataSet* table, const QStringList& names = {}, const QString& prompt = QString(),
                     const QString& promptField = QString(), const QString& randomKeyField = QString(),
                     const QList<TBookmark>& selectedRows = {}, bool exclude = false);

    // Pastes into the table the records were copied from (any other table: nothing). For each
    // record: the prompted field's value is asked (Cancel or an empty answer ends the paste
    // silently), the random-key field gets a key that no record of the table holds yet, the
    // numbered field gets startNumber plus the record's place (1-based), the record is
    // inserted, appended or the current one edited, the fields are assigned, and it is posted
    // when several records are pasted or postSingle is set (a single one is otherwise left
    // open for the user to finish). Answers the number of records pasted.
    int PasteRecords(TDataSet* table, bool postSingle = false, TPasteMode mode = TPasteMode::Insert,
                     int startNumber = 0, const QString& numberedField = QString());

    int Count() const { return int(FRecords.size()); }
    bool IsEmpty() const { return FRecords.empty(); }
    TDataSet* SourceTable() const { return FTable; }
    const TCustomRec& Record(int index) const { return *FRecords.at(size_t(index)); }
    void Clear();

    // The random numbers of new keys (R1 in 0..212999 and R2 in 0..9998, the key
    // R1 * 10000 + R2); tests put in their own sequence.
    std::function<int(int bound)> Random;

private:
    std::vector<std::unique_ptr<TCustomRec>> FRecords;
    TDataSet* FTable = nullptr;
    QString FPrompt;
    QString FPromptField;
    QString FRandomKeyField;
};

// The clipboard of the running program.
TRecClipBoard& RecClipBoard();

} // namespace vx
