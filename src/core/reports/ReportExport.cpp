// Output of the built pages: painting, printing, PDF, images, TIFF, CSV, HTML and text.
#include "core/foundation/Error.h"
#include "core/foundation/FileWriter.h"
#include "core/reports/PdfTextLayer.h"
#include "core/reports/frReport.h"
#include "core/reports/frReportContext.h"
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

namespace vx {

namespace {

// Every failure in this file surfaces as EValtrixError carrying a message for the user. The
// function never returns, so callers need no code after it.
[[noreturn]] void Fail(const QString& text) { throw EValtrixError(text); }

// Every document file goes out whole or not at all.
void WriteOutput(const QString& fileName, const QByteArray& bytes)
{
    // File-level write errors are turned into the report error, with the file name and the
    // writer's reason, so callers of WriteOutput handle a single exception type.
    try {
        WriteFileDurably(fileName, bytes);
    } catch (const EFileWriteError& e) {
        Fail(QStringLiteral("Невозможно записать файл [%1]!\r\n(%2)").arg(fileName, e.reason()));
    }
}

} // namespace

// Paints one prepared page in three passes over its objects: fills, then contents, then frames.
// Every frame therefore lies above every fill and every content, whatever the object order. A page
// number out of range draws nothing. scaleX and scaleY convert page millimetres to device units,
// and offset shifts the whole page.
void TfrReport::RenderPage(QPainter& painter, int page, double scaleX, double scaleY, QPointF offset) const
{
    if (page < 0 || page >= PageCount())
        return;
    // save and restore keep the render hints, and any state the objects change, from leaking into
    // the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const auto& objects = FPages[size_t(page)].Objects;
    for (const auto& o : objects)
        o->DrawLayer(painter, TfrView::TLayer::Fill, scaleX, scaleY, offset);
    {
        // The memos' texts go out together; anything else keeps its place among them.
        TfrTextBatch texts(painter);
        // Only memos, lines and shapes leave pending text unflushed. The batch's scope ends at the
        // closing brace, before the frame pass begins.
        for (const auto& o : objects) {
            if (!dynamic_cast<const TfrMemoView*>(o.get()) && !dynamic_cast<const TfrLineView*>(o.get())
                && !dynamic_cast<const TfrShapeView*>(o.get()))
                texts.Flush();
            o->DrawLayer(painter, TfrView::TLayer::Content, scaleX, scaleY, offset);
        }
    }
    for (const auto& o : objects)
        o->DrawLayer(painter, TfrView::TLayer::Frame, scaleX, scaleY, offset);
    painter.restore();
}

// Prints every page to a paged device, each page repeated copies times in a row (pages 1, 1, 2, 2
// for two copies). The first page's size is used for all pages. Nothing is printed when there are
// no pages.
void TfrReport::PrintToDevice(QPagedPaintDevice& device, int copies) const
{
    if (FPages.empty())
        return;
    // A zero or negative copy count still prints each page once.
    copies = std::max(1, copies);
    // Zero margins make page coordinates start at the paper's edge, matching the millimetre
    // positions of the objects.
    device.setPageSize(QPageSize(QSizeF(FPages.front().Width, FPages.front().Height), QPageSize::Millimeter));
    device.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&device))
        Fail(QStringLiteral("Ошибка печати отчета!"));
    // Logical dots per inch divided by 25.4 gives device units per millimetre; 600 dpi gives about
    // 23.6.
    const double sx = device.logicalDpiX() / 25.4, sy = device.logicalDpiY() / 25.4;
    bool first = true;
    for (int p = 0; p < PageCount(); ++p)
        for (int c = 0; c < copies; ++c) {
            // newPage comes before every page except the first, because the first page is already
            // open once painting begins.
            if (!first)
                device.newPage();
            first = false;
            RenderPage(painter, p, sx, sy);
        }
    painter.end();
}

