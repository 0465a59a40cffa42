/*
 * Exercises the path, file-name, fixed-width text, token, replacement and numeric rounding helpers
 * by running tables of inputs through each one and comparing the results exactly. The path tests
 * build real trees inside temporary directories. Those trees check that upper-cased, backslashed
 * stored paths are mapped back to entries in their real case, and that directory deletion neither
 * touches unintended trees nor stays silent on failure. Message output during deletion is captured
 * by installing a scripted interaction for the duration of a scope. The numeric tables pin down
 * ties, tolerance edges and the out-of-range cases that must throw EValtrixError.
 */
#include "core/foundation/CommonTools.h"
#include "core/foundation/Error.h"
#include "core/foundation/UserInteraction.h"
#include "TestSupport.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace vx;

namespace {
// Literals are decoded as UTF-8 so the Cyrillic names and the no-break space compare as the
// intended characters rather than as Latin-1 bytes.
QString S(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Creates or truncates the file and writes one byte, so it exists with non-zero size; parent
// directories must already exist.
void Touch(const QString& path)
{
    QFile f(path);
    // A fatal assertion in a void helper only returns from the helper, so the calling test keeps
    // running and later checks report the missing file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("x");
}
} // namespace

// ---------------------------------------------------------------------------------------------
// File names and paths

TEST(FileNames, FileNamePartCombinations)
{
    // The flags dir, nm and ext choose which of directory, name and extension are kept. Some
    // combinations yield an empty string: directory plus extension without a name, or no part at
    // all.
    struct { const char* name; bool dir, nm, ext; const char* expected; } cases[] = {
        {"C:\\A\\b.txt", true, true, true, "C:\\A\\b.txt"},
        {"C:\\A\\b.txt", true, false, false, "C:\\A\\"},
        {"C:\\A\\b.txt", false, true, true, "b.txt"},
        {"C:\\A\\b.txt", false, false, true, ".txt"},
        {"C:\\A\\b.txt", true, true, false, "C:\\A\\b"},
        {"C:\\A\\b.txt", false, true, false, "b"},
        {"C:\\A\\b.txt", true, false, true, ""},
        {"C:\\A\\b.txt", false, false, false, ""},
        {"C:\\A\\x.tar.gz", false, false, true, ".gz"},
        {"C:\\A.B\\readme", false, false, true, ""},        // a dot in the directory is no extension
        {"C:\\A.B\\readme", true, true, false, "C:\\A.B\\readme"},
        {"/home/u/a.vfo370", true, false, false, "/home/u/"},
        {"C:b.txt", true, false, false, "C:"},
        {"b.txt", true, false, false, ""},
    };
    // The streamed name and flags identify the failing row, since all rows share one EXPECT.
    for (const auto& c : cases)
        EXPECT_EQ(FileNamePart(S(c.name), c.dir, c.nm, c.ext), S(c.expected))
            << c.name << " " << c.dir << c.nm << c.ext;
}

TEST(FileNames, CleanAndSafeNames)
{
    // Surrounding blanks are trimmed and then one trailing backslash is dropped.
    EXPECT_EQ(CleanDirName(S("  C:\\Orders\\ ")), S("C:\\Orders"));
    EXPECT_EQ(CleanDirName(S("C:\\Orders\\\\")), S("C:\\Orders\\"));   // only one is removed
    EXPECT_EQ(CleanDirName(S("C:\\Orders")), S("C:\\Orders"));

    // Each of '/', '(' and ')' is replaced by the fill character, giving three replacements, while
    // letters, digits and blanks stay.
    EXPECT_EQ(SafeFileName(S("12/3 (a)"), QLatin1Char('_')), S("12_3 _a_"));
    const QString all = S("\\/:*?,;\"`!(){}[]<>|%'");
    // The set holds 21 characters, so a fully replaced result is 21 fill characters long.
    EXPECT_EQ(SafeFileName(all, QLatin1Char('-')), QString(21, QLatin1Char('-')));
    // Cyrillic letters, '№', dots and '&' are not in the replaced set and pass through unchanged.
    EXPECT_EQ(SafeFileName(S("Заказ №5 от 01.02.2020 & Co"), QLatin1Char('_')), S("Заказ №5 от 01.02.2020 & Co"));
}

TEST(FileNames, StoreAndExpandPath)
{
    // A stored path is upper-cased and uses backslashes. When it lies under the base directory it
    // becomes '%' followed by the part after the base; otherwise it stays absolute. A path already
    // starting with '%' is only normalised.
    struct { const char* base; const char* path; const char* stored; } cases[] = {
        {"C:\\Orders", "c:\\orders\\x\\1.vfo370", "%X\\1.VFO370"},
        {"C:\\Orders\\", "c:\\orders\\x\\1.vfo370", "%X\\1.VFO370"},       // base with its backslash
        {"C:\\Orders", "C:\\OrdersOld\\1.vfo370", "C:\\ORDERSOLD\\1.VFO370"}, // prefix, not the directory
        {"C:\\Orders", "D:\\x\\1.vfo370", "D:\\X\\1.VFO370"},
        {"C:\\Orders", "%x\\1.vfo370", "%X\\1.VFO370"},
        {"C:\\Orders", "C:\\Orders", "C:\\ORDERS"},
        {"", "\\x\\1.vfo370", "\\X\\1.VFO370"},                               // no base, no relative form
        {"/home/u/Заказы", "/home/u/Заказы/Иванов/1.vfo370", "%ИВАНОВ\\1.VFO370"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StorePath(S(c.base), S(c.path)), S(c.stored)) << c.path;

    // Expansion replaces the leading '%' with the upper-cased base and one backslash, whether or
    // not the base ends with a separator; an absolute stored path is only upper-cased.
    EXPECT_EQ(ExpandPath(S("C:\\Orders"), S("%X\\1.VFO370")), S("C:\\ORDERS\\X\\1.VFO370"));
    EXPECT_EQ(ExpandPath(S("C:\\Orders\\"), S("%x\\1.vfo370")), S("C:\\ORDERS\\X\\1.VFO370"));
    EXPECT_EQ(ExpandPath(S("C:\\Orders"), S("d:\\y\\2.vfo370")), S("D:\\Y\\2.VFO370"));
    // A Unix base expands to an upper-cased, backslashed text that names no real entry, which is
    // why ResolvePath has to map such texts back to the real entries.
    EXPECT_EQ(ExpandPath(S("/home/u/Заказы"), S("%ИВАНОВ\\1.VFO370")), S("\\HOME\\U\\ЗАКАЗЫ\\ИВАНОВ\\1.VFO370"));
}

// Builds a fresh tree under a temporary root for each test; the QTemporaryDir member removes it
// after the fixture is destroyed.
class ResolvePathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // Root keeps the temporary path in its real case and with forward slashes, the form
        // ResolvePath is expected to return.
        Root = Dir.path();
        QDir r(Root);
        ASSERT_TRUE(r.mkpath(S("Orders/Иванов")));
        Touch(Root + S("/Orders/Иванов/Order1.vfo370"));
        // Entries that differ only in case.
        ASSERT_TRUE(r.mkpath(S("Case")));
        // Three files whose names differ only in case test which one is chosen when more than one
        // matches ignoring case.
        Touch(Root + S("/Case/Mixed.txt"));
        Touch(Root + S("/Case/mixed.txt"));
        Touch(Root + S("/Case/MIXED.TXT"));
        // A file and a directory that differ only in case.
        Touch(Root + S("/Item"));
        ASSERT_TRUE(r.mkpath(S("ITEM")));
        Touch(Root + S("/ITEM/a.txt"));
    }

