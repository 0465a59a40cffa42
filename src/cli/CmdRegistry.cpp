/*
 * Runs the "registry" subcommands against the order registry table. Each subcommand checks its
 * options and positionals and starts a TCliSession, and it opens the table through a TOpenRegistry
 * that lasts for the whole command. The subcommands are "register" (adds order files), "list"
 * (sorts, optionally positions with --find, then prints the rows as tab-separated text or as
 * JSON), "refresh", "delete" and "clear". GoTo finds a row by order number for "refresh" and
 * "delete". Exit code 1 reports any part that did not succeed.
 */
#include "cli/CliCommon.h"
#include "core/db/DM.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/Formats.h"
#include "core/foundation/Money.h"
#include "core/registry/OrderListLogic.h"
#include "core/registry/OrderRegistry.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace vx;
using namespace vx::cli;

namespace {

// The registry table open for one command.
class TOpenRegistry {
public:
    // The scope is created here, so the table is open for as long as this object lives.
    TOpenRegistry() : Scope(std::make_unique<TOrderListScope>()) {}
    // Returns the table held by the scope, which is valid while this object exists.
    TTable& Table() const { return Scope->Table(); }

private:
    // Opens the table (making it in a registry database that lacks it) and closes it at the end.
    std::unique_ptr<TOrderListScope> Scope;
};

// Returns the environment options with any extra names appended.
QStringList Allowed(const QStringList& more = {})
{
    QStringList allowed = EnvironmentOptions();
    allowed << more;
    return allowed;
}

int Register(const TArgs& a)
{
    a.AllowOnly(Allowed());
    a.ExpectPositional(2);
    TCliSession session(a, {false, true});
    TOpenRegistry registry;
    // The order files are every positional after the action word.
    const TRegisterResult result = RegisterOrderFiles(registry.Table(), a.Positional.mid(1));
    Out(QStringLiteral("Зарегистрировано заказов: %1").arg(result.Registered));
    // The command fails if even one file was refused or the run was aborted, however many files
    // were registered.
    return result.Refused > 0 || result.Aborted ? 1 : 0;
}

// An absent or empty --sort, or the word "no", keeps the list unsorted; any unknown word raises a
// usage error.
TOrderListSort SortOption(const QString& text)
{
    if (text.isEmpty() || text == QLatin1String("no"))
        return TOrderListSort::No;
    if (text == QLatin1String("date"))
        return TOrderListSort::Date;
    if (text == QLatin1String("customer"))
        return TOrderListSort::Customer;
    if (text == QLatin1String("object"))
        return TOrderListSort::Object;
    throw EUsage(QStringLiteral("Неизвестный порядок --sort %1 (no, date, customer, object)").arg(text));
}

// Only data fields are written. Money is a string with four decimals and a '.' separator, so it
// stays exact; a null date is written as an empty string and any other date in ISO form; small and
// normal integers are written as JSON numbers; every other type is written as a string.
QJsonObject RowJson(TTable& t)
{
    QJsonObject row;
    for (int i = 0; i < t.FieldCount(); ++i) {
        TField* f = t.Fields(i);
        if (f->FieldKind() != TFieldKind::Data)
            continue;
        const QString name = f->FieldName();
        switch (f->DataType()) {
        case TFieldType::Money:
            row.insert(name, f->AsCurrency().toString(4, QLatin1Char('.')));
            break;
        case TFieldType::Date:
            row.insert(name, f->IsNull() ? QString() : f->AsDateTime().date().toString(Qt::ISODate));
            break;
        case TFieldType::SmallInt:
        case TFieldType::Integer:
            row.insert(name, f->AsInteger());
            break;
        default:
            row.insert(name, f->AsString());
        }
    }
    // Expanded and found on this system, as a program reading the list opens it.
    row.insert(QStringLiteral("OrderFilePath"), ResolvePath(ExpandOrderFile(t.FieldByName(QStringLiteral("OrderFile"))->AsString())));
    return row;
}

int List(const TArgs& a)
{
    a.AllowOnly(Allowed({QStringLiteral("sort"), QStringLiteral("find"), QStringLiteral("json")}));
    a.ExpectPositional(1, 1);
    // The sort option is parsed before the session starts, so a bad --sort fails before anything
    // is opened.
    const TOrderListSort sort = SortOption(a.Value(QStringLiteral("sort")));
    TCliSession session(a, {false, true});
    TOpenRegistry registry;
    TTable& t = registry.Table();
    SortOrderList(t, sort);
    t.First();
    if (a.Has(QStringLiteral("find"))) {
        // The key is the field the order sorts by, the number otherwise: as the window's
        // search in the column of that order.
        const QString field = sort == TOrderListSort::Customer ? QStringLiteral("Customer")
                            : sort == TOrderListSort::Object   ? QStringLiteral("Object")
                                                               : QStringLiteral("No");
        // When the search finds nothing the command returns 1 without listing any rows; when it
        // succeeds, the loop below starts at the found row rather than at the first one.
        if (!FindOrder(t, field, a.Value(QStringLiteral("find"))))
            return 1;
    }
    const bool json = a.Has(QStringLiteral("json"));
    QJsonArray rows;
    for (; !t.Eof(); t.Next()) {
        if (json) {
            rows.append(RowJson(t));
            continue;
        }
        // Each text line has six tab-separated columns: number, short date, customer, object, cost
        // with two decimals and a ',' separator, and the resolved order file.
        Out(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6")
                .arg(t.FieldByName(QStringLiteral("No"))->AsString(),
                     FormatShortDate(t.FieldByName(QStringLiteral("RegDate"))->AsDateTime().date()),
                     t.FieldByName(QStringLiteral("Customer"))->AsString(),
                     t.FieldByName(QStringLiteral("Object"))->AsString(),
                     t.FieldByName(QStringLiteral("Cost"))->AsCurrency().toString(2, QLatin1Char(',')),
                     ResolvePath(ExpandOrderFile(t.FieldByName(QStringLiteral("OrderFile"))->AsString()))));
    }
    if (json) {
        QJsonObject out;
        out.insert(QStringLiteral("count"), t.RecordCount());
        out.insert(QStringLiteral("rows"), rows);
        Write(QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Indented)));
    }
    return 0;
}

