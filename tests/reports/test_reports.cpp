/*
 * Exercises the report side against the demo catalog. It covers the data provider DM_Report
 * answering template variables and walking its datasets for an order or a selection, and the
 * TfrReport engine building pages and exporting them as text, CSV, HTML, RTF, a workbook, images
 * and PDF. It also covers the sketch object, the demo templates in the report register and the
 * designer's expression check. The Reports fixture builds the catalog, settings and run paths once
 * per suite and a three-position order per test; Attach makes the order the provider's source on
 * the fixture's report, after which Eval answers expressions. The engine tests need no fixture:
 * they feed TwoPageTemplate from a TListDataset through OnGetValue. The PDF tests compare the
 * export with Qt's own PDF writer through poppler-utils and are skipped where those programs are
 * absent.
 */
#include "core/config/ConfigList.h"
#include "core/config/vxfSetup.h"
#include "core/db/DM.h"
#include "core/engine/CatalogService.h"
#include "core/engine/vxfConstruction.h"
#include "core/foundation/CodePage.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/Error.h"
#include "core/foundation/Expression.h"
#include "core/foundation/UserInteraction.h"
#include "core/install/DemoCatalog.h"
#include "core/install/DemoReports.h"
#include "core/model/vxfOrder.h"
#include "core/model/vxfOrderSelection.h"
#include "core/reports/AmountInWords.h"
#include "core/reports/DM_Report.h"
#include "core/reports/ExpressionCheck.h"
#include "core/reports/ReportDataOffer.h"
#include "core/reports/frReport.h"
#include "core/reports/frReportContext.h"
#include "core/reports/PdfTextLayer.h"
#include "core/reports/ReportFont.h"
#include "core/reports/ReportList.h"
#include "core/reports/vxfFRDrawView.h"
#include "TestSupport.h"
#include "OrderTestHelpers.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace vx;
using vxtest::ErrorOf;
using vxtest::Shape;

namespace {

// Dorn is 201 here, the same value AddPosition builds the geometry with.
TSashChoice Sash(const QString& complect, const QString& handle, const QString& hinge, const QStringList& props)
{
    TSashChoice c;
    c.Components.Complect = complect;
    c.Components.Handle = handle;
    c.Components.Hinge = hinge;
    c.Props = props;
    c.Dorn = 201;
    return c;
}

// A position of the demo catalog's "Вектор" system, priced.
TvxfConstruction* AddPosition(TvxfOrder& order, const QString& posNo, const TShapeRecord& shape, int stulp,
                              const TSashChoice& left, const TSashChoice& right = {})
{
    // The construction is made for the order and owned by it once added.
    auto p = std::make_unique<TvxfConstruction>(&order);
    p->PosNo = posNo;
    p->Name = QStringLiteral("Окно ") + posNo;
    p->Num = 2;
    // The geometry is built before the fittings are set; the right sash is then given the same
    // Dorn as the sash choices.
    p->BuildGeometry(shape, 201);
    p->RightFlugel->Dorn = 201;
    TFurnChoice c;
    c.Color = QStringLiteral("WHITE");
    c.Falz = 102;
    c.StulpType = stulp;
    c.OpenType = 401;
    c.ProfWidth = 70;
    c.Thickness = 70;
    c.Left = left;
    c.Right = right;
    // SetUp asserts afterwards that the sashes got their complects from the demo catalog.
    p->SetFittings(QStringLiteral("110"), QStringLiteral("V70"), c);
    // These lines come back from _POS_NOTE joined with CR LF.
    p->ExtraLines = QStringList{QStringLiteral("первая"), QStringLiteral("вторая")};
    // The pointer is taken before ownership moves into the order and stays valid as long as the
    // order keeps the position.
    TvxfConstruction* raw = p.get();
    order.AddPosition(std::move(p));
    return raw;
}

// The demo catalog with settings and run paths in a temporary directory, shared by the suite,
// and a small order: an inactive position, a one-sash window and a two-sash stulp window.
class Reports : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Done once for the suite: the demo catalog is written and opened a single time, and every
        // test shares it, the settings and the run paths.
        Temp = std::make_unique<QTemporaryDir>();
        const QString root = Temp->path();
        CreateDemoCatalog(root + QStringLiteral("/catalog"));
        OpenUI = std::make_unique<TScriptedInteraction>();
        // Messages shown while the catalog opens go to OpenUI, scoped to this function only; each
        // test later scopes its own UIScript.
        TScopedUI scoped(OpenUI.get());
        Module = std::make_unique<TDM>();
        Module->ConnectCatalog(root + QStringLiteral("/catalog"));
        Module->OpenCatalog();
        Settings = std::make_unique<TvxfSetup>(root + QStringLiteral("/absent/VXFurniture.ini"));
        // SetDM and SetSetup make these the objects the report code reaches globally;
        // TearDownTestSuite clears both before destroying them.
        SetDM(Module.get());
        SetSetup(Settings.get());
        QList<TRateEntry> rates;
        LoadRates(rates);
        // The order context takes the rates just loaded.
        Settings->SetOrderContext(1, 20, rates);
        RunPaths().CatalogDir = root + QStringLiteral("/catalog");
        RunPaths().OrdersDir = root + QStringLiteral("/orders");
        RunPaths().ReportDir = root + QStringLiteral("/reports");
        // The orders directory has to exist for the selection test to save an order file there.
        QDir().mkpath(RunPaths().OrdersDir);
    }
    static void TearDownTestSuite()
    {
        // The global provider, run paths, setup and DM are detached first, so nothing global
        // points at the objects reset below.
        DM_Report().ClearSource();
        RunPaths().Clear();
        SetSetup(nullptr);
        SetDM(nullptr);
        Module.reset();
        Settings.reset();
        OpenUI.reset();
        Temp.reset();
    }

    void SetUp() override
    {
        Order.OrderNo = QStringLiteral("З-7");
        Order.Customer = QStringLiteral("ООО «Окна»");
        Order.RegDate = TDateTime::FromDate(QDate(2026, 3, 4));
        Order.Currency = 1;
        Order.FurnSys = QStringLiteral("110");
        Order.FurnColor = QStringLiteral("SILVER");
        Order.ProfSys = QStringLiteral("V70");
        Order.NDSTax = 20;
        Order.TotalNDS = true;
        Order.PriceGrpNo = 3;
        // Position 000 is made inactive, so the order's datasets begin at 001.
        TvxfConstruction* off = AddPosition(Order, QStringLiteral("000"), Shape(0, 900, 1200), 301,
                                            Sash("VK-P-L", "VK-HANDLE", "VK-HINGE", {"0=1051", "1=1011"}));
        off->Active = false;
        // One: a single-sash window.
        One = AddPosition(Order, QStringLiteral("001"), Shape(0, 1000, 1400), 301,
                          Sash("VK-PO-L", "VK-HANDLE", "VK-HINGE", {"0=1052", "1=1011"}));
        // Two: a window built from Shape(1, …) with two sashes; the left sash has no handle.
        Two = AddPosition(Order, QStringLiteral("002"), Shape(1, 1400, 1600, 700, 700), 302,
                          Sash("VK-ST-P12", {}, "VK-HINGE", {}),
                          Sash("VK-ST-M21", "VK-HANDLE", "VK-HINGE", {"0=1052", "1=1012"}));
        // Fails the test early if the fittings left a sash without its complect.
        ASSERT_TRUE(One->LeftFlugel->FurnComp);
        ASSERT_TRUE(Two->RightFlugel->FurnComp);
        // Messages from building the order are dropped so each test counts only its own.
        UIScript.clear();
    }
    void TearDown() override
    {
        // The provider is global, so its source and report are cleared before this test's Order
        // and Report are destroyed.
        DM_Report().ClearSource();
        DM_Report().AttachReport(nullptr);
    }

    // The provider attached to an empty report over the source: expressions as templates write them.
    QString Eval(const QString& expression) { return ExprValueText(Report.Evaluate(expression)); }
    void Attach(TvxfOrder* order)
    {
        // Eval goes through the fixture's Report, so order variables are answered only once the
        // provider has the source and is attached to that report.
        DM_Report().SetSource(order);
        DM_Report().AttachReport(&Report);
    }

    // Suite-wide objects built in SetUpTestSuite and released in TearDownTestSuite; a change a
    // test makes to Settings is seen by the tests after it.
    static inline std::unique_ptr<QTemporaryDir> Temp;
    static inline std::unique_ptr<TScriptedInteraction> OpenUI;
    static inline std::unique_ptr<TDM> Module;
    static inline std::unique_ptr<TvxfSetup> Settings;

    // UIScript is declared before Scoped, so it exists when Scoped takes its address and is
    // destroyed after Scoped.
    TScriptedInteraction UIScript;
    TScopedUI Scoped{&UIScript};
    // Rebuilt for every test by SetUp; One and Two point into it.
    TvxfOrder Order;
    TvxfConstruction* One = nullptr;
    TvxfConstruction* Two = nullptr;
    TfrReport Report;
};