    QTemporaryDir Dir;
    QString Root;
};

TEST_F(ResolvePathTest, FindsUpperCasedPathsWithBackslashes)
{
    const QString file = Root + S("/Orders/Иванов/Order1.vfo370");
    // The stored form expands to an upper-cased path; even the temporary root is upper case.
    const QString stored = StorePath(Root, file);
    // The stored form contains only the part below Root, so the random temporary root never
    // appears in the expectation.
    EXPECT_EQ(stored, S("%ORDERS\\ИВАНОВ\\ORDER1.VFO370"));
    const QString expanded = ExpandPath(Root, stored);
    // The expanded form is upper-case with backslashes, yet it resolves to the exact file created
    // in SetUp.
    EXPECT_EQ(ResolvePath(expanded), file);
    EXPECT_TRUE(PathExists(expanded));
    EXPECT_EQ(ResolvePath(Root + S("\\orders\\иванов")), Root + S("/Orders/Иванов"));
    EXPECT_EQ(ResolvePath(file), file);
    // Repeated separators collapse and a trailing separator is dropped, while case is matched
    // component by component.
    EXPECT_EQ(ResolvePath(Root + S("//ORDERS///иванов/")), Root + S("/Orders/Иванов"));
}

TEST_F(ResolvePathTest, MissingComponentKeepsResolvedPrefixAndRest)
{
    const QString missing = Root.toUpper() + S("\\ORDERS\\ПЕТРОВ\\ORDER1.VFO370");
    // "ORDERS" resolves to the real "Orders". "ПЕТРОВ" does not exist, so it and everything after
    // it keep their input case and only the separators are converted.
    EXPECT_EQ(ResolvePath(missing), Root + S("/Orders/ПЕТРОВ/ORDER1.VFO370"));
    EXPECT_FALSE(PathExists(missing));
    EXPECT_EQ(ResolvePath(Root + S("\\ORDERS\\ИВАНОВ\\ORDER2.VFO370")), Root + S("/Orders/Иванов/ORDER2.VFO370"));
    // Empty input is neither an existing path nor resolvable; it stays empty.
    EXPECT_FALSE(PathExists(QString()));
    EXPECT_EQ(ResolvePath(QString()), QString());
}

