/*
 * Reads the rows of a CSV file or of the first sheet of an .xlsx workbook into TSheetRow values,
 * each holding its line or row number and its cell texts. ReadSheetFile picks the reader by the
 * file's suffix. The CSV path decodes the bytes, picks the separator from the first record and
 * splits quoted fields. The xlsx path opens the zip archive, finds the first sheet through the
 * workbook and its relationships, loads the shared strings and streams the sheet's XML. Both drop
 * rows whose cells are all blank, and structural failures end in Unreadable, which throws
 * EValtrixError.
 */
#include "core/foundation/SheetReader.h"
#include "core/foundation/CodePage.h"
#include "core/foundation/Error.h"
#include "core/foundation/ZipReader.h"
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <optional>

namespace vx {

namespace {

// Limits that keep a damaged or hostile file from taking the memory: an unpacked part, the
// cells one sheet may spread over, the columns of a row.
constexpr qint64 MaxPartBytes = 64 * 1024 * 1024;
constexpr qint64 MaxCells = 8 * 1024 * 1024;
constexpr int MaxColumns = 16384;
constexpr int MaxRows = 1048576;

[[noreturn]] void Unreadable(const QString& why)
{
    throw EValtrixError(QStringLiteral("Файл не является книгой Excel (.xlsx)!\r\n(%1)").arg(why));
}

QString DecodeText(const QByteArray& bytes)
{
    // A leading UTF-8 byte-order mark is dropped; if the rest is not valid UTF-8, the whole input
    // is read with FromCp1251 instead.
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    return FromCp1251(data);
}

QChar ChooseSeparator(const QString& text)
{
    int semicolons = 0, commas = 0;
    bool quoted = false;
    // Only the first record counts: quotes toggle a state that hides separators and line breaks,
    // and the loop stops at the first unquoted line break. Ties go to the semicolon, so "a,b;c"
    // gives ';'.
    for (QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('\n') || c == QLatin1Char('\r')))
            break;
        else if (!quoted && c == QLatin1Char(';'))
            ++semicolons;
        else if (!quoted && c == QLatin1Char(','))
            ++commas;
    }
    return commas > semicolons ? QLatin1Char(',') : QLatin1Char(';');
}

QByteArray ReadPart(const TZipReader& zip, const QString& name, bool required)
{
    if (!zip.Contains(name)) {
        if (required)
            Unreadable(QStringLiteral("нет части %1").arg(name));
        // A missing optional part reads as empty data; its XML reader then stops with a premature
        // end, which CheckXml lets pass.
        return QByteArray();
    }
    try {
        return zip.Read(name);
    } catch (const EValtrixError& e) {
        Unreadable(ExceptionText(e));
    }
}

void CheckXml(const QXmlStreamReader& xml, const QString& part)
{
    // A premature end is tolerated so that an empty optional part, or a sheet cut off
    // mid-document, still yields what was read.
    if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        Unreadable(QStringLiteral("%1: %2").arg(part, xml.errorString()));
}

// The text of the element the reader stands on, its <t> descendants joined (phonetic runs
// left out); the reader ends on its end element.
QString RichText(QXmlStreamReader& xml)
{
    QString text;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("rPh")) {
                xml.skipCurrentElement();
                continue;
            }
            ++depth;
            // readElementText consumes the t end element itself, so the depth just raised is
            // lowered again; rPh runs are skipped whole without touching depth.
            if (xml.name() == QLatin1String("t")) {
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
                --depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return text;
}

QStringList SharedStrings(const QByteArray& data)
{
    QStringList strings;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
            strings.append(RichText(xml));
    }
    CheckXml(xml, QStringLiteral("sharedStrings.xml"));
    return strings;
}

