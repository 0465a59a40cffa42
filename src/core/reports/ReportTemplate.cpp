// Reading a template into the report's bands and objects, and writing it back.
#include "core/foundation/Error.h"
#include "core/foundation/FileWriter.h"
#include "core/reports/frReport.h"
#include "core/reports/frReportContext.h"
#include "core/reports/vxfFRDrawView.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <cmath>
#include <map>

namespace vx {

namespace {

// Every parsing failure goes through here as an EValtrixError, so the catch in LoadFromXml can
// wrap the message with the template's name.
[[noreturn]] void Fail(const QString& text) { throw EValtrixError(text); }

} // namespace

// If the file cannot be opened, this raises with the path and the system's reason. Parse failures
// raise from LoadFromXml, whose message already names the file.
void TfrReport::LoadFromFile(const QString& fileName)
{
    RequireRegularFile(fileName);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("Невозможно открыть шаблон отчета [%1]!\r\n(%2)").arg(fileName, file.errorString()));
    LoadFromXml(file.readAll(), fileName);
    FileName = fileName;
}

namespace {

// The keys are lower case and the lookup lowercases the type attribute, so "MasterData" and
// "masterdata" both match. The map is built once, on first use.
const std::map<QString, TfrBandType>& BandTypes()
{
    static const std::map<QString, TfrBandType> types = {
        {QStringLiteral("reporttitle"), TfrBandType::ReportTitle},
        {QStringLiteral("reportsummary"), TfrBandType::ReportSummary},
        {QStringLiteral("pageheader"), TfrBandType::PageHeader},
        {QStringLiteral("pagefooter"), TfrBandType::PageFooter},
        {QStringLiteral("masterheader"), TfrBandType::MasterHeader},
        {QStringLiteral("masterdata"), TfrBandType::MasterData},
        {QStringLiteral("masterfooter"), TfrBandType::MasterFooter},
        {QStringLiteral("detailheader"), TfrBandType::DetailHeader},
        {QStringLiteral("detaildata"), TfrBandType::DetailData},
        {QStringLiteral("detailfooter"), TfrBandType::DetailFooter},
        {QStringLiteral("subdetailheader"), TfrBandType::SubDetailHeader},
        {QStringLiteral("subdetaildata"), TfrBandType::SubDetailData},
        {QStringLiteral("subdetailfooter"), TfrBandType::SubDetailFooter},
    };
    return types;
}

// Reads attributes where an absent or empty value gives the fallback and a malformed number or
// colour raises. It holds only a reference, so the attributes must outlive it; the loader keeps
// them in a local for each element.
class TAttrs {
public:
    explicit TAttrs(const QXmlStreamAttributes& a) : A(a) {}
    QString Text(const char* name, const QString& fallback = QString()) const
    {
        const QString key = QString::fromLatin1(name);
        return A.hasAttribute(key) ? A.value(key).toString() : fallback;
    }
    double Number(const char* name, double fallback) const
    {
        const QString t = Text(name);
        if (t.isEmpty())
            return fallback;
        bool ok = false;
        // A comma counts as the decimal separator, so "4,5" reads as 4.5. Texts that do not parse,
        // and non-finite results such as "inf", raise.
        const double v = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok || !std::isfinite(v))
            Fail(QStringLiteral("недопустимое значение %1=\"%2\"").arg(QLatin1String(name), t));
        return v;
    }
    bool Flag(const char* name, bool fallback) const
    {
        // The comparison ignores case. Any other non-empty text, such as "0" or "no", reads as
        // false.
        const QString t = Text(name).toLower();
        if (t.isEmpty())
            return fallback;
        return t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("yes");
    }
    QColor Color(const char* name, const QColor& fallback) const
    {
        const QString t = Text(name);
        if (t.isEmpty())
            return fallback;
        // Accepts the forms Qt's colour parser knows, such as "#rrggbb", "#aarrggbb" and SVG
        // colour names. These are the forms ColorText writes.
        const QColor c = QColor::fromString(t);
        if (!c.isValid())
            Fail(QStringLiteral("недопустимый цвет %1=\"%2\"").arg(QLatin1String(name), t));
        return c;
    }

private:
    const QXmlStreamAttributes& A;
};