TEST_F(ResolvePathTest, PrefersExactCaseAndDirectoriesInTheMiddle)
{
    // An exact-case match wins over the other case variants in the same directory.
    EXPECT_EQ(ResolvePath(Root + S("\\CASE\\MIXED.TXT")), Root + S("/Case/MIXED.TXT"));
    EXPECT_EQ(ResolvePath(Root + S("/case/mixed.txt")), Root + S("/Case/mixed.txt"));
    EXPECT_EQ(ResolvePath(Root + S("/Case/Mixed.txt")), Root + S("/Case/Mixed.txt"));
    // "mIXED.txt" matches none of the three exactly, so any of them may be returned; the test only
    // requires that the result exists.
    const QString some = ResolvePath(Root + S("/Case/mIXED.txt"));
    EXPECT_TRUE(QFileInfo::exists(some)) << some.toStdString();
    // "Item" is a file, so a path that goes on through it must take the directory "ITEM".
    EXPECT_EQ(ResolvePath(Root + S("/Item/A.TXT")), Root + S("/ITEM/a.txt"));
    // At the end of a path both the file "Item" and the directory "ITEM" qualify, so either result
    // is accepted.
    const QString either = ResolvePath(Root + S("/item"));
    EXPECT_TRUE(either == Root + S("/Item") || either == Root + S("/ITEM")) << either.toStdString();
}

TEST(ResolvePath, DrivePrefixAndOddInputDoNotCrash)
{
    // On this platform "C:" names no directory, so no component resolves and only the backslashes
    // become slashes.
    EXPECT_EQ(ResolvePath(S("C:\\ORDERS\\X\\1.VFO370")), S("C:/ORDERS/X/1.VFO370"));
    EXPECT_FALSE(PathExists(S("C:\\ORDERS\\X\\1.VFO370")));
    EXPECT_FALSE(PathExists(S("C:")));
    // A UNC-style name must simply report non-existence.
    EXPECT_FALSE(PathExists(S("\\\\SERVER\\SHARE\\NO_SUCH_FILE_9f3")));
    EXPECT_EQ(ResolvePath(S("/")), S("/"));
}