// ---------------------------------------------------------------------------------------------
// The provider on an order

TEST_F(Reports, FirmAndOrderVariables)
{
    // With phone 1 empty, _vxf_phones gives the zip code, a space, then phone 2 and the fax joined
    // by a comma.
    Settings->FirmName = QStringLiteral("Фирма");
    Settings->FirmZipCode = QStringLiteral("017");
    Settings->FirmPhone1.clear();
    Settings->FirmPhone2 = QStringLiteral("222-22-22");
    Settings->FirmFax = QStringLiteral("333-33-33");
    Settings->FirmINN = QStringLiteral("7701");
    Attach(&Order);
    const struct {
        const char* expr;
        const char* value;
    } cases[] = {
        {"_VXF_FIRMNAME", "Фирма"},
        {"_vxf_phones", "017 222-22-22,333-33-33"},
        {"_VXF_INN", "7701"},
        {"_ORDER_NO", "З-7"},
        {"_ORDER_CUSTOMER", "ООО «Окна»"},
        {"_ORDER_FURNSYS", "Фурнитура «Вектор» (ПВХ)"},
        {"_ORDER_PROFSYS", "ПВХ 70 мм, ось 13 мм"},
        {"_ORDER_CURRENCY", "руб."},
        {"_ORDER_PRICEGROUPNO", "3"},
        {"_ORDER_NDSTAX", "20"},
        {"_ORDER_GETTOTALNDS", "True"},
        // Without a current position the position variables are not answered.
        {"_POS_NO", ""},
        {"_MONEYBYWORD_RUS(123.45)", "Сто двадцать три рубля 45 копеек"},
        {"_MONEYBYWORD_RUS('много')", "Ноль рублей 00 копеек"},
        {"_MONEYBYWORD_RUS(1000 + 1)", "Одна тысяча один рубль 00 копеек"},
        {"_REPLACESTR('a-b-c', '-', '+')", "a+b+c"},
        {"_REPLACESTR('a-b-c', '-', '')", "abc"},
        {"_REPLACESTR('', '-', '+')", ""},
        {"_GETCATALOG_FIELDBYID('VK-1201', 'Unit')", "шт."},
        {"_GETCATALOG_FIELDBYID('NO-SUCH', 'Name')", "???"},
        {"_GETCATALOG_FIELDBYID('VK-1201', 'NoField')", "???"},
        {"_GETCATALOG_FIELDLISTBYID('VK-1201;UN-6001', 'Article; / ;Unit', ' | ')", "VK-1201/шт. | UN-6001/шт."},
        {"_GETCATALOG_FIELDLISTBYID('', 'Name', ' | ')", "???"},
        {"_GETFURNITEM_FIELDBYID('', 'Name')", "???"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(QString::fromUtf8(c.expr)), QString::fromUtf8(c.value)) << c.expr;
    // _ORDER_DATE is answered as a date value, not as text.
    EXPECT_EQ(Report.Evaluate(QStringLiteral("_ORDER_DATE")).toDate(), QDate(2026, 3, 4));
    // The expected name is read from the catalog rather than restating the demo data.
    EXPECT_EQ(Eval(QStringLiteral("_GETCATALOG_FIELDBYID('VK-1201', 'Name')")), ArticleName(QStringLiteral("VK-1201")));
}

TEST_F(Reports, DatasetsWalkActivePositionsSashesAndItems)
{
    Attach(&Order);
    TDM_Report& p = DM_Report();
    // First passes over the inactive 000 to 001.
    p.frdOrderPosSpec.OnFirst();
    ASSERT_FALSE(p.frdOrderPosSpec.OnCheckEOF());
    EXPECT_EQ(Eval(QStringLiteral("_POS_NO")), QStringLiteral("001"));   // the inactive 000 is skipped
    // _POS_NUMBER is the construction's Num, 2.
    EXPECT_EQ(Eval(QStringLiteral("_POS_NUMBER")), QStringLiteral("2"));
    EXPECT_EQ(Eval(QStringLiteral("_POS_NOTE")), QStringLiteral("первая\r\nвторая"));
    EXPECT_EQ(Eval(QStringLiteral("_POS_FURNSYS")), QStringLiteral("Фурнитура «Вектор» (ПВХ)"));

    // One sash: one complect row.
    auto complects = [&p, this] {
        QStringList rows;
        // Walks the sash rows of the current position, writing each row's falz width and height as
        // WxH.
        for (p.frdFrameFurnCompSpec.OnFirst(); !p.frdFrameFurnCompSpec.OnCheckEOF(); p.frdFrameFurnCompSpec.OnNext())
            rows << Eval(QStringLiteral("_CFCS_FALZSIZE_WIDTH + 'x' + _CFCS_FALZSIZE_HEIGHT"));
        return rows;
    };
    EXPECT_EQ(complects(), QStringList{QStringLiteral("1000x1400")});

    // Back on the single sash's row to read its complect.
    p.frdFrameFurnCompSpec.OnFirst();
    const TvxfFurnComp& comp = *One->LeftFlugel->FurnComp;
    QString printName;
    // ComplectPrint gives whether the complect is printed and its print name; the provider must
    // answer the same.
    const bool printable = ComplectPrint(comp.Complect, printName);
    EXPECT_EQ(Eval(QStringLiteral("_CFCS_COMPLECTNAME")), printName);
    EXPECT_EQ(Report.Evaluate(QStringLiteral("_CFCS_PRINTABLE")).toBool(), printable);
    EXPECT_EQ(Eval(QStringLiteral("_CFCS_HANDLEHEIGHT")), QString::number(One->LeftFlugel->HandleHeight()));
    EXPECT_EQ(Eval(QStringLiteral("_CFCS_FURNSYS")), QStringLiteral("Фурнитура «Вектор» (ПВХ)"));
    // The values of the sash props 0=1052 and 1=1011, joined by ';'.
    EXPECT_EQ(Eval(QStringLiteral("_CFCS_ALLPROPERTY")), QStringLiteral("1052;1011"));
    // The walk of the items, with the catalog fields of each article.
    QStringList ids, expected;
    // Each item row is INDEX:ID:COUNT with INDEX counted from 0; the expected list is built from
    // the complect's Items in the same order.
    for (p.frdFurnCompItemSpec.OnFirst(); !p.frdFurnCompItemSpec.OnCheckEOF(); p.frdFurnCompItemSpec.OnNext()) {
        ids << Eval(QStringLiteral("_FCIS_INDEX + ':' + _FCIS_ID + ':' + _FCIS_COUNT"));
        EXPECT_EQ(Eval(QStringLiteral("_FCIS_NAME")), ArticleName(Eval(QStringLiteral("_FCIS_ID"))));
        EXPECT_FALSE(Eval(QStringLiteral("_FCIS_PARENTCOMPLECT_NAME")).isEmpty());
    }
    for (size_t i = 0; i < comp.Items.size(); ++i)
        expected << QStringLiteral("%1:%2:%3").arg(i).arg(comp.Items[i]->Article).arg(comp.Items[i]->Count);
    EXPECT_EQ(ids, expected);
    // Prior steps back.
    p.frdFurnCompItemSpec.OnPrior();
    // After the walk has run past its end, one step back lands on the last item, index size - 1.
    EXPECT_EQ(Eval(QStringLiteral("_FCIS_INDEX")), QString::number(comp.Items.size() - 1));

    // Two sashes: left, then right.
    p.frdOrderPosSpec.OnNext();
    // On 002 the sash rows come left then right, each with its own sash's size.
    EXPECT_EQ(Eval(QStringLiteral("_POS_NO")), QStringLiteral("002"));
    int32_t lw, lh, rw, rh;
    Two->LeftFlugel->Size(lw, lh);
    Two->RightFlugel->Size(rw, rh);
    EXPECT_EQ(complects(), (QStringList{QStringLiteral("%1x%2").arg(lw).arg(lh), QStringLiteral("%1x%2").arg(rw).arg(rh)}));
    // No active position follows 002.
    p.frdOrderPosSpec.OnNext();
    EXPECT_TRUE(p.frdOrderPosSpec.OnCheckEOF());

    // An item of a complect the catalog does not know fails the report with its message.
    p.frdOrderPosSpec.OnFirst();
    // The three datasets go back to 001's first sash and first item before that item's complect
    // key is changed.
    p.frdFrameFurnCompSpec.OnFirst();
    p.frdFurnCompItemSpec.OnFirst();
    const QString key = One->LeftFlugel->FurnComp->Items[0]->ComplectKey;
    One->LeftFlugel->FurnComp->Items[0]->ComplectKey = QStringLiteral("NO-SUCH");
    // The unknown key makes evaluation throw; ErrorOf returns the message, and the key is put back
    // afterwards.
    EXPECT_EQ(ErrorOf([this] { Report.Evaluate(QStringLiteral("_FCIS_PARENTCOMPLECT_NAME")); }),
              QStringLiteral("В БД комплектов фурнитур отсутствуют\r\nданные для комплекта [NO-SUCH]"));
    One->LeftFlugel->FurnComp->Items[0]->ComplectKey = key;
}

TEST_F(Reports, MaterialListIsCollectedSortedAndFailsForUnknownArticles)
{
    Attach(&Order);
    TDM_Report& p = DM_Report();
    // The material list is built by evaluating the init function, here sorted by name.
    Eval(QStringLiteral("_INIT_ORDERMATLIST('SORT_BY_NAME')"));
    ASSERT_TRUE(p.MaterialList());
    TMatList expected;
    // The order's own collection, used for the expected row count.
    Order.CollectMaterials(&expected);
    ASSERT_EQ(p.MaterialList()->size(), expected.size());
    QList<QByteArray> names;
    for (p.frdOrderMatList.OnFirst(); !p.frdOrderMatList.OnCheckEOF(); p.frdOrderMatList.OnNext()) {
        // Names are compared as CP1251 bytes, the order the name sort is checked against.
        names << ToCp1251(Eval(QStringLiteral("_OMS_NAME")));
        EXPECT_EQ(Eval(QStringLiteral("_OMS_UNIT")), ArticleUnit(Eval(QStringLiteral("_OMS_ID"))));
        EXPECT_EQ(Eval(QStringLiteral("_OMS_ARTICLE")), ArticleField(Eval(QStringLiteral("_OMS_ID")), QStringLiteral("Article")).toString());
    }
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));

    // By article otherwise; the sum of the list is the order's.
    Eval(QStringLiteral("_INIT_ORDERMATLIST('')"));
    QStringList ids;
    double sum = 0;
    for (p.frdOrderMatList.OnFirst(); !p.frdOrderMatList.OnCheckEOF(); p.frdOrderMatList.OnNext()) {
        ids << Eval(QStringLiteral("_OMS_ID"));
        sum += Report.Evaluate(QStringLiteral("_OMS_COST")).toDouble();
    }
    QStringList sortedIds = ids;
    // An empty argument sorts by article id, again in CP1251 byte order.
    std::sort(sortedIds.begin(), sortedIds.end(), [](const QString& a, const QString& b) { return ToCp1251(a) < ToCp1251(b); });
    EXPECT_EQ(ids, sortedIds);
    // The rows' costs add up to the order's positions total within one hundredth.
    EXPECT_NEAR(sum, Order.PositionsTotal().toDouble(), 0.01);

    // An article missing from the catalog: the name sort shows the failure and leaves the list
    // whole; reading its name fails the report.
    auto ghost = std::make_unique<TvxfMatListItem>();
    // An article the catalog lacks, added to One's left sash for this part only and removed at the
    // end.
    ghost->Article = QStringLiteral("GHOST-1");
    ghost->Quantity = 1;
    One->LeftFlugel->MatList.push_back(std::move(ghost));
    UIScript.clear();
    Eval(QStringLiteral("_INIT_ORDERMATLIST('SORT_BY_NAME')"));
    // The name sort shows one error, yet the list keeps every item plus the ghost, and no entry is
    // null.
    EXPECT_EQ(UIScript.count(TMessageKind::Error), 1);
    EXPECT_EQ(p.MaterialList()->size(), expected.size() + 1);
    for (const auto& m : *p.MaterialList())
        ASSERT_TRUE(m);
    // The walk stops on the ghost's row so its name and unit can be read.
    for (p.frdOrderMatList.OnFirst(); !p.frdOrderMatList.OnCheckEOF(); p.frdOrderMatList.OnNext())
        if (Eval(QStringLiteral("_OMS_ID")) == QLatin1String("GHOST-1"))
            break;
    ASSERT_FALSE(p.frdOrderMatList.OnCheckEOF());
    EXPECT_EQ(ErrorOf([this] { Report.Evaluate(QStringLiteral("_OMS_NAME")); }),
              QStringLiteral("В каталоге отсутствуют данные для [GHOST-1]!\r\n(Поиск [Наименование] через [Код])"));
    EXPECT_EQ(ErrorOf([this] { Report.Evaluate(QStringLiteral("_OMS_UNIT")); }),
              QStringLiteral("В каталоге отсутствуют данные для [GHOST-1]!\r\n(Поиск [Ед.изм] через [Код])"));
    One->LeftFlugel->MatList.pop_back();
}

