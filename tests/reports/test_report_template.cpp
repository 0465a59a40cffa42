/*
 * Checks that TfrReport reads report templates from XML and writes them back in one fixed form.
 * Every shipped demo template must come back byte for byte. A hand-written template with loose
 * syntax must load and be written in the fixed form, and a second load and save must change
 * nothing. A report built in code must survive a save to file and a load, and a failed save must
 * name its file. ReadAll gives an empty array for a file it cannot open, which the
 * shipped-template loop treats as a failure.
 */
#include "core/foundation/Error.h"
#include "core/install/DemoReports.h"
#include "core/reports/frReport.h"
#include "core/reports/vxfFRDrawView.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vx;

// Templates written back: the shipped ones byte for byte, hand-written ones in the one form.

namespace {

QByteArray ReadAll(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ReportTemplate, EveryShippedTemplateIsWrittenBackByteForByte)
{
    // VALTRIX_SOURCE_DIR is joined to the relative path as a string literal, so the shipped files
    // are read from the source tree.
    const QDir dir(QStringLiteral(VALTRIX_SOURCE_DIR "/data/reports"));
    ASSERT_FALSE(DemoReports().isEmpty());
    for (const TDemoReport& r : DemoReports()) {
        SCOPED_TRACE(r.File.toStdString());
        const QByteArray shipped = ReadAll(dir.filePath(r.File));
        ASSERT_FALSE(shipped.isEmpty());
        TfrReport report;
        // The second argument is the name the loader puts into its error messages.
        report.LoadFromXml(shipped, dir.filePath(r.File));
        const QByteArray written = report.SaveToXml();
        // Compared as std::string so a mismatch prints both texts.
        EXPECT_EQ(written.toStdString(), shipped.toStdString());
    }
}

TEST(ReportTemplate, HandWrittenTemplatesLoadAndSettleInOneWrite)
{
    // Attributes in any order, defaults spelled out, "width" for the frame's width, a number
    // with a comma, comments and blank lines inside.
    const QByteArray hand = R"(<?xml version="1.0" encoding="UTF-8"?>
<report>
  <!-- a note inside -->
  <font size="9"/>
  <page top="5" width="297" height="210" left="7,5" right="5" bottom="5"/>

  <band height="12" type="masterdata" dataset="frdOrderPosSpec">
    <memo stretch="true" h="6" w="40" y="0.0" x="0" frame="ltrb" align="left" valign="top" wrap="1" width="0.5"
          bold="0">  Позиция [_POS_NO] &amp; "кавычки" &lt;1&gt;  </memo>
    <rect x="40" y="0" w="20" h="6" frame="none" fill="#FF0000"/>
    <line x="0" y="11" w="190" h="0" frame-color="red"/>
    <picture name="LogoPicture" x="60" y="0" w="20" h="10" keep-aspect="0"/>
    <sketch name="VXFImage1" x="80" y="0" w="30" h="12" frame="tb"/>
    <memo x="110" y="0" w="30" h="5"></memo>
  </band>
  <band type="ReportSummary" height="0"/>
</report>
)";
    TfrReport report;
    ASSERT_NO_THROW(report.LoadFromXml(hand, QStringLiteral("hand.vxr")));
    // The summary band of height 0 still counts as a band.
    ASSERT_EQ(report.Bands.size(), 2u);
    // The comma in left="7,5" is read as a decimal point.
    EXPECT_DOUBLE_EQ(report.Page.Left, 7.5);
    const auto& objects = report.Bands[0]->Objects;
    ASSERT_EQ(objects.size(), 6u);
    const auto* memo = dynamic_cast<const TfrMemoView*>(objects[0].get());
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->Memo, QStringLiteral("Позиция [_POS_NO] & \"кавычки\" <1>"));
    // frame="ltrb" reads as frAll, and width="0.5" on a memo sets its frame width.
    EXPECT_EQ(memo->Frame, int(frAll));
    EXPECT_DOUBLE_EQ(memo->FrameWidth, 0.5);
    // The rect's frame="none" reads as no sides.
    EXPECT_EQ(objects[1]->Frame, 0);
    // The sketch element becomes the program's draw view.
    EXPECT_TRUE(dynamic_cast<const TvxfFRDrawView*>(objects[4].get()));

    const QByteArray once = report.SaveToXml();
    TfrReport again;
    again.LoadFromXml(once, QStringLiteral("hand.vxr"));
    // The first save settles the form: loading it and saving again gives the same bytes.
    EXPECT_EQ(again.SaveToXml().toStdString(), once.toStdString());
    const QString text = QString::fromUtf8(once);
    // The memo is written with x, y, w and h first, the frame as all, width as frame-width and
    // stretch as 1. Its text is trimmed and escaped again, and the align, valign, wrap and bold
    // the template spelled out are dropped.
    EXPECT_TRUE(text.contains(QStringLiteral(
        R"(<memo x="0" y="0" w="40" h="6" frame="all" frame-width="0.5" stretch="1">Позиция [_POS_NO] &amp; "кавычки" &lt;1&gt;</memo>)")))
        << text.toStdString();
    // Colours are written in lower-case hex.
    EXPECT_TRUE(text.contains(QStringLiteral(R"(<rect x="40" y="0" w="20" h="6" frame="none" fill="#ff0000"/>)")));
    EXPECT_TRUE(text.contains(QStringLiteral(R"(<picture name="LogoPicture" x="60" y="0" w="20" h="10" keep-aspect="0"/>)")));
    EXPECT_TRUE(text.contains(QStringLiteral(R"(<band type="ReportSummary" height="0"/>)")));
    // Page attributes come in a fixed order, and 7.5 is written with a point.
    EXPECT_TRUE(text.contains(QStringLiteral(R"(<page width="297" height="210" left="7.5" top="5" right="5" bottom="5"/>)")));
}

TEST(ReportTemplate, SavedFileLoadsBackAndAFaultNamesTheFile)
{
    QTemporaryDir dir;
    TfrReport report;
    report.Comment = QStringLiteral("Пробный шаблон");
    auto band = std::make_unique<TfrBand>();
    band->Type = TfrBandType::ReportTitle;
    band->Height = 10;
    auto memo = std::make_unique<TfrMemoView>();
    // A width of 50.0004 loads back as 50, so digits that small are lost on save.
    memo->Rect = QRectF(1.25, 2, 50.0004, 5);
    // Both line endings are kept in the memo text through the save and the load.
    memo->Memo = QStringLiteral("Строка 1\nСтрока 2\r\nСтрока 3");
    memo->Align = Qt::AlignRight | Qt::AlignBottom;
    memo->WordWrap = false;
    band->Objects.push_back(std::move(memo));
    report.Bands.push_back(std::move(band));
    const QString file = dir.filePath(QStringLiteral("t.vxr"));
    report.SaveToFile(file);
    TfrReport loaded;
    loaded.LoadFromFile(file);
    EXPECT_EQ(loaded.Comment, report.Comment);
    const auto* m = dynamic_cast<const TfrMemoView*>(loaded.Bands[0]->Objects[0].get());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Memo, QStringLiteral("Строка 1\nСтрока 2\r\nСтрока 3"));
    EXPECT_EQ(m->Align, Qt::AlignRight | Qt::AlignBottom);
    EXPECT_FALSE(m->WordWrap);
    EXPECT_DOUBLE_EQ(m->Rect.width(), 50);
    // The file holds exactly the bytes SaveToXml gives for the loaded report.
    EXPECT_EQ(loaded.SaveToXml(), ReadAll(file));

    try {
        // A directory cannot be written as a file, so the save throws an EValtrixError naming the
        // path; FAIL catches a save that returned.
        report.SaveToFile(dir.path());   // a directory
        FAIL() << "a directory was written over";
    } catch (const EValtrixError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Ошибка сохранения шаблона отчета [%1]!").arg(dir.path())))
            << e.message().toStdString();
    }
}

} // namespace