TEST(DeleteDirTree, DeletesTreeSilentlyAndFindsUpperCasedPath)
{
    QTemporaryDir dir;
    const QString tree = dir.path() + S("/Temp/Sub");
    ASSERT_TRUE(QDir().mkpath(tree + S("/Deeper")));
    Touch(tree + S("/Deeper/f.txt"));
    Touch(dir.path() + S("/Temp/g.txt"));
    // The scripted interaction records every message in Shown, so the test can check that deleting
    // shows nothing.
    TScriptedInteraction ui;
    TScopedUI scope(&ui);

    // The path is given upper-cased with a backslash, so deletion has to resolve it to the real
    // "Temp" before removing it.
    EXPECT_TRUE(DeleteDirTree((dir.path() + S("\\TEMP")).toUpper()));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + S("/Temp")));
    // Only the named subtree goes, not the temporary root above it.
    EXPECT_TRUE(QFileInfo::exists(dir.path()));
    // A directory that is already absent counts as success.
    EXPECT_TRUE(DeleteDirTree(dir.path() + S("/NoSuchDir")));
    EXPECT_TRUE(ui.Shown.isEmpty());
}

// Makes the temporary directory the working directory, so that if an empty or blank path were
// taken as the current directory, keep.txt would be deleted and the final check would fail.
TEST(DeleteDirTree, EmptyPathNeverTakesTheWorkingDirectory)
{
    QTemporaryDir dir;
    Touch(dir.path() + S("/keep.txt"));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    TScriptedInteraction ui;
    TScopedUI scope(&ui);
    EXPECT_FALSE(DeleteDirTree(QString()));
    EXPECT_FALSE(DeleteDirTree(S("   ")));
    // The filesystem root is refused as well as empty and blank text.
    EXPECT_FALSE(DeleteDirTree(S("/")));
    // The previous working directory is restored before the check, so later tests run from their
    // usual location.
    QDir::setCurrent(previous);
    EXPECT_TRUE(QFileInfo::exists(dir.path() + S("/keep.txt")));
}

namespace {
// Makes a file undeletable: a read-only directory for a normal user, the immutable flag for
// the superuser (whom permissions do not bind). Undone on destruction.
class TUndeletable {
public:
    // Dir is the parent directory of the file; for a normal user it is the directory's write
    // permission that stops the entry from being unlinked.
    explicit TUndeletable(const QString& file) : File(file), Dir(QFileInfo(file).path())
    {
        if (::geteuid() != 0) {
            // Leaves the owner only read and search rights on the directory; Ok reflects whether
            // that call succeeded.
            Ok = QFile::setPermissions(Dir, QFile::ReadOwner | QFile::ExeOwner);
            return;
        }
        const int fd = ::open(QFile::encodeName(File).constData(), O_RDONLY);
        int flags = 0;
        // Gets the current inode flags first so that setting the immutable bit keeps the other
        // flags. The ioctl fails on filesystems without these flags, leaving Ok false so the test
        // skips.
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            Ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
            ::close(fd);
        // Immutable records which mechanism was used, so the destructor undoes the same one.
        Immutable = Ok;
    }
    ~TUndeletable()
    {
        // Restoring owner write rights on the directory lets QTemporaryDir remove the tree
        // afterwards. This branch runs whenever the immutable flag was not set, including when the
        // superuser path failed.
        if (!Immutable) {
            QFile::setPermissions(Dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            return;
        }
        const int fd = ::open(QFile::encodeName(File).constData(), O_RDONLY);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            // Clears only the immutable bit; without this even the superuser could not delete the
            // file during cleanup.
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0)
            ::close(fd);
    }
    bool Ok = false;

private:
    QString File, Dir;
    bool Immutable = false;
};
} // namespace

// The guard and the scoped interaction live in an inner block. The file becomes deletable again
// and the interaction is uninstalled before the recorded message is checked.
TEST(DeleteDirTree, FailureShowsSystemTextAndDirectory)
{
    QTemporaryDir dir;
    const QString locked = dir.path() + S("/Locked");
    ASSERT_TRUE(QDir().mkpath(locked + S("/Inner")));
    Touch(locked + S("/Inner/f.txt"));
    TScriptedInteraction ui;
    {
        TUndeletable guard(locked + S("/Inner/f.txt"));
        if (!guard.Ok)
            GTEST_SKIP() << "cannot make a file undeletable here";
        TScopedUI scope(&ui);
        EXPECT_FALSE(DeleteDirTree(locked));
    }
    // One failure must produce exactly one message, however many entries in the tree could not be
    // removed.
    ASSERT_EQ(ui.Shown.size(), 1);
    EXPECT_EQ(ui.Shown[0].Kind, TMessageKind::Plain);
    const QString text = ui.Shown[0].Text;
    // The message ends with CRLF followed by the directory that was being deleted.
    EXPECT_TRUE(text.endsWith(S("\r\n") + locked)) << text.toStdString();
    // An index above 0 means non-empty system text precedes the line break.
    EXPECT_GT(text.indexOf(S("\r\n")), 0) << "the system's error text comes first";
    // Rules out a generic text, so an actual system error must have been captured for the message.
    EXPECT_FALSE(text.startsWith(S("Unknown error"))) << text.toStdString();
}