// ---------------------------------------------------------------------------------------------
// The provider on a selection, with an item whose order file is missing

TEST_F(Reports, SelectionRowsLoadTheirOrdersAndSurviveAMissingFile)
{
    // Saved so the selection's rows can read the order back from its file.
    const QString file = QDir(RunPaths().OrdersDir).filePath(QStringLiteral("Z7.vfo370"));
    ASSERT_TRUE(Order.SaveToFile(file));
    TvxfOrderSelection sel;
    sel.SelectionNo = QStringLiteral("В-1");
    sel.Name = QStringLiteral("Выборка");
    sel.Currency = 1;
    sel.Notes = QStringList{QStringLiteral("а"), QStringLiteral("б")};
    // Adds an item with its order number, position and stored file; active unless told otherwise.
    auto item = [&sel](const QString& orderNo, const QString& posNo, const QString& orderFile, bool active = true) {
        auto i = std::make_unique<TvxfOrderSelectionItem>();
        i->OrderNo = orderNo;
        i->PosNo = posNo;
        i->OrderFile = orderFile;
        i->Active = active;
        sel.AddItem(std::move(i));
    };
    // StorePath gives the file relative to the orders directory, marked by a leading '%'; the
    // selection stores that form.
    const QString stored = StorePath(RunPaths().OrdersDir, file);
    ASSERT_TRUE(stored.startsWith(QLatin1Char('%')));
    item(QStringLiteral("З-7"), QStringLiteral("002"), stored);
    // Position 001 of the same order, inactive.
    item(QStringLiteral("З-7"), QStringLiteral("001"), stored, false);
    // An order whose file does not exist.
    item(QStringLiteral("З-9"), QStringLiteral("001"), QStringLiteral("%MISSING.VFO370"));

    DM_Report().SetSource(&sel);
    DM_Report().AttachReport(&Report);
    TDM_Report& p = DM_Report();
    EXPECT_EQ(Eval(QStringLiteral("_SEL_NO + '/' + _SEL_NAME + '/' + _SEL_CURRENCY")), QStringLiteral("В-1/Выборка/руб."));
    EXPECT_EQ(Eval(QStringLiteral("_SEL_NOTE")), QStringLiteral("а\r\nб"));
    // З-7 is named once although two items point at it.
    EXPECT_EQ(Eval(QStringLiteral("_SEL_ORDERLIST")), QStringLiteral("З-7"));
    // With a selection as source, order variables and the amount-in-words function give empty
    // text.
    EXPECT_EQ(Eval(QStringLiteral("_ORDER_NO")), QString());
    EXPECT_EQ(Eval(QStringLiteral("_MONEYBYWORD_RUS(5)")), QString());

    // The first active item loads its order from file and makes position 002 current.
    p.frdSelPosSpec.OnFirst();
    EXPECT_EQ(Eval(QStringLiteral("_POS_ORDERNO + ':' + _POS_NO + ':' + _POS_NAME")), QStringLiteral("З-7:002:Окно 002"));
    p.frdFrameFurnCompSpec.OnFirst();
    EXPECT_FALSE(p.frdFrameFurnCompSpec.OnCheckEOF());
    // Kept to check below that moving on does not free the order read for this row.
    TvxfConstruction* loaded = p.CurrentPosition();

    // The inactive item is skipped; the missing file leaves a row without a position.
    p.frdSelPosSpec.OnNext();
    // The next row is З-9, whose file is missing: the row exists without a position, so position
    // variables are empty and its sash dataset is at its end at once.
    ASSERT_FALSE(p.frdSelPosSpec.OnCheckEOF());
    EXPECT_EQ(Eval(QStringLiteral("_POS_ORDERNO")), QStringLiteral("З-9"));
    EXPECT_EQ(Eval(QStringLiteral("_POS_NAME")), QString());
    EXPECT_EQ(p.CurrentPosition(), nullptr);
    p.frdFrameFurnCompSpec.OnFirst();
    EXPECT_TRUE(p.frdFrameFurnCompSpec.OnCheckEOF());
    TvxfFRDrawView sketch;
    // BeforePrint binds the sketch even without a position, with no data to draw.
    p.BeforePrint(sketch);
    EXPECT_TRUE(sketch.Bound);
    EXPECT_EQ(sketch.BoundData, nullptr);
    p.frdSelPosSpec.OnNext();
    EXPECT_TRUE(p.frdSelPosSpec.OnCheckEOF());
    // The order read for the first row is still there for the sketches bound to it.
    EXPECT_EQ(loaded->PosNo, QStringLiteral("002"));
    // The missing file shows no message.
    EXPECT_TRUE(UIScript.Shown.isEmpty()) << UIScript.texts().join('\n').toStdString();

    // The order's material list stays empty while a selection is printed; the selection's has
    // the included item's articles.
    Eval(QStringLiteral("_INIT_ORDERMATLIST('')"));
    ASSERT_TRUE(p.MaterialList());
    // An order material list over a selection source is empty.
    EXPECT_TRUE(p.MaterialList()->empty());
    Eval(QStringLiteral("_INIT_SELMATLIST('')"));
    TMatList two;
    // Only item 002 gives a position, so the selection's list has as many rows as Two's materials;
    // Two is the in-memory construction saved with the order.
    Two->CollectMaterials(two);
    EXPECT_EQ(p.MaterialList()->size(), two.size());
}