// Case is ignored, and the letters may come in any order or repeat: "tl", "LT" and "ltl" all give
// frLeft | frTop. Any other letter raises.
int ParseFrame(const QString& text)
{
    const QString t = text.toLower();
    if (t.isEmpty() || t == QLatin1String("none"))
        return 0;
    if (t == QLatin1String("all"))
        return frAll;
    int f = 0;
    for (const QChar c : t) {
        if (c == QLatin1Char('l'))
            f |= frLeft;
        else if (c == QLatin1Char('t'))
            f |= frTop;
        else if (c == QLatin1Char('r'))
            f |= frRight;
        else if (c == QLatin1Char('b'))
            f |= frBottom;
        else
            Fail(QStringLiteral("недопустимая рамка \"%1\"").arg(text));
    }
    return f;
}

// An empty horizontal value means left and an empty vertical value means top. These are the values
// WriteView leaves out.
Qt::Alignment ParseAlign(const QString& h, const QString& v)
{
    Qt::Alignment a;
    const QString hl = h.toLower(), vl = v.toLower();
    if (hl.isEmpty() || hl == QLatin1String("left"))
        a |= Qt::AlignLeft;
    else if (hl == QLatin1String("center"))
        a |= Qt::AlignHCenter;
    else if (hl == QLatin1String("right"))
        a |= Qt::AlignRight;
    else if (hl == QLatin1String("justify"))
        a |= Qt::AlignJustify;
    else
        Fail(QStringLiteral("недопустимое выравнивание \"%1\"").arg(h));
    if (vl.isEmpty() || vl == QLatin1String("top"))
        a |= Qt::AlignTop;
    else if (vl == QLatin1String("center"))
        a |= Qt::AlignVCenter;
    else if (vl == QLatin1String("bottom"))
        a |= Qt::AlignBottom;
    else
        Fail(QStringLiteral("недопустимое выравнивание \"%1\"").arg(v));
    return a;
}

// The data band whose rows a band's SUM adds up.
TfrBandType AggregateSource(TfrBandType t)
{
    // Detail and subdetail headers, footers and data sum their own level's data band. Every other
    // type, including the summary and the page bands, sums the master data.
    switch (t) {
    case TfrBandType::DetailHeader:
    case TfrBandType::DetailData:
    case TfrBandType::DetailFooter:
        return TfrBandType::DetailData;
    case TfrBandType::SubDetailHeader:
    case TfrBandType::SubDetailData:
    case TfrBandType::SubDetailFooter:
        return TfrBandType::SubDetailData;
    default:
        return TfrBandType::MasterData;
    }
}

} // namespace

