// Exports of the built pages for office programs: Excel workbooks (libxlsxwriter) and rich text.
#include "core/foundation/Error.h"
#include "core/foundation/FileWriter.h"
#include "core/reports/frReport.h"
#include "core/reports/frReportContext.h"
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <xlsxwriter.h>

namespace vx {

namespace {

// Every export failure leaves as an EValtrixError carrying the message text; it is marked noreturn
// so callers need no value after it.
[[noreturn]] void Fail(const QString& text) { throw EValtrixError(text); }

// A text object of a page with its place, in reading order within its line.
struct TPlacedText {
    const TfrView* View;
    // The view's plain text, read once here so sorting and writing do not ask the view again.
    QString Text;
};

// The text objects of a range of a page's objects, in lines: objects whose tops lie within half
// a millimetre share a line, left to right within it.
std::vector<std::vector<TPlacedText>> Lines(const TfrPreparedPage& page, size_t first, size_t count)
{
    std::vector<TPlacedText> texts;
    // The loop also stops at the page's object count, so a range reaching past the end is cut
    // short.
    for (size_t i = first; i < first + count && i < page.Objects.size(); ++i) {
        const TfrView* v = page.Objects[i].get();
        const QString text = v->PlainText();
        // Objects whose plain text is empty take no place in any line.
        if (!text.isEmpty())
            texts.push_back({v, text});
    }
    // A stable sort keeps the page's own order among objects with equal tops.
    std::stable_sort(texts.begin(), texts.end(),
                     [](const TPlacedText& a, const TPlacedText& b) { return a.View->Rect.top() < b.View->Rect.top(); });
    std::vector<std::vector<TPlacedText>> lines;
    double lineTop = -1e9;
    for (const TPlacedText& t : texts) {
        // A new line starts when a top lies more than 0.5 below the first top of the current line,
        // not the previous text's top, so a slow drift cannot chain texts together. Example: tops
        // 10.0, 10.4 and 10.8 give the lines {10.0, 10.4} and {10.8}.
        if (lines.empty() || t.View->Rect.top() - lineTop > 0.5) {
            lines.emplace_back();
            lineTop = t.View->Rect.top();
        }
        lines.back().push_back(t);
    }
    // Within a line, texts go by left edge, with a stable order for equal edges.
    for (auto& line : lines)
        std::stable_sort(line.begin(), line.end(), [](const TPlacedText& a, const TPlacedText& b) {
            return a.View->Rect.left() < b.View->Rect.left();
        });
    return lines;
}

// ---------------------------------------------------------------------------------------------
// Excel

// A text as the program writes numbers ("1 234,50", "-3", "0,5") read back; no value for other
// texts and for numbers with leading zeros, which are codes ("0012").
struct TNumberText {
    bool IsNumber = false;
    double Value = 0;
    int Decimals = 0;
    bool Grouped = false;
};

TNumberText ReadNumber(const QString& text)
{
    // Takes an optional minus, then either digits grouped in threes by spaces or no-break spaces,
    // or a plain run of digits, then an optional comma decimal part, with whitespace allowed
    // around it. As a static, the pattern is compiled once.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(-?)(\\d{1,3}(?:[ \\x{00A0}]\\d{3})+|\\d+)(?:,(\\d+))?\\s*$"));
    TNumberText n;
    const auto m = re.match(text);
    if (!m.hasMatch())
        return n;
    QString whole = m.captured(2);
    // A whole part of several digits starting with 0 is a code, so "0012" stays text while "0" and
    // "0,5" pass.
    if (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        return n;
    n.Grouped = whole.contains(QLatin1Char(' ')) || whole.contains(QChar(0x00A0));
    whole.remove(QLatin1Char(' ')).remove(QChar(0x00A0));
    n.Decimals = int(m.captured(3).size());
    bool ok = false;
    n.Value = (whole + (n.Decimals ? QLatin1Char('.') + m.captured(3) : QString())).toDouble(&ok);
    if (m.captured(1) == QLatin1String("-"))
        n.Value = -n.Value;
    // Only a successful, finite conversion counts, so digit runs long enough to overflow stay
    // text.
    n.IsNumber = ok && std::isfinite(n.Value);
    return n;
}

bool InSheet(const TfrPlacedBand& band)
{
    // Page headers, page footers and repeated bands stay out of the sheet, so the workbook holds
    // each row of content once and not a copy of every printed page.
    return !band.Repeated && band.Type != TfrBandType::PageHeader && band.Type != TfrBandType::PageFooter;
}

bool IsDataBand(TfrBandType type)
{
    return type == TfrBandType::MasterData || type == TfrBandType::DetailData || type == TfrBandType::SubDetailData;
}

// Counts only memo views in the band's range; other kinds of object add no column.
int TextCount(const TfrPreparedPage& page, const TfrPlacedBand& band)
{
    int n = 0;
    for (size_t i = band.First; i < band.First + band.Count; ++i)
        if (dynamic_cast<const TfrMemoView*>(page.Objects[i].get()))
            ++n;
    return n;
}

// The sheet's columns: the left edges of the texts of the widest data band (the one with the
// most texts, the table of the document); any other text goes to the last column starting at
// or before it.
class TColumns {
public:
    explicit TColumns(const std::vector<TfrPreparedPage>& pages)
    {
        QHash<int, int> texts;   // band type to its most texts in one placed band
        for (const auto& page : pages)
            for (const auto& band : page.Bands)
                if (InSheet(band) && IsDataBand(band.Type))
                    texts[int(band.Type)] = std::max(texts.value(int(band.Type)), TextCount(page, band));
        // The table is the data band type with the most texts in one placed band. On a tie the
        // higher type value wins, so the choice does not depend on the hash's order.
        int table = -1;
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            if (table < 0 || it.value() > texts.value(table) || (it.value() == texts.value(table) && it.key() > table))
                table = it.key();
        for (const auto& page : pages)
            for (const auto& band : page.Bands) {
                // With no data bands at all, table stays -1 and every in-sheet band gives its
                // texts' left edges.
                if (!InSheet(band) || (table >= 0 && int(band.Type) != table))
                    continue;
                for (size_t i = band.First; i < band.First + band.Count; ++i) {
                    const TfrView* v = page.Objects[i].get();
                    if (!dynamic_cast<const TfrMemoView*>(v))
                        continue;
                    // Left edges are keyed in tenths of a millimetre, so nearby edges merge into
                    // one column; 25.04 and 25.01 both give 250.
                    const qint64 key = std::llround(v->Rect.left() * 10);
                    Lefts.insert(key, 0);
                    Rights[key] = std::max(Rights.value(key, 0.0), v->Rect.right());
                }
            }
        // Columns are numbered only after all edges are collected, in ascending order of left
        // edge, since QMap iterates by key.
        int n = 0;
        for (auto it = Lefts.begin(); it != Lefts.end(); ++it)
            it.value() = n++;
    }

    // Finds the last column whose left edge is at or before the view's edge, and column 0 for a
    // view left of every column. Example: with columns at 100 and 300, a view at 250 maps to the
    // column at 100.
    int Of(const TfrView& view) const
    {
        const qint64 key = std::llround(view.Rect.left() * 10);
        auto it = Lefts.upperBound(key);
        if (it == Lefts.begin())
            return 0;
        return (--it).value();
    }
    int Count() const { return int(Lefts.size()); }
    // Column widths in characters of the sheet's default font, from the room up to the next column.
    double Width(int column) const
    {
        auto it = Lefts.begin();
        std::advance(it, column);
        const double left = it.key() / 10.0;
        auto next = std::next(it);
        // The last column has no next edge, so it runs to the widest right edge stored for it, or
        // 20 mm when none is stored. The column must lie in 0 to Count()-1.
        const double right = next != Lefts.end() ? next.key() / 10.0 : Rights.value(it.key(), left + 20);
        // Millimetres times 0.55 give characters, held between 2 and 120; 20 mm of room gives 11.
        return std::clamp((right - left) * 0.55, 2.0, 120.0);
    }

private:
    QMap<qint64, int> Lefts;       // left edge (0.1 mm) to column
    QMap<qint64, double> Rights;   // left edge to the widest right edge of the column's texts
};

// Builds a format that reproduces the text's look: "1 234,50" gives "#,##0.00" and "-3" gives "0".
QByteArray ExcelNumberFormat(int decimals, bool grouped)
{
    QByteArray f = grouped ? "#,##0" : "0";
    if (decimals > 0)
        f += '.' + QByteArray(decimals, '0');
    return f;
}

} // namespace

void TfrReport::ExportXlsx(const QString& fileName) const
{
    // The library writes a file of its own; the document reaches its place in one piece.
    QTemporaryDir temp;
    if (!temp.isValid())
        Fail(QStringLiteral("Невозможно записать файл [%1]!\r\n(%2)").arg(fileName, temp.errorString()));
    const QByteArray tempFile = QFile::encodeName(temp.filePath(QStringLiteral("report.xlsx")));
    const QByteArray tempDir = QFile::encodeName(temp.path());
    lxw_workbook_options options{};
    // In constant-memory mode the library writes each row out once a later row is started, so rows
    // must arrive in ascending order; the single forward pass below keeps that order. The
    // library's scratch files go into the same temporary directory.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(tempDir.constData());
    lxw_workbook* book = workbook_new_opt(tempFile.constData(), &options);
    if (!book)
        Fail(QStringLiteral("Невозможно записать файл [%1]!").arg(fileName));
    QString title = QFileInfo(FileName).completeBaseName();
    // The sheet is named after the template's base name, cut to Excel's 31-character limit with
    // the characters Excel forbids in sheet names removed. An empty result falls back to "Report".
    QByteArray sheetName = title.left(31).remove(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]"))).toUtf8();
    if (sheetName.isEmpty())
        sheetName = "Report";
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.constData());
    if (!sheet)
        sheet = workbook_add_worksheet(book, nullptr);