// ---------------------------------------------------------------------------------------------
// The engine

// A dataset over a list of texts.
struct TListDataset {
    // Index is the current row; OnGetValue reads the row text as Rows.value(Index), which is empty
    // past the end.
    QStringList Rows;
    int Index = 0;
    TfrUserDataset Set;
    explicit TListDataset(const QStringList& rows) : Rows(rows)
    {
        Set.Name = QStringLiteral("rows");
        // These callbacks capture this, so a TListDataset has to stay where it was built: a copy
        // would leave Set calling into the original.
        Set.OnFirst = [this] { Index = 0; };
        Set.OnNext = [this] { ++Index; };
        Set.OnCheckEOF = [this] { return Index >= Rows.size(); };
    }
};

// A 100 by 80 mm page with 5 mm margins holding a title, a header repeated on each page, one
// stretching data row per dataset row, a summary and a footer. [LINE] is the row's number from 1,
// so the sum column is ten times it, written with two decimals.
const char* const TwoPageTemplate = R"(<report>
  <page width="100" height="80" left="5" top="5" right="5" bottom="5"/>
  <band type="ReportTitle" height="8"><memo x="0" y="0" w="90" h="8" size="12" bold="1">Перечень</memo></band>
  <band type="MasterHeader" height="5" repeat="1">
    <memo x="0" y="0" w="10" h="5" frame="all">№</memo>
    <memo x="10" y="0" w="60" h="5" frame="all">Текст</memo>
    <memo x="70" y="0" w="20" h="5" frame="all">Сумма</memo>
  </band>
  <band type="MasterData" dataset="rows" height="5">
    <memo x="0" y="0" w="10" h="5" frame="all" stretch="1">[LINE]</memo>
    <memo x="10" y="0" w="60" h="5" frame="all" stretch="1">[ROW]</memo>
    <memo x="70" y="0" w="20" h="5" frame="all" stretch="1" format="N2">[LINE * 10]</memo>
  </band>
  <band type="ReportSummary" height="6"><memo x="0" y="0" w="90" h="6">Итого [COUNT()] строк на [SUM([LINE * 10])]</memo></band>
  <band type="PageFooter" height="5"><memo x="0" y="0" w="90" h="5" align="right">Стр. [PAGE] из [TOTALPAGES]</memo></band>
</report>)";

TEST(ReportEngine, TwoPagesWithStretchedBandsInTheTextExport)
{
    const QString longText = QStringLiteral("длинный текст, который не помещается в одну строку ячейки и растягивает полосу");
    TListDataset data({QStringLiteral("первая"), longText, QStringLiteral("третья"), QStringLiteral("четвертая"),
                       QStringLiteral("пятая"), QStringLiteral("шестая"), QStringLiteral("седьмая"),
                       QStringLiteral("восьмая"), QStringLiteral("девятая"), QStringLiteral("десятая")});
    TfrReport report;
    report.LoadFromXml(QByteArray(TwoPageTemplate), QStringLiteral("two.vxr"));
    // Datasets are found by name, so the key must match the band's dataset attribute, rows.
    report.Datasets.insert(data.Set.Name, &data.Set);
    // Only ROW is answered here; LINE and the page names come from the engine.
    report.OnGetValue = [&data](const QString& name, QVariant& value) {
        if (name == QLatin1String("ROW"))
            value = data.Rows.value(data.Index);
    };
    report.PrepareReport();
    // Ten rows, one of them stretched, overflow the 70 mm body onto a second page.
    ASSERT_EQ(report.PageCount(), 2);

    // The stretched row: every cell of it grew to the same height, taller than the band.
    const TfrPreparedPage& first = report.PreparedPage(0);
    const TfrView* longCell = nullptr;
    for (const auto& o : first.Objects)
        if (o->PlainText() == longText)
            longCell = o.get();
    ASSERT_TRUE(longCell);
    // The long text wraps to more than 9 mm against the band's 5 mm.
    EXPECT_GT(longCell->Rect.height(), 9.0);
    // Every cell starting at the long cell's top belongs to its row and must have grown to the
    // same height.
    for (const auto& o : first.Objects)
        if (qAbs(o->Rect.top() - longCell->Rect.top()) < 0.01) {
            EXPECT_DOUBLE_EQ(o->Rect.height(), longCell->Rect.height()) << o->PlainText().toStdString();
        }

    // Pages of the text export are separated by a form feed on a line of its own.
    const QStringList pages = report.ExportText().split(QStringLiteral("\n\f\n"));
    ASSERT_EQ(pages.size(), 2);
    // Columns of two millimetres a character from the page's edge: the margin is 5 mm.
    auto row = [](const QString& a, const QString& b, const QString& c) {
        // Three spaces stand for the 5 mm margin; the 10 mm and 60 mm columns take 5 and 30
        // characters.
        return QStringLiteral("   ") + a.leftJustified(5) + b.leftJustified(30) + c + QLatin1Char('\n');
    };
    const QString header = row(QStringLiteral("№"), QStringLiteral("Текст"), QStringLiteral("Сумма"));
    EXPECT_TRUE(pages[0].startsWith(QStringLiteral("   Перечень\n") + header)) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(row(QStringLiteral("1"), QStringLiteral("первая"), QStringLiteral("10,00"))));
    EXPECT_TRUE(pages[0].contains(row(QStringLiteral("9"), QStringLiteral("девятая"), QStringLiteral("90,00"))));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Стр. 1 из 2")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("десятая")));
    // The header is repeated on the new page; the summary adds up every row.
    EXPECT_TRUE(pages[1].startsWith(header + row(QStringLiteral("10"), QStringLiteral("десятая"), QStringLiteral("100,00"))))
        << pages[1].toStdString();
    // The sum runs over all ten rows: 10 × (1 + … + 10) = 550.
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Итого 10 строк на 550")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Стр. 2 из 2")));

    // CSV and HTML carry the same cells.
    EXPECT_TRUE(report.ExportCsv().contains(QStringLiteral("10;десятая;100,00\r\n")));
    // The CSV above writes the sum with its N2 format and ends the row with CR LF; HTML puts each
    // cell in its own td.
    EXPECT_TRUE(report.ExportHtml().contains(QStringLiteral("<td>десятая</td>")));

    // Page images: the first page under the name given, the next one beside it.
    QTemporaryDir dir;
    for (const char* ext : {"png", "tif"}) {
        // The first page goes to the given name and the second to the name with _2 before the
        // extension.
        const QString name = dir.filePath(QStringLiteral("list.") + QLatin1String(ext));
        report.ExportToFile(name);
        QFile second(dir.filePath(QStringLiteral("list_2.") + QLatin1String(ext)));
        ASSERT_TRUE(second.open(QIODevice::ReadOnly)) << ext;
        // A PNG begins with the byte 0x89 and PNG, a little-endian TIFF with II*\0.
        EXPECT_TRUE(second.read(4) == (qstrcmp(ext, "png") == 0 ? QByteArray("\x89PNG") : QByteArray("II*\0", 4))) << ext;
    }
    // An extension the exporter does not know fails with its message.
    EXPECT_TRUE(ErrorOf([&] { report.ExportToFile(dir.filePath(QStringLiteral("list.doc"))); })
                    .startsWith(QStringLiteral("Неизвестный формат файла")));
}