void TfrReport::LoadFromXml(const QByteArray& xml, const QString& sourceName)
{
    // The previous template is cleared first, so a reload never mixes old bands with new ones.
    Clear();
    FileName = sourceName;
    QXmlStreamReader r(xml);
    TfrBand* band = nullptr;
    bool sawReport = false;
    try {
        while (!r.atEnd()) {
            const auto token = r.readNext();
            // Only the first comment before <report> is kept, as the description. Later comments
            // are skipped.
            if (token == QXmlStreamReader::Comment && !sawReport && Comment.isEmpty()) {
                Comment = r.text().toString().trimmed();
                continue;
            }
            if (token == QXmlStreamReader::EndElement) {
                // Closing a band makes objects that follow it, before the next band, raise as
                // lying outside a band.
                if (r.name() == QLatin1String("band"))
                    band = nullptr;
                continue;
            }
            if (token != QXmlStreamReader::StartElement)
                continue;
            const QString tag = r.name().toString();
            const QXmlStreamAttributes attrs = r.attributes();
            const TAttrs a(attrs);
            if (tag == QLatin1String("report")) {
                sawReport = true;
            } else if (!sawReport) {
                Fail(QStringLiteral("ожидался элемент <report>"));
            } else if (tag == QLatin1String("page")) {
                // The defaults are an A4 page with 10 mm margins.
                Page.Width = a.Number("width", 210);
                Page.Height = a.Number("height", 297);
                Page.Left = a.Number("left", 10);
                Page.Top = a.Number("top", 10);
                Page.Right = a.Number("right", 10);
                Page.Bottom = a.Number("bottom", 10);
                // The page must be at least 20 mm each way and leave more than 5 mm between
                // opposite margins. For example, a height of 297 with top and bottom 10 gives 20 <
                // 292, so it is accepted; a height of 30 with margins of 15 and 10 gives 25 >= 25,
                // so it is refused.
                if (Page.Width < 20 || Page.Height < 20 || Page.Top + Page.Bottom >= Page.Height - 5
                    || Page.Left + Page.Right >= Page.Width - 5)
                    Fail(QStringLiteral("недопустимый размер страницы"));
            } else if (tag == QLatin1String("font")) {
                // Memos take the defaults as they stand when they are read. A memo before <font>
                // gets the family and size left by Clear.
                DefaultFontFamily = a.Text("family");
                DefaultFontSize = a.Number("size", 9);
            } else if (tag == QLatin1String("band")) {
                const auto it = BandTypes().find(a.Text("type").toLower());
                if (it == BandTypes().end())
                    Fail(QStringLiteral("неизвестный тип полосы \"%1\"").arg(a.Text("type")));
                auto b = std::make_unique<TfrBand>();
                b->Type = it->second;
                b->Name = a.Text("name");
                b->Height = a.Number("height", 5);
                b->DatasetName = a.Text("dataset");
                b->Repeat = a.Flag("repeat", false);
                // The height is checked against the page height read so far, which is 297 if
                // <page> has not appeared yet.
                if (b->Height < 0 || b->Height > Page.Height)
                    Fail(QStringLiteral("недопустимая высота полосы %1").arg(b->Height));
                // Each band type may appear at most once, which lets FindBand return the single
                // band of a type.
                if (FindBand(b->Type))
                    Fail(QStringLiteral("полоса \"%1\" задана дважды").arg(a.Text("type")));
                // The raw pointer stays valid after the move, because the vector moves the owning
                // pointer, not the band.
                band = b.get();
                Bands.push_back(std::move(b));
            } else {
                if (!band)
                    Fail(QStringLiteral("объект <%1> вне полосы").arg(tag));
                std::unique_ptr<TfrView> view;
                if (tag == QLatin1String("memo")) {
                    auto m = std::make_unique<TfrMemoView>();
                    m->FontFamily = a.Text("font", DefaultFontFamily);
                    m->FontSize = a.Number("size", DefaultFontSize);
                    m->Bold = a.Flag("bold", false);
                    m->Italic = a.Flag("italic", false);
                    m->Underline = a.Flag("underline", false);
                    m->Color = a.Color("color", Qt::black);
                    m->Align = ParseAlign(a.Text("align"), a.Text("valign"));
                    m->WordWrap = a.Flag("wrap", true);
                    m->Format = a.Text("format");
                    // Reading the text consumes the memo's end tag, so the loop never sees it. A
                    // child element inside a memo sets a reader error, which is reported after the
                    // loop.
                    m->Memo = r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).trimmed();
                    view = std::move(m);
                } else if (tag == QLatin1String("line")) {
                    view = std::make_unique<TfrLineView>();
                } else if (tag == QLatin1String("rect")) {
                    view = std::make_unique<TfrShapeView>();
                } else if (tag == QLatin1String("picture")) {
                    auto p = std::make_unique<TfrPictureView>();
                    p->KeepAspect = a.Flag("keep-aspect", true);
                    // The picture is loaded from the template's own directory. FileName keeps the
                    // text as written, so saving writes it back unchanged.
                    const QString file = a.Text("file");
                    p->FileName = file;
                    if (!file.isEmpty())
                        p->LoadPicture(QFileInfo(sourceName).dir().filePath(file));
                    view = std::move(p);
                } else if (tag == QLatin1String("sketch")) {
                    view = std::make_unique<TvxfFRDrawView>();
                } else {
                    Fail(QStringLiteral("неизвестный объект <%1>").arg(tag));
                }
                view->Name = a.Text("name");
                // Without position or size attributes, an object is 10 by 5 mm at its band's
                // origin.
                view->Rect = QRectF(a.Number("x", 0), a.Number("y", 0), a.Number("w", 10), a.Number("h", 5));
                // A rect defaults to a full frame and every other object to none. WriteView uses
                // the same defaults.
                view->Frame = ParseFrame(a.Text("frame", tag == QLatin1String("rect") ? QStringLiteral("all") : QString()));
                // "frame-width" takes precedence, then "width", then 0.2 mm.
                view->FrameWidth = a.Number("frame-width", a.Number("width", 0.2));
                view->FrameColor = a.Color("frame-color", Qt::black);
                // An invalid colour stands for no fill; WriteView writes "fill" only when the
                // colour is valid.
                view->Fill = a.Color("fill", QColor());
                view->Stretched = a.Flag("stretch", false);
                band->Objects.push_back(std::move(view));
            }
        }
        // Malformed XML, including an unexpected element inside a memo, raises with the reader's
        // message and line.
        if (r.hasError())
            Fail(r.errorString() + QStringLiteral(", строка %1").arg(r.lineNumber()));
        if (!sawReport)
            Fail(QStringLiteral("ожидался элемент <report>"));
    } catch (const EValtrixError& e) {
        const QString text = e.message();
        Clear();
        Fail(QStringLiteral("Ошибка загрузки шаблона отчета [%1]!\r\n(%2)").arg(sourceName, text));
    }
    // Aggregates are computed only after a successful load.
    UpdateAggregates();
}

