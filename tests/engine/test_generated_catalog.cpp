/*
 * Checks the engine against a catalog made by GenerateCatalog with default parameters. The catalog
 * is built once for the whole suite in a temporary directory and opened through a shared TDM,
 * which is installed as the global data module alongside a setup object. Each test builds windows
 * through TWindow, fills a choice with Choice, and resolves fittings with SetFittings, then checks
 * item lists, prices or cost text. A test that switches the global data module to another TDM must
 * point it back at Module before that module is destroyed. Every test expects its scripted
 * interaction to have shown nothing.
 */
#include "CatalogGenerator.h"
#include "core/config/vxfSetup.h"
#include "core/db/DM.h"
#include "core/engine/CatalogService.h"
#include "core/engine/SetResolution.h"
#include "core/engine/vxfConstruction.h"
#include "core/foundation/Error.h"
#include "core/foundation/UserInteraction.h"
#include "core/model/vxfOrder.h"
#include "TestSupport.h"
#include "OrderTestHelpers.h"
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace vx;
using vxtest::Shape;

// The synthetic catalog of the benchmarks must resolve as a supplier's does: complects fit
// exactly their outlines, and sashes get a full, priced specification without a question.

namespace {

// One row of the complect table as read in SetUpTestSuite; System holds the CommonGrp column and
// is matched against a sash choice's furniture system.
struct TComplect {
    QString Id;
    int Group = 0, SubGroup = 0;
    QString System;
};

class GeneratedCatalogResolution : public ::testing::Test {
protected:
    // Runs once before the suite's tests; the catalog is generated and opened before SetDM and
    // SetSetup, so the globals point at a module that is already open.
    static void SetUpTestSuite()
    {
        Temp = std::make_unique<QTemporaryDir>();
        GenerateCatalog(Temp->path() + QStringLiteral("/cat"), Params);
        // Questions raised while the catalog opens go to OpenUI, which lives for the whole suite;
        // the scope ends with this function, so later questions go to each test's own UI.
        OpenUI = std::make_unique<TScriptedInteraction>();
        TScopedUI scoped(OpenUI.get());
        Module = std::make_unique<TDM>();
        Module->ConnectCatalog(Temp->path() + QStringLiteral("/cat"));
        Module->OpenCatalog();
        Settings = std::make_unique<TvxfSetup>(Temp->path() + QStringLiteral("/absent/VXFurniture.ini"));
        SetDM(Module.get());
        SetSetup(Settings.get());
        QList<TRateEntry> rates;
        LoadRates(rates);
        Settings->SetOrderContext(1, 20, rates);
        // The complect table is copied into Complects in table order;
        // EveryMainComplectResolvesOnItsOutline relies on that order to find a stulp pair's
        // passive complect by index.
        TTable& comp = Module->T_FrnComp;
        for (comp.First(); !comp.Eof(); comp.Next())
            Complects.push_back({comp.FieldByName(QStringLiteral("ID"))->AsString(),
                                 comp.FieldByName(QStringLiteral("Group"))->AsInteger(),
                                 comp.FieldByName(QStringLiteral("SubGroup"))->AsInteger(),
                                 comp.FieldByName(QStringLiteral("CommonGrp"))->AsString()});
    }
    static void TearDownTestSuite()
    {
        // The global pointers are cleared before the objects they point to are destroyed; the
        // temporary directory goes last because the catalog files live in it.
        SetSetup(nullptr);
        SetDM(nullptr);
        Module.reset();
        Settings.reset();
        OpenUI.reset();
        Temp.reset();
    }

    // The first component of a group and system.
    static QString Component(int group, const QString& system)
    {
        // Linear search in table order that returns the first match, or an empty string when the
        // group has no component for that system.
        for (const TComplect& c : Complects)
            if (c.Group == group && c.System == system)
                return c.Id;
        return QString();
    }