// Moves to the row of the number (as the registry holds it, ignoring case).
bool GoTo(TTable& t, const QString& no)
{
    TLocateOptions options;
    options.CaseInsensitive = true;
    // An exact match is tried first, and a case-insensitive one only after it fails, so a number
    // whose case matches exactly wins.
    if (t.Locate(QStringLiteral("No"), no) || t.Locate(QStringLiteral("No"), no, options))
        return true;
    ShowError(QStringLiteral("Заказ № %1 не найден в реестре заказов!").arg(no));
    return false;
}

int Refresh(const TArgs& a)
{
    a.AllowOnly(Allowed());
    // Exactly one number is taken after the word "refresh".
    a.ExpectPositional(2, 2);
    TCliSession session(a, {false, true});
    TOpenRegistry registry;
    if (!GoTo(registry.Table(), a.Positional[1]))
        return 1;
    return RefreshOrderRow(registry.Table()) ? 0 : 1;
}

int Delete(const TArgs& a)
{
    a.AllowOnly(Allowed({QStringLiteral("archive")}));
    a.ExpectPositional(2);
    TCliSession session(a, {false, true});
    TOpenRegistry registry;
    TTable& t = registry.Table();
    QStringList numbers;
    bool missing = false;
    // The numbers are collected as the registry stores them, so "a12" becomes the "A12" found in
    // the table. Numbers that are not found are reported by GoTo and skipped, and the others are
    // still removed.
    for (const QString& no : a.Positional.mid(1)) {
        if (GoTo(t, no))
            numbers.append(t.FieldByName(QStringLiteral("No"))->AsString());
        else
            missing = true;
    }
    // When no number was found at all, RemoveOrders is not called.
    if (numbers.isEmpty())
        return 1;
    const TRemoveKind kind = a.Has(QStringLiteral("archive")) ? TRemoveKind::Archive : TRemoveKind::Delete;
    const bool ok = RemoveOrders(t, numbers, kind, true);
    // Any missing number makes the exit code 1, even when the removal itself succeeded.
    return ok && !missing ? 0 : 1;
}

int Clear(const TArgs& a)
{
    a.AllowOnly(Allowed());
    a.ExpectPositional(1, 1);
    TCliSession session(a, {false, true});
    TOpenRegistry registry;
    // An empty registry counts as success without calling ClearOrderList.
    if (registry.Table().IsEmpty())
        return 0;
    return ClearOrderList(registry.Table()) ? 0 : 1;
}

int RegistryCommand(const QStringList& args)
{
    QSet<QString> flags = EnvironmentFlags();
    // json and archive are parsed as flags for every subcommand, and each subcommand's AllowOnly
    // then decides which of them it accepts.
    flags << QStringLiteral("json") << QStringLiteral("archive");
    TArgs a(args, flags);
    const QString sub = a.Positional.value(0);
    if (sub == QLatin1String("register"))
        return Register(a);
    if (sub == QLatin1String("list"))
        return List(a);
    if (sub == QLatin1String("refresh"))
        return Refresh(a);
    if (sub == QLatin1String("delete"))
        return Delete(a);
    if (sub == QLatin1String("clear"))
        return Clear(a);
    throw EUsage(sub.isEmpty() ? QStringLiteral("Не задана команда registry")
                               : QStringLiteral("Неизвестная команда registry %1").arg(sub));
}

const TCommandRegistration Registration(
    "registry",
    "registry register ORDER_FILE...\n"
    "      регистрирует файлы заказов в реестре\n"
    "registry list [--sort no|date|customer|object] [--find TEXT] [--json]\n"
    "      заказы реестра; --find: начиная с первого, чей номер (при --sort customer или\n"
    "      object: заказчик или объект) начинается с текста без учета регистра\n"
    "registry refresh NO [--yes]\n"
    "      обновляет строку реестра по файлу заказа\n"
    "registry delete NO... [--archive] [--yes]\n"
    "      удаляет заказы из реестра (в мусорку или в архив)\n"
    "registry clear --yes\n"
    "      очищает реестр, не удаляя файлы заказов",
    RegistryCommand);

} // namespace