    const TColumns columns(FPages);
    // Column widths are set before any cell is written.
    for (int c = 0; c < columns.Count(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), columns.Width(c), nullptr);
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    QHash<QByteArray, lxw_format*> numberFormats;
    // Keeps one format per number look and boldness, cached by key so the workbook does not gain a
    // format for every cell; grouped, two-decimal and bold gives the key "#,##0.00b".
    auto numberFormat = [&](const TNumberText& n, bool isBold) {
        const QByteArray f = ExcelNumberFormat(n.Decimals, n.Grouped);
        const QByteArray key = f + (isBold ? "b" : "");
        lxw_format*& format = numberFormats[key];
        if (!format) {
            format = workbook_add_format(book);
            format_set_num_format(format, f.constData());
            if (isBold)
                format_set_bold(format);
        }
        return format;
    };

    // One running row across all pages: each text line of each in-sheet band becomes one sheet
    // row, in page order.
    lxw_row_t row = 0;
    for (const auto& page : FPages)
        for (const auto& band : page.Bands) {
            if (!InSheet(band))
                continue;
            for (const auto& line : Lines(page, band.First, band.Count)) {
                int lastColumn = -1;
                for (const TPlacedText& t : line) {
                    // A text never lands in its own line's earlier or current column. When two
                    // texts map to one column, the later one moves right, so no cell is
                    // overwritten and columns rise within the row.
                    const int column = std::max(columns.Of(*t.View), lastColumn + 1);
                    lastColumn = column;
                    const auto* memo = dynamic_cast<const TfrMemoView*>(t.View);
                    const bool isBold = memo && memo->Bold;
                    const TNumberText n = ReadNumber(t.Text);
                    // Texts that read as numbers become numeric cells with a format that keeps
                    // their decimals and grouping. All others stay strings with carriage returns
                    // dropped, leaving bare line feeds.
                    if (n.IsNumber) {
                        worksheet_write_number(sheet, row, lxw_col_t(column), n.Value, numberFormat(n, isBold));
                    } else {
                        const QByteArray text = QString(t.Text).remove(QLatin1Char('\r')).toUtf8();
                        worksheet_write_string(sheet, row, lxw_col_t(column), text.constData(), isBold ? bold : nullptr);
                    }
                }
                ++row;
            }
        }
    // The workbook file is written on close, so the library's write errors come back here.
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR)
        Fail(QStringLiteral("Невозможно записать файл [%1]!\r\n(%2)")
                 .arg(fileName, QString::fromUtf8(lxw_strerror(error))));
    QFile f(QFile::decodeName(tempFile));
    if (!f.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("Невозможно записать файл [%1]!\r\n(%2)").arg(fileName, f.errorString()));
    // The finished file is read whole and written to fileName in one call; the temporary directory
    // goes away when temp leaves scope.
    const QByteArray bytes = f.readAll();
    f.close();
    try {
        WriteFileDurably(fileName, bytes);
    } catch (const EFileWriteError& e) {
        Fail(QStringLiteral("Невозможно записать файл [%1]!\r\n(%2)").arg(fileName, e.reason()));
    }
}

