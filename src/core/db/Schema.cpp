/*
 * Describes the tables of the three database aliases as TTableDef values and uses them to build,
 * fill and create databases. Each ...Def function returns one table's file name, fields, indexes
 * and lookups, and the per-alias lists gather them. SchemaTableDefs picks a list by alias,
 * case-insensitively, and throws EValtrixError for any other alias. EnsureSchema and CopyDatabase
 * register the whole list on a TDatabase before touching tables, and CreateEmptyDatabase builds a
 * new file with every table in one transaction. Every call builds the definitions anew and returns
 * them by value.
 */
#include "core/db/Schema.h"
#include "core/db/TableEngine.h"
#include "core/foundation/Error.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vx {

namespace {

using F = TFieldDef;

// Primary indexes carry an empty name, set the first of the two flags and leave the case flag
// false.
TIndexDef Primary(const QStringList& fields)
{
    return {QString(), fields, true, false};
}

// Secondary indexes are named, leave the first flag false and set the second only when
// caseInsensitive is asked for.
TIndexDef Secondary(const QString& name, const QStringList& fields, bool caseInsensitive = false)
{
    return {name, fields, false, caseInsensitive};
}

TTableDef ColorSetDef()
{
    // Keyed on Color alone; the lookup of SysColor names this table.
    return {TableFile::ColorSet, {F::A("Color", 10), F::A("Name", 30)}, {Primary({"Color"})}, {}};
}

TTableDef CurrencyDef()
{
    // The CurrencyLookup of the catalog table names this table and its ID field, which the index
    // below serves.
    return {TableFile::Currency,
            {F::A("Name", 5, "Валюта"), F::A("Nominative", 35), F::A("Genitive", 35),
             F::A("GenitivePlural", 35), F::S("Gender"), F::S("Dec"), F::S("ID"), F::N("Value", 4),
             F::A("DecNominative", 35), F::A("DecGenitive", 35), F::A("DecGenitivePlural", 35),
             F::S("DecGender")},
            // No key of its own; rows are found by ID, which this index serves.
            {Secondary("ID", {"ID"})},
            {}};
}

TTableDef PriceGrpDef()
{
    // The GroupID index is declared before the field is in the list; the loop and the append below
    // give the order Name, Reduce_1 to Reduce_10, GroupID, twelve fields in all.
    TTableDef def{TableFile::PriceGrp, {F::A("Name", 20)}, {Secondary("GroupID", {"GroupID"})}, {}};
    for (int i = 1; i <= 10; ++i)
        def.Fields.append(F::N(QStringLiteral("Reduce_%1").arg(i), 2));
    def.Fields.append(F::S("GroupID"));
    return def;
}

TTableDef SysListDef()
{
    // Keyed on ID alone.
    return {TableFile::SysList,
            {F::A("ID", 10), F::S("Group"), F::A("Name", 50), F::A("ShortName", 30), F::S("Use"),
             F::I("CommonGrp"), F::A("BaseColor", 10)},
            {Primary({"ID"})},
            {}};
}

TTableDef SysColorDef()
{
    return {TableFile::SysColor,
            {F::A("ID", 10), F::A("System", 10), F::A("Article", 20)},
            {Primary({"ID", "System"}), Secondary("System", {"System", "ID"}, true)},
            {{"ColorName", 30, QString(), "ID", TableFile::ColorSet, "Color", "Name"}}};
}

TTableDef SysPropDef()
{
    // SysProp declares neither indexes nor lookups.
    return {TableFile::SysProp,
            {F::I("ID"), F::A("GroupName", 30), F::A("ValueName", 50), F::S("Printable"), F::S("Use"),
             F::A("PrintName", 100)},
            {},
            {}};
}

TTableDef SysProfDef()
{
    // Only a secondary index on SchlSysID; no primary one.
    return {TableFile::SysProf,
            {F::A("SchlSysID", 10), F::A("FurnSysID", 10), F::A("Name", 50)},
            {Secondary("SchlSysID", {"SchlSysID"})},
            {}};
}

TTableDef CatalogDef()
{
    TTableDef def;
    def.FileName = TableFile::Catalog;
    def.Fields = {
        F::A("ID", 30, "Код"), F::S("Group"), F::A("System", 10), F::A("FrontColor", 10),
        F::A("Article", 20, "Артикул"), F::A("ProdArticle", 20, "Артикул производителя #1"),
        F::A("ProdArticle2", 20, "Артикул производителя #2"),
        F::A("ProdArticle3", 20, "Артикул производителя #3"), F::S("UseArticle"), F::A("GOST", 40),
        F::A("Name", 100, "Наименование"), F::A("ShortName", 50), F::A("Unit", 10, "Ед.изм."),
        F::A("AltUnit_1", 10), F::A("AltUnit_2", 10), F::N("Coef", 6), F::N("AltCoef_1", 6),
        F::N("AltCoef_2", 6), F::S("Integer"), F::S("AltInteger_1"), F::S("AltInteger_2"),
        F::S("RoundedTotal"), F::I("MinLength"), F::I("MinWidth"), F::I("MinHeight"),
        F::I("MaxLength"), F::I("MaxWidth"), F::I("MaxHeight"), F::S("Thickness"), F::N("Weight", 2),
        F::N("Volume", 2), F::N("MinTrade", 2), F::S("CutAvailable"), F::S("CalcPrinciple"),
        F::S("DustGrp"), F::Money("Price", "Цена"), F::I("PriceList"), F::S("PriceMethod"),
        F::S("PriceGrp", "Ценовая группа"), F::S("CustomGrp"), F::S("Currency", "Валюта"),
        F::S("GetCustom"), F::S("GetNDS"), F::S("Use"), F::I("ScreenColor"), F::S("CommonUse"),
        F::S("Virtual"), F::S("SizeToSquare"), F::N("ArcPriceCoef", 2), F::N("NotStdPriceCoef", 2),
        F::N("CombinePriceCoef", 2), F::S("IncludeToComp"), F::S("GarantGrp"), F::S("Laminating"),
        F::A("Reserve1", 30), F::A("Reserve2", 30), F::A("Mark", 10), F::A("PrintGroup", 20),
        F::S("SingleLam"), F::A("Export", 255), F::I("SubSetID"), F::N("LamSqExt", 8),
        F::N("LamSqInn", 8), F::N("LamSqFull", 8), F::S("AutoChange"), F::S("LenToSquare"),
        F::I("SinkDeltaW"), F::I("SinkDeltaL"),
    };
    // Primary on ID, then six case-insensitive single-field indexes, each named after its field.
    def.Indexes = {Primary({"ID"})};
    for (const char* field : {"ProdArticle", "ProdArticle2", "System", "Name", "Group", "Article"})
        def.Indexes.append(Secondary(QString::fromLatin1(field), {QString::fromLatin1(field)}, true));
    // Both lookups name tables of the same catalog list: Currency by ID and PriceGrp by GroupID,
    // each of which has a secondary index on that field.
    def.Lookups = {
        {"CurrencyLookup", 10, "Цена", "Currency", TableFile::Currency, "ID", "Name"},
        {"PriceGroupLookup", 20, "Ценовая группа", "PriceGrp", TableFile::PriceGrp, "GroupID", "Name"},
    };
    return def;
}

TTableDef MaterialDef()
{
    // Material declares no indexes or lookups.
    return {TableFile::Material, {F::I("ID"), F::A("Name", 50)}, {}, {}};
}

TTableDef ParamListDef()
{
    // Keyed on ID alone.
    return {TableFile::ParamList,
            {F::I("ID"), F::S("Group"), F::A("Name", 30), F::S("FalzLuft"), F::S("FalzSize"),
             F::S("FalzPos"), F::N("DornMass", 1), F::S("OpenType"), F::S("StulpType")},
            {Primary({"ID"})},
            {}};
}

TTableDef FrnCompDef()
{
    // Keyed on ID alone.
    return {TableFile::FrnComp,
            {F::A("ID", 30), F::S("Group"), F::S("SubGroup"), F::S("Kipp"), F::A("Name", 100, "Наименование"),
             F::A("SymmetricID", 30, "Симметричный комплект"), F::A("MultiSysID", 10, "МС код замены"),
             F::S("Image"), F::S("MaxWeight"), F::I("ScrColor"), F::S("TFlugelAvailable"), F::S("Use"),
             F::I("CommonGrp"), F::S("Direct"), F::A("HingeT", 30), F::A("HingeB", 30), F::A("HingeC", 30),
             F::A("Note", 50), F::S("Printable"), F::A("PrintName", 100), F::A("Alert", 255),
             F::I("PropKey"), F::I("DispHingeNum"), F::S("CompectImage"), F::I("Material")},
            {Primary({"ID"})},
            {}};
}

TTableDef FrnSideDef()
{
    // Keyed on ID and Side together, so one ID can have one row per Side value.
    return {TableFile::FrnSide,
            {F::A("ID", 30), F::S("Side"), F::S("MinSize"), F::S("MaxSize"), F::N("MinAngle", 2),
             F::N("MaxAngle", 2), F::S("MinRadius"), F::S("MaxRadius"), F::S("FullRadius"),
             F::S("HalfRadius"), F::S("EllipseRadius"), F::S("OpenMode"), F::S("RotSide"), F::S("Handled"),
             F::S("HandleDirect"), F::S("Banded"), F::S("Drived")},
            {Primary({"ID", "Side"})},
            {}};
}

TTableDef FrnItemDef()
{
    // ID is served by a secondary index, not a primary one; the ItemLookup of FrnSet names this
    // table with its ID and Name fields.
    return {TableFile::FrnItem,
            {F::A("ID", 30), F::A("Name", 70, "Наименование"), F::S("HasDornMass", "ДорМасс"),
             F::S("HasProfSys"), F::S("CheckWeight"), F::S("HasColor"), F::S("HasFalzLuft"),
             F::S("HasFalzSize"), F::S("HasFalzPos"), F::S("CheckThickness"), F::S("CheckProfWidth"),
             F::S("CheckStulpType"), F::S("CheckDirect"), F::S("Virtual"), F::I("CommonGrp")},
            {Secondary("ID", {"ID"})},
            {}};
}

TTableDef FrnSetDef()
{
    TTableDef def;
    def.FileName = TableFile::FrnSet;
    def.Fields = {
        F::A("ID", 30), F::A("Item", 30, "Элемент"), F::AutoInc("Key"), F::I("PropKey"), F::S("Number"),
        F::S("Side1No"), F::S("Side2No"), F::S("AngleNo"), F::S("FFBMin"), F::S("FFBMax"), F::S("FFHMin"),
        F::S("FFHMax"), F::S("FFL1No"), F::S("FFL1Min"), F::S("FFL1Max"), F::S("FFL2No"), F::S("FFL2Min"),
        F::S("FFL2Max"), F::S("FFL21No"), F::S("FFL21Min"), F::S("FFL21Max"), F::S("FFL22No"),
        F::S("FFL22Min"), F::S("FFL22Max"), F::S("FFANo"), F::N("FFAMin", 2), F::N("FFAMax", 2),
        F::S("FFR1No"), F::S("FFR1Min"), F::S("FFR1Max"), F::S("FFR1Type"), F::S("FFR2No"),
        F::S("FFR2Min"), F::S("FFR2Max"), F::S("FFR2Type"), F::S("Condition"), F::S("ScaleCondition"),
        F::S("ScaleStep"), F::S("ScaleStart"), F::S("ScaleNum"), F::A("ScaleScheme", 50),
        F::S("ColorCondition"), F::S("DefineHandleHeight"), F::S("HandleSideNo"), F::S("StulpType"),
        F::S("Required"), F::S("UseLen"), F::A("LenFormula", 100), F::A("Note", 50),
        F::A("AlertIfNoArt", 100), F::A("AlertIfIgnore", 100), F::S("MinLen"), F::A("UseIfArt", 30),
        F::I("ItemSideNo"),
    };
    // Key is the third column of the primary index, so rows may repeat an ID and Item pair as long
    // as Key differs.
    def.Indexes = {Primary({"ID", "Item", "Key"})};
    def.Lookups = {{"ItemLookup", 70, QString(), "Item", TableFile::FrnItem, "ID", "Name"}};
    return def;
}

TTableDef FrnArtDef()
{
    TTableDef def;
    def.FileName = TableFile::FrnArt;
    def.Fields = {
        F::A("ID", 30), F::A("CatalogID", 30, "Артикул по каталогу"), F::AutoInc("Key"), F::S("FalzLuft"),
        F::S("FalzSize"), F::S("FalzPos"), F::N("DornMassMin", 2), F::N("DornMassMax", 2),
        F::S("HandleMin"), F::S("HandleMax"), F::S("HandleHeight"), F::N("WeightMin", 2),
        F::N("WeightMax", 2), F::S("ThicknessMin"), F::S("ThicknessMax"), F::S("ProfWidthMin"),
        F::S("ProfWidthMax"), F::A("ProfSys", 10), F::S("FFBMin"), F::S("FFBMax"), F::S("FFHMin"),
        F::S("FFHMax"), F::S("FFL1Min"), F::S("FFL1Max"), F::S("FFL2Min"), F::S("FFL2Max"),
        F::N("FFAMin", 2), F::N("FFAMax", 2), F::S("FFR1Min"), F::S("FFR1Max"), F::S("FFR2Min"),
        F::S("FFR2Max"), F::A("Color", 10), F::S("StulpType"), F::S("Direct"),
    };
    // As in FrnSet, Key completes the primary index, so an ID and CatalogID pair may repeat.
    def.Indexes = {Primary({"ID", "CatalogID", "Key"})};
    // The article picker shows the catalog name next to each alternative.
    def.Lookups = {{"CatalogNameLookup", 100, QString(), "CatalogID", TableFile::Catalog, "ID", "Name"}};
    return def;
}

TTableDef FrnSchlDef()
{
    // FrnSchl, FrnDop and FrnAbd are indexed only by a secondary index on CatalogID.
    return {TableFile::FrnSchl,
            {F::A("CatalogID", 30), F::A("Item", 30), F::AutoInc("Key"), F::S("Number"), F::S("StulpType"),
             F::I("PropKey"), F::I("ItemSideNo"), F::A("ItemComplectID", 30)},
            {Secondary("CatalogID", {"CatalogID"})},
            {}};
}

TTableDef FrnDopDef()
{
    return {TableFile::FrnDop,
            {F::A("CatalogID", 30), F::A("AccessoryID", 30), F::AutoInc("Key"),
             F::S("Number", "Артикул аксессуара"), F::I("PropKey"), F::S("StulpType"), F::I("ItemSideNo"),
             F::A("ItemComplectID", 30)},
            {Secondary("CatalogID", {"CatalogID"})},
            {}};
}

TTableDef FrnAbdDef()
{
    // Unlike FrnSchl and FrnDop, this table has no Key field.
    return {TableFile::FrnAbd,
            {F::A("CatalogID", 30), F::A("Color", 10, "Цвет"), F::A("AccessoryID", 30), F::S("Number"),
             F::I("ItemSideNo"), F::A("ItemComplectID", 30)},
            {Secondary("CatalogID", {"CatalogID"})},
            {}};
}

TTableDef FrnPropDef()
{
    // The index leads with PropKey and adds ID.
    return {TableFile::FrnProp, {F::I("ID"), F::I("PropKey"), F::S("Default")},
            {Secondary("PropKey", {"PropKey", "ID"})}, {}};
}

TTableDef FrnItoIDef()
{
    // Indexed only by a secondary index on ID.
    return {TableFile::FrnItoI,
            {F::A("ID", 30), F::A("Item", 30), F::I("PropKey"), F::S("Number"), F::S("StulpType"),
             F::S("ColorCondition"), F::S("Required"), F::A("AlertIfNoArt", 100), F::A("AlertIfIgnore", 100),
             F::A("Note", 100), F::I("ItemSideNo")},
            {Secondary("ID", {"ID"})},
            {}};
}

TTableDef OrderLstDef()
{
    // The NoCase index is written out because it sets both flags, which neither helper does;
    // Selected is the only field made with F::Calc in this file.
    return {TableFile::OrderLst,
            {F::A("No", 30), F::D("RegDate"), F::A("Customer", 40), F::A("Object", 40), F::A("Address", 80),
             F::A("Phone", 40), F::Money("Cost"), F::S("Currency"), F::A("OrderFile", 255), F::A("Note", 255),
             F::Calc("Selected", TFieldType::Boolean)},
            // The number is unique whatever the letter case, kept so by the database itself.
            {Primary({"No"}), {OrderListIndex::NoCase, {"No"}, true, true}, Secondary(OrderListIndex::Date, {"RegDate"}),
             Secondary(OrderListIndex::CustName, {"Customer"}, true),
             Secondary(OrderListIndex::ObjName, {"Object"}, true)},
            {}};
}

TTableDef ReportDef()
{
    // Indexed only by Group.
    return {TableFile::Report,
            {F::I("Group"), F::I("SubGroup"), F::A("Name", 100), F::A("FileName", 100), F::S("Default"),
             F::S("Copies"), F::S("Use")},
            {Secondary("Group", {"Group"})},
            {}};
}

} // namespace