// The preview shows pages while the rest is laid out, and may stop the building.
TEST(ReportEngine, PagesArriveOneByOneAndAStoppedBuildKeepsItsPagesNumbered)
{
    QStringList rows;
    for (int i = 1; i <= 40; ++i)
        rows << QStringLiteral("строка %1").arg(i);
    // 0 lets the build run to its end; 2 stops it after the second page.
    for (const int stopAfter : {0, 2}) {
        SCOPED_TRACE(stopAfter);
        TListDataset data(rows);
        TfrReport report;
        report.LoadFromXml(QByteArray(TwoPageTemplate), QStringLiteral("two.vxr"));
        report.Datasets.insert(data.Set.Name, &data.Set);
        report.OnGetValue = [&data](const QString& name, QVariant& value) {
            if (name == QLatin1String("ROW"))
                value = data.Rows.value(data.Index);
        };
        QList<int> seen;
        // Called with the number of pages built so far; returning false stops the build.
        report.OnPageBuilt = [&](int pages) {
            // Every page reported is finished: its footer is in place.
            seen << pages;
            EXPECT_TRUE(report.ExportText().count(QStringLiteral("Стр. ")) >= pages);
            return stopAfter == 0 || pages < stopAfter;
        };
        // PrepareReport gives true only when the build ran to its end.
        const bool complete = report.PrepareReport();
        EXPECT_EQ(complete, stopAfter == 0);
        if (stopAfter == 0) {
            ASSERT_GE(report.PageCount(), 3);
            QList<int> all;
            for (int p = 1; p <= report.PageCount(); ++p)
                all << p;
            // Every page was reported once, in order.
            EXPECT_EQ(seen, all);
        } else {
            ASSERT_EQ(report.PageCount(), stopAfter);
            EXPECT_EQ(seen, (QList<int>{1, 2}));
        }
        const QString text = report.ExportText();
        // A stopped build numbers its pages against its own count: two pages read Стр. 2 из 2.
        EXPECT_TRUE(text.contains(QStringLiteral("Стр. %1 из %1").arg(report.PageCount()))) << text.toStdString();
        EXPECT_FALSE(text.contains(QChar(1)));
    }
}

// Rich text and the workbook: the order of the texts, numbers as numbers, codes as texts.
TEST(ReportEngine, RtfAndXlsxCarryTheLines)
{
    // Rows testing escapes (braces and a backslash), a code with leading zeros and a number
    // written with a space and a comma.
    TListDataset data({QStringLiteral("{скобки} и \\"), QStringLiteral("0012"), QStringLiteral("1 234,5")});
    TfrReport report;
    report.LoadFromXml(QByteArray(TwoPageTemplate), QStringLiteral("two.vxr"));
    report.Datasets.insert(data.Set.Name, &data.Set);
    report.OnGetValue = [&data](const QString& name, QVariant& value) {
        if (name == QLatin1String("ROW"))
            value = data.Rows.value(data.Index);
    };
    report.PrepareReport();
    const QByteArray rtf = report.ExportRtf();
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_TRUE(rtf.contains("\\{\\u1089?\\u1082?")) << rtf.constData();   // "{ск" escaped
    // 0012 stays text in its cell, zeros kept.
    EXPECT_TRUE(rtf.contains(" 0012\\cell"));
    EXPECT_EQ(rtf.count("\\row"), 7);   // title, header, three rows, summary, footer

    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("two.xlsx"));
    report.ExportToFile(xlsx);
    QFile f(xlsx);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // An xlsx workbook is a zip archive, which begins with PK.
    EXPECT_EQ(f.read(2), QByteArray("PK"));
}