// The part of the first sheet, from the workbook and its relationships.
QString FirstSheetPart(const TZipReader& zip)
{
    const QByteArray workbook = ReadPart(zip, QStringLiteral("xl/workbook.xml"), true);
    QString relId;
    {
        QXmlStreamReader xml(workbook);
        while (!xml.atEnd() && relId.isEmpty())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("sheet"))
                for (const QXmlStreamAttribute& a : xml.attributes())
                    if (a.name() == QLatin1String("id"))
                        relId = a.value().toString();
        CheckXml(xml, QStringLiteral("workbook.xml"));
    }
    const QString fallback = QStringLiteral("xl/worksheets/sheet1.xml");
    if (relId.isEmpty())
        return fallback;
    const QByteArray rels = ReadPart(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), false);
    QXmlStreamReader xml(rels);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("Relationship")
            && xml.attributes().value(QLatin1String("Id")) == relId) {
            QString target = xml.attributes().value(QLatin1String("Target")).toString();
            // A target starting with '/' is relative to the archive root; others are relative to
            // xl/, so "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
            if (target.startsWith(QLatin1Char('/')))
                return target.mid(1);
            return QStringLiteral("xl/") + target;
        }
    CheckXml(xml, QStringLiteral("workbook.xml.rels"));
    return fallback;
}

// "B12" -> 1 (column from 0); -1 without letters.
int ColumnOf(QStringView ref)
{
    int column = 0;
    int letters = 0;
    for (QChar c : ref) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            column = column * 26 + (u - u'A' + 1);
        else if (u >= u'a' && u <= u'z')
            column = column * 26 + (u - u'a' + 1);
        else
            break;
        if (++letters > 3)
            return MaxColumns;
    }
    // A reference that is empty or starts with a digit has no letters and gives -1; the caller
    // then takes the next column.
    return letters == 0 ? -1 : column - 1;
}

} // namespace

QList<TSheetRow> ReadCsv(const QByteArray& bytes)
{
    const QString text = DecodeText(bytes);
    const QChar sep = ChooseSeparator(text);
    QList<TSheetRow> rows;
    TSheetRow row;
    QString cell;
    bool quoted = false;
    bool any = false;        // the record has a character, so it is a row even when empty
    int line = 1;
    row.Line = 1;
    // Closes a record: the pending cell becomes the last cell, and the row is kept only when some
    // cell is not blank.
    auto endRecord = [&] {
        row.Cells.append(cell);
        cell.clear();
        bool empty = true;
        for (const QString& c : row.Cells)
            empty = empty && c.trimmed().isEmpty();
        if (!empty)
            rows.append(row);
        row = TSheetRow();
        any = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    cell += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // Inside quotes a line break stays in the cell but still advances the line
                // counter, so later rows report their real line; a doubled quote is one literal
                // quote.
                if (c == QLatin1Char('\n'))
                    ++line;
                cell += c;
            }
            continue;
        }
        if (!any) {
            // Line is set by the record's first character read outside quotes, which is its start
            // line.
            row.Line = line;
            any = true;
        }
        // A quote opens a quoted field only when the cell so far is blank, and that blank is
        // dropped. Text after the closing quote is appended to the cell, and a quote later in an
        // unquoted cell is ordinary text.
        if (c == QLatin1Char('"') && cell.trimmed().isEmpty()) {
            cell.clear();
            quoted = true;
        } else if (c == sep) {
            row.Cells.append(cell);
            cell.clear();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            endRecord();
            ++line;
        } else {
            cell += c;
        }
    }
    if (any || !cell.isEmpty())
        endRecord();
    return rows;
}

