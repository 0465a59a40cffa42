/*
 * Table definitions are described here. A file name such as "C:\data\SysColor.db" is reduced to
 * its SQL table name, and fields and indexes are found by name. The text fields of unique
 * case-insensitive secondary indexes are picked out and given the names of their hidden folded
 * columns, and field types are sorted into integer and numeric kinds.
 */
#include "core/db/TableDef.h"

namespace vx {

QString TableSqlName(const QString& fileName)
{
    QString name = fileName;
    // Both separators are checked, so "dir/SysColor.db" and "dir\SysColor.db" both give
    // "SysColor.db". When neither separator is present, max is -1 and the name is kept whole.
    int slash = int(std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))));
    if (slash >= 0)
        name = name.mid(slash + 1);
    int dot = int(name.lastIndexOf(QLatin1Char('.')));
    // The test is dot > 0 rather than >= 0, so a name that starts with its only dot, such as
    // ".db", is kept whole and does not become empty.
    if (dot > 0)
        name.truncate(dot);
    return name;
}

bool IsFoldedUnique(const TIndexDef& index)
{
    return !index.IsPrimary() && index.Unique && index.CaseInsensitive;
}

QStringList FoldedFields(const TTableDef& def)
{
    QStringList fields;
    // Only fields the definition knows and that are of String type are collected. The definition's
    // spelling is used, not the index's, so a field named in two folded indexes as "no" and "No"
    // appears once.
    for (const TIndexDef& index : def.Indexes)
        if (IsFoldedUnique(index))
            for (const QString& f : index.Fields)
                if (const TFieldDef* fd = def.FindField(f); fd && fd->Type == TFieldType::String && !fields.contains(fd->Name))
                    fields.append(fd->Name);
    return fields;
}

QString FoldedColumn(const QString& field)
{
    return QStringLiteral("vx_fold_") + field;
}

bool IsFoldedColumn(const QString& column)
{
    return column.startsWith(QLatin1String("vx_fold_"));
}

QString FoldKey(const QString& value)
{
    return value.toCaseFolded();
}

QString TTableDef::SqlName() const
{
    return TableSqlName(FileName);
}

int TTableDef::FieldIndex(const QString& name) const
{
    // Callers mostly spell the name as declared: that is found without folding case.
    for (int i = 0; i < Fields.size(); ++i)
        if (Fields[i].Name == name)
            return i;
    // This second pass ignores case. Among fields that differ only in case, the first one in table
    // order wins.
    for (int i = 0; i < Fields.size(); ++i)
        if (Fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const TFieldDef* TTableDef::FindField(const QString& name) const
{
    int i = FieldIndex(name);
    // The result points into Fields and stays valid only while that list is not changed.
    return i >= 0 ? &Fields[i] : nullptr;
}

const TIndexDef* TTableDef::FindIndex(const QString& name) const
{
    for (const TIndexDef& index : Indexes)
        if (index.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &index;
    return nullptr;
}

QList<TFieldDef> TTableDef::DataFields() const
{
    QList<TFieldDef> result;
    for (const TFieldDef& f : Fields)
        if (f.Kind == TFieldKind::Data)
            result.append(f);
    return result;
}

QString FieldTypeName(TFieldType type)
{
    switch (type) {
    case TFieldType::String: return QStringLiteral("String");
    case TFieldType::SmallInt: return QStringLiteral("SmallInt");
    case TFieldType::Integer: return QStringLiteral("Integer");
    case TFieldType::Decimal: return QStringLiteral("Decimal");
    case TFieldType::Money: return QStringLiteral("Money");
    case TFieldType::AutoInc: return QStringLiteral("AutoInc");
    case TFieldType::Date: return QStringLiteral("Date");
    case TFieldType::Boolean: return QStringLiteral("Boolean");
    case TFieldType::Float: return QStringLiteral("Float");
    case TFieldType::DateTime: return QStringLiteral("DateTime");
    }
    // This is reached only for a value outside the enumerators listed above, and it gives an empty
    // name.
    return QString();
}

bool IsIntegerType(TFieldType type)
{
    // Boolean counts as an integer type, so IsNumericType is true for it as well.
    return type == TFieldType::SmallInt || type == TFieldType::Integer || type == TFieldType::AutoInc
        || type == TFieldType::Boolean;
}

bool IsNumericType(TFieldType type)
{
    return IsIntegerType(type) || type == TFieldType::Decimal || type == TFieldType::Money
        || type == TFieldType::Float;
}

} // namespace vx