// Texts are laid out once and drawn again from their glyphs: the page looks as the painter's
// own text drawing makes it, for every alignment, wrapping and line break.
TEST(ReportEngine, LaidOutTextsDrawAsThePainterDrawsThem)
{
    const QString longText = QStringLiteral("Ножницы поворотные «Вектор», FFB 400-800, левые, с длинным продолжением");
    const struct {
        const char* Name;
        int Flags;
        QString Text;
        bool Underline;
    } cases[] = {
        {"left top", Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Артикул VK-1201"), false},
        {"right", Qt::AlignRight | Qt::AlignTop, QStringLiteral("1 234,50"), false},
        {"centre", Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("№"), false},
        {"bottom", Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("внизу"), false},
        {"wrapped", Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, longText, false},
        {"wrapped right", Qt::AlignRight | Qt::AlignVCenter | Qt::TextWordWrap, longText, false},
        {"line breaks", Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QStringLiteral("первая\nвторая\r\nтретья"), false},
        {"cut at the bottom", Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, longText + longText + longText, false},
        {"underlined", Qt::AlignLeft | Qt::AlignTop, QStringLiteral("подчеркнуто"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TfrMemoView memo;
        memo.FontSize = 9;
        memo.Underline = c.Underline;
        // 150 dots per inch expressed in pixels per millimetre.
        const double scale = 150 / 25.4;
        const QFont font = memo.PixelFont(scale);
        // Fractional edges put the text between pixels.
        const QRectF rect(7.3, 5.6, 240.5, 60.25);
        // Painter is Qt's own drawText, LaidOut the report's laid-out drawing, Batched the same
        // inside a TfrTextBatch.
        enum TWay { Painter, LaidOut, Batched };
        auto draw = [&](TWay way) {
            QImage image(260, 80, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setFont(font);
            painter.setPen(Qt::black);
            if (way == Painter) {
                // Drawn twice because the other two ways also draw twice, so antialiased edges
                // darken alike.
                painter.drawText(rect, c.Flags, c.Text);
                painter.drawText(rect, c.Flags, c.Text);
                return image;
            }
            // Batched runs are drawn when the batch ends, in the colour the pen had for them.
            std::optional<TfrTextBatch> batch;
            if (way == Batched)
                batch.emplace(painter);
            DrawLaidOutText(painter, rect, c.Flags, c.Text, memo.PixelFontId(scale));
            DrawLaidOutText(painter, rect, c.Flags, c.Text, memo.PixelFontId(scale));   // from the cache
            // The pen turns red before the batch ends; text drawn in that colour would differ from
            // the black reference.
            painter.setPen(Qt::red);
            // Ending the batch draws its runs.
            batch.reset();
            return image;
        };
        const QImage expected = draw(Painter);
        for (const TWay way : {LaidOut, Batched}) {
            SCOPED_TRACE(way == LaidOut ? "laid out" : "batched");
            const QImage actual = draw(way);
            int differing = 0, ink = 0;
            for (int y = 0; y < expected.height(); ++y)
                for (int x = 0; x < expected.width(); ++x) {
                    // Ink is every dark pixel of the reference; a pixel differs when its grey
                    // level moves by more than 64.
                    if (qGray(expected.pixel(x, y)) < 128)
                        ++ink;
                    if (qAbs(qGray(expected.pixel(x, y)) - qGray(actual.pixel(x, y))) > 64)
                        ++differing;
                }
            EXPECT_GT(ink, 20);
            // At most one differing pixel per fifty of ink: 1000 ink pixels allow 20.
            EXPECT_LE(differing, ink / 50) << "of " << ink;
        }
    }
}

// A program of poppler-utils run on a file; its standard output, empty when it is not installed.
QByteArray Poppler(const char* program, const QStringList& args, QByteArray* errors = nullptr)
{
    // Looked up on the path; when it is absent the result is empty and no process starts.
    const QString path = QStandardPaths::findExecutable(QLatin1String(program));
    if (path.isEmpty())
        return {};
    QProcess process;
    process.start(path, args);
    // Waits up to a minute; the output read afterwards is whatever the program wrote.
    process.waitForFinished(60000);
    if (errors)
        *errors = process.readAllStandardError();
    return process.readAllStandardOutput();
}

struct TPdfWord {
    QString Text;
    double Box[4];   // points: left, top, right, bottom
};

// The words of a PDF with their boxes, as pdftotext finds them, page by page.
QList<QList<TPdfWord>> PdfWords(const QString& pdf)
{
    // pdftotext -bbox writes an HTML page with one word element per word and its box in points;
    // the trailing - sends it to standard output.
    const QString html = QString::fromUtf8(Poppler("pdftotext", {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
    QList<QList<TPdfWord>> pages;
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>)re"));
    // The text before the first <page is the document head and is dropped.
    for (const QString& page : html.split(QStringLiteral("<page ")).mid(1)) {
        QList<TPdfWord> words;
        for (const auto& m : word.globalMatch(page))
            words.append({m.captured(5), {m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                                          m.captured(4).toDouble()}});
        pages << words;
    }
    return pages;
}

// The words of one list missing from the other: same text, the box within a twentieth of a
// point (its right end within a tenth: the text layer's widths are the hinted advances).
QStringList UnmatchedWords(const QList<TPdfWord>& expected, QList<TPdfWord> actual)
{
    QStringList missing;
    for (const TPdfWord& e : expected) {
        // Each expected word removes one matching actual word from the copy, so a repeated word
        // must be matched as many times as it occurs.
        const auto it = std::find_if(actual.begin(), actual.end(), [&e](const TPdfWord& a) {
            return a.Text == e.Text && qAbs(a.Box[0] - e.Box[0]) < 0.05 && qAbs(a.Box[1] - e.Box[1]) < 0.05
                   && qAbs(a.Box[2] - e.Box[2]) < 0.1 && qAbs(a.Box[3] - e.Box[3]) < 0.05;
        });
        if (it == actual.end())
            missing << QStringLiteral("%1 at %2, %3").arg(e.Text).arg(e.Box[0]).arg(e.Box[1]);
        else
            actual.erase(it);
    }
    // Whatever is left in the copy was not expected.
    for (const TPdfWord& a : actual)
        missing << QStringLiteral("extra %1 at %2, %3").arg(a.Text).arg(a.Box[0]).arg(a.Box[1]);
    return missing;
}

// The PDF export writes the memos' texts itself: every word at the place where Qt's own PDF
// writer puts it, the pages drawn alike, in plain and bold faces, colours, alignments, wrapped
// lines and the characters a PDF string has to escape.
TEST(ReportEngine, PdfTextsStandWhereQtsWriterPutsThem)
{
    // Skipped, not failed, where poppler-utils are absent.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    // The title holds parentheses and a backslash, which a PDF string must escape; the rows mix a
    // colour, alignments, italic, underline and a fill.
    const char* const xml = R"(<report>
  <page width="120" height="90" left="5" top="5" right="5" bottom="5"/>
  <band type="ReportTitle" height="8"><memo x="0" y="0" w="110" h="8" size="14" bold="1">Заголовок (ЁЙ ёй) \ [ROW]</memo></band>
  <band type="MasterData" dataset="rows" height="6">
    <memo x="0" y="0" w="12" h="6" frame="all" align="right">[LINE]</memo>
    <memo x="12" y="0" w="58" h="6" frame="all" stretch="1">[ROW]</memo>
    <memo x="70" y="0" w="20" h="6" frame="all" align="center" color="#c00000">(*) EFy</memo>
    <memo x="90" y="0" w="20" h="6" frame="all" italic="1" underline="1" fill="#eeeeee">курсив</memo>
  </band>
  <band type="PageFooter" height="5"><memo x="0" y="0" w="110" h="5" align="right">Стр. [PAGE] из [TOTALPAGES]</memo></band>
</report>)";
    TListDataset data({QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789"),
                       QStringLiteral("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ абвгдеёжзийклмнопрстуфхцчшщъыьэюя"),
                       QStringLiteral("скобки ( ) и \\ обратная черта, № 5, «кавычки» — тире, 1 234,50 ₽"),
                       QStringLiteral("длинный текст, который не помещается в одну строку ячейки и растягивает полосу "
                                      "на несколько строк с переносами по словам")});
    // Doubled three times: 4 rows become 32, enough for at least two pages.
    for (int i = 0; i < 3; ++i)
        data.Rows += data.Rows;
    TfrReport report;
    report.LoadFromXml(QByteArray(xml), QStringLiteral("pdf.vxr"));
    report.Datasets.insert(data.Set.Name, &data.Set);
    report.OnGetValue = [&data](const QString& name, QVariant& value) {
        if (name == QLatin1String("ROW"))
            value = data.Rows.value(data.Index);
    };
    report.PrepareReport();
    ASSERT_GE(report.PageCount(), 2);

    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.pdf")), qts = dir.filePath(QStringLiteral("qt.pdf"));
    report.ExportToPdf(ours);
    {
        // Qt's own output for the same pages at 1200 dpi; the block ends so the file is finished
        // before it is read.
        QPdfWriter writer(qts);
        writer.setResolution(1200);
        report.PrintToDevice(writer);
    }
    QByteArray errors;
    // pdfinfo must read the export without writing to standard error.
    Poppler("pdfinfo", {ours}, &errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
    const QList<QList<TPdfWord>> expected = PdfWords(qts), actual = PdfWords(ours);
    ASSERT_EQ(expected.size(), report.PageCount());
    ASSERT_EQ(actual.size(), report.PageCount());
    for (int p = 0; p < report.PageCount(); ++p) {
        EXPECT_GT(expected[p].size(), 5);
        // Every word Qt's writer placed must be found at the same place in the export, and the
        // export must add none.
        EXPECT_EQ(UnmatchedWords(expected[p], actual[p]).join(QLatin1Char('\n')).toStdString(), "") << "page " << p + 1;
    }

    // The pages as a reader draws them, at 100 dots per inch.
    auto image = [&](const QString& pdf, int page) {
        const QString base = pdf + QStringLiteral("-page");
        // Renders one page in grey at 100 dpi; -singlefile names the output base.pgm without a
        // page number.
        Poppler("pdftoppm", {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-gray"), QStringLiteral("-f"),
                             QString::number(page), QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"),
                             pdf, base});
        return QImage(base + QStringLiteral(".pgm"));
    };
    for (int p = 1; p <= report.PageCount(); ++p) {
        const QImage a = image(qts, p), b = image(ours, p);
        ASSERT_FALSE(a.isNull());
        ASSERT_EQ(a.size(), b.size());
        int ink = 0, differing = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                ink += qGray(a.pixel(x, y)) < 128;
                differing += qAbs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 64;
            }
        EXPECT_GT(ink, 500);
        // At most one differing pixel per hundred of ink.
        EXPECT_LE(differing, ink / 100) << "page " << p << " of " << ink;
    }

    // A document laid out otherwise is not merged, so that the export makes it again with Qt's
    // own texts rather than lose them.
    TPdfTextLayer layer;
    const QRawFont font = QRawFont::fromFont(QFont(ReportFontFamily()));
    // One glyph gives the layer text to merge.
    layer.Add(font, Qt::black, font.glyphIndexesForString(QStringLiteral("А")), {QPointF(10, 10)});
    EXPECT_TRUE(layer.Merged("%PDF-1.4\n1 0 obj\n<< >>\nendobj\ntrailer\n<< /Root 1 0 R >>\n%%EOF\n", 1200).isEmpty());
}

TEST(ReportEngine, TemplateFaultsNameTheFile)
{
    TfrReport report;
    const QString message = ErrorOf([&report] {
        // An unknown band type fails the load, with the file's name in the message.
        report.LoadFromXml("<report><band type=\"Nonsense\"/></report>", QStringLiteral("bad.vxr"));
    });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Ошибка загрузки шаблона отчета [bad.vxr]!\r\n("))) << message.toStdString();
    // A memo outside any band fails too.
    EXPECT_TRUE(ErrorOf([&report] { report.LoadFromXml("<report><memo/></report>", QStringLiteral("b.vxr")); })
                    .contains(QStringLiteral("вне полосы")));
    // A missing dataset fails the build by name.
    report.LoadFromXml("<report><band type=\"MasterData\" dataset=\"nowhere\"/></report>", QStringLiteral("c.vxr"));
    // The load succeeds; the missing dataset fails only once the report is built.
    EXPECT_EQ(ErrorOf([&report] { report.PrepareReport(); }), QStringLiteral("Набор данных [nowhere] не найден!"));
}

// Pixels of the image that are mostly red, and that are dark.
std::pair<int, int> RedAndDark(const QImage& image, const QRect& area)
{
    // Mostly red means strong red with weak green and blue; dark means all three weak. Both edges
    // of area are included, since QRect's right and bottom are its last pixels.
    int red = 0, dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 100 && c.blue() < 100)
                ++red;
            else if (c.red() < 100 && c.green() < 100 && c.blue() < 100)
                ++dark;
        }
    return {red, dark};
}

QImage DrawSketch(const TvxfFRDrawView& view)
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // At 4 pixels per millimetre the 400 by 300 image covers 100 by 75 mm.
    view.Draw(painter, 4, 4, QPointF(0, 0));   // 4 pixels per millimetre
    return image;
}

TEST_F(Reports, SketchObjectBoundAndUnbound)
{
    TvxfFRDrawView view;
    view.Rect = QRectF(5, 5, 80, 60);
    view.Frame = frAll;
    // The frame at 5 to 85 by 5 to 65 mm lies on pixels 20 to 340 and 20 to 260; this area, 30 to
    // 329 by 30 to 249, keeps clear of its lines.
    const QRect inside(30, 30, 300, 220);   // within the frame

    // Unbound (a template being designed): the red placeholder in the middle.
    const auto [unboundRed, unboundDark] = RedAndDark(DrawSketch(view), inside);
    EXPECT_GT(unboundRed, 50);

    // Bound to a position: the construction with its dimension rows, no placeholder.
    DM_Report().SetSource(&Order);
    // With the order as source and its first active position current, BeforePrint binds the sketch
    // to One.
    DM_Report().frdOrderPosSpec.OnFirst();
    TvxfFRDrawView bound = view;
    DM_Report().BeforePrint(bound);
    ASSERT_TRUE(bound.Bound);
    EXPECT_EQ(bound.BoundData, One);
    const auto [boundRed, boundDark] = RedAndDark(DrawSketch(bound), inside);
    EXPECT_EQ(boundRed, 0);
    EXPECT_GT(boundDark, 500);

    // The sketch keeps its proportions at every scale: a preview's whole page shows what the
    // printed page shows, only smaller.
    auto darkShare = [&](double scale) {
        // A 90 by 70 mm image at the given scale; the counted area, 6 to 84 by 6 to 64 mm, stays a
        // millimetre inside the frame.
        QImage image(int(90 * scale), int(70 * scale), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        bound.Draw(painter, scale, scale, QPointF(0, 0));
        painter.end();
        const QRect frame = QRect(int(6 * scale), int(6 * scale), int(78 * scale), int(58 * scale));
        return double(RedAndDark(image, frame).second) / (frame.width() * frame.height());
    };
    const double small = darkShare(1.5), large = darkShare(12);
    // The dark shares at 1.5 and at 12 pixels per millimetre must lie within a factor of 1.6 of
    // each other.
    EXPECT_LT(small, large * 1.6) << small << " " << large;
    EXPECT_GT(small, large / 1.6) << small << " " << large;

    // Bound without a position: blank inside its frame.
    DM_Report().ClearSource();
    TvxfFRDrawView empty = view;
    // Without a source the sketch is still bound, with nothing to draw.
    DM_Report().BeforePrint(empty);
    ASSERT_TRUE(empty.Bound);
    const QImage blank = DrawSketch(empty);
    EXPECT_EQ(RedAndDark(blank, inside), std::make_pair(0, 0));
    // This strip, x 18 to 21, straddles the left frame line at pixel 20.
    EXPECT_GT(RedAndDark(blank, QRect(18, 18, 4, 200)).second, 100);   // the left frame line
}

// ---------------------------------------------------------------------------------------------
// Templates, the report register and PDF

// Records what the report list asks the printer side for.
struct TRecordingOutput : TReportOutput {
    // Only records calls; Preview prepares the report first so it can record the page count, while
    // Print records a report that is already built.
    QStringList Calls;
    void SelectPrinter(int index) override { Calls << QStringLiteral("printer %1").arg(index); }
    void Preview(TfrReport& report) override
    {
        report.PrepareReport();
        Calls << QStringLiteral("preview %1").arg(report.PageCount());
    }
    void Print(TfrReport& report, int copies) override
    {
        Calls << QStringLiteral("print %1 x%2 %3").arg(report.PageCount()).arg(copies).arg(QFileInfo(report.FileName).fileName());
    }
};

TEST_F(Reports, DemoTemplatesAreRegisteredAndPrintTheOrder)
{
    InstallDemoReports(RunPaths().ReportDir);
    InstallDemoReports(RunPaths().ReportDir);   // a second installation adds no rows
    // The register is read from the directory the demo templates were installed into.
    Module->ConnectReport(RunPaths().ReportDir);
    const QList<TReportRow> orderRows = ReadReportList(OrderReportKind, false);
    const QList<TReportRow> selRows = ReadReportList(SelectionReportKind, true);
    ASSERT_EQ(orderRows.size(), 3);
    // Selection rows are read with unused ones included.
    ASSERT_EQ(selRows.size(), 2);
    EXPECT_EQ(orderRows[0].Name, QStringLiteral("Спецификация заказа"));
    EXPECT_EQ(orderRows[0].FileName, QStringLiteral("%ORDER_SPEC.VXR"));

    // The firm's logo, a picture file named in the settings relative to the catalog directory.
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    ASSERT_TRUE(logo.save(QDir(RunPaths().CatalogDir).filePath(QStringLiteral("logo.png"))));
    // A name relative to the catalog directory; it is cleared after the loop because Settings is
    // shared by the whole suite.
    Settings->ReportLogo = QStringLiteral("logo.png");

    // Every order template builds for the order; the invoice ends with the total in words.
    for (const TReportRow& row : orderRows) {
        SCOPED_TRACE(row.Name.toStdString());
        TfrReport report;
        // The stored file name is expanded to a path, and the report is built for the order alone.
        BuildReport(report, ResolvePath(ReportFilePath(row.FileName)), TReportDocument{&Order, nullptr});
        EXPECT_GE(report.PageCount(), 1);
        const QString text = report.ExportText();
        // The source is cleared after the text is taken, before the next template is built.
        DM_Report().ClearSource();
        EXPECT_TRUE(text.contains(QStringLiteral("З-7")));
        if (row.FileName.contains(QStringLiteral("INVOICE"))) {
            const TMoney gross = Order.GrossTotal();
            // The invoice's words are those AmountInWords gives for the gross total in currency
            // 1's word forms.
            EXPECT_TRUE(text.contains(QStringLiteral("Сумма прописью: ") + AmountInWords(CurrencyWordForms(1), gross)))
                << text.toStdString();
            const TfrPictureView* picture = nullptr;
            for (const auto& o : report.PreparedPage(0).Objects)
                if (o->Name == QLatin1String("LogoPicture"))
                    picture = dynamic_cast<const TfrPictureView*>(o.get());
            ASSERT_TRUE(picture);
            // The logo was loaded at its own 40 by 20 pixel size.
            EXPECT_EQ(picture->Picture.size(), QSize(40, 20));
        }
    }
    EXPECT_TRUE(UIScript.Shown.isEmpty()) << UIScript.texts().join('\n').toStdString();
    Settings->ReportLogo.clear();

    // Print and preview go to the printer side; the provider is cleared afterwards.
    TRecordingOutput output;
    TReportRow spec = orderRows[0];
    spec.Copies = 3;
    // Printing selects printer 2 and prints with the row's 3 copies; the preview then selects
    // printer 0 and prepares the report, four calls in all.
    EXPECT_TRUE(RunReport(spec, TReportDocument{&Order, nullptr}, TReportAction::Print, output, 2));
    EXPECT_TRUE(RunReport(spec, TReportDocument{&Order, nullptr}, TReportAction::Preview, output, 0));
    ASSERT_EQ(output.Calls.size(), 4);
    EXPECT_EQ(output.Calls[0], QStringLiteral("printer 2"));
    EXPECT_TRUE(output.Calls[1].startsWith(QStringLiteral("print "))) << output.Calls[1].toStdString();
    EXPECT_TRUE(output.Calls[1].endsWith(QStringLiteral(" x3 order_spec.vxr"))) << output.Calls[1].toStdString();
    // RunReport leaves the provider without a source.
    EXPECT_EQ(DM_Report().SourceOrder(), nullptr);

    // A missing file: an error for one template; for the group a question, and "Остановить"
    // ends the walk.
    TReportRow missing = spec;
    missing.FileName = QStringLiteral("%GONE.VXR");
    missing.Default = 1;
    UIScript.clear();
    // Alone, a missing template shows one error naming the expanded path, and the run returns
    // false.
    EXPECT_FALSE(RunReport(missing, TReportDocument{&Order, nullptr}, TReportAction::Preview, output, 0));
    ASSERT_EQ(UIScript.count(TMessageKind::Error), 1);
    EXPECT_EQ(UIScript.Shown[0].Text, QStringLiteral("Невозможно найти файл отчета!\r\nФайл: %1.")
                                          .arg(ExpandPath(RunPaths().ReportDir, QStringLiteral("%GONE.VXR"))));
    output.Calls.clear();
    UIScript.clear();
    UIScript.TwoButtonAnswers = {1};   // "Продолжить"
    // The group's default rows are the missing file and orderRows[2]; orderRows[1] is not default
    // and is passed over.
    QList<TReportRow> group{missing, orderRows[1], orderRows[2]};
    group[1].Default = 0;
    group[2].Default = 1;
    PrintReportGroup(group, TReportDocument{&Order, nullptr}, output, 0);
    // The missing file asks one two-button question; answer 1 goes on to the next default row,
    // which selects the printer and prints the invoice.
    EXPECT_EQ(UIScript.count(TMessageKind::TwoButtons), 1);
    ASSERT_EQ(output.Calls.size(), 2);
    EXPECT_TRUE(output.Calls[1].endsWith(QStringLiteral("order_invoice.vxr")));
    output.Calls.clear();
    UIScript.TwoButtonAnswers = {2};   // "Остановить"
    // Answer 2 stops at the missing file before anything reaches the printer side.
    PrintReportGroup(group, TReportDocument{&Order, nullptr}, output, 0);
    EXPECT_TRUE(output.Calls.isEmpty());
}

TEST_F(Reports, PdfHoldsCyrillicText)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    InstallDemoReports(RunPaths().ReportDir);
    TfrReport report;
    // The installed order specification built for the fixture's order.
    BuildReport(report, ResolvePath(ReportFilePath(QStringLiteral("%ORDER_SPEC.VXR"))), TReportDocument{&Order, nullptr});
    const QString pdf = QDir(Temp->path()).filePath(QStringLiteral("spec.pdf"));
    report.ExportToFile(pdf);
    DM_Report().ClearSource();
    QProcess process;
    process.start(pdftotext, {pdf, QStringLiteral("-")});
    // pdftotext gets thirty seconds to write the text to standard output.
    ASSERT_TRUE(process.waitForFinished(30000));
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Спецификация заказа № З-7 от 04.03.2026"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ООО «Окна»")));
    // The first item of One's left sash appears under its catalog name.
    EXPECT_TRUE(text.contains(ArticleName(One->LeftFlugel->FurnComp->Items[0]->Article)));
}

