#pragma once
#include "core/db/TableDef.h"
#include "core/foundation/DateTime.h"
#include "core/foundation/Money.h"
#include <QString>
#include <QVariant>

namespace vx {

class TDataSet;

class TField {
public:
    TField(TDataSet* dataSet, int index, const QString& name, TFieldType type, int size,
           TFieldKind kind, const QString& caption);

    TDataSet& DataSet() const { return *FDataSet; }
    int Index() const { return FIndex; }           // position in the data set's fields
    const QString& FieldName() const { return FName; }
    TFieldType DataType() const { return FType; }
    int Size() const { return FSize; }             // characters or decimals, see TFieldDef
    TFieldKind FieldKind() const { return FKind; }
    QString DisplayLabel() const { return FCaption.isEmpty() ? FName : FCaption; }
    void SetDisplayLabel(const QString& caption) { FCaption = caption; }
    // Auto-increment and lookup fields cannot be written; neither can a field marked so.
    bool ReadOnly() const;
    void SetReadOnly(bool value) { FReadOnly = value; }

    bool IsNull() const;
    QString AsString() const;       // empty field: ""; numbers with a comma, dates dd.mm.yyyy
    qint32 AsInteger() const;       // empty field: 0; fractions rounded half to even
    double AsFloat() const;
    TMoney AsCurrency() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;
    QVariant AsVariant() const;     // null QVariant for an empty field
    QVariant Value() const { return AsVariant(); }

    // Writing needs the edit or insert state (calculated fields may be written any time);
    // text is cut to the declared size; a value that does not convert raises.
    void SetAsString(const QString& value);
    void SetAsInteger(qint32 value);
    void SetAsFloat(double value);
    void SetAsCurrency(TMoney value);
    void SetAsDateTime(TDateTime value);
    void SetAsBoolean(bool value);
    void SetAsVariant(const QVariant& value);
    void SetValue(const QVariant& value) { SetAsVariant(value); }
    void Clear();                   // makes the field empty

private:
    TDataSet* FDataSet;
    int FIndex;
    QString FName;
    TFieldType FType;
    int FSize;
    TFieldKind FKind;
    QString FCaption;
    bool FReadOnly = false;
};

} // namespace vx
