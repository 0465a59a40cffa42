#pragma once
#include "core/foundation/UserInteraction.h"
#include "desktop/common/RowPickerDlg.h"

class QTextEdit;

namespace vx {

// Picks one row of a table under an explanatory text; the fittings engine's choice among
// alternative articles is answered with it.
class TDBLookup2Dlg : public TRowPickerDlg {
    Q_OBJECT
public:
    explicit TDBLookup2Dlg(QWidget* parent = nullptr);

    QTextEdit* Memo;

    // A filter, when given, replaces the table's own while the picker is open.
    bool Execute(TDataSet& dataSet, const QString& keyField, const QString& text, const QString& title,
                 const QString& filter, TField* boundField, const QStringList& fields);

    // The same picker over a list of rows (key and texts): answers the index of the row current
    // when it closes, whatever closed it; -1 for no rows.
    int ExecuteRows(const QString& text, const QString& title,
                    const QList<TUserInteraction::TChoiceRow>& rows);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormActivate();
};

// The picker for a table; true on OK with the chosen key value in *result.
bool ExecuteDBLookup2(QWidget* parent, TDataSet& dataSet, const QString& keyField, const QString& text,
                      const QString& title, const QString& filter, TField* boundField, const QStringList& fields,
                      QVariant* result = nullptr);

// The desktop answer to the fittings engine's choice among alternative articles
// (TUserInteraction::ChooseAlternative).
int ChooseAlternativeRow(QWidget* parent, const QString& prompt, const QString& title,
                         const QList<TUserInteraction::TChoiceRow>& rows);

} // namespace vx