// ---------------------------------------------------------------------------------------------
// The designer's expression check and the names it offers

TEST_F(Reports, EveryOfferedNameOfAnOrderIsAnswered)
{
    Attach(&Order);
    // In strict mode an unknown name throws, so every offered name must be answered by the
    // provider.
    Report.StrictVariables = true;
    // The material list is built and every dataset put on its first row, so item and material
    // names have a row to read.
    Eval(QStringLiteral("_INIT_ORDERMATLIST('')"));
    DM_Report().frdOrderPosSpec.OnFirst();
    DM_Report().frdFrameFurnCompSpec.OnFirst();
    DM_Report().frdFurnCompItemSpec.OnFirst();
    DM_Report().frdOrderMatList.OnFirst();
    for (const TfrOfferedGroup& g : ReportDataOffer().VariableGroups) {
        // Selection names and _POS_ORDERNO are left out because the source is an order.
        if (g.Caption == QStringLiteral("Выборка"))
            continue;
        for (const TfrOfferedName& n : g.Names) {
            if (n.Name == QLatin1String("_POS_ORDERNO"))
                continue;
            EXPECT_NO_THROW(Report.Evaluate(n.Name)) << n.Name.toStdString();
        }
    }
    // Every dataset the designer offers is one the provider put on the report.
    for (const TfrOfferedName& ds : ReportDataOffer().Datasets)
        EXPECT_TRUE(Report.Datasets.contains(ds.Name)) << ds.Name.toStdString();
    EXPECT_TRUE(IsOfferedVariable(QStringLiteral("_order_no")));
    EXPECT_FALSE(IsOfferedVariable(QStringLiteral("_ORDER_NOSUCH")));
    // The placeholder keeps the function's name and drops its argument.
    EXPECT_EQ(OfferedPlaceholder(QStringLiteral("_MONEYBYWORD_RUS(сумма)")), QStringLiteral("[_MONEYBYWORD_RUS()]"));
}

