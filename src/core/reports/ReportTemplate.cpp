// Reading a template into the report's bands and objects.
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

[[noreturn]] void Fail(const QString& text) { throw EValtrixError(text); }

} // namespace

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
        const double v = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok || !std::isfinite(v))
            Fail(QStringLiteral("недопустимое значение %1=\"%2\"").arg(QLatin1String(name), t));
        return v;
    }
    bool Flag(const char* name, bool fallback) const
    {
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
        const QColor c = QColor::fromString(t);
        if (!c.isValid())
            Fail(QStringLiteral("недопустимый цвет %1=\"%2\"").arg(QLatin1String(name), t));
        return c;
    }

private:
    const QXmlStreamAttributes& A;
};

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
    Clear();
    FileName = sourceName;
    QXmlStreamReader r(xml);
    TfrBand* band = nullptr;
    bool sawReport = false;
    try {
        while (!r.atEnd()) {
            const auto token = r.readNext();
            if (token == QXmlStreamReader::EndElement) {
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
                Page.Width = a.Number("width", 210);
                Page.Height = a.Number("height", 297);
                Page.Left = a.Number("left", 10);
                Page.Top = a.Number("top", 10);
                Page.Right = a.Number("right", 10);
                Page.Bottom = a.Number("bottom", 10);
                if (Page.Width < 20 || Page.Height < 20 || Page.Top + Page.Bottom >= Page.Height - 5
                    || Page.Left + Page.Right >= Page.Width - 5)
                    Fail(QStringLiteral("недопустимый размер страницы"));
            } else if (tag == QLatin1String("font")) {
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
                if (b->Height < 0 || b->Height > Page.Height)
                    Fail(QStringLiteral("недопустимая высота полосы %1").arg(b->Height));
                if (FindBand(b->Type))
                    Fail(QStringLiteral("полоса \"%1\" задана дважды").arg(a.Text("type")));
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
                    m->Memo = r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).trimmed();
                    view = std::move(m);
                } else if (tag == QLatin1String("line")) {
                    view = std::make_unique<TfrLineView>();
                } else if (tag == QLatin1String("rect")) {
                    view = std::make_unique<TfrShapeView>();
                } else if (tag == QLatin1String("picture")) {
                    auto p = std::make_unique<TfrPictureView>();
                    p->KeepAspect = a.Flag("keep-aspect", true);
                    const QString file = a.Text("file");
                    if (!file.isEmpty())
                        p->LoadPicture(QFileInfo(sourceName).dir().filePath(file));
                    view = std::move(p);
                } else if (tag == QLatin1String("sketch")) {
                    view = std::make_unique<TvxfFRDrawView>();
                } else {
                    Fail(QStringLiteral("неизвестный объект <%1>").arg(tag));
                }
                view->Name = a.Text("name");
                view->Rect = QRectF(a.Number("x", 0), a.Number("y", 0), a.Number("w", 10), a.Number("h", 5));
                view->Frame = ParseFrame(a.Text("frame", tag == QLatin1String("rect") ? QStringLiteral("all") : QString()));
                view->FrameWidth = a.Number("frame-width", a.Number("width", 0.2));
                view->FrameColor = a.Color("frame-color", Qt::black);
                view->Fill = a.Color("fill", QColor());
                view->Stretched = a.Flag("stretch", false);
                band->Objects.push_back(std::move(view));
            }
        }
        if (r.hasError())
            Fail(r.errorString() + QStringLiteral(", строка %1").arg(r.lineNumber()));
        if (!sawReport)
            Fail(QStringLiteral("ожидался элемент <report>"));
    } catch (const EValtrixError& e) {
        const QString text = e.message();
        Clear();
        Fail(QStringLiteral("Ошибка загрузки шаблона отчета [%1]!\r\n(%2)").arg(sourceName, text));
    }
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

} // namespace vx