// The lists are cleared and then rebuilt. For example, if two DetailFooter memos sum the same
// argument text, that text is added once to the DetailData band's list. A band whose source data
// band is absent records nothing.
void TfrReport::UpdateAggregates()
{
    for (const auto& b : Bands)
        b->Aggregates.clear();
    // The sums each data band's rows add up, for the SUM of its footers and the summary.
    for (const auto& b : Bands) {
        TfrBand* source = FindBand(AggregateSource(b->Type));
        if (!source)
            continue;
        for (const auto& o : b->Objects)
            if (const auto* m = dynamic_cast<const TfrMemoView*>(o.get()))
                for (const QString& arg : CallArguments(StripBrackets(m->Memo), QStringLiteral("SUM")))
                    if (!source->Aggregates.contains(arg))
                        source->Aggregates << arg;
    }
}

// ---------------------------------------------------------------------------------------------
// Writing

QString BandTypeName(TfrBandType type)
{
    // Indexed by the enum's value, so the order must follow TfrBandType's enumerators. The loader
    // ignores case, so these names read back.
    static const char* const names[] = {"ReportTitle",     "ReportSummary", "PageHeader",      "PageFooter",
                                        "MasterHeader",    "MasterData",    "MasterFooter",    "DetailHeader",
                                        "DetailData",      "DetailFooter",  "SubDetailHeader", "SubDetailData",
                                        "SubDetailFooter"};
    return QString::fromLatin1(names[int(type)]);
}

namespace {

// Millimetres to a thousandth, without trailing zeros ("4.5", "210").
QString Number(double v)
{
    // Rounds to a thousandth, then trims. For example, 4.5 becomes "4.500" and then "4.5"; 210
    // becomes "210.000", then "210.", then "210"; -0.0004 rounds to "-0.000", then "-0", which
    // becomes "0".
    QString t = QString::number(std::round(v * 1000) / 1000, 'f', 3);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    if (t == QLatin1String("-0"))
        t = QStringLiteral("0");
    return t;
}

// In attribute mode, quotes, newlines and tabs become character references, because XML attribute
// normalisation would otherwise turn line breaks and tabs into spaces. Element text keeps them
// literally, while a carriage return is always escaped so that line-end handling does not drop it.
QString Escaped(const QString& text, bool attribute)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += attribute ? QStringLiteral("&quot;") : QStringLiteral("\""); break;
        case '\r': out += QLatin1String("&#13;"); break;
        case '\n': out += attribute ? QStringLiteral("&#10;") : QStringLiteral("\n"); break;
        case '\t': out += attribute ? QStringLiteral("&#9;") : QStringLiteral("\t"); break;
        default: out += c;
        }
    }
    return out;
}