// Renders the document in memory through Qt's PDF writer, with the memo texts diverted to a
// TPdfTextLayer, then merges those texts into Qt's output. If the merge returns empty, it renders
// a second time with no layer, so that Qt writes all the texts itself.
void TfrReport::ExportToPdf(const QString& fileName) const
{
    // Made in memory and written in one piece, so a full disk cannot leave half a document.
    constexpr int Resolution = 1200;
    // render takes the layer to use, or null for output made by Qt alone, and returns the whole
    // PDF as one byte array.
    auto render = [this](TPdfTextLayer* texts) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Valtrix"));
        writer.setTitle(QFileInfo(FileName).completeBaseName());
        writer.setResolution(Resolution);
        // With no prepared pages, the template's page size is used, so the writer still gets a
        // page size.
        const QSizeF size = FPages.empty() ? QSizeF(Page.Width, Page.Height)
                                           : QSizeF(FPages.front().Width, FPages.front().Height);
        writer.setPageSize(QPageSize(size, QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        if (!painter.begin(&writer))
            Fail(QStringLiteral("Ошибка печати отчета!"));
        // The memos' texts go to the text layer, the rest to Qt's writer.
        struct TInUse {
            // The guard puts the layer into the slot that the drawing code reads and clears it on
            // any exit, including a throw from Fail. A later render therefore never sees a layer
            // that has gone out of scope.
            explicit TInUse(TPdfTextLayer* layer) { PdfTextLayerInUse() = layer; }
            ~TInUse() { PdfTextLayerInUse() = nullptr; }
        } inUse(texts);
        // 1200 dots per inch over 25.4 gives about 47.24 units per millimetre.
        const double scale = Resolution / 25.4;
        for (int p = 0; p < PageCount(); ++p) {
            if (p > 0)
                writer.newPage();
            // The layer files the glyphs it receives under the current page, so the page must be
            // set before that page is drawn.
            if (texts)
                texts->SetPage(p);
            RenderPage(painter, p, scale, scale);
        }
        painter.end();
        return buffer.data();
    };
    TPdfTextLayer texts;
    QByteArray pdf = render(&texts);
    // When no text reached the layer, Qt's output already holds everything and is written as it
    // is.
    if (!texts.IsEmpty()) {
        // A document the merge does not understand is made again with Qt's own texts.
        const QByteArray merged = texts.Merged(pdf, Resolution);
        pdf = merged.isEmpty() ? render(nullptr) : merged;
    }
    WriteOutput(fileName, pdf);
}

// Rasterizes a page onto a white RGB32 image of its size at the given dpi, at least 1×1 pixel. A
// page 210 mm wide at 150 dpi gives lround(210*150/25.4) = 1240 pixels. The caller must pass a
// valid page index, because FPages is indexed here without a check.
QImage TfrReport::PageImage(int page, int dpi) const
{
    const TfrPreparedPage& p = FPages[size_t(page)];
    const double scale = dpi / 25.4;
    QImage image(std::max(1, int(std::lround(p.Width * scale))), std::max(1, int(std::lround(p.Height * scale))),
                 QImage::Format_RGB32);
    // Dots per metre is dpi divided by 0.0254 metres per inch; 150 dpi gives 5906.
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    image.fill(Qt::white);
    QPainter painter(&image);
    RenderPage(painter, page, scale, scale);
    return image;
}

namespace {

// A baseline TIFF (RGB, one uncompressed strip) for systems without Qt's TIFF plugin.
QByteArray TiffBytes(const QImage& source, int dpi)
{
    // Converted to 24-bit RGB. Only the first width*3 bytes of each scanline are copied later, so
    // any row padding is dropped.
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    const quint32 width = quint32(image.width()), height = quint32(image.height());
    QByteArray data;
    // Little-endian writers, matching the "II" byte-order mark at the start of the file.
    auto u16 = [&data](quint16 v) { data.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto u32 = [&u16](quint32 v) { u16(quint16(v & 0xFFFF)); u16(quint16(v >> 16)); };
    // Fixed layout: an 8-byte header, the directory at offset 8 with 12 entries of 12 bytes each,
    // a 4-byte next-directory offset, then the values stored outside the entries, then the pixels.
    constexpr quint16 Entries = 12;
    const quint32 ifd = 8;
    // extra = 8 + 2 + 144 + 4 = 158, the offset where the three bits-per-sample values start.
    const quint32 extra = ifd + 2 + Entries * 12 + 4;   // bits per sample, then two resolutions
    // pixels = 158 + 6 + 16 = 180, after three 16-bit sample sizes (6 bytes) and two rational
    // resolutions (8 bytes each).
    const quint32 pixels = extra + 6 + 16;
    data.append("II*", 3).append('\0');
    u32(ifd);
    u16(Entries);
    // A SHORT value (type 3) with count 1 fits inside the entry and is padded to four bytes. Every
    // other value is written as a 32-bit value or offset. Entries are written in ascending tag
    // order, as TIFF requires.
    auto entry = [&](quint16 tag, quint16 type, quint32 count, quint32 value) {
        u16(tag);
        u16(type);
        u32(count);
        if (type == 3 && count == 1) {
            u16(quint16(value));
            u16(0);
        } else {
            u32(value);
        }
    };
    entry(256, 4, 1, width);
    entry(257, 4, 1, height);
    // Three 16-bit values do not fit in the 4-byte field, so this entry points at offset extra.
    entry(258, 3, 3, extra);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 2);
    entry(273, 4, 1, pixels);
    entry(277, 3, 1, 3);
    entry(278, 4, 1, height);
    entry(279, 4, 1, width * height * 3);
    // The two resolutions are rationals stored at extra+6 and extra+14, right after the sample
    // sizes.
    entry(282, 5, 1, extra + 6);
    entry(283, 5, 1, extra + 14);
    entry(296, 3, 1, 2);
    // A next-directory offset of zero means the file holds one image.
    u32(0);
    u16(8);
    u16(8);
    u16(8);
    // Each resolution is written as dpi over 1, in inches, as the resolution-unit entry with value
    // 2 declares.
    u32(quint32(dpi));
    u32(1);
    u32(quint32(dpi));
    u32(1);
    for (quint32 y = 0; y < height; ++y)
        data.append(reinterpret_cast<const char*>(image.constScanLine(int(y))), int(width * 3));
    return data;
}

} // namespace

// Writes one file per page. The first page uses fileName; later pages get _N before the suffix,
// with N counted from 1, so report.png, report_2.png, report_3.png. Returns the names written. A
// failure throws and leaves the files of earlier pages in place.
QStringList TfrReport::ExportImages(const QString& fileName, const char* format, int dpi) const
{
    QStringList files;
    const QFileInfo info(fileName);
    for (int p = 0; p < PageCount(); ++p) {
        const QString name = p == 0 ? fileName
                                    : info.dir().filePath(QStringLiteral("%1_%2.%3")
                                                              .arg(info.completeBaseName())
                                                              .arg(p + 1)
                                                              .arg(info.suffix()));
        // Without Qt's TIFF plugin, TIFF output is produced by TiffBytes. This check runs again
        // for every page.
        if (qstrcmp(format, "tiff") == 0 && !QImageWriter::supportedImageFormats().contains("tiff")) {
            WriteOutput(name, TiffBytes(PageImage(p, dpi), dpi));
            files << name;
            continue;
        }
        // Each image is encoded into memory first, so that WriteOutput writes the file in one
        // piece.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        if (!writer.write(PageImage(p, dpi)))
            Fail(QStringLiteral("Невозможно записать файл [%1]!\r\n(%2)").arg(name, writer.errorString()));
        WriteOutput(name, buffer.data());
        files << name;
    }
    return files;
}

namespace {

// Y and X are the object's top and left in page millimetres.
struct TCell {
    double Y, X;
    QString Text;
};

// The texts of a page in reading order: top to bottom, then left to right; objects whose tops
// lie within half a millimetre share a row.
std::vector<std::vector<TCell>> Rows(const TfrPreparedPage& page, bool splitLines)
{
    std::vector<TCell> cells;
    for (const auto& o : page.Objects) {
        const QString text = o->PlainText();
        if (text.isEmpty())
            continue;
        // For CSV and HTML, an object stays one cell with its line breaks kept. For text output,
        // each line becomes its own cell, one line height lower than the one before.
        if (!splitLines) {
            cells.push_back({o->Rect.top(), o->Rect.left(), text});
            continue;
        }
        const auto* m = dynamic_cast<const TfrMemoView*>(o.get());
        // The line height is 1.2 times the memo's font size converted to millimetres. Objects that
        // are not memos use 4 mm.
        const double lineHeight = m ? PointsToMm(m->FontSize) * 1.2 : 4;
        // Removing '\r' first makes CRLF and LF line ends both split exactly once.
        const QStringList lines = QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i)
            cells.push_back({o->Rect.top() + i * lineHeight, o->Rect.left(), lines[i]});
    }
    // stable_sort keeps cells with equal tops in the page's object order.
    std::stable_sort(cells.begin(), cells.end(), [](const TCell& a, const TCell& b) { return a.Y < b.Y; });
    std::vector<std::vector<TCell>> rows;
    // A cell joins the current row while its top is at most 0.5 mm below the row's first cell, not
    // the previous cell. Tops of 10.0, 10.4 and 10.9 give two rows, starting at 10.0 and at 10.9.
    double rowY = -1e9;
    for (const TCell& c : cells) {
        if (rows.empty() || c.Y - rowY > 0.5) {
            rows.emplace_back();
            rowY = c.Y;
        }
        rows.back().push_back(c);
    }
    for (auto& row : rows)
        std::stable_sort(row.begin(), row.end(), [](const TCell& a, const TCell& b) { return a.X < b.X; });
    return rows;
}

// Quotes a field only when it contains the ';' separator, a quote or a line break. Inner quotes
// are doubled, so a"b becomes "a""b".
QString CsvField(const QString& text)
{
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

} // namespace

// Lays each page out as monospaced text. A cell starts at column X/2, rounded, which is one
// character per 2 mm: a cell at X = 30 mm after "Name" pads the line to 15 characters. If the line
// already reaches that column, a single space separates the cells instead.
QString TfrReport::ExportText() const
{
    QStringList pages;
    for (const auto& page : FPages) {
        QStringList lines;
        for (const auto& row : Rows(page, true)) {
            QString line;
            for (const TCell& c : row) {
                const int column = int(std::lround(c.X / 2));
                if (line.size() < column)
                    line = line.leftJustified(column, QLatin1Char(' '));
                else if (!line.isEmpty())
                    line += QLatin1Char(' ');
                line += c.Text;
            }
            lines << line;
        }
        pages << lines.join(QLatin1Char('\n'));
    }
    // Pages are joined by a form feed on a line of its own, and the output ends with a newline.
    return pages.join(QStringLiteral("\n\f\n")) + QLatin1Char('\n');
}

// Writes one record per row across all pages, with fields separated by ';' and each record ended
// by CRLF. Pages follow one another with no separator.
QString TfrReport::ExportCsv() const
{
    QString out;
    for (const auto& page : FPages)
        for (const auto& row : Rows(page, false)) {
            QStringList fields;
            for (const TCell& c : row)
                fields << CsvField(c.Text);
            out += fields.join(QLatin1Char(';')) + QStringLiteral("\r\n");
        }
    return out;
}

// Writes one table per page, with pages separated by <hr>. Cell text is HTML-escaped before line
// breaks become <br>, so the inserted tags themselves are not escaped.
QString TfrReport::ExportHtml() const
{
    QString out = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
                                 "<style>table{border-collapse:collapse;font-family:sans-serif;font-size:10pt}"
                                 "td{border:1px solid #999;padding:2px 4px;vertical-align:top}</style>\n</head>\n<body>\n")
                      .arg(QFileInfo(FileName).completeBaseName().toHtmlEscaped());
    for (size_t p = 0; p < FPages.size(); ++p) {
        if (p > 0)
            out += QStringLiteral("<hr>\n");
        out += QStringLiteral("<table>\n");
        for (const auto& row : Rows(FPages[p], false)) {
            out += QStringLiteral("<tr>");
            for (const TCell& c : row)
                out += QStringLiteral("<td>%1</td>")
                           .arg(c.Text.toHtmlEscaped().replace(QLatin1String("\r\n"), QLatin1String("<br>"))
                                    .replace(QLatin1String("\n"), QLatin1String("<br>")));
            out += QStringLiteral("</tr>\n");
        }
        out += QStringLiteral("</table>\n");
    }
    return out + QStringLiteral("</body>\n</html>\n");
}