QList<TTableDef> CatalogTableDefs()
{
    // Twenty definitions; the tables named by the lookups of SysColor and the catalog table,
    // ColorSet, Currency and PriceGrp, are all in this list.
    return {ColorSetDef(), CurrencyDef(), PriceGrpDef(), SysListDef(), SysColorDef(), SysPropDef(),
            SysProfDef(),  CatalogDef(),  MaterialDef(), ParamListDef(), FrnCompDef(), FrnSideDef(),
            FrnItemDef(),  FrnSetDef(),   FrnArtDef(),   FrnSchlDef(),  FrnDopDef(),  FrnAbdDef(),
            FrnPropDef(),  FrnItoIDef()};
}

QList<TTableDef> RegistryTableDefs()
{
    // The registry holds the order list only.
    return {OrderLstDef()};
}

QList<TTableDef> ReportTableDefs()
{
    // The report database holds one table.
    return {ReportDef()};
}

bool IsKnownAlias(const QString& alias)
{
    // Accepts the same three aliases SchemaTableDefs accepts; adding an alias means changing both.
    return alias.compare(Alias::Catalog, Qt::CaseInsensitive) == 0
        || alias.compare(Alias::Registry, Qt::CaseInsensitive) == 0
        || alias.compare(Alias::Report, Qt::CaseInsensitive) == 0;
}