QString ColorText(const QColor& c)
{
    // Opaque colours are written as #rrggbb and translucent ones as #aarrggbb.
    return c.alpha() == 255 ? c.name(QColor::HexRgb) : c.name(QColor::HexArgb);
}

QString FrameText(int frame)
{
    // A value equal to frAll is written as "all". Otherwise the letters come in the fixed order l,
    // t, r, b, so rewriting the same frame always gives the same text.
    if (frame == frAll)
        return QStringLiteral("all");
    if (frame == 0)
        return QStringLiteral("none");
    QString t;
    if (frame & frLeft)
        t += QLatin1Char('l');
    if (frame & frTop)
        t += QLatin1Char('t');
    if (frame & frRight)
        t += QLatin1Char('r');
    if (frame & frBottom)
        t += QLatin1Char('b');
    return t;
}

// Appends to the caller's string. Open writes the indentation and the tag name without closing it,
// so the caller ends each element with "/>" or ">".
class TTagWriter {
public:
    explicit TTagWriter(QString& out) : Out(out) {}
    void Open(int indent, const char* tag)
    {
        Out += QString(indent, QLatin1Char(' ')) + QLatin1Char('<') + QLatin1String(tag);
    }
    void Attr(const char* name, const QString& value)
    {
        Out += QLatin1Char(' ') + QLatin1String(name) + QLatin1String("=\"") + Escaped(value, true) + QLatin1Char('"');
    }
    // Numbers go through Number, so they use the same three-decimal, trimmed form everywhere.
    void Attr(const char* name, double value) { Attr(name, Number(value)); }

private:
    QString& Out;
};

// Writes one object at an indentation of 4, with its attributes in a fixed order. Values equal to
// the loader's defaults are left out.
void WriteView(QString& out, const TfrView& v, const TfrReport& report)
{
    TTagWriter w(out);
    const QString type = v.TypeName();
    w.Open(4, type.toLatin1().constData());
    if (!v.Name.isEmpty())
        w.Attr("name", v.Name);
    w.Attr("x", v.Rect.x());
    w.Attr("y", v.Rect.y());
    w.Attr("w", v.Rect.width());
    w.Attr("h", v.Rect.height());
    const int defaultFrame = type == QLatin1String("rect") ? int(frAll) : 0;
    if (v.Frame != defaultFrame)
        w.Attr("frame", FrameText(v.Frame));
    // The widths are compared after formatting, so 0.2000004 counts as the default and is left
    // out. It then reads back as 0.2.
    if (Number(v.FrameWidth) != Number(0.2))
        w.Attr("frame-width", v.FrameWidth);
    if (v.FrameColor != QColor(Qt::black))
        w.Attr("frame-color", ColorText(v.FrameColor));
    const auto* memo = dynamic_cast<const TfrMemoView*>(&v);
    if (memo) {
        // The font and size are compared with the report's defaults at save time. A matching memo
        // is written without them and takes the <font> values on reload.
        if (memo->FontFamily != report.DefaultFontFamily)
            w.Attr("font", memo->FontFamily);
        if (Number(memo->FontSize) != Number(report.DefaultFontSize))
            w.Attr("size", memo->FontSize);
        if (memo->Bold)
            w.Attr("bold", QStringLiteral("1"));
        if (memo->Italic)
            w.Attr("italic", QStringLiteral("1"));
        if (memo->Underline)
            w.Attr("underline", QStringLiteral("1"));
        if (memo->Color != QColor(Qt::black))
            w.Attr("color", ColorText(memo->Color));
        // Left writes nothing, matching the loader's default for an empty value.
        const Qt::Alignment h = memo->Align & Qt::AlignHorizontal_Mask;
        if (h & Qt::AlignJustify)
            w.Attr("align", QStringLiteral("justify"));
        else if (h & Qt::AlignHCenter)
            w.Attr("align", QStringLiteral("center"));
        else if (h & Qt::AlignRight)
            w.Attr("align", QStringLiteral("right"));
        const Qt::Alignment vert = memo->Align & Qt::AlignVertical_Mask;
        if (vert & Qt::AlignVCenter)
            w.Attr("valign", QStringLiteral("center"));
        else if (vert & Qt::AlignBottom)
            w.Attr("valign", QStringLiteral("bottom"));
        if (!memo->WordWrap)
            w.Attr("wrap", QStringLiteral("0"));
        if (!memo->Format.isEmpty())
            w.Attr("format", memo->Format);
    }
    if (const auto* picture = dynamic_cast<const TfrPictureView*>(&v)) {
        if (!picture->FileName.isEmpty())
            w.Attr("file", picture->FileName);
        if (!picture->KeepAspect)
            w.Attr("keep-aspect", QStringLiteral("0"));
    }
    if (v.Fill.isValid())
        w.Attr("fill", ColorText(v.Fill));
    if (v.Stretched)
        w.Attr("stretch", QStringLiteral("1"));
    // The memo text is trimmed as the loader trims it. An empty memo is written as a self-closing
    // element.
    if (memo && !memo->Memo.trimmed().isEmpty())
        out += QLatin1Char('>') + Escaped(memo->Memo.trimmed(), false) + QStringLiteral("</") + type + QStringLiteral(">\n");
    else
        out += QStringLiteral("/>\n");
}

} // namespace