TEST(ProgramVersion, IsTheBuildVersion)
{
    EXPECT_FALSE(ProgramVersion().isEmpty());
    // Only the leading digit is checked, so the test holds for any numeric build version.
    EXPECT_TRUE(ProgramVersion()[0].isDigit());
}

// ---------------------------------------------------------------------------------------------
// Fixed-width text

TEST(FixedWidth, PadLeftAndRight)
{
    // With trim set, surrounding blanks are removed before padding; without it they count as part
    // of the text. Widths shorter than the text cut it, so width 0 yields an empty result.
    struct { bool left; const char* text; int width; bool trim; char fill; const char* expected; } cases[] = {
        {true, "12345", 3, true, '0', "345"},    // a longer text loses its beginning
        {true, "7", 3, true, '0', "007"},
        {true, " 7 ", 3, true, '0', "007"},
        {true, " 7 ", 4, false, '0', "0 7 "},
        {true, "abc", 3, true, ' ', "abc"},
        {true, "abc", 0, true, ' ', ""},
        {false, "12345", 3, true, '0', "123"},   // a longer text loses its end
        {false, "7", 3, true, '0', "700"},
        {false, "  Петров ", 8, true, '.', "Петров.."},
        {false, " x", 3, false, '_', " x_"},
    };
    for (const auto& c : cases) {
        // One table serves both functions, with left choosing PadLeft and the fill given as a char
        // converted to QLatin1Char.
        const QString r = c.left ? PadLeft(S(c.text), c.width, c.trim, QLatin1Char(c.fill))
                                 : PadRight(S(c.text), c.width, c.trim, QLatin1Char(c.fill));
        EXPECT_EQ(r, S(c.expected)) << (c.left ? "left " : "right ") << c.text << "/" << c.width;
    }
}

// ---------------------------------------------------------------------------------------------
// Tokens and text

