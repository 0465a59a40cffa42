/*
 * Builds a throwaway catalog database for a test and installs its data module and settings as the
 * process-wide DM() and Setup(). The constructor either creates a local database in a temporary
 * directory or connects to a server and ensures the schema there, then opens every catalog table
 * and swaps the globals in, remembering the previous ones. The destructor puts the previous
 * globals back before it frees its own objects. Add and AddRows pass each row through InsertRow,
 * which checks field names against the table definition before the bulk insert.
 */
#include "CatalogFixture.h"
#include "core/db/Schema.h"
#include "core/foundation/Error.h"

namespace vxtest {

TCatalogFixture::TCatalogFixture(const QString& server)
{
    // Temp is a member and is built before this body runs; without a valid directory there is
    // nowhere to put the database, so construction stops with an error.
    if (!Temp.isValid())
        throw vx::EValtrixError(QStringLiteral("Невозможно создать временный каталог!"));
    CatalogDir = Temp.path() + QStringLiteral("/catalog");
    Module = std::make_unique<vx::TDM>();
    // An empty server string selects a fresh local file database. A server connection reuses
    // whatever is there, and EnsureSchema creates the missing tables.
    if (server.isEmpty()) {
        vx::CreateEmptyDatabase(vx::Alias::Catalog, CatalogDir);
        Module->ConnectCatalog(CatalogDir);
        // Test rows need no durability: without syncing, hundreds of inserts take milliseconds.
        Module->DB_Catalog.ExecSQL(QStringLiteral("PRAGMA synchronous = OFF"));
    } else {
        Module->ConnectCatalog(CatalogDir, server);
        vx::EnsureSchema(Module->DB_Catalog, vx::Alias::Catalog);
    }
    // The error text lists the tables that did not open, taken from FailedTables().
    if (!Module->OpenCatalog())
        throw vx::EValtrixError(QStringLiteral("Каталог не открыт: %1").arg(Module->FailedTables().join(QStringLiteral(", "))));

    // A settings file that does not exist: nothing is read, and nothing is stored at the end.
    Settings = std::make_unique<vx::TvxfSetup>(Temp.path() + QStringLiteral("/absent/VXFurniture.ini"));

    // The previous globals are captured before SetDM/SetSetup replace them, so the destructor can
    // restore them; each is null when nothing was installed.
    PreviousDM = vx::HasDM() ? &vx::DM() : nullptr;
    PreviousSetup = vx::HasSetup() ? &vx::Setup() : nullptr;
    vx::SetDM(Module.get());
    vx::SetSetup(Settings.get());
}

TCatalogFixture::~TCatalogFixture()
{
    // The previous object is restored only while the current one is still this fixture's, so a
    // replacement installed later by the test stays in place.
    if (vx::HasSetup() && &vx::Setup() == Settings.get())
        vx::SetSetup(PreviousSetup);
    if (vx::HasDM() && &vx::DM() == Module.get())
        vx::SetDM(PreviousDM);
    // The objects are destroyed only after the globals no longer point at them.
    Module.reset();
    Settings.reset();
}

namespace {

// Each name is resolved through the table definition, and the definition's own spelling is used as
// the key. A name that is unknown, or that names a non-Data field, raises before this row is
// inserted. When the same field is named twice, the later value wins in the hash.
void InsertRow(vx::TBulkInsert& insert, const QString& table, const TCatalogFixture::TRow& row)
{
    const vx::TTableDef& def = insert.Def();
    QHash<QString, QVariant> values;
    for (const auto& [name, value] : row) {
        const vx::TFieldDef* field = def.FindField(name);
        if (!field || field->Kind != vx::TFieldKind::Data)
            throw vx::EValtrixError(QStringLiteral("Нет поля [%1] в таблице [%2]!").arg(name, table));
        values.insert(field->Name, value);
    }
    insert.Insert(values);
}

} // namespace

void TCatalogFixture::Add(const QString& table, const TRow& row)
{
    // Each Add opens its own bulk insert for a single row.
    vx::TBulkInsert insert(Module->DB_Catalog, table);
    InsertRow(insert, table, row);
}

void TCatalogFixture::AddRows(const QString& table, const QStringList& fields, const QList<QVariantList>& rows)
{
    // All rows share one bulk insert. A row whose value count differs from the field count raises
    // when that row is reached.
    vx::TBulkInsert insert(Module->DB_Catalog, table);
    for (const QVariantList& values : rows) {
        if (values.size() != fields.size())
            throw vx::EValtrixError(QStringLiteral("Число значений не равно числу полей [%1] таблицы [%2]!")
                                        .arg(fields.join(QLatin1Char(';')), table));
        TRow row;
        for (int i = 0; i < fields.size(); ++i)
            row.append({fields[i], values[i]});
        InsertRow(insert, table, row);
    }
}

void TCatalogFixture::Clear(const QString& table)
{
    Module->DB_Catalog.EmptyTable(table);
}

void TCatalogFixture::SetOrderContext(int currency, const QList<vx::TRateEntry>& rates, float ndsTax)
{
    // The setup method takes the tax before the rates, the reverse of this method's order.
    Settings->SetOrderContext(currency, ndsTax, rates);
}

} // namespace vxtest
