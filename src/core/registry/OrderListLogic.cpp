/*
 * Carries out the registry window's operations on the order-list table: registering order files,
 * removing or archiving rows and moving their files, refreshing a row from its file, finding,
 * sorting and clearing. Each writing operation runs its database work through
 * InRegistryTransaction, suspends the table's bound controls, and keeps a TReread guard so the
 * table is re-read however the operation leaves. Registration loads every file before the
 * transaction and checks numbers against a case-folded set read once inside it. Removal collects
 * the rows' file paths inside the transaction and moves the files only after it returned.
 * Questions and failures go through Confirm, ConfirmAbort, ShowError and ShowWarning.
 */
#include "core/registry/OrderListLogic.h"
#include "core/config/ConfigList.h"
#include "core/config/vxfSetup.h"
#include "core/db/TableEngine.h"
#include "core/db/Schema.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/Error.h"
#include "core/foundation/FileWriter.h"
#include "core/foundation/UserInteraction.h"
#include "core/model/vxfOrder.h"
#include "core/registry/OrderRegistry.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>

namespace vx {

namespace {

// Name of the registry's key field, used for locating rows and for the number of inserted rows.
const QString NoField = QStringLiteral("No");

// Re-reads the table at the end of an operation, whatever happened.
class TReread {
public:
    explicit TReread(TTable& table) : FTable(table) {}
    // A pending edit or insert is cancelled before Refresh so the refresh never meets an unposted
    // row. Every exception is swallowed because the destructor may run while another exception
    // unwinds the stack, where a throw would end the program.
    ~TReread()
    {
        try {
            if (FTable.Active()) {
                if (FTable.State() != TDataSetState::Browse)
                    FTable.Cancel();
                FTable.Refresh();
            }
        } catch (...) {
        }
    }

private:
    // Held by reference, so the guard must not outlive the table.
    TTable& FTable;
};

// The numbers of the registry, case folded, read once for a run of registrations.
QSet<QString> RegisteredNumbers(TTable& table)
{
    QSet<QString> numbers;
    TQuery q(table.Database());
    // The numbers are read by a separate query on the table's database, so the table's cursor,
    // index and filter are left untouched.
    q.SetSQL(QStringLiteral("SELECT \"No\" FROM \"%1\"").arg(table.TableName()));
    q.Open();
    TField* no = q.Fields(0);
    numbers.reserve(q.RecordCount());
    // Each number is folded with FoldKey, so "a12" and "A12" fall on the same entry.
    for (q.First(); !q.Eof(); q.Next())
        numbers.insert(FoldKey(no->AsString()));
    q.Close();
    return numbers;
}

// Called only when the directory is missing; ForceDirectories makes its parents too.
void MakeHiddenDirectory(const QString& dir)
{
    ForceDirectories(dir);
    // Only a directory made here is hidden; the attribute means nothing elsewhere.
    platform::SetHidden(QDir::toNativeSeparators(QFileInfo(dir).absoluteFilePath()));
}

QString TargetBase(const QString& fileName, const QString& targetDir)
{
    QString name = FileNamePart(fileName, false, true, false);
    // Every character of this set, the dot included, becomes "_": a base "ord.12:A" turns into
    // "ord_12_A". The result is joined with "/" to the resolved, cleaned target directory.
    static const QString Replaced = QStringLiteral("\\/:*?,;\"`!(){}[]<>|%'.");
    for (QChar& c : name)
        if (Replaced.contains(c))
            c = QLatin1Char('_');
    return QDir::cleanPath(ResolvePath(targetDir)) + QLatin1Char('/') + name;
}

// A rename that also crosses file systems (the recycled directory may lie elsewhere).
bool MoveFile(const QString& from, const QString& to, int& error)
{
    // errno is read right after the failed replace, before any other call can change it; only
    // EXDEV (a rename across devices) falls through to copying, any other error is returned as it
    // is.
    if (ReplaceFile(from, to))
        return true;
    error = errno;
    if (error != EXDEV)
        return false;
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        // EIO stands for any failure to read the source.
        error = EIO;
        return false;
    }
    // The whole file is read into memory, written durably at the target, and only then is the
    // source removed.
    const QByteArray bytes = source.readAll();
    source.close();
    try {
        WriteFileDurably(to, bytes);
    } catch (const EValtrixError&) {
        error = EIO;
        return false;
    }
    if (!QFile::remove(from)) {
        // When the source cannot be removed, the copy is deleted again, so the file does not end
        // up in two places, and EACCES is reported.
        QFile::remove(to);
        error = EACCES;
        return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Orders

QString OrderListIndexName(TOrderListSort sort)
{
    // The empty name of No selects the primary order by number.
    switch (sort) {
    case TOrderListSort::No: return QString();
    case TOrderListSort::Date: return OrderListIndex::Date;
    case TOrderListSort::Customer: return OrderListIndex::CustName;
    case TOrderListSort::Object: return OrderListIndex::ObjName;
    }
    // Reached only for a value outside the enumeration.
    return QString();
}

void SortOrderList(TTable& table, TOrderListSort sort)
{
    table.SetIndexName(OrderListIndexName(sort));
}

TOrderListSort SortOfField(const QString& fieldName)
{
    // Names are compared ignoring case, so "regdate" selects Date; any other name, "No" included,
    // gives the primary order.
    if (fieldName.compare(QLatin1String("RegDate"), Qt::CaseInsensitive) == 0)
        return TOrderListSort::Date;
    if (fieldName.compare(QLatin1String("Customer"), Qt::CaseInsensitive) == 0)
        return TOrderListSort::Customer;
    if (fieldName.compare(QLatin1String("Object"), Qt::CaseInsensitive) == 0)
        return TOrderListSort::Object;
    return TOrderListSort::No;
}

// ---------------------------------------------------------------------------------------------
// Registering files

TRegisterResult RegisterOrderFiles(TTable& table, const QStringList& fileNames)
{
    TRegisterResult result;
    // An empty list returns zero counts without touching the table.
    if (fileNames.isEmpty())
        return result;
    TWaitCursor wait;
    TReread reread(table);
    table.DisableControls();
    // Destroyed in reverse order of declaration: the controls are enabled first, then TReread
    // refreshes the table, then the wait cursor goes.
    struct TEnable {
        TTable& T;
        ~TEnable() { T.EnableControls(); }
    } enable{table};

    // The files are read first, so that the transaction holds the database only for writing.
    struct TPrepared {
        QString No;
        QHash<QString, QVariant> Row;
    };
    std::vector<TPrepared> prepared;
    for (const QString& fileName : fileNames) {
        TvxfOrder order;
        // A failed load has shown its message; what the order holds is used all the same.
        order.LoadFromFile(ResolvePath(fileName));
        // Refused before any database work, and counted in Refused.
        if (order.OrderNo.isEmpty()) {
            ShowError(QStringLiteral("Загружаемый заказ не имеет номера!\r\nДля учета заказа необходимо наличие номера."));
            ++result.Refused;
            continue;
        }
        QHash<QString, QVariant> row;
        row.insert(NoField, order.OrderNo);
        row.insert(QStringLiteral("RegDate"), order.RegDate.date());
        row.insert(QStringLiteral("Customer"), order.Customer);
        row.insert(QStringLiteral("Object"), order.ObjectName);
        row.insert(QStringLiteral("Address"), order.Address);
        row.insert(QStringLiteral("Phone"), order.Phones);
        row.insert(QStringLiteral("Cost"), order.GrossTotal().toDouble());
        row.insert(QStringLiteral("Currency"), order.Currency);
        // The file is stored in StoreOrderFile's form, made from its absolute path.
        row.insert(QStringLiteral("OrderFile"), StoreOrderFile(QFileInfo(fileName).absoluteFilePath()));
        prepared.push_back({order.OrderNo, std::move(row)});
    }
    // Refusals from loading are kept apart, because InRegistryTransaction may run the body once
    // more after losing to a concurrent transaction, and each run must start from them.
    const int noNumber = result.Refused;

    // One transaction for the run: a row that fails is left out alone, the others are kept,
    // and the disk is synced once rather than once a row. The database refuses a number
    // another seat registers in the same moment, in any letter case.
    auto run = [&] {
        // Resetting the result on every run keeps a repeated body from counting rows twice.
        result = TRegisterResult();
        result.Refused = noNumber;
        // Read inside the transaction, so numbers other seats committed before it are seen.
        QSet<QString> numbers = RegisteredNumbers(table);
        std::unique_ptr<TBulkInsert> insert;
        for (const TPrepared& p : prepared) {
            const QString folded = FoldKey(p.No);
            // A number repeated within the same file list is refused too, since every inserted
            // number joins the set right after its insert.
            if (numbers.contains(folded)) {
                ShowError(AlreadyRegisteredText(p.No));
                ++result.Refused;
                continue;
            }
            try {
                // The bulk insert is created only when the first row actually goes in.
                if (!insert)
                    insert = std::make_unique<TBulkInsert>(*table.Database(), table.TableName());
                insert->Insert(p.Row);
                numbers.insert(folded);
                ++result.Registered;
            } catch (const EKeyViolation&) {
                ShowError(AlreadyRegisteredText(p.No));
                ++result.Refused;
            } catch (const std::exception& e) {
                ++result.Refused;
                // Declining sets Aborted and leaves the loop; the body then returns normally, so
                // rows inserted before it stay in the transaction.
                if (!ConfirmAbort(QStringLiteral("Ошибка добавления заказа в реестр!\r\n(%1)\r\n\r\nПродолжать регистрацию?")
                                      .arg(ExceptionText(e)))) {
                    result.Aborted = true;
                    break;
                }
            }
        }
    };
    // With no prepared row the transaction is skipped and the result holds only the refusals for
    // missing numbers.
    if (prepared.empty())
        return result;
    try {
        InRegistryTransaction(table, run);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка добавления заказа в реестр!\r\n(%1)").arg(ExceptionText(e)));
        // After the whole transaction failed, the rows counted as registered move to Refused, so
        // the result reports none registered.
        result.Refused += result.Registered;
        result.Registered = 0;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Deleting and archiving

QString FreeOrderFileName(const QString& fileName, const QString& targetDir)
{
    const QString base = TargetBase(fileName, targetDir);
    const QString ext = QStringLiteral(".vfo");
    // Example: for a base "dir/ord 5" the candidates are "dir/ord 5.vfo", then "dir/ord 5~1.vfo",
    // "dir/ord 5~2.vfo" and so on, until one does not exist.
    QString candidate = base + ext;
    // Counting goes on as long as names are taken, in any letter case: a file is never moved
    // over another.
    for (qint64 n = 1; PathExists(candidate); ++n)
        candidate = QStringLiteral("%1~%2").arg(base).arg(n) + ext;
    return candidate;
}

QString MoveOrderFileTo(const QString& fileName, const QString& targetDir)
{
    const QString source = ResolvePath(fileName);
    QString target;
    // error starts at 0, so an exception from making the directory or choosing the name reports
    // EIO, while an error MoveFile set before a throw is kept.
    int error = 0;
    try {
        if (!QFileInfo::exists(ResolvePath(targetDir)))
            MakeHiddenDirectory(targetDir);
        target = FreeOrderFileName(fileName, targetDir);
        if (MoveFile(source, target, error))
            return target;
    } catch (const std::exception&) {
        error = error ? error : EIO;
    }
    // The message carries the error number and both native paths; the target is empty when the
    // exception came before a name was chosen.
    ShowError(QStringLiteral("Ошибка %1 переноса файла\r\n%2\r\nв %3!")
                  .arg(error)
                  .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(target)));
    return QString();
}

bool RemoveOrders(TTable& table, const QStringList& orderNos, TRemoveKind kind, bool confirm)
{
    if (table.IsEmpty() || orderNos.isEmpty())
        return false;
    const bool archive = kind == TRemoveKind::Archive;
    // Archiving always asks, whatever confirm says.
    if (archive && !Confirm(QStringLiteral("Поместить заказ в архив и удалить его из реестра?")))
        return false;
    if (!archive && confirm && !Confirm(QStringLiteral("Удалить заказ?")))
        return false;
    TWaitCursor wait;
    TReread reread(table);
    QStringList files;
    bool ok = true;
    try {
        table.DisableControls();
        struct TEnable {
            TTable& T;
            ~TEnable() { T.EnableControls(); }
        } enable{table};
        InRegistryTransaction(table, [&] {
            // Cleared at the start of the body, so a repeated run does not collect paths twice.
            files.clear();
            for (const QString& no : orderNos) {
                // A number without a row is skipped without a message.
                if (!table.Locate(NoField, no))
                    continue;
                // The file path is read before Delete, since the row is gone after it.
                files.append(ExpandOrderFile(table.FieldByName(QStringLiteral("OrderFile"))->AsString()));
                table.Delete();
            }
        });
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка удаления из реестра!\r\n(%1)").arg(ExceptionText(e)));
        // After a failed transaction no file is moved.
        files.clear();
        ok = false;
    }
    // A plain delete moves files only when a setup is loaded and MoveToRecycled is on; otherwise
    // the files stay where they are.
    if (!archive && !(HasSetup() && Setup().MoveToRecycled))
        return ok;
    const QString targetDir = archive ? RunPaths().ArchiveDir : RunPaths().RecycledDir;
    for (const QString& file : files) {
        // A missing file gets a warning and the others still go; failures of MoveOrderFileTo are
        // shown by it and do not change the answer.
        if (file.isEmpty() || !QFileInfo(ResolvePath(file)).isFile()) {
            ShowWarning((archive ? QStringLiteral("Заказ не был помещен в архив,\r\nт.к. не найден соответствующий ему файл:\r\n%1.")
                                 : QStringLiteral("Заказ не был помещен в мусорку,\r\nт.к. не найден соответствующий ему файл:\r\n%1."))
                            .arg(file));
            continue;
        }
        MoveOrderFileTo(file, targetDir);
    }
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Opening and refreshing

namespace {
QString MissingFileText(const QString& no, const QString& file)
{
    return QStringLiteral("Невозможно найти файл заказа № %1!\r\nФайл: %2.").arg(no, file);
}
} // namespace

QString CurrentOrderFile(TTable& table)
{
    // An empty table answers empty without a message.
    if (table.IsEmpty())
        return QString();
    const QString file = ExpandOrderFile(table.FieldByName(QStringLiteral("OrderFile"))->AsString());
    if (file.isEmpty() || !QFileInfo(ResolvePath(file)).isFile()) {
        ShowError(MissingFileText(table.FieldByName(NoField)->AsString(), file));
        return QString();
    }
    // Answers the resolved path, not the stored form.
    return ResolvePath(file);
}

bool RefreshOrderRow(TTable& table)
{
    if (table.IsEmpty() || !Confirm(QStringLiteral("Обновить данные по заказу?")))
        return false;
    const QString no = table.FieldByName(NoField)->AsString();
    const QString file = ExpandOrderFile(table.FieldByName(QStringLiteral("OrderFile"))->AsString());
    if (file.isEmpty() || !QFileInfo(ResolvePath(file)).isFile()) {
        ShowError(MissingFileText(no, file));
        return false;
    }
    TWaitCursor wait;
    TReread reread(table);
    TvxfOrder order;
    order.LoadFromFile(ResolvePath(file));
    // The numbers are compared exactly, so a change of letter case alone also refuses the refresh.
    if (order.OrderNo != no) {
        ShowError(QStringLiteral("Изменился номер заказ, обновить данные невозможно!\r\nПеререгистрируйте заказ."));
        return false;
    }
    try {
        // When Edit, the field writes or Post throw, the TReread guard cancels the open edit on
        // the way out.
        table.Edit();
        WriteOrderFields(table, order);
        table.Post();
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка обновления заказа в реестр!\r\n(%1)").arg(ExceptionText(e)));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Finding and clearing

QString FindFieldOf(const QString& fieldName)
{
    if (fieldName.compare(QLatin1String("Customer"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Customer");
    if (fieldName.compare(QLatin1String("Object"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Object");
    return NoField;
}

QString FindPrompt(const QString& findField)
{
    // Compares the exact names FindFieldOf answers; any other value gets the number prompt.
    if (findField == QLatin1String("Customer"))
        return QStringLiteral("Заказчик");
    if (findField == QLatin1String("Object"))
        return QStringLiteral("Объект");
    return QStringLiteral("Номер заказа");
}

bool FindOrder(TTable& table, const QString& findField, const QString& text)
{
    TLocateOptions options;
    options.CaseInsensitive = true;
    // A partial, case-insensitive match: "ab" finds a row holding "Abcd".
    options.PartialKey = true;
    return table.Locate(findField, text, options);
}

bool ClearOrderList(TTable& table)
{
    if (table.IsEmpty() || !Confirm(QStringLiteral("Очистить реестр заказов не удаляя файлы заказов?")))
        return false;
    TWaitCursor wait;
    try {
        // The table is closed for EmptyTable and opened again after it.
        table.Close();
        InRegistryTransaction(table, [&] { table.EmptyTable(); });
        table.Open();
    } catch (const std::exception& e) {
        ShowErrorDetail(QStringLiteral("Ошибка очистки реестра"), ExceptionText(e));
        // After a failure the table is reopened when it stayed closed, ignoring a second failure,
        // so the window keeps an open table where it can.
        try {
            if (!table.Active())
                table.Open();
        } catch (...) {
        }
        return false;
    }
    return true;
}

QString OrderCountText(int count)
{
    return QStringLiteral("Заказов: %1").arg(count);
}

} // namespace vx