TEST(Tokens, CountAndPick)
{
    // The count is one more than the number of separators, so a trailing separator adds an empty
    // token; empty text has none.
    EXPECT_EQ(TokenCount(S("a;b;"), S(";")), 3);
    EXPECT_EQ(TokenCount(QString(), S(";")), 0);
    EXPECT_EQ(TokenCount(S(";"), S(";")), 2);
    // Each character of the separator string splits on its own, so ';', ',' and ' ' each end a
    // token: four tokens.
    EXPECT_EQ(TokenCount(S("a;b,c d"), S(";, ")), 4);

    // Tokens are numbered from 1. Numbers 0, negative or past the last token yield empty text, and
    // so does picking the empty token after a trailing separator.
    struct { const char* text; int n; bool trim; const char* expected; } cases[] = {
        {"a;b;", 3, true, ""},
        {"a;b;", 2, true, "b"},
        {"a;b;", 4, true, ""},
        {"a;b;", 0, true, ""},
        {"a;b;", -1, true, ""},
        {" a ; b ", 1, true, "a"},
        {" a ; b ", 2, false, " b "},
        {"x,y;z", 3, true, "z"},
        {";;c", 3, true, "c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Token(S(c.text), c.n, S(";,"), c.trim), S(c.expected)) << c.text << " #" << c.n;
}

TEST(Tokens, HasAndAdd)
{
    // Entries are compared after trimming, so " b " matches "b"; the match is on whole tokens and
    // case-sensitive.
    EXPECT_TRUE(HasToken(S("a; b ;c"), S("b"), S(";")));
    EXPECT_FALSE(HasToken(S("ab;c"), S("a"), S(";")));
    EXPECT_FALSE(HasToken(S("a;B"), S("b"), S(";")));   // exact comparison
    EXPECT_FALSE(HasToken(QString(), QString(), S(";")));

    // With unique set, a token already in the list (compared after trimming) is not added. A token
    // that is only a substring of an entry, such as "a" in "ab", is still appended.
    struct { const char* list; const char* token; bool unique; const char* expected; } cases[] = {
        {"", "x", true, "x"},
        {"a", "b", false, "a;b"},
        {"a; b", "b", true, "a; b"},
        {"a;b", "b", false, "a;b;b"},
        {"ab", "a", true, "ab;a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddToken(S(c.list), S(c.token), QLatin1Char(';'), c.unique), S(c.expected)) << c.list;
}

TEST(Text, ReplaceText)
{
    // ic ignores case when matching and first stops after the first replacement. Replacement text
    // is not searched again, so "aaa" doubling each 'a' ends with exactly six. When the old and
    // new text are equal ignoring case and ic is set, the text stays unchanged.
    struct { const char* text; const char* from; const char* to; bool ic; bool first; const char* expected; } cases[] = {
        {"a-b-c", "-", "+", false, false, "a+b+c"},
        {"a-b-c", "-", "+", false, true, "a+b-c"},
        {"Abc aBC abc", "abc", "X", true, false, "X X X"},
        {"Abc aBC abc", "abc", "X", false, false, "Abc aBC X"},
        {"Ваня ВАНЯ", "ваня", "Петя", true, true, "Петя ВАНЯ"},
        {"aaa", "a", "aa", false, false, "aaaaaa"},      // inserted text is not searched again
        {"xABCx", "ABC", "abc", true, false, "xABCx"},   // old equals new ignoring case
        {"xABCx", "ABC", "abc", false, false, "xabcx"},
        {"abc", "", "z", false, false, "abc"},           // an empty pattern changes nothing
        {"abc", "ABC", "z", true, false, "z"},
        {"abc", "q", "z", false, false, "abc"},
        {"a--b", "--", "-", false, false, "a-b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceText(S(c.text), S(c.from), S(c.to), c.ic, c.first), S(c.expected)) << c.text;
}

TEST(Text, RemoveBlanksAndIntOrZero)
{
    // Ordinary spaces and the no-break space U+00A0 are removed; the decimal comma is kept.
    EXPECT_EQ(RemoveBlanks(S("1 234 567,5")), S("1234567,5"));
    EXPECT_EQ(RemoveBlanks(S("1\u00A0234")), S("1234"));
    // A result with no characters left becomes "0", so the outcome can still be read as a number.
    EXPECT_EQ(RemoveBlanks(S("   ")), S("0"));
    EXPECT_EQ(RemoveBlanks(QString()), S("0"));

    // Anything that is not a whole signed 32-bit integer yields 0, including a decimal comma,
    // trailing letters and 2147483648. The lowest value is written as -2147483647 - 1 because
    // 2147483648 does not fit in int.
    struct { const char* text; int expected; } cases[] = {
        {"42", 42}, {" -7 ", -7}, {"+3", 3}, {"4a", 0}, {"", 0}, {"1,5", 0},
        {"2147483647", 2147483647}, {"2147483648", 0}, {"-2147483648", -2147483647 - 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IntOrZero(S(c.text)), c.expected) << c.text;
}

// ---------------------------------------------------------------------------------------------
// Numbers

TEST(Numbers, RoundHalfAway)
{
    // Ties go away from zero, so 2.5 gives 3 and -2.5 gives -3. The largest double below 0.5 must
    // give 0, which rules out computing floor(x + 0.5), since that sum rounds to 1.0.
    struct { double x; int32_t expected; } cases[] = {
        {0.49999, 0}, {-0.5, -1}, {0.5, 1}, {2.5, 3}, {-2.5, -3}, {1.4999999, 1},
        {0.49999999999999994, 0},   // + 0.5 would round up to 1 in floating point
        {-0.49999999999999994, 0},
        {2147483647.4, 2147483647}, {-2147483648.4, -2147483647 - 1}, {0.0, 0}, {-0.0, 0},
    };
    for (auto c : cases)
        EXPECT_EQ(RoundHalfAway(c.x), c.expected) << c.x;

    // Each value rounds outside the int32 range or is not finite, so each must throw instead of
    // wrapping.
    for (double bad : {2147483647.5, -2147483648.5, 1e10, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
        EXPECT_THROW(RoundHalfAway(bad), EValtrixError) << bad;
}

TEST(Numbers, RoundToFollowsTheDecimalValue)
{
    // Rounding follows the decimal form of the double rather than its exact binary value: 2.675
    // and 1.005 are stored slightly below the half yet still round up. A negative n rounds to
    // tens, hundreds and so on, and at 17 decimals 0.1 + 0.2 keeps its binary error. Very large
    // values come back unchanged.
    struct { int n; double x; double expected; } cases[] = {
        {4, 2.00005, 2.0001},            // the double lies just below the half
        {4, -2.00005, -2.0001},
        {4, 1.00005, 1.0001},
        {4, 1.00005 + 1.0, 2.0001},      // the sum carries arithmetic error
        {2, 1.005, 1.01},
        {2, 2.675, 2.68},
        {2, 1.015, 1.02},
        {4, 2.00004, 2.0},
        {4, 2.000049999, 2.0},
        {0, 2.5, 3.0},
        {0, -2.5, -3.0},
        {0, 0.49999, 0.0},
        {2, 0.005, 0.01},
        {2, 0.0049, 0.0},
        {2, 0.004, 0.0},
        {2, 1e-30, 0.0},
        {4, 0.99995, 1.0},
        {4, 9.99995, 10.0},
        {-2, 1250.0, 1300.0},
        {-2, 1249.99, 1200.0},
        {-37, 4e36, 0.0},
        {2, 0.1 + 0.2, 0.3},
        {16, 0.1 + 0.2, 0.3},
        {17, 0.1 + 0.2, 0.30000000000000004},
        {20, 0.0012345678901234568, 0.0012345678901234568},   // nothing beyond the 20th decimal
        {4, 1e300, 1e300},
        {1, 1000000000000.05, 1000000000000.1},
        {3, 123.4565, 123.457},
    };
    for (auto c : cases)
        EXPECT_EQ(RoundTo(c.n, c.x), c.expected) << "RoundTo(" << c.n << ", " << c.x << ")";

    // The accepted digit count stops short of ±38 in both directions; 38 and -38 throw.
    EXPECT_THROW(RoundTo(38, 1.0), EValtrixError);
    EXPECT_THROW(RoundTo(-38, 1.0), EValtrixError);
    // NaN is passed through instead of throwing, unlike RoundHalfAway.
    EXPECT_TRUE(std::isnan(RoundTo(2, std::numeric_limits<double>::quiet_NaN())));
}

TEST(Numbers, Round1AndRound4)
{
    // Round1 and Round4 keep one and four decimals with ties away from zero in both signs. The 3e9
    // row shows the result is not limited to the int32 range.
    struct { double x; double r1; double r4; } cases[] = {
        {2.25, 2.3, 2.25},
        {-2.25, -2.3, -2.25},
        {1.00005, 1.0, 1.0001},
        {-1.00005, -1.0, -1.0001},
        {0.0, 0.0, 0.0},
        {3e9 + 0.05, 3e9 + 0.1, 3e9 + 0.05},   // the integer part is not limited to 32 bits
        {7.99999, 8.0, 8.0},
    };
    for (auto c : cases) {
        EXPECT_EQ(Round1(c.x), c.r1) << c.x;
        EXPECT_EQ(Round4(c.x), c.r4) << c.x;
    }
}

TEST(Numbers, CeilAndFloorWithTolerance)
{
    // A value within a tolerance of an integer counts as that integer, so 2.00004 ceils to 2 and
    // 2.99996 floors to 3. Offsets of 0.00005 and 0.0001 lie outside it, so 2.0001 ceils to 3 and
    // -0.00005 floors to -1.
    struct { double x; int32_t ceil; int32_t floor; } cases[] = {
        {2.00004, 2, 2},
        {2.0002, 3, 2},
        {2.0001, 3, 2},       // 2.0001 − 2 is a hair below 1e-4 as doubles
        {2.5, 3, 2},
        {-2.5, -2, -3},
        {2.99996, 3, 3},
        {2.9999, 3, 2},
        {-2.00004, -2, -2},
        {-2.0001, -2, -3},
        {0.0, 0, 0},
        {0.00004, 0, 0},
        {-0.00005, 0, -1},
        {7.0, 7, 7},
    };
    for (auto c : cases) {
        EXPECT_EQ(CeilTol(c.x), c.ceil) << c.x;
        EXPECT_EQ(FloorTol(c.x), c.floor) << c.x;
    }
    // The point variants apply the same rule to x and y separately: 1.2 goes to 2 or 1, and -1.2
    // goes to -1 or -2.
    EXPECT_EQ(CeilTolPoint(QPointF(1.2, -1.2)), QPoint(2, -1));
    EXPECT_EQ(FloorTolPoint(QPointF(1.2, -1.2)), QPoint(1, -2));
    // Results outside int32 throw, as in RoundHalfAway.
    EXPECT_THROW(CeilTol(3e9), EValtrixError);
    EXPECT_THROW(FloorTol(-3e9), EValtrixError);
}

TEST(Numbers, ToleranceComparisons)
{
    // A difference of 0.01 counts as greater or less, as the 0.06/0.05 and 1000.5/1000.49 rows
    // show. A smaller one such as 0.0099 counts as neither, and equal values give false for both.
    struct { double a; double b; bool greater; bool less; } cases[] = {
        {0.06, 0.05, true, false},    // 0.05 + 0.01 lies above 0.06 as doubles
        {0.05, 0.06, false, true},
        {0.15, 0.14, true, false},
        {0.0599, 0.05, false, false},
        {1.0, 1.0, false, false},
        {1.01, 1.0, true, false},
        {1000.5, 1000.49, true, false},
        {-1.0, -0.99, false, true},
        {5.0, 1.0, true, false},
    };
    for (auto c : cases) {
        EXPECT_EQ(GreaterTol(c.a, c.b), c.greater) << c.a << " vs " << c.b;
        EXPECT_EQ(LessTol(c.a, c.b), c.less) << c.a << " vs " << c.b;
    }
}

TEST(Numbers, TenthsAndBits)
{
    // Millimetres become rounded tenths with ties away from zero: 12.35 gives 124, -12.35 gives
    // -124, and -0.04 gives 0.
    struct { double mm; int32_t tenths; } cases[] = {
        {12.34, 123}, {12.35, 124}, {-12.35, -124}, {0.05, 1}, {-0.04, 0}, {1500.0, 15000},
    };
    for (auto c : cases)
        EXPECT_EQ(ToTenths(c.mm), c.tenths) << c.mm;
    EXPECT_EQ(FromTenths(125), 12.5);
    EXPECT_EQ(FromTenths(-3), -0.3);
    // FromTenthsRounded gives whole units with ties away from zero: 125 tenths (12.5) becomes 13
    // and -125 becomes -13.
    EXPECT_EQ(FromTenthsRounded(125), 13);
    EXPECT_EQ(FromTenthsRounded(-125), -13);
    EXPECT_EQ(FromTenthsRounded(124), 12);
    // Each coordinate is rounded separately: 1.25 becomes 13 tenths and -0.04 becomes 0.
    EXPECT_EQ(PointToTenths(QPointF(1.25, -0.04)), QPoint(13, 0));

    // Bits are numbered from 1 for the lowest, so 0b101 has bits 1 and 3 set. Numbers 0 and 33 lie
    // outside 1..32 and report false even for all-ones.
    EXPECT_TRUE(BitSet(0b101u, 1));
    EXPECT_FALSE(BitSet(0b101u, 2));
    EXPECT_TRUE(BitSet(0b101u, 3));
    EXPECT_TRUE(BitSet(0x80000000u, 32));
    EXPECT_FALSE(BitSet(0xFFFFFFFFu, 0));
    EXPECT_FALSE(BitSet(0xFFFFFFFFu, 33));
}