TEST_F(Reports, ExpressionFaultsNameTheirPlace)
{
    Attach(&Order);
    struct TCase {
        const char* Memo;
        int Offset, Line, Column;   // Offset -1: no fault
        const char* Expression;
    };
    const TCase cases[] = {
        {"Заказ [_ORDER_NO] от [_ORDER_DATE]", -1, 0, 0, ""},
        {"['[в кавычках]'] и [[_ORDER_NO]]", -1, 0, 0, ""},
        {"[_POS_NAME]", -1, 0, 0, ""},   // the provider's name without a current position
        {"Итого\nк оплате: [SUM([_OMS_COST]) * ]", 16, 2, 11, "SUM([_OMS_COST]) *"},
        {"[_ORDER_NO] [_ORDER_NOSUCH]", 12, 1, 13, "_ORDER_NOSUCH"},
        {"[NOSUCHFUNCTION(1)]", 0, 1, 1, "NOSUCHFUNCTION(1)"},
        {"а\nб\n  [_ORDER_NO", 6, 3, 3, "_ORDER_NO"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Memo);
        const TfrExpressionFault f = CheckMemoText(Report, QString::fromUtf8(c.Memo));
        EXPECT_EQ(f.Offset, c.Offset) << f.Message.toStdString();
        if (c.Offset < 0)
            continue;
        EXPECT_EQ(f.Line, c.Line);
        EXPECT_EQ(f.Column, c.Column);
        EXPECT_EQ(f.Expression, QString::fromUtf8(c.Expression));
        EXPECT_FALSE(f.Message.isEmpty());
    }
    // The check leaves the report as it was: unknown variables read as unset again.
    EXPECT_FALSE(Report.StrictVariables);
    EXPECT_EQ(Eval(QStringLiteral("_ORDER_NOSUCH")), QString());
}

TEST_F(Reports, ShippedTemplatesPassTheCheckAndABrokenOneIsFound)
{
    InstallDemoReports(RunPaths().ReportDir);
    for (const TDemoReport& r : DemoReports()) {
        SCOPED_TRACE(r.File.toStdString());
        TfrReport report;
        report.LoadFromFile(QDir(ResolvePath(RunPaths().ReportDir)).filePath(r.File));
        // Order templates are checked with the order as source, selection templates with none.
        DM_Report().SetSource(r.Group == OrderReportKind ? &Order : nullptr);
        DM_Report().AttachReport(&report);
        // A template without faults gives a fault for which Found is false.
        const TfrExpressionFault f = CheckReportExpressions(report);
        EXPECT_FALSE(f.Found()) << f.Text().toStdString();
        DM_Report().ClearSource();
    }
    EXPECT_TRUE(UIScript.Shown.isEmpty()) << UIScript.texts().join('\n').toStdString();

    // The first fault in print order: the data band's memo, after the title's.
    TfrReport report;
    report.LoadFromXml(R"(<report>
  <band type="MasterData" dataset="frdOrderPosSpec" height="5">
    <memo x="0" y="0" w="10" h="5">[_POS_NO]</memo>
    <memo x="10" y="0" w="10" h="5">[_POS_NO +]</memo>
  </band>
  <band type="ReportTitle" height="5">
    <memo x="0" y="0" w="10" h="5">[_ORDER_NO]</memo>
  </band>
  <band type="DetailData" dataset="frdNoSuchSet" height="5"/>
</report>)", QStringLiteral("t.vxr"));
    Attach(&Order);
    DM_Report().AttachReport(&report);
    TfrExpressionFault f = CheckReportExpressions(report);
    // Band and Object index the report as loaded: band 0 is the data band and object 1 its second
    // memo, whose fault starts at column 1.
    EXPECT_EQ(f.Band, 0);
    EXPECT_EQ(f.Object, 1);
    EXPECT_EQ(f.Column, 1);
    EXPECT_TRUE(f.Text().startsWith(QStringLiteral("Ошибка в выражении [_POS_NO +] (строка 1, позиция 1):\r\n")))
        << f.Text().toStdString();
    // With that memo valid, the next fault is the band whose dataset the provider lacks; Object -1
    // marks a fault of the band itself.
    dynamic_cast<TfrMemoView*>(report.Bands[0]->Objects[1].get())->Memo = QStringLiteral("[_POS_NAME]");
    f = CheckReportExpressions(report);
    EXPECT_EQ(f.Band, 2);
    EXPECT_EQ(f.Object, -1);
    EXPECT_EQ(f.Text(), QStringLiteral("Набор данных [frdNoSuchSet] не найден!"));
}

} // namespace