QByteArray TfrReport::SaveToXml() const
{
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    if (!Comment.isEmpty())
        out += QStringLiteral("<!-- ") + QString(Comment).replace(QLatin1String("--"), QLatin1String("- -")) + QStringLiteral(" -->\n");
    out += QStringLiteral("<report>\n");
    TTagWriter w(out);
    w.Open(2, "page");
    w.Attr("width", Page.Width);
    w.Attr("height", Page.Height);
    w.Attr("left", Page.Left);
    w.Attr("top", Page.Top);
    w.Attr("right", Page.Right);
    w.Attr("bottom", Page.Bottom);
    out += QStringLiteral("/>\n");
    // When the font element is written, its size is always included, even when it is 9.
    if (!DefaultFontFamily.isEmpty() || Number(DefaultFontSize) != Number(9)) {
        w.Open(2, "font");
        if (!DefaultFontFamily.isEmpty())
            w.Attr("family", DefaultFontFamily);
        w.Attr("size", DefaultFontSize);
        out += QStringLiteral("/>\n");
    }
    for (const auto& b : Bands) {
        w.Open(2, "band");
        w.Attr("type", BandTypeName(b->Type));
        if (!b->Name.isEmpty())
            w.Attr("name", b->Name);
        if (!b->DatasetName.isEmpty())
            w.Attr("dataset", b->DatasetName);
        // A band's height is always written, even when it equals the loader's default of 5.
        w.Attr("height", b->Height);
        if (b->Repeat)
            w.Attr("repeat", QStringLiteral("1"));
        if (b->Objects.empty()) {
            out += QStringLiteral("/>\n");
            continue;
        }
        out += QStringLiteral(">\n");
        for (const auto& o : b->Objects)
            WriteView(out, *o, *this);
        out += QStringLiteral("  </band>\n");
    }
    out += QStringLiteral("</report>\n");
    return out.toUtf8();
}

void TfrReport::SaveToFile(const QString& fileName) const
{
    try {
        // Write failures are raised again as EValtrixError, with the file name and the writer's
        // reason.
        WriteFileDurably(fileName, SaveToXml());
    } catch (const EFileWriteError& e) {
        throw EValtrixError(QStringLiteral("Ошибка сохранения шаблона отчета [%1]!\r\n(%2)").arg(fileName, e.reason()));
    }
}

} // namespace vx
