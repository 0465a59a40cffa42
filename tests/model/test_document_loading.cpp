/*
 * Checks LoadWholeOrder and LoadWholeSelection against files written to a temporary directory.
 * Each case installs a TScriptedInteraction, so every message the loader shows is recorded and
 * every confirmation gets a scripted answer. The order cases cover a current file, an older one
 * whose conversion is accepted or declined, a newer one and a truncated one. The selection cases
 * check that each item's order file is read too, and that a file of the wrong kind is refused by
 * name with a single error.
 */
#include "core/foundation/UserInteraction.h"
#include "core/model/DocumentLoading.h"
#include "OrderTestFiles.h"
#include "TestSupport.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vx;
using namespace vxtest;

namespace {

// Overwrites the file at path. ASSERT_TRUE in a void helper only returns from the helper, so a
// failed open ends this call but not the calling test.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Only a file read to its end counts: a refused conversion or a newer version leaves the order
// with its header only, and a damaged file is handed back to the caller without a word.
TEST(DocumentLoading, AnOrderCountsAsLoadedOnlyWhenReadWhole)
{
    struct TCase {
        const char* name;
        QByteArray bytes;
        // agree is the default answer to confirmations, whole the expected LoadWholeOrder result,
        // shown the number of messages recorded, and damaged whether a damage text comes back.
        bool agree;
        bool whole;
        int shown;
        bool damaged;
    };
    // One position with one item keeps the image small. The damaged case is this same image with
    // its last 7 bytes removed.
    const QByteArray current = Bytes(*SampleOrder(1, 1));
    // Converting shows one question and loads whole. Declining, or a newer version, shows one
    // message and does not count as whole. The cut file shows nothing and fills in the damage text
    // instead.
    const QList<TCase> cases = {
        {"current", current, false, true, 0, false},
        {"older, converted", LegacyOrderFile(QStringLiteral("06.10.2015")), true, true, 1, false},
        {"older, declined", LegacyOrderFile(QStringLiteral("06.10.2015")), false, false, 1, false},
        {"newer", LegacyOrderFile(QStringLiteral("01.01.2030")), false, false, 1, false},
        {"damaged", current.left(current.size() - 7), false, false, 0, true},
    };
    QTemporaryDir dir;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scripted interaction for each case, installed for this loop body by TScopedUI, so
        // message counts do not carry over between cases.
        TScriptedInteraction ui;
        ui.DefaultConfirm = c.agree;
        TScopedUI scope(&ui);
        // Every case uses the same path; WriteAll overwrites it.
        const QString path = TempPath(dir, QStringLiteral("order.vfo370"));
        WriteAll(path, c.bytes);
        TvxfOrder order;
        QString damage;
        // Because &damage is passed, the damage text is returned instead of being shown, which is
        // why the damaged case expects no messages.
        EXPECT_EQ(LoadWholeOrder(order, path, &damage), c.whole);
        EXPECT_EQ(ui.Shown.size(), c.shown) << ui.texts().join('|').toStdString();
        EXPECT_EQ(!damage.isEmpty(), c.damaged) << damage.toStdString();
    }
}

// A selection fails for a file of another kind and for a damaged order file among its items;
// the damage is shown once.
TEST(DocumentLoading, ASelectionNeedsItsSignatureAndSoundOrderFiles)
{
    QTemporaryDir dir;
    const QString orderPath = TempPath(dir, QStringLiteral("order.vfo370"));
    const QByteArray order = Bytes(*SampleOrder(1, 1));
    WriteAll(orderPath, order);
    auto selection = SampleSelection();
    // All three items point to the same order file, so damaging that one file affects every item.
    for (int i = 0; i < selection->ItemCount(); ++i)
        selection->Item(i)->OrderFile = orderPath;
    const QString selectionPath = TempPath(dir, QStringLiteral("sel.vfs370"));
    WriteAll(selectionPath, Bytes(*selection));

    {
        TScriptedInteraction ui;
        TScopedUI scope(&ui);
        TvxfOrderSelection loaded;
        EXPECT_TRUE(LoadWholeSelection(loaded, selectionPath));
        EXPECT_TRUE(ui.Shown.isEmpty()) << ui.texts().join('|').toStdString();
    }
    {
        TScriptedInteraction ui;
        TScopedUI scope(&ui);
        TvxfOrderSelection loaded;
        // The order file itself is passed as a selection, so the signature check refuses it with a
        // single error.
        EXPECT_FALSE(LoadWholeSelection(loaded, orderPath));
        EXPECT_EQ(ui.count(TMessageKind::Error), 1) << ui.texts().join('|').toStdString();
    }
    {
        // Only the order file is cut; the selection file stays intact. No damage pointer is
        // passed, so the damage is shown as a load error starting with the order-load heading.
        WriteAll(orderPath, order.left(order.size() - 7));
        TScriptedInteraction ui;
        TScopedUI scope(&ui);
        TvxfOrderSelection loaded;
        EXPECT_FALSE(LoadWholeSelection(loaded, selectionPath));
        ASSERT_EQ(ui.Shown.size(), 1) << ui.texts().join('|').toStdString();
        EXPECT_TRUE(ui.Shown[0].Text.startsWith(QStringLiteral("Ошибка загрузки заказа!"))) << ui.Shown[0].Text.toStdString();
    }
}

