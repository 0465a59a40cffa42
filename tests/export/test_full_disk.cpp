#include "core/config/IniFile.h"
#include "core/model/vxfOrderSelection.h"
#include "core/reports/frReport.h"
#include "ExportTestSupport.h"
#include "FaultyFileOps.h"
#include <functional>

// Every file the program writes, written while the disk fails in each way the writer knows:
// the operation must fail with a message and the file must keep the bytes it had.

using namespace vx;
using namespace vxtest;

namespace {

const QByteArray OldBytes("yesterday's file, which must survive");

struct TWriterCase {
    const char* Name;
    QString File;   // under the test's directory
    // Writes the file; false (or an exception) when the write failed.
    std::function<bool(const QString& file)> Write;
};

class FullDisk : public ExportTest {
protected:
    TvxfOrder Order;
    TvxfOrderSelection Selection;
    TfrReport Report;
    bool Faulty = false;

    void SetUp() override
    {
        ExportTest::SetUp();
        Order.OrderNo = QStringLiteral("З-15");
        AddPosition(Order, QStringLiteral("1"), 1, true, {{QStringLiteral("B-01"), 2.5f, 12.5}});
        Selection.SelectionNo = QStringLiteral("В-1");
        Report.LoadFromXml(R"(<report><page width="100" height="80"/>
            <band type="ReportTitle" height="8"><memo x="0" y="0" w="90" h="8">Заказ З-15</memo></band></report>)",
                           QStringLiteral("t.vxr"));
        Report.PrepareReport();
    }

    // The export writers, with the upload of the XML order asked for: it must not be tried.
    std::function<bool(const QString&)> Export(TExportKind kind)
    {
        return [this, kind](const QString& file) {
            const TExportDocument doc(&Order);
            TExportValues v = LoadExportValues(kind, doc);
            v.FileName = file;
            v.Upload = true;
            fx.UI.DefaultConfirm = true;   // replace the existing file
            const TExportResult r = RunExport(kind, doc, v);
            EXPECT_FALSE(Faulty && r.UploadTried);
            return r.File == TExportOutcome::Written;
        };
    }

    std::function<bool(const QString&)> Document()
    {
        return [this](const QString& file) {
            Report.ExportToFile(file);
            return true;
        };
    }

    QList<TWriterCase> Writers()
    {
        QList<TWriterCase> cases = {
            {"order", "1001.vfo370", [this](const QString& f) { return Order.SaveToFile(f); }},
            {"selection", "S1.vfs370", [this](const QString& f) { return Selection.SaveToFile(f); }},
            {"settings", "VXFurniture.ini",
             [](const QString& f) {
                 TIniFile ini(f);
                 ini.Load();
                 ini.WriteString(QStringLiteral("Settings"), QStringLiteral("FirmName"), QStringLiteral("Окна"));
                 ini.Save();
                 return true;
             }},
            {"TBM requisition", "Z00000001.txt", Export(TExportKind::TBM)},
            {"Vorne requisition", "Z00000002.txt", Export(TExportKind::Vorne)},
            {"XML order", "Z0001.xml", Export(TExportKind::VBH)},
        };
        for (const char* ext : {"pdf", "csv", "html", "txt", "png", "jpg", "bmp", "tif"})
            cases.append({ext, QStringLiteral("report.") + QLatin1String(ext), Document()});
        return cases;
    }
};

} // namespace

TEST_F(FullDisk, EveryWriterFailsLoudlyAndKeepsThePreviousFile)
{
    for (const TWriterCase& writer : Writers()) {
        const QString file = Path(writer.File);
        // The writer works on a sound disk, so a failure below is the fault's doing.
        ASSERT_TRUE(writer.Write(file)) << writer.Name << ": " << fx.UI.texts().join("|").toStdString();
        for (const TFault& fault : WriteFaults) {
            SCOPED_TRACE(std::string(writer.Name) + ", " + fault.Name);
            WriteFileBytes(file, OldBytes);
            fx.UI.clear();
            bool written = false;
            QString error;
            {
                TFaultyFileOps ops(fault);
                TFileOpsOverride faulty(ops);
                Faulty = true;
                try {
                    written = writer.Write(file);
                } catch (const EValtrixError& e) {
                    error = e.message();
                }
                Faulty = false;
            }
            if (error.isEmpty())
                error = fx.UI.texts().join(QLatin1Char('|'));
            EXPECT_FALSE(written);
            EXPECT_TRUE(error.contains(SystemErrorText(fault.Error))) << error.toStdString();
            EXPECT_EQ(FileBytes(file), OldBytes);
            EXPECT_EQ(Leftovers(Dir.path()), QStringList());
        }
    }
}
