/*
 * Runs the fuzz corpus stored in the source tree as part of the ordinary test build. Every file in
 * the order, selection and sheet folders goes to the matching fuzz target, which returns an empty
 * text when all its checks pass. A fixed set of seed files is also loaded through the model, with
 * confirmations answered yes, and none may show an error.
 */
#include "../../fuzz/FuzzTargets.h"
#include "TestSupport.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

// Every file of the fuzz corpus goes through the fuzz targets' checks in the normal build, so
// that an input once found harmful stays harmless.
TEST(FuzzCorpus, EveryFileLoadsSoundly)
{
    const QDir root(QStringLiteral(VALTRIX_SOURCE_DIR "/fuzz/corpus"));
    // Each of the three folders must contain at least one file, so an empty or moved corpus makes
    // the test fail instead of passing with nothing checked.
    for (const QString kind : {"order", "selection", "sheet"}) {
        const QDir dir(root.filePath(kind));
        const QStringList files = dir.entryList(QDir::Files, QDir::Name);
        ASSERT_FALSE(files.isEmpty()) << dir.path().toStdString();
        for (const QString& name : files) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
            const QByteArray bytes = f.readAll();
            // The targets take a raw byte pointer and a size, the same input a fuzzing entry point
            // receives.
            const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
            // The folder name chooses the target; any kind other than order and selection goes to
            // the sheet target.
            const QString fault = kind == "order"       ? vxfuzz::FuzzOrder(data, size_t(bytes.size()))
                                  : kind == "selection" ? vxfuzz::FuzzSelection(data, size_t(bytes.size()))
                                                        : vxfuzz::FuzzSheet(data, size_t(bytes.size()));
            EXPECT_EQ(fault, QString()) << (kind + "/" + name).toStdString();
        }
    }
}

// The seeds the corpus builder writes are files of ours, of every version: none is damaged.
TEST(FuzzCorpus, TheSeedsLoadAsFilesOfOurs)
{
    const QDir root(QStringLiteral(VALTRIX_SOURCE_DIR "/fuzz/corpus"));
    vx::TScriptedInteraction ui;
    // The older seeds ask to be converted; answering yes lets them load completely.
    ui.DefaultConfirm = true;
    vx::TScopedUI scope(&ui);
    for (const char* name : {"01012009.vfo", "10122009.vfo", "06102015.vfo370", "03032019.vfo370", "23072019.vfo370",
                             "01022020.vfo370", "empty.vfo370", "full.vfo370", "mixed.vfo370"}) {
        // The same interaction object is used for every file, so it is cleared first and the count
        // covers only this file's errors.
        ui.clear();
        vx::TvxfOrder order;
        EXPECT_TRUE(order.LoadFromFile(root.filePath(QStringLiteral("order/") + name))) << name;
        EXPECT_EQ(ui.count(vx::TMessageKind::Error), 0) << name << ui.texts().join('|').toStdString();
    }
    for (const char* name : {"01012010.vfs370", "empty.vfs370", "sample.vfs370"}) {
        ui.clear();
        vx::TvxfOrderSelection selection;
        EXPECT_TRUE(selection.LoadFromFile(root.filePath(QStringLiteral("selection/") + name))) << name;
        EXPECT_EQ(ui.count(vx::TMessageKind::Error), 0) << name << ui.texts().join('|').toStdString();
    }
}
