/*
 * Turns a document's material list into a fixed-width text requisition shaped by a
 * TRequisitionLayout. RequisitionHeader, RequisitionItemLine and RequisitionFooter build the
 * lines, and TLineWriter encodes each one and ends it in a byte buffer. WriteRequisition runs
 * inside WriteExportFile, which collects the list and sorts it when the layout asks, then writes
 * that buffer to the disk in one step.
 */
#include "core/export/ExpTBM.h"
#include "core/engine/CatalogService.h"
#include "core/foundation/CodePage.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/Error.h"
#include "core/foundation/FileWriter.h"
#include "core/foundation/Formats.h"
#include "core/foundation/UserInteraction.h"
#include <algorithm>

namespace vx {

namespace {

const int HeaderIndent = 20;

QString Blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

QString Rule(int width)
{
    return QString(width, QLatin1Char('-'));
}

// A line of the given width with each caption starting at its column (counted from 1).
QString HeadingLine(const TRequisitionLayout& layout)
{
    QString line = Blanks(layout.Width);
    // Each caption overwrites as many blanks as it has characters, starting at index column - 1.
    // For example, "Ед.изм." at column 71 fills indexes 70 to 76 of the 80. A caption that runs
    // past the width makes the line longer.
    for (const auto& [column, caption] : layout.Heading)
        line.replace(column - 1, caption.size(), caption);
    return line;
}

// Appends to a buffer that the caller owns, so nothing reaches the disk while the lines are being
// built.
class TLineWriter {
public:
    explicit TLineWriter(QByteArray& bytes) : Bytes(bytes) {}
    void Write(const QString& line)
    {
        Bytes += ToCp1251(line);
        Bytes.append("\r\n", 2);
    }
    void Write(const QStringList& lines)
    {
        for (const QString& line : lines)
            Write(line);
    }

private:
    QByteArray& Bytes;
};

} // namespace

QStringList RequisitionHeader(const TRequisitionLayout& layout, const TExportValues& values)
{
    const QString indent = Blanks(HeaderIndent);
    return {indent + QStringLiteral("Шифр фирмы ") + values.FirmID,
            indent + QStringLiteral("Фирма ") + values.FirmName,
            indent + QStringLiteral("Заявка № ") + QString::number(values.OrderNo),
            indent + QStringLiteral("Название ") + values.OrderName,
            indent + QStringLiteral("Дата заявки ") + FormatShortDate(values.OrderDate.date()),
            Rule(layout.Width),
            HeadingLine(layout),
            Rule(layout.Width)};
}

QString RequisitionItemLine(const TRequisitionLayout& layout, const TvxfMatListItem& item)
{
    const QStringList values = layout.Values(item);
    QString line;
    // The columns drive the loop: values beyond the last column are dropped, and a column without
    // a value is padded from an empty string. The TBM widths add up to 16 + 45 + 7 + 9 = 77,
    // against rules of 80.
    for (qsizetype i = 0; i < layout.Columns.size(); ++i) {
        const TRequisitionColumn& c = layout.Columns[i];
        const QString value = i < values.size() ? values[i] : QString();
        line += c.Right ? PadLeft(value, c.Width) : PadRight(value, c.Width);
    }
    return line;
}

QStringList RequisitionFooter(const TRequisitionLayout& layout)
{
    // For TBM the signature is 20 blanks, the 15-character caption and 24 underscores, which makes
    // 59 characters; 21 blanks fill it to 80. The line before it is blank.
    const QString signature = Blanks(layout.SignatureIndent) + QStringLiteral("Заявку составил")
                            + QString(24, QLatin1Char('_'));
    return {Rule(layout.Width), Blanks(layout.Width), signature + Blanks(layout.Width - int(signature.size()))};
}

const TRequisitionLayout& TBMLayout()
{
    // Built on the first call and shared by every later call.
    static const TRequisitionLayout layout = [] {
        TRequisitionLayout l;
        l.Width = 80;
        l.Heading = {{5, QStringLiteral("Артикул")}, {35, QStringLiteral("Название")},
                     {65, QStringLiteral("Кол.")}, {71, QStringLiteral("Ед.изм.")}};
        l.SignatureIndent = 20;
        l.Title = QStringLiteral("ТБМ Навигатор");
        l.SortByArticle = false;
        l.Columns = {{16, false}, {45, false}, {7, true}, {9, true}};
        l.Values = [](const TvxfMatListItem& item) {
            const QString article = ArticleProd(item.Article, 2, true);
            const QString name = ArticleName(item.Article);
            const QString quantity = WholeQuantity(item.Quantity);
            return QStringList{article, name, quantity, ArticleUnit(item.Article)};
        };
        return l;
    }();
    return layout;
}

TExportOutcome WriteRequisition(const TRequisitionLayout& layout, const TExportDocument& document,
                                const TExportValues& values)
{
    const QString& fileName = values.FileName;
    const QString failure = QStringLiteral("Ошибка записи данных в файл экспорта %1 %2!\r\n").arg(layout.Title, fileName);
    // Left empty unless the layout sorts, so WriteExportFile keeps the list's own order. When
    // sorting, stable_sort keeps items with equal articles in that order too.
    std::function<void(TMatList&)> arrange;
    if (layout.SortByArticle)
        arrange = [](TMatList& list) {
            std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return ByArticle(*a, *b) < 0; });
        };
    return WriteExportFile(fileName, document, failure, arrange, [&](const TMatList& list, const TExportFailure& fail) {
        // A catalog failure part-way keeps the lines made so far in the file; a failure of the disk
        // keeps the previous file.
        QByteArray bytes;
        QString buildError;
        // Only std::exception is caught here, and the lines built before it still go to the disk
        // below.
        try {
            TLineWriter out(bytes);
            out.Write(RequisitionHeader(layout, values));
            for (const auto& item : list)
                out.Write(RequisitionItemLine(layout, *item));
            out.Write(RequisitionFooter(layout));
        } catch (const std::exception& e) {
            buildError = ExceptionText(e);
        }
        try {
            WriteFileDurably(ResolvePath(fileName), bytes);
        } catch (const EFileWriteError& e) {
            // When both steps fail, the build failure comes first and the disk's reason follows on
            // the next line.
            return fail(buildError.isEmpty() ? e.reason() : buildError + QStringLiteral("\r\n") + e.reason());
        }
        // A partial file that did reach the disk still ends as Failed.
        if (!buildError.isEmpty())
            return fail(buildError);
        return TExportOutcome::Written;
    });
}

} // namespace vx