// The suffixes that ExportToFile accepts, also listed in its unknown-format error.
QStringList TfrReport::ExportExtensions()
{
    return {QStringLiteral("pdf"), QStringLiteral("xlsx"), QStringLiteral("rtf"), QStringLiteral("csv"), QStringLiteral("html"), QStringLiteral("htm"),
            QStringLiteral("txt"), QStringLiteral("png"), QStringLiteral("jpg"),  QStringLiteral("jpeg"),
            QStringLiteral("bmp"), QStringLiteral("tif"), QStringLiteral("tiff")};
}

// Chooses the output from the file suffix, ignoring case. CSV, HTML and text are written as UTF-8,
// and RTF as the bytes ExportRtf returns. Image formats go through ExportImages with its default
// dpi, and the list of files it returns is discarded.
void TfrReport::ExportToFile(const QString& fileName) const
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    auto writeText = [&fileName](const QString& text) { WriteOutput(fileName, text.toUtf8()); };
    if (ext == QLatin1String("pdf"))
        ExportToPdf(fileName);
    else if (ext == QLatin1String("xlsx"))
        ExportXlsx(fileName);
    else if (ext == QLatin1String("rtf"))
        WriteOutput(fileName, ExportRtf());
    else if (ext == QLatin1String("csv"))
        writeText(ExportCsv());
    else if (ext == QLatin1String("html") || ext == QLatin1String("htm"))
        writeText(ExportHtml());
    else if (ext == QLatin1String("txt"))
        writeText(ExportText());
    else if (ext == QLatin1String("png"))
        ExportImages(fileName, "png");
    else if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        ExportImages(fileName, "jpeg");
    else if (ext == QLatin1String("bmp"))
        ExportImages(fileName, "bmp");
    else if (ext == QLatin1String("tif") || ext == QLatin1String("tiff"))
        ExportImages(fileName, "tiff");
    else
        Fail(QStringLiteral("Неизвестный формат файла [%1]!\r\n(ожидается %2)")
                 .arg(fileName, ExportExtensions().join(QStringLiteral(", "))));
}

} // namespace vx