QList<TSheetRow> ReadXlsx(const QByteArray& bytes)
{
    std::optional<TZipReader> archive;
    try {
        // TZipReader's constructor throws on data it cannot open; the optional lets that failure
        // become Unreadable.
        archive.emplace(bytes, MaxPartBytes);
    } catch (const EValtrixError&) {
        Unreadable(QStringLiteral("не zip-архив"));
    }
    const TZipReader& zip = *archive;
    const QString sheetPart = FirstSheetPart(zip);
    const QStringList shared = SharedStrings(ReadPart(zip, QStringLiteral("xl/sharedStrings.xml"), false));
    const QByteArray sheet = ReadPart(zip, sheetPart, true);

    QList<TSheetRow> rows;
    qint64 cells = 0;
    QXmlStreamReader xml(sheet);
    TSheetRow* row = nullptr;
    int lastRow = 0;
    int lastColumn = -1;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement && xml.name() == QLatin1String("row")) {
            bool ok = false;
            const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
            // A missing or invalid r takes the previous row number plus one, so Line is the
            // sheet's 1-based row number.
            lastRow = ok && r > 0 ? r : lastRow + 1;
            if (lastRow > MaxRows)
                Unreadable(QStringLiteral("слишком много строк"));
            rows.append(TSheetRow{lastRow, {}});
            // row points into rows and stays valid because nothing is appended until the next row
            // element; it is reset at the row's end.
            row = &rows.last();
            lastColumn = -1;
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("row") && row) {
            bool empty = true;
            for (const QString& c : row->Cells)
                empty = empty && c.trimmed().isEmpty();
            if (empty)
                rows.removeLast();
            row = nullptr;
        } else if (token == QXmlStreamReader::StartElement && xml.name() == QLatin1String("c")) {
            if (!row)
                Unreadable(QStringLiteral("ячейка вне строки"));
            const QXmlStreamAttributes attrs = xml.attributes();
            int column = ColumnOf(attrs.value(QLatin1String("r")));
            // A cell without a column in r goes right after the previous cell of the row.
            if (column < 0)
                column = lastColumn + 1;
            if (column >= MaxColumns)
                Unreadable(QStringLiteral("слишком много столбцов"));
            lastColumn = column;
            const QString type = attrs.value(QLatin1String("t")).toString();
            QString value;
            bool hasValue = false;
            int depth = 1;
            // The inner loop reads the cell up to its end element: v and is consume their own
            // ends, and any other child, such as a formula, is counted so that its end element
            // balances.
            while (depth > 0 && !xml.atEnd()) {
                const auto t = xml.readNext();
                if (t == QXmlStreamReader::StartElement) {
                    if (xml.name() == QLatin1String("v")) {
                        value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                        hasValue = true;
                    } else if (xml.name() == QLatin1String("is")) {
                        value = RichText(xml);
                        hasValue = true;
                    } else {
                        ++depth;
                    }
                } else if (t == QXmlStreamReader::EndElement) {
                    --depth;
                }
            }
            // Only type s holds an index into the shared strings; every other type keeps the text
            // of v as written in the file.
            if (hasValue && type == QLatin1String("s")) {
                bool ok = false;
                const int index = value.trimmed().toInt(&ok);
                if (!ok || index < 0 || index >= shared.size())
                    Unreadable(QStringLiteral("неверная ссылка на строку в ячейке"));
                value = shared.at(index);
            }
            if (column >= row->Cells.size()) {
                // Padding counts against MaxCells across the whole sheet, including rows later
                // dropped as blank; a cell at column 3 of an empty row adds 4.
                cells += column + 1 - row->Cells.size();
                if (cells > MaxCells)
                    Unreadable(QStringLiteral("слишком много ячеек"));
                while (row->Cells.size() <= column)
                    row->Cells.append(QString());
            }
            row->Cells[column] = value;
        }
    }
    CheckXml(xml, sheetPart);
    // Reaching here with row still set means the document ended inside a row.
    if (row && !rows.isEmpty()) {
        // A sheet cut off inside a row keeps what was read of it.
        bool empty = true;
        for (const QString& c : row->Cells)
            empty = empty && c.trimmed().isEmpty();
        if (empty)
            rows.removeLast();
    }
    return rows;
}

QList<TSheetRow> ReadSheetFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EValtrixError(QStringLiteral("Ошибка открытия файла %1!\r\n(%2)").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    // Only the .xlsx suffix, in any letter case, selects the workbook reader; every other file is
    // read as CSV.
    if (QFileInfo(fileName).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0)
        return ReadXlsx(bytes);
    return ReadCsv(bytes);
}

} // namespace vx