// ---------------------------------------------------------------------------------------------
// Rich text

namespace {

QByteArray RtfText(const QString& text)
{
    QByteArray out;
    const QString t = QString(text).remove(QLatin1Char('\r'));
    for (const QChar c : t) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u >= 0x20) {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

// Converts millimetres to twips (1440 per inch, 25.4 mm per inch), rounded; 210 mm gives 11906.
int Twips(double mm) { return int(std::lround(mm * 1440 / 25.4)); }

} // namespace

QByteArray TfrReport::ExportRtf() const
{
    // Paper size comes from the first built page, or from the template's page when nothing is
    // built; margins always come from the template's page.
    const double pageWidth = FPages.empty() ? Page.Width : FPages.front().Width;
    const double pageHeight = FPages.empty() ? Page.Height : FPages.front().Height;
    // The header declares the Windows Cyrillic code page and charset and one font, the report
    // font, which every cell uses as the default.
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1"
                     "{\\fonttbl{\\f0\\fswiss\\fcharset204 " + ReportFontFamily().toLatin1() + ";}}\n";
    out += "\\paperw" + QByteArray::number(Twips(pageWidth)) + "\\paperh" + QByteArray::number(Twips(pageHeight));
    out += "\\margl" + QByteArray::number(Twips(Page.Left)) + "\\margr" + QByteArray::number(Twips(Page.Right));
    out += "\\margt" + QByteArray::number(Twips(Page.Top)) + "\\margb" + QByteArray::number(Twips(Page.Bottom)) + "\n";
    for (size_t p = 0; p < FPages.size(); ++p) {
        const TfrPreparedPage& page = FPages[p];
        // Pages after the first are separated by page breaks.
        if (p > 0)
            out += "\\page\n";
        // Each text line of the whole page becomes one table row, regardless of bands.
        for (const auto& line : Lines(page, 0, page.Objects.size())) {
            // Cells at their places on the page; a gap between two texts is an empty cell.
            QByteArray row = "\\trowd\\trgaph57\\trleft0";
            QByteArray cells;
            // x is the right edge reached so far. Cell boundaries are measured from the left
            // margin because page coordinates include it.
            double x = Page.Left;
            for (const TPlacedText& t : line) {
                const double left = std::max(x, t.View->Rect.left());
                // Overlapping texts are pushed right to x, and each cell is at least 1 mm wide, so
                // cell edges rise strictly along the row.
                const double right = std::max(left + 1, t.View->Rect.right());
                // Example: with margin 20 and x at 20, a text at 50..80 adds an empty cell ending
                // at 30 mm (1701 twips) and a text cell ending at 60 mm (3402 twips).
                if (left - x > 0.5) {
                    row += "\\cellx" + QByteArray::number(Twips(left - Page.Left));
                    cells += "\\pard\\intbl\\cell ";
                }
                // Each side of the view's frame becomes a single cell border 10 twips wide,
                // written before that cell's \cellx.
                QByteArray borders;
                if (t.View->Frame & frLeft)
                    borders += "\\clbrdrl\\brdrs\\brdrw10";
                if (t.View->Frame & frTop)
                    borders += "\\clbrdrt\\brdrs\\brdrw10";
                if (t.View->Frame & frRight)
                    borders += "\\clbrdrr\\brdrs\\brdrw10";
                if (t.View->Frame & frBottom)
                    borders += "\\clbrdrb\\brdrs\\brdrw10";
                row += borders + "\\cellx" + QByteArray::number(Twips(right - Page.Left));
                QByteArray cell = "\\pard\\intbl";
                const auto* memo = dynamic_cast<const TfrMemoView*>(t.View);
                if (memo) {
                    if (memo->Align & Qt::AlignRight)
                        cell += "\\qr";
                    else if (memo->Align & Qt::AlignHCenter)
                        cell += "\\qc";
                    // \fs takes half-points, so a 10-point font gives \fs20; alignment other than
                    // right or centre stays left.
                    cell += "\\fs" + QByteArray::number(int(std::lround(memo->FontSize * 2)));
                    if (memo->Bold)
                        cell += "\\b";
                }
                cell += ' ' + RtfText(t.Text);
                // Bold is switched off inside the cell so it does not carry into the next cell's
                // text.
                if (memo && memo->Bold)
                    cell += "\\b0";
                cells += cell + "\\cell ";
                x = right;
            }
            // The row definition comes first, then the cells' contents, then \row closing it.
            out += row + "\n" + cells + "\\row\n";
        }
    }
    return out + "}\n";
}

} // namespace vx