QList<TTableDef> SchemaTableDefs(const QString& alias)
{
    if (alias.compare(Alias::Catalog, Qt::CaseInsensitive) == 0)
        return CatalogTableDefs();
    if (alias.compare(Alias::Registry, Qt::CaseInsensitive) == 0)
        return RegistryTableDefs();
    if (alias.compare(Alias::Report, Qt::CaseInsensitive) == 0)
        return ReportTableDefs();
    // Any other alias throws.
    throw EValtrixError(QStringLiteral("Неизвестный псевдоним базы данных [%1]!").arg(alias));
}

TTableDef SchemaTableDef(const QString& alias, const QString& fileName)
{
    // Builds the alias's whole list and searches it case-insensitively; a file name outside the
    // alias throws, as does an unknown alias.
    for (const TTableDef& def : SchemaTableDefs(alias))
        if (def.FileName.compare(fileName, Qt::CaseInsensitive) == 0)
            return def;
    throw EValtrixError(QStringLiteral("Таблица [%1] не входит в базу данных [%2]!").arg(fileName, alias));
}

void EnsureSchema(TDatabase& database, const QString& alias)
{
    const QList<TTableDef> defs = SchemaTableDefs(alias);
    // Registered before any table is checked or created, so the database knows every definition
    // first.
    database.RegisterTables(defs);
    for (const TTableDef& def : defs)
        if (!database.TableExists(def.FileName))
            database.CreateTable(def);
    database.UpgradeTables();
}