    // A fresh scripted interaction for each test, scoped to the test's lifetime; tests check its
    // Shown list to prove that no question was asked.
    TScriptedInteraction UI;
    TScopedUI Scoped{&UI};

    // Default generator parameters; their Systems and MainComplects give the counts the tests
    // expect.
    static inline const TCatalogGenParams Params{};
    static inline std::unique_ptr<QTemporaryDir> Temp;
    static inline std::unique_ptr<TScriptedInteraction> OpenUI;
    static inline std::unique_ptr<TDM> Module;
    static inline std::unique_ptr<TvxfSetup> Settings;
    static inline std::vector<TComplect> Complects;
};

// Order is declared before Pos because Pos is built with Order's address; the two profile colours
// are set from the generated colours before the geometry is built.
struct TWindow {
    TvxfOrder Order;
    TvxfConstruction Pos{&Order};
    explicit TWindow(const TShapeRecord& shape)
    {
        Order.OuterProfColor = GenColorId(0);
        Order.InnerProfColor = GenColorId(1);
        Pos.BuildGeometry(shape, 201);
    }
};

// Sets a fixed fold, stulp type, opening type and profile sizes; only the left sash's components
// are chosen, and both sashes get dorn 201.
TFurnChoice Choice(const TGenSashChoice& g)
{
    TFurnChoice c;
    c.Color = g.Color;
    c.Falz = 102;
    c.StulpType = 301;
    c.OpenType = 400;
    c.ProfWidth = 70;
    c.Thickness = 70;
    c.Left.Components.Complect = g.Complect;
    c.Left.Components.Handle = g.Handle;
    c.Left.Components.Hinge = g.Hinge;
    c.Left.Dorn = c.Right.Dorn = 201;
    return c;
}

} // namespace

TEST_F(GeneratedCatalogResolution, MainComplectsFitExactlyTheirOutlines)
{
    // The three rectangles of different sizes share the kind "rectangle", so a complect may fit
    // several of them but no outline of another kind.
    const struct {
        const char* Kind;
        TShapeRecord Shape;
    } shapes[] = {
        {"rectangle", Shape(0, 800, 1400)},      {"rectangle", Shape(0, 600, 800)},
        {"rectangle", Shape(0, 900, 2100)},      {"trapezoid 3", Shape(3, 1000, 1400, 800)},
        {"trapezoid 4", Shape(4, 1000, 1400, 800)}, {"triangle 5", Shape(5, 1000, 1400)},
        {"triangle 6", Shape(6, 1000, 1400)},    {"full arch", Shape(7, 1000, 1400, 500, 0, 500)},
        {"partial arch", Shape(7, 1000, 1400, 200, 0, 725)},
    };
    QSet<QString> fitting;
    for (const auto& s : shapes) {
        TWindow w(s.Shape);
        QSet<QString> systems;
        for (const TComplect& c : Complects) {
            // Only groups 10 to 12 are checked here, the same range the last loop requires to fit
            // somewhere.
            if (c.Group < 10 || c.Group > 12 || !ComplectFitsSash(*w.Pos.LeftFlugel, c.Id))
                continue;
            systems.insert(c.System);
            // One outline kind per complect.
            const QString kind = QString::fromLatin1(s.Kind);
            // Every outline of another kind is rebuilt and must refuse the complect, so a complect
            // that fits both a trapezoid and a triangle fails here.
            for (const auto& other : shapes) {
                if (QString::fromLatin1(other.Kind) == kind)
                    continue;
                TWindow o(other.Shape);
                EXPECT_FALSE(ComplectFitsSash(*o.Pos.LeftFlugel, c.Id)) << c.Id.toStdString() << " fits " << s.Kind
                                                                       << " and " << other.Kind;
            }
            fitting.insert(c.Id);
        }
        // For each outline, the fitting complects must cover exactly Params.Systems distinct
        // systems.
        EXPECT_EQ(systems.size(), qsizetype(Params.Systems)) << s.Kind;   // every system has one
    }
    // Every complect of groups 10 to 12 must have fitted at least one of the nine outlines.
    for (const TComplect& c : Complects) {
        if (c.Group >= 10 && c.Group <= 12) {
            EXPECT_TRUE(fitting.contains(c.Id)) << c.Id.toStdString() << " fits none of the outlines";
        }
    }
}

