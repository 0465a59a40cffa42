/*
 * Holds copies of records of a TDataSet as name-value lists (TCustomRec) and writes them back into
 * the same data set. CopyRecords replaces the stored records with the current one or with the
 * selected rows. PasteRecords walks them in copy order, fills the prompted, random-key and
 * numbered fields in the stored copy, opens an insert, append or edit, assigns through AssignTo
 * and posts when asked. Both sides compare the data set by pointer, so pasting into any other
 * object does nothing. RecClipBoard gives one shared instance.
 */
#include "core/db/RecClipBoard.h"
#include "core/db/DataSet.h"
#include "core/foundation/UserInteraction.h"
#include <QRandomGenerator>

namespace vx {

// ---------------------------------------------------------------------------------------------
// TCustomRec

TCustomRec::TCustomRec(TDataSet& table, const QStringList* names, bool exclude) : FTable(&table)
{
    // Dereferences names, so it is only called after the null check below.
    auto named = [names](const QString& field) {
        for (const QString& n : *names)
            if (n.compare(field, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    for (int i = 0; i < table.FieldCount(); ++i) {
        TField* f = table.Fields(i);
        if (f->FieldKind() != TFieldKind::Data)
            continue;
        // With a non-empty list a field is kept when being named differs from exclude: exclude
        // false keeps only named fields, true keeps all others; a null or empty list keeps every
        // data field.
        if (names && !names->isEmpty() && named(f->FieldName()) == exclude)
            continue;
        Fields.append({f->FieldName(), f->AsVariant()});
    }
}

TCustomRec::~TCustomRec() = default;

void TCustomRec::Clear()
{
    Fields.clear();
    // With FTable null, AssignTo refuses every table afterwards.
    FTable = nullptr;
}

bool TCustomRec::AssignTo(TDataSet& table)
{
    if (&table != FTable)
        return false;
    for (const TRecField& rf : Fields)
        if (TField* f = table.FindField(rf.FieldName); f && !f->ReadOnly())
            f->SetAsVariant(rf.Value);
    return true;
}

bool TCustomRec::AssignToWith(TDataSet& table, const QStringList& names, const QVariantList& values)
{
    if (!AssignTo(table))
        return false;
    for (int i = 0; i < names.size() && i < values.size(); ++i)
        if (Find(names[i]))
            if (TField* f = table.FindField(names[i]); f && !f->ReadOnly())
                f->SetAsVariant(values[i]);
    return true;
}

TRecField* TCustomRec::Find(const QString& name)
{
    for (TRecField& rf : Fields)
        if (rf.FieldName.compare(name, Qt::CaseInsensitive) == 0)
            return &rf;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TRecClipBoard

TRecClipBoard::TRecClipBoard()
    : Random([](int bound) { return int(QRandomGenerator::global()->bounded(bound)); })
{
}

TRecClipBoard::~TRecClipBoard() = default;

void TRecClipBoard::Clear()
{
    FRecords.clear();
    FTable = nullptr;
    FPrompt.clear();
    FPromptField.clear();
    FRandomKeyField.clear();
}

void TRecClipBoard::CopyRecords(TDataSet* table, const QStringList& names, const QString& prompt,
                                const QString& promptField, const QString& randomKeyField,
                                const QList<TBookmark>& selectedRows, bool exclude)
{
    // An unusable table returns before Clear, so the previous contents stay.
    if (!table || !table->Active() || table->IsEmpty())
        return;
    Clear();
    FTable = table;
    FPrompt = prompt;
    FPromptField = promptField;
    FRandomKeyField = randomKeyField;
    const QStringList* chosen = names.isEmpty() ? nullptr : &names;
    // None or one selected row copies the current record, even if that one bookmark points
    // elsewhere.
    if (selectedRows.size() <= 1) {
        FRecords.push_back(std::make_unique<TCustomRec>(*table, chosen, exclude));
        return;
    }
    const TBookmark current = table->GetBookmark();
    table->DisableControls();
    try {
        for (const TBookmark& row : selectedRows) {
            // Rows whose bookmarks are no longer valid are skipped.
            if (!table->BookmarkValid(row))
                continue;
            table->GotoBookmark(row);
            FRecords.push_back(std::make_unique<TCustomRec>(*table, chosen, exclude));
        }
        if (table->BookmarkValid(current))
            table->GotoBookmark(current);
    } catch (...) {
        table->EnableControls();
        throw;
    }
    table->EnableControls();
}

int TRecClipBoard::PasteRecords(TDataSet* table, bool postSingle, TPasteMode mode, int startNumber,
                                const QString& numberedField)
{
    if (!table || table != FTable || FRecords.empty())
        return 0;
    // Re-enables controls on every exit, including the early return on a cancelled prompt and
    // exceptions.
    struct TEnableAgain {
        TDataSet* Table;
        ~TEnableAgain() { Table->EnableControls(); }
    } enableAgain{table};
    table->DisableControls();

    const bool post = FRecords.size() > 1 || postSingle;
    QString answer;
    int pasted = 0;
    for (size_t i = 0; i < FRecords.size(); ++i) {
        TCustomRec& rec = *FRecords[i];
        if (!FPromptField.isEmpty()) {
            // Records pasted before a cancel stay in the table; answer carries over from one
            // record's prompt to the next.
            if (!UI().InputQuery(FPrompt, FPrompt, answer) || answer.isEmpty())
                return pasted;
            if (TRecField* f = rec.Find(FPromptField))
                f->Value = answer;
        }
        if (!FRandomKeyField.isEmpty()) {
            if (TRecField* f = rec.Find(FRandomKeyField)) {
                // A drawn key may already be taken; drawing again keeps the paste whole.
                const TBookmark here = table->IsEmpty() ? TBookmark() : table->GetBookmark();
                qint64 key = 0;
                do {
                    // With Random answering 5 and 42 the key is 5 * 10000 + 42 = 50042; drawing
                    // repeats while Locate finds the key.
                    key = qint64(Random(213000)) * 10000 + Random(9999);
                } while (table->Locate(FRandomKeyField, key));
                if (!here.IsNull() && table->BookmarkValid(here))
                    table->GotoBookmark(here);
                f->Value = key;
            }
        }
        if (!numberedField.isEmpty())
            if (TRecField* f = rec.Find(numberedField))
                f->Value = startNumber + int(i) + 1;
        switch (mode) {
        case TPasteMode::Insert: table->Insert(); break;
        case TPasteMode::Append: table->Append(); break;
        // TPasteMode::EditCurrent and any other value edit the current record.
        default: table->Edit(); break;
        }
        rec.AssignTo(*table);
        if (post)
            table->Post();
        // A hook for derived records; the base class never asks for it.
        if (rec.NeedsAfterPaste())
            rec.AfterPaste(*table);
        ++pasted;
    }
    return pasted;
}

TRecClipBoard& RecClipBoard()
{
    static TRecClipBoard clipboard;
    return clipboard;
}

} // namespace vx
