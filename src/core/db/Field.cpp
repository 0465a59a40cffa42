/*
 * Gives typed access to one column of a TDataSet's current row. The readers take the value from
 * the data set, either straight from a cached table's store or through CurrentValue, and convert
 * it to the requested form; an empty field reads as "", 0, false, or an empty TMoney or TDateTime.
 * The writers pass the value through NormalizeValue for the field's type and size, then hand it to
 * the data set's SetFieldValue. A value that does not convert raises through Fail, with a message
 * naming the value and the field.
 */
#include "core/db/Field.h"
#include "core/db/DataSet.h"
#include "core/db/TableEngineInternal.h"

namespace vx {

TField::TField(TDataSet* dataSet, int index, const QString& name, TFieldType type, int size,
               TFieldKind kind, const QString& caption)
    : FDataSet(dataSet), FIndex(index), FName(name), FType(type), FSize(size), FKind(kind), FCaption(caption)
{
}

bool TField::ReadOnly() const
{
    // Lookup and auto-increment fields stay read-only whatever SetReadOnly was given; the flag can
    // only add read-only fields.
    return FReadOnly || FKind == TFieldKind::Lookup || FType == TFieldType::AutoInc;
}

bool TField::IsNull() const
{
    return FDataSet->CurrentValue(FIndex).isNull();
}

namespace {

QString FloatText(double d)
{
    // The 'g' format keeps 15 significant digits and may switch to an exponent: 2.5 gives "2,5"
    // and 1e20 gives "1e+20".
    QString s = QString::number(d, 'g', 15);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

[[noreturn]] void NotA(const TField& f, const QString& what)
{
    // The message shows the offending value through AsString of the same field, so it reads as the
    // user would see it.
    Fail(QStringLiteral("Значение '%1' поля [%2] не является %3!").arg(f.AsString(), f.FieldName(), what));
}

} // namespace

QString TField::AsString() const
{
    // Out of the rows the direct read declines, and the general path answers.
    if (FDataSet->DirectRead(FIndex)) {
        // With no current row the text is empty, and the store is not touched.
        if (FDataSet->FPos < 0)
            return QString();
        QString direct;
        // DoReadText may decline a row by returning false; the variant path below then answers.
        if (FDataSet->DoReadText(FDataSet->FPos, FIndex, direct))
            return direct;
    }
    const QVariant& v = FDataSet->CurrentValue(FIndex);
    if (v.isNull())
        return QString();
    switch (v.metaType().id()) {
    case QMetaType::Double:
        return FloatText(v.toDouble());
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime: {
        QDateTime dt = v.toDateTime();
        // A date-time at exactly 0:00 prints as a bare date, the same way a Date field prints.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd.MM.yyyy"));
        return dt.toString(QStringLiteral("dd.MM.yyyy H:mm:ss"));
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

qint32 TField::AsInteger() const
{
    // Straight from the store of a cached table, without a variant.
    if (FDataSet->DirectRead(FIndex)) {
        if (FDataSet->FPos < 0)
            return 0;
        qint32 direct = 0;
        if (FDataSet->DoReadInt(FDataSet->FPos, FIndex, direct))
            return direct;
    }
    const QVariant& v = FDataSet->CurrentValue(FIndex);
    if (v.isNull())
        return 0;
    switch (v.metaType().id()) {
    case QMetaType::Int:
        return v.toInt();
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::Double: {
        // The range is checked in long double before the cast, so an out-of-range value raises
        // instead of wrapping. Rounding is half to even: 2.5 gives 2 and 3.5 gives 4.
        long double d = v.toDouble();
        if (d > 2147483647.0L || d < -2147483648.0L)
            NotA(*this, QStringLiteral("целым числом"));
        return qint32(RoundHalfEven(d));
    }
    case QMetaType::QDate:
        // The day number is used; for a date-time the qint32 cast drops the time-of-day fraction
        // toward zero.
        return qint32(TDateTime::FromDate(v.toDate()).Value);
    case QMetaType::QDateTime:
        return qint32(TDateTime::FromQDateTime(v.toDateTime()).Value);
    default: {
        bool ok = true;
        // Text and other kinds are normalized as an Integer field would normalize them.
        QVariant n = NormalizeValue(TFieldType::Integer, 0, v, &ok);
        if (!ok)
            NotA(*this, QStringLiteral("целым числом"));
        return n.toInt();
    }
    }
}

double TField::AsFloat() const
{
    const QVariant& v = FDataSet->CurrentValue(FIndex);
    if (v.isNull())
        return 0;
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Double:
        return v.toDouble();
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    // Unlike AsInteger, the fraction of the day is kept.
    case QMetaType::QDate:
        return TDateTime::FromDate(v.toDate()).Value;
    case QMetaType::QDateTime:
        return TDateTime::FromQDateTime(v.toDateTime()).Value;
    default: {
        bool ok = true;
        QVariant n = NormalizeValue(TFieldType::Float, 0, v, &ok);
        if (!ok)
            NotA(*this, QStringLiteral("числом"));
        return n.toDouble();
    }
    }
}

TMoney TField::AsCurrency() const
{
    const QVariant& v = FDataSet->CurrentValue(FIndex);
    if (v.isNull())
        return TMoney();
    // Integers and text become money exactly, without passing through a double; any other kind
    // goes through AsFloat and raises as that does.
    if (v.metaType().id() == QMetaType::Int)
        return TMoney::FromInt(v.toInt());
    if (v.metaType().id() == QMetaType::QString) {
        TMoney m;
        if (!TMoney::TryParse(v.toString(), m))
            NotA(*this, QStringLiteral("числом"));
        return m;
    }
    return TMoney::FromDouble(AsFloat());
}

TDateTime TField::AsDateTime() const
{
    const QVariant& v = FDataSet->CurrentValue(FIndex);
    if (v.isNull())
        return TDateTime();
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return TDateTime::FromDate(v.toDate());
    case QMetaType::QDateTime:
        return TDateTime::FromQDateTime(v.toDateTime());
    case QMetaType::Int:
    case QMetaType::Double:
        // A number is taken as a TDateTime serial value.
        return TDateTime{v.toDouble()};
    default: {
        bool ok = true;
        QVariant d = NormalizeValue(TFieldType::DateTime, 0, v, &ok);
        if (!ok)
            NotA(*this, QStringLiteral("датой"));
        return TDateTime::FromQDateTime(d.toDateTime());
    }
    }
}

bool TField::AsBoolean() const
{
    const QVariant& v = FDataSet->CurrentValue(FIndex);
    if (v.isNull())
        return false;
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    bool ok = true;
    QVariant b = NormalizeValue(TFieldType::Boolean, 0, v, &ok);
    if (!ok)
        NotA(*this, QStringLiteral("логическим значением"));
    return b.toBool();
}

QVariant TField::AsVariant() const
{
    return FDataSet->CurrentValue(FIndex);
}

void TField::SetAsVariant(const QVariant& value)
{
    bool ok = true;
    // The size is passed so that text is cut to the declared length.
    QVariant v = NormalizeValue(FType, FSize, value, &ok);
    if (!ok)
        Fail(QStringLiteral("Значение '%1' не подходит для поля [%2]!").arg(value.toString(), FName));
    FDataSet->SetFieldValue(FIndex, v);
}

void TField::SetAsString(const QString& value)
{
    SetAsVariant(QVariant(value));
}

void TField::SetAsInteger(qint32 value)
{
    SetAsVariant(QVariant(value));
}

void TField::SetAsFloat(double value)
{
    // String fields receive the same comma text that AsString shows, so a value written and read
    // back looks the same.
    if (FType == TFieldType::String)
        SetAsVariant(FloatText(value));
    else
        SetAsVariant(QVariant(value));
}

void TField::SetAsCurrency(TMoney value)
{
    if (FType == TFieldType::String)
        SetAsVariant(value.toString(4, QLatin1Char(',')));
    else
        SetAsVariant(QVariant(value.toDouble()));
}

void TField::SetAsDateTime(TDateTime value)
{
    switch (FType) {
    // Date fields keep only the date; String fields get the date as dd.MM.yyyy with the time
    // dropped; any other type gets the serial number.
    case TFieldType::Date:
        SetAsVariant(QVariant(value.date()));
        break;
    case TFieldType::DateTime:
        SetAsVariant(QVariant(value.toQDateTime()));
        break;
    case TFieldType::String:
        SetAsVariant(value.date().toString(QStringLiteral("dd.MM.yyyy")));
        break;
    default:
        SetAsVariant(QVariant(value.Value));
    }
}

void TField::SetAsBoolean(bool value)
{
    SetAsVariant(QVariant(value));
}

void TField::Clear()
{
    // The null value goes straight to the data set, bypassing NormalizeValue.
    FDataSet->SetFieldValue(FIndex, QVariant());
}

} // namespace vx