// A file that does not start as an order (or selection) file is refused with one plain message
// naming it, before the stream is read, and never as damage that could be opened in part.
TEST(DocumentLoading, AFileOfAnotherKindIsRefusedByName)
{
    // Bytes from a fixed formula, so every run uses the same input; taking the value modulo 251
    // keeps each byte below 251.
    QByteArray random(4096, '\0');
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) % 251);
    const QByteArray order = Bytes(*SampleOrder(1, 1));
    const QByteArray selection = Bytes(*SampleSelection());
    const struct {
        const char* name;
        QByteArray bytes;
        bool asSelection;
    } cases[] = {
        {"random bytes as an order", random, false},
        {"a selection as an order", selection, false},
        {"an empty file as an order", QByteArray(), false},
        {"random bytes as a selection", random, true},
        {"an order as a selection", order, true},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = TempPath(dir, QStringLiteral("file.vfo370"));
        WriteAll(path, c.bytes);
        TScriptedInteraction ui;
        // Confirmations are answered yes, so a refusal here cannot come from a declined question.
        ui.DefaultConfirm = true;
        TScopedUI scope(&ui);
        QString damage;
        if (c.asSelection) {
            TvxfOrderSelection loaded;
            EXPECT_FALSE(LoadWholeSelection(loaded, path));
        } else {
            TvxfOrder loaded;
            // Even with a damage pointer, a file of the wrong kind produces a shown error and
            // leaves damage empty; the checks below require both.
            EXPECT_FALSE(loaded.LoadFromFile(path, nullptr, &damage));
        }
        EXPECT_TRUE(damage.isEmpty()) << damage.toStdString();
        ASSERT_EQ(ui.Shown.size(), 1) << ui.texts().join('|').toStdString();
        EXPECT_EQ(ui.Shown[0].Kind, TMessageKind::Error);
        // The expected text includes the path and a word for the expected kind: selection for the
        // selection cases, order otherwise.
        EXPECT_EQ(ui.Shown[0].Text, QStringLiteral("Файл \"%1\" не является файлом %2.")
                                        .arg(path, c.asSelection ? QStringLiteral("выборки") : QStringLiteral("заказа")));
    }
}

// An item's order file that is not an order fails the selection like a damaged one.
TEST(DocumentLoading, ASelectionFailsForAnItemFileOfAnotherKind)
{
    QTemporaryDir dir;
    const QString orderPath = TempPath(dir, QStringLiteral("order.vfo370"));
    // Plain text with no order signature, used as every item's order file.
    WriteAll(orderPath, QByteArray("not an order at all"));
    auto selection = SampleSelection();
    for (int i = 0; i < selection->ItemCount(); ++i)
        selection->Item(i)->OrderFile = orderPath;
    const QString selectionPath = TempPath(dir, QStringLiteral("sel.vfs370"));
    WriteAll(selectionPath, Bytes(*selection));
    TScriptedInteraction ui;
    TScopedUI scope(&ui);
    TvxfOrderSelection loaded;
    EXPECT_FALSE(LoadWholeSelection(loaded, selectionPath));
    ASSERT_EQ(ui.Shown.size(), 1) << ui.texts().join('|').toStdString();
    EXPECT_EQ(ui.Shown[0].Text, QStringLiteral("Файл \"%1\" не является файлом заказа.").arg(orderPath));
}