QStringList CopyDatabase(TDatabase& source, TDatabase& target, const QString& alias)
{
    const QList<TTableDef> defs = SchemaTableDefs(alias);
    // Both sides get the definitions registered before any table is opened.
    source.RegisterTables(defs);
    target.RegisterTables(defs);
    QStringList report;
    target.RunInTransaction([&] {
        // Cleared at the start of the lambda, so the report holds only the lines of its last run.
        report.clear();
        for (const TTableDef& def : defs) {
            // A table missing in the source is reported and skipped, not treated as an error.
            if (!source.TableExists(def.FileName)) {
                report.append(QStringLiteral("%1: нет в источнике").arg(def.FileName));
                continue;
            }
            if (!target.TableExists(def.FileName)) {
                target.CreateTable(def);
            } else {
                TTable existing(&target, def.FileName);
                existing.Open();
                // A non-empty target table throws out of the lambda and stops the copy at this
                // table.
                if (!existing.IsEmpty())
                    throw EValtrixError(QStringLiteral("Таблица [%1] в [%2] не пуста!").arg(def.FileName, target.FileName()));
            }
            TTable rows(&source, def.FileName);
            rows.Open();
            QList<TField*> fields;
            // Columns are read in the order of def.DataFields(), and each row's values are handed
            // to TBulkInsert in that order.
            for (const TFieldDef& f : def.DataFields())
                fields.append(rows.FieldByName(f.Name));
            TBulkInsert insert(target, def.FileName);
            for (rows.First(); !rows.Eof(); rows.Next()) {
                QVariantList values;
                for (TField* f : fields)
                    values.append(f->AsVariant());
                insert.Insert(values);
            }
            // One line per table: its file name and the count of rows inserted.
            report.append(QStringLiteral("%1: %2").arg(def.FileName).arg(insert.Count()));
        }
    });
    return report;
}

void CreateEmptyDatabase(const QString& alias, const QString& directory)
{
    // Definitions are fetched first, so an unknown alias throws before any directory is made.
    const QList<TTableDef> defs = SchemaTableDefs(alias);
    // mkpath also creates missing parent directories and succeeds when the directory already
    // exists.
    if (!QDir().mkpath(directory))
        throw EValtrixError(QStringLiteral("Невозможно создать каталог [%1]!").arg(directory));
    TDatabase database(alias);
    database.SetDirectory(directory);
    // An existing database file is refused, so nothing is overwritten.
    if (QFileInfo::exists(database.FileName()))
        throw EValtrixError(
            QStringLiteral("База данных [%1] уже существует:\r\n%2").arg(alias, database.FileName()));
    database.Open();
    // All tables are created in one transaction.
    database.StartTransaction();
    try {
        for (const TTableDef& def : defs)
            database.CreateTable(def);
        database.Commit();
    } catch (...) {
        database.Rollback();
        database.Close();
        QFile::remove(database.FileName());
        throw;
    }
    database.Close();
}

} // namespace vx