TEST_F(GeneratedCatalogResolution, SashesGetAFullPricedSpecification)
{
    // Walks 2 * Params.Systems generated choices and grows the window each step; n = 3 gives an
    // 850 by 1180 rectangle.
    for (int n = 0; n < 2 * Params.Systems; ++n) {
        const TGenSashChoice g = GenSashChoice(Params, n);
        SCOPED_TRACE(g.Complect.toStdString());
        TWindow w(Shape(0, 700 + 50 * n, 1000 + 60 * n));
        // The generated choice must fit its sash before fittings are set, so a failure here points
        // at the catalog rather than at resolution.
        ASSERT_TRUE(ComplectFitsSash(*w.Pos.LeftFlugel, g.Complect));
        w.Pos.SetFittings(g.FurnSys, g.ProfSys, Choice(g));
        ASSERT_TRUE(w.Pos.LeftFlugel->FurnComp);
        const auto& items = w.Pos.LeftFlugel->FurnComp->Items;
        EXPECT_GE(items.size(), 15u);
        EXPECT_LE(items.size(), 40u);
        // Strike plates, accessories and colour covers came with the items; a rod has a length.
        QSet<QString> kinds;
        bool cut = false;
        for (const auto& item : items) {
            // An article's kind is its name without the last word, which section(' ', 0, -2)
            // drops; a name "A B C" gives "A B".
            kinds.insert(ArticleName(item->Article).section(QLatin1Char(' '), 0, -2));
            // Any item with a positive Length counts as a cut-to-length article.
            cut = cut || item->Length > 0;
        }
        for (const char* kind : {"Привод", "Ответная планка", "Петля верхняя", "Ручка оконная", "Декоративная накладка",
                                 "Винт крепежный", "Заглушка"})
            EXPECT_TRUE(kinds.contains(QString::fromUtf8(kind))) << kind;
        EXPECT_TRUE(cut);
        TMoney sum;
        // Every material must have a positive price, and the position's cost must equal the sum
        // over the left sash, the only sash given fittings here.
        for (const auto& m : w.Pos.LeftFlugel->MatList) {
            EXPECT_GT(m->Price, TMoney()) << m->Article.toStdString();
            sum += m->Sum;
        }
        EXPECT_EQ(w.Pos.Cost, sum);
    }
    EXPECT_TRUE(UI.Shown.isEmpty()) << UI.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(GeneratedCatalogResolution, EveryMainComplectResolvesOnItsOutline)
{
    const TShapeRecord shapes[] = {Shape(0, 800, 1400), Shape(0, 600, 800), Shape(0, 900, 2100),
                                   Shape(3, 1000, 1400, 800), Shape(4, 1000, 1400, 800), Shape(5, 1000, 1400),
                                   Shape(6, 1000, 1400), Shape(7, 1000, 1400, 500, 0, 500),
                                   Shape(7, 1000, 1400, 200, 0, 725)};
    int resolved = 0;
    for (const TComplect& c : Complects) {
        if (c.Group < 10 || c.Group > 12)
            continue;
        SCOPED_TRACE(c.Id.toStdString());
        TGenSashChoice g;
        g.FurnSys = c.System;
        // The profile system is the furniture system rounded down to hundreds: system "350" gives
        // "P300-1".
        g.ProfSys = QStringLiteral("P%1-1").arg(c.System.toInt() / 100 * 100);
        g.Color = QString();
        g.Handle = Component(30, c.System);
        g.Hinge = Component(20, c.System);
        if (c.SubGroup == 11 || c.SubGroup == 12) {
            // A stulp pair: the passive sash is set after the active one (right first).
            if (c.SubGroup == 12)
                continue;
            // The passive complect is taken Params.Systems rows after the active one, so the
            // generated table must keep each passive row exactly that far from its active row.
            const int index = int(&c - Complects.data());
            const QString passive = Complects[size_t(index + Params.Systems)].Id;
            // A two-sash outline: the active complect, with handle and hinge, goes on the right.
            // The passive one goes on the left with only a hinge, and its components are cleared
            // first so it keeps no complect from Choice.
            TWindow w(Shape(1, 1400, 1400, 700, 700));
            TFurnChoice choice = Choice(g);
            choice.Right.Components.Complect = c.Id;
            choice.Right.Components.Handle = g.Handle;
            choice.Right.Components.Hinge = g.Hinge;
            choice.Left.Components = TFurnComponents();
            choice.Left.Components.Complect = passive;
            choice.Left.Components.Hinge = g.Hinge;
            w.Pos.SetFittings(g.FurnSys, g.ProfSys, choice);
            EXPECT_GE(w.Pos.RightFlugel->FurnComp->Items.size(), 10u);
            EXPECT_GE(w.Pos.LeftFlugel->FurnComp->Items.size(), 5u);
            // The passive complect is counted here because its own row is skipped, so the total
            // can reach Params.MainComplects.
            resolved += 2;
            continue;
        }
        bool done = false;
        // Every other complect is set on the first outline it fits; done stays false if it fits
        // none.
        for (const TShapeRecord& shape : shapes) {
            TWindow w(shape);
            if (!ComplectFitsSash(*w.Pos.LeftFlugel, c.Id))
                continue;
            g.Complect = c.Id;
            w.Pos.SetFittings(g.FurnSys, g.ProfSys, Choice(g));
            EXPECT_GE(w.Pos.LeftFlugel->FurnComp->Items.size(), 10u);
            done = true;
            ++resolved;
            break;
        }
        EXPECT_TRUE(done);
    }
    EXPECT_EQ(resolved, Params.MainComplects);
    EXPECT_TRUE(UI.Shown.isEmpty()) << UI.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(GeneratedCatalogResolution, CachedAndUncachedTablesResolveAlike)
{
    // The same windows through a data module that reads every table with SQL.
    TDM plain;
    // With caching off, every table of this module is read through SQL rather than kept in memory.
    for (TTable* t : plain.CatalogTables())
        t->SetCached(false);
    plain.ConnectCatalog(Temp->path() + QStringLiteral("/cat"));
    ASSERT_TRUE(plain.OpenCatalog());
    // resolveAll installs its argument as the global module; plain runs first and Module last, so
    // the global points at Module again before plain is destroyed.
    auto resolveAll = [](TDM& dm) {
        SetDM(&dm);
        QStringList out;
        for (int n = 0; n < 3 * Params.Systems; ++n) {
            const TGenSashChoice g = GenSashChoice(Params, n);
            TWindow w(Shape(0, 500 + 37 * n, 600 + 53 * n));
            TFurnChoice c = Choice(g);
            // Fold, opening type and dorn vary with n so that the sashes reach different catalog
            // rows; n = 13 gives fold 101, type 401 and dorn 204.
            c.Falz = 100 + n % 12;
            c.OpenType = 400 + n % 2;
            c.Left.Dorn = 200 + n % 9;
            w.Pos.SetFittings(g.FurnSys, g.ProfSys, c);
            QStringList items;
            for (const auto& m : w.Pos.LeftFlugel->MatList)
                items << QStringLiteral("%1*%2=%3").arg(m->Article).arg(double(m->Quantity)).arg(m->Sum.toString());
            out << items.join(QLatin1Char(' ')) + QStringLiteral(" | ") + w.Pos.Cost.toString();
        }
        return out;
    };
    const QStringList uncached = resolveAll(plain);
    const QStringList cached = resolveAll(*Module);
    EXPECT_EQ(cached, uncached);
    EXPECT_TRUE(UI.Shown.isEmpty()) << UI.texts().join(QLatin1Char('\n')).toStdString();
}

// What the engine keeps of the catalog between sashes follows the catalog: another program
// stores values with more decimals than a field shows, a text in a number field and new prices,
// and the sashes resolved next, on the rows kept from before, get what the tables give when
// read through SQL.
TEST_F(GeneratedCatalogResolution, KeptCatalogRowsFollowAnotherProgramsChanges)
{
    // A catalog of its own, so the writes below leave the shared Module's catalog untouched.
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/cat");
    GenerateCatalog(path, Params);
    auto resolveAll = [](TDM& dm) {
        SetDM(&dm);
        QStringList out;
        for (int n = 0; n < 3 * Params.Systems; ++n) {
            const TGenSashChoice g = GenSashChoice(Params, n);
            TWindow w(Shape(0, 500 + 37 * n, 600 + 53 * n));
            TFurnChoice c = Choice(g);
            c.Falz = 100 + n % 12;
            c.OpenType = 400 + n % 2;
            c.Left.Dorn = 200 + n % 9;
            // A failing sash is recorded as its exception text, so failures must also agree
            // between the kept rows and a fresh SQL read.
            try {
                w.Pos.SetFittings(g.FurnSys, g.ProfSys, c);
            } catch (const std::exception& e) {
                out << ExceptionText(e);
                continue;
            }
            QStringList items;
            for (const auto& m : w.Pos.LeftFlugel->MatList)
                items << QStringLiteral("%1*%2=%3").arg(m->Article).arg(double(m->Quantity)).arg(m->Sum.toString());
            out << items.join(QLatin1Char(' ')) + QStringLiteral(" | ") + w.Pos.Cost.toString();
        }
        return out;
    };
    TDM cached;
    cached.ConnectCatalog(path);
    ASSERT_TRUE(cached.OpenCatalog());
    const QStringList before = resolveAll(cached);

    {
        // A second named connection writes straight into the SQLite file, as another program
        // would.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("vx_other_program"));
        other.setDatabaseName(path + QStringLiteral("/ZNDB_Catalog.sqlite"));
        ASSERT_TRUE(other.open());
        QSqlQuery q(other);
        // Dornmass 30 stays within no band, though the field shows 30,00.
        EXPECT_TRUE(q.exec(QStringLiteral("UPDATE FrnArt SET DornMassMax = 29.996 WHERE DornMassMax = 30")));
        // Prefixing 'x' turns the number 4 into text in a number field.
        EXPECT_TRUE(q.exec(QStringLiteral("UPDATE FrnArt SET FalzLuft = 'x' || FalzLuft WHERE FalzLuft = 4")));
        // Every third row by rowid gets its price raised by one.
        EXPECT_TRUE(q.exec(QStringLiteral("UPDATE Catalog SET Price = Price + 1 WHERE rowid % 3 = 0")));
        // The query is finished and the connection closed, and the block ends so the QSqlDatabase
        // object is gone before removeDatabase; Qt expects no live handle on a connection it
        // removes.
        q.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("vx_other_program"));
    QThread::msleep(300);   // past the interval of the check for other programs' commits
    const QStringList after = resolveAll(cached);

    TDM plain;
    for (TTable* t : plain.CatalogTables())
        t->SetCached(false);
    plain.ConnectCatalog(path);
    ASSERT_TRUE(plain.OpenCatalog());
    const QStringList read = resolveAll(plain);
    // The global module is pointed back at Module before cached and plain are destroyed.
    SetDM(Module.get());
    // After the changes, the kept rows must give what a fresh SQL read gives, and must differ from
    // the earlier results, which shows that the changes were seen.
    EXPECT_EQ(after, read);
    EXPECT_NE(after, before);
}
