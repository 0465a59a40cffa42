/*
 * Tests for TvxfSetup, which loads settings from a Windows-1251 ini file and a per-user registry
 * store and writes back only the values that changed. Most tests build a TvxfSetup inside a block
 * so that its destructor stores on leaving the block. Tests that only read clear Loaded first,
 * because with Loaded false nothing is written, as the missing-file test shows. Failures reach the
 * user through UI.Shown, which the tests inspect after the store. Later tests cover the phone
 * line, the hex text of the ftp account and the creation of the server directories.
 */
#include "ConfigTestSupport.h"
#include "core/config/IniFile.h"
#include "core/config/vxfSetup.h"
#include "core/foundation/FileWriter.h"
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <gtest/gtest.h>

using namespace vx;
using vxtest::Cp;

namespace {

// Fixture for every TEST_F below; Path, UI, RegistryFile and RunPaths come from the base. File
// lies in a "cat" subdirectory, which the constructor creates so that the first store has a
// directory to write into.
struct Setup : vxtest::TConfigFixtureBase, ::testing::Test {
    QString File;
    Setup()
    {
        File = Path("cat/VXFurniture.ini");
        QDir().mkpath(Path("cat"));
    }
    void SetRegistry(const QString& name, int value)
    {
        // Each helper opens its own store on SetupRegistryKey, so a read sees what an earlier
        // SetRegistry or a TvxfSetup store left there.
        TUserStore reg;
        reg.OpenKey(SetupRegistryKey, true);
        reg.WriteInteger(name, value);
    }
    int RegistryValue(const QString& name, int def)
    {
        TUserStore reg;
        reg.OpenKey(SetupRegistryKey, true);
        // Tests pass -1 as def to tell a key that was never written from any real value.
        return reg.ReadInteger(name, def);
    }
};

// A settings file kept by hand on a Windows installation.
QByteArray HandKeptSettings()
{
    // A file with CRLF endings, comment lines, a section the setup does not own, a tax rate
    // written with blanks and a decimal comma, and a hex-coded ftp account. The store tests
    // compare written bytes against this text, so any change here must be mirrored in their
    // expected text.
    return Cp("; Установлено инсталлятором\r\n"
              "[Firm]\r\n"
              "Name=ООО \"Окна плюс\"\r\n"
              "Address=г. Москва, ул. Ленина, д. 1\r\n"
              "ZipCode=(495)\r\n"
              "Phone1=123-45-67\r\n"
              "Fax=765-43-21\r\n"
              "\r\n"
              "[Tax]\r\n"
              "NDSTax= 2 0,5 \r\n"
              "TotalNDS=0\r\n"
              "PriceGrpNo=3\r\n"
              "\r\n"
              "[PriceGroupNames]\r\n"
              "1=Розница\r\n"
              "2=Опт\r\n"
              "\r\n"
              "[Defaults]\r\n"
              "DefProfSys=KBE 58\r\n"
              "DefFurnSysGroup=2\r\n"
              "DefMaterial=3\r\n"
              "DefProfWidth=58,5\r\n"
              "UserDefineHeight=0\r\n"
              "\r\n"
              "; чужая секция\r\n"
              "[Dealer]\r\n"
              "Code=ДЛ-01\r\n"
              "\r\n"
              "[FTP]\r\n"
              "ftpHost=ftp.example.ru\r\n"
              "ftpPort=2121\r\n"
              "ftpUserName=6162\r\n"
              "ftpPassword=cfe0f0eeebfc\r\n"
              "ftpUpload=1\r\n"
              "\r\n"
              "[Report]\r\n"
              "Logo=C:\\Logo\\Лого.bmp\r\n");
}

} // namespace

TEST_F(Setup, AMissingFileLeavesEverythingAtItsDefault)
{
    // The registry says 0, yet AutoReg below stays at its default.
    SetRegistry("AutoReg", 0);
    {
        TvxfSetup s(File);
        EXPECT_FALSE(s.Loaded);
        EXPECT_EQ(s.NDSTax, 18.0f);
        EXPECT_TRUE(s.TotalNDS);
        EXPECT_TRUE(s.ShowIncludingNDS);
        EXPECT_EQ(s.ftpPort, 21);
        EXPECT_EQ(s.DefMaterial, 1);
        // A group number that has no name gives a placeholder ending in "#" and the number.
        EXPECT_EQ(s.PriceGroupName(3), QString("?????? #3"));
        EXPECT_TRUE(s.AutoReg);   // the registry is not read without the file
        EXPECT_EQ(s.TechnologDesignFormW, 640);
    }
    // Loaded is false, so the destructor neither creates the file nor writes the registry.
    EXPECT_FALSE(QFileInfo::exists(File));   // and nothing is written
    EXPECT_EQ(RegistryValue("TechnologDesignFormW", -1), -1);
    EXPECT_TRUE(UI.Shown.isEmpty());
}

TEST_F(Setup, ReadsEverySectionOfAWindows1251File)
{
    // The registry gives 800 for the form width; the read value below must come from there, not
    // from the default 640.
    vxtest::WriteBytes(File, HandKeptSettings());
    SetRegistry("AutoReg", 0);
    SetRegistry("TechnologDesignFormW", 800);

    TvxfSetup s(File);
    s.Loaded = false;   // this test only reads
    EXPECT_EQ(s.FirmName, QString::fromUtf8("ООО \"Окна плюс\""));
    EXPECT_EQ(s.FirmAddress, QString::fromUtf8("г. Москва, ул. Ленина, д. 1"));
    // The zip code, a space, then the two phones and the fax joined by commas.
    EXPECT_EQ(s.FirmPhones(), QString("(495) 123-45-67,765-43-21"));
    EXPECT_EQ(s.NDSTax, 20.5f);   // blanks removed
    EXPECT_FALSE(s.TotalNDS);
    EXPECT_TRUE(s.ShowIncludingNDS);
    EXPECT_EQ(s.PriceGrpNo, 3);
    // The file has no [Money] section, so the currency stays 0.
    EXPECT_EQ(s.CurCurrency, 0);
    EXPECT_EQ(s.PriceGroupName(1), QString::fromUtf8("Розница"));
    EXPECT_EQ(s.PriceGroupName(2), QString::fromUtf8("Опт"));
    EXPECT_EQ(s.PriceGroupName(10), QString("?????? #10"));
    EXPECT_EQ(s.TechDefaults.ProfSys, QString("KBE 58"));
    EXPECT_EQ(s.DefFurnSysGroup, 2);
    EXPECT_EQ(s.DefMaterial, 3);
    EXPECT_EQ(s.DefProfWidth, 58.5f);
    // No DefProfThickness key, so the thickness stays 0.
    EXPECT_EQ(s.DefProfThickness, 0.0f);
    EXPECT_FALSE(s.UserDefineHeight);
    EXPECT_EQ(s.ReportLogo, QString::fromUtf8("C:\\Logo\\Лого.bmp"));
    EXPECT_EQ(s.ftpHost, QString("ftp.example.ru"));
    EXPECT_EQ(s.ftpPort, 2121);
    // The stored user name "6162" is hex text and is read decoded.
    EXPECT_EQ(s.ftpUserName, QString("ab"));
    EXPECT_EQ(s.ftpPassword, QString::fromUtf8("Пароль"));
    EXPECT_TRUE(s.ftpUpload);
    EXPECT_FALSE(s.AutoReg);
    // Only AutoReg and the form width were set in the registry; AutoOpenReg and the form height
    // keep their defaults.
    EXPECT_TRUE(s.AutoOpenReg);
    EXPECT_EQ(s.TechnologDesignFormW, 800);
    EXPECT_EQ(s.TechnologDesignFormH, 480);
    EXPECT_FALSE(s.DebugMode);
    EXPECT_TRUE(UI.Shown.isEmpty());
}

TEST_F(Setup, TaxDefaultsAndNumberText)
{
    // Each row gives the file text and the tax rate it must yield. No row has a TotalNDS key, so
    // both flags keep their defaults in every case: blanks inside the number are dropped, the
    // comma is taken as the decimal point, and text that is not a number gives the default 18.
    struct { const char* file; float nds; } cases[] = {
        {"[Firm]\r\nName=x\r\n", 18.0f},           // no [Tax]: 18, added to the total, shown
        {"[Tax]\r\nNDSTax= 20 \r\n", 20.0f},
        {"[Tax]\r\nNDSTax=\r\n", 0.0f},             // empty counts as 0
        {"[Tax]\r\nNDSTax=1 000,5\r\n", 1000.5f},
        {"[Tax]\r\nNDSTax=восемнадцать\r\n", 18.0f},
    };
    for (const auto& c : cases) {
        vxtest::WriteBytes(File, Cp(c.file));
        TvxfSetup s(File);
        // Read only; nothing may be written back between cases.
        s.Loaded = false;
        EXPECT_TRUE(s.TotalNDS) << c.file;
        EXPECT_TRUE(s.ShowIncludingNDS) << c.file;
        EXPECT_EQ(s.NDSTax, c.nds) << c.file;
    }
}

TEST_F(Setup, StoringRewritesOnlyTheChangedKeys)
{
    vxtest::WriteBytes(File, HandKeptSettings());
    {
        TvxfSetup s(File);
        ASSERT_TRUE(s.Loaded);
        // Expected effects, traced in the text below: DefProfSys is replaced in its own line,
        // DefFurnColor is appended at the end of [Defaults] before the blank line, Name changes in
        // place, and the comment lines and the [Dealer] section stay untouched.
        s.TechDefaults.ProfSys = QString::fromUtf8("Рехау 70");
        s.TechDefaults.FurnColor = QString::fromUtf8("Белый");
        s.FirmName = QString::fromUtf8("ЗАО \"Рама\"");
        s.NDSTax = 20.5f;          // the value it had: the hand-written text stays
        s.TotalNDS = true;         // never written: the file keeps its own
        // Price group names are not written: the file keeps "1=" and "2=" as they were.
        s.PriceGroupNames[0] = "changed";
        // The new password reaches the file as its hex text, not as plain text.
        s.ftpPassword = "secret";
        s.TechnologMainWinState = 2;
        // These two are registry options, so they go to the registry and not to the file.
        s.AutoLoadCurrency = false;
    }
    QByteArray expected = Cp("; Установлено инсталлятором\r\n"
                             "[Firm]\r\n"
                             "Name=ЗАО \"Рама\"\r\n"
                             "Address=г. Москва, ул. Ленина, д. 1\r\n"
                             "ZipCode=(495)\r\n"
                             "Phone1=123-45-67\r\n"
                             "Fax=765-43-21\r\n"
                             "\r\n"
                             "[Tax]\r\n"
                             "NDSTax= 2 0,5 \r\n"
                             "TotalNDS=0\r\n"
                             "PriceGrpNo=3\r\n"
                             "\r\n"
                             "[PriceGroupNames]\r\n"
                             "1=Розница\r\n"
                             "2=Опт\r\n"
                             "\r\n"
                             "[Defaults]\r\n"
                             "DefProfSys=Рехау 70\r\n"
                             "DefFurnSysGroup=2\r\n"
                             "DefMaterial=3\r\n"
                             "DefProfWidth=58,5\r\n"
                             "UserDefineHeight=0\r\n"
                             "DefFurnColor=Белый\r\n"
                             "\r\n"
                             "; чужая секция\r\n"
                             "[Dealer]\r\n"
                             "Code=ДЛ-01\r\n"
                             "\r\n"
                             "[FTP]\r\n"
                             "ftpHost=ftp.example.ru\r\n"
                             "ftpPort=2121\r\n"
                             "ftpUserName=6162\r\n"
                             "ftpPassword=736563726574\r\n"
                             "ftpUpload=1\r\n"
                             "\r\n"
                             "[Report]\r\n"
                             "Logo=C:\\Logo\\Лого.bmp\r\n");
    QByteArray written = vxtest::ReadBytes(File);
    // The decoded texts are compared first so that a failure prints readable text; the byte
    // comparison then checks the encoding and the CRLF endings.
    EXPECT_EQ(vx::FromCp1251(written), vx::FromCp1251(expected));
    EXPECT_EQ(written, expected);
    EXPECT_EQ(RegistryValue("TechnologMainWinState", -1), 2);
    EXPECT_EQ(RegistryValue("AutoLoadCurrency", -1), 0);
    // Registry options left at their loaded values get no key at all.
    EXPECT_EQ(RegistryValue("TechnologDesignFormW", -1), -1);   // unchanged, so not written
    EXPECT_EQ(RegistryValue("AutoReg", -1), -1);
    EXPECT_TRUE(UI.Shown.isEmpty());

    // A second run that changes nothing leaves the file as it is.
    { TvxfSetup again(File); }
    // The rewritten file must read back to the same values, so a second store has nothing to
    // change.
    EXPECT_EQ(vxtest::ReadBytes(File), expected);
}

TEST_F(Setup, ANewFileGetsTheSectionsInTheWriteOrder)
{
    // An empty file still counts as loaded, so the destructor stores into it.
    vxtest::WriteBytes(File, {});
    {
        TvxfSetup s(File);
        ASSERT_TRUE(s.Loaded);
        // Every written value changed, set in another order than the one of the file.
        for (QString* text : {&s.ftpHost, &s.ftpUserName, &s.ftpPassword, &s.ftpDir, &s.FirmName, &s.FirmLogo,
                              &s.FirmAddress, &s.FirmJustAddress, &s.FirmZipCode, &s.FirmPhone1, &s.FirmPhone2,
                              &s.FirmPhone3, &s.FirmFax, &s.FirmEMail, &s.FirmInternet, &s.FirmINN, &s.FirmAccount,
                              &s.FirmDirector, &s.FirmBookKeeper, &s.TechDefaults.ProfSys, &s.DefInnerProfColor,
                              &s.DefOuterProfColor, &s.TechDefaults.FurnSys, &s.TechDefaults.FurnColor, &s.DefHandle})
            *text = "x";
        s.ftpPort = 22;
        s.ftpUpload = true;
        s.NDSTax = 20;
        // Setting the currency is what brings a [Money] section into the file.
        s.CurCurrency = 2;
        for (int* n : {&s.DefMaterial, &s.TechDefaults.FalzType, &s.TechDefaults.StulpFalzType,
                       &s.TechDefaults.FlugelType, &s.TechDefaults.DornType})
            *n = 7;
        s.DefProfWidth = 58;
        s.DefProfThickness = 70;
    }
    TIniFile ini(File);
    ASSERT_TRUE(ini.Load());
    // Sections and keys come out in the setup's fixed write order, not in the order of the
    // assignments above. [Money] appears with no key list checked here.
    EXPECT_EQ(ini.Sections(), QStringList({"Defaults", "Money", "Tax", "Firm", "FTP"}));
    EXPECT_EQ(ini.Keys("Defaults"),
              QStringList({"DefProfSys", "DefInnerProfColor", "DefOuterProfColor", "DefFurnSys", "DefFurnColor",
                           "DefHandle", "DefMaterial", "DefFalzType", "DefStulpFalzType", "DefFlugelType",
                           "DefDornType", "DefProfWidth", "DefProfThickness"}));
    EXPECT_EQ(ini.Keys("Tax"), QStringList({"NDSTax"}));
    EXPECT_EQ(ini.Keys("Firm"), QStringList({"Name", "Logo", "Address", "JustAddress", "ZipCode", "Phone1", "Phone2",
                                             "Phone3", "Fax", "EMail", "Internet", "INN", "Account", "Director",
                                             "BookKeeper"}));
    EXPECT_EQ(ini.Keys("FTP"), QStringList({"ftpHost", "ftpPort", "ftpUserName", "ftpPassword", "ftpDir", "ftpUpload"}));
    // A whole-number rate is written without decimals.
    EXPECT_EQ(ini.ReadString("Tax", "NDSTax"), QString("20"));
    EXPECT_EQ(ini.ReadString("Defaults", "DefMaterial"), QString("7"));
    // The user name "x" is written as hex text.
    EXPECT_EQ(ini.ReadString("FTP", "ftpUserName"), QString("78"));
    EXPECT_EQ(ini.ReadString("FTP", "ftpUpload"), QString("1"));
}

// A run that changes nothing writes nothing: not the file (whatever forms its values have),
// not the registry, and it does not even make the registry's directory.
TEST_F(Setup, ARunThatChangesNothingWritesNothing)
{
    // The third file writes values in unusual forms: a hex-looking port, "58.50", a quoted number,
    // lower-case section and key names and an empty tax rate. Each form must read as a value equal
    // to what a store would write, so no key counts as changed.
    const QByteArray files[] = {
        Cp("[Firm]\nName=Окна\n[Tax]\nNDSTax=20\n"),    // four lines, as an installation has it
        HandKeptSettings(),
        Cp("[FTP]\r\nftpUserName=valtrix\r\nftpPassword=secret\r\nftpPort= 0x15\r\n"
           "[Defaults]\r\nDefProfWidth=58.50\r\nDefMaterial=\"3\"\r\n[tax]\r\nndstax=\r\n"),
    };
    for (const QByteArray& bytes : files) {
        vxtest::WriteBytes(File, bytes);
        // The stamp taken before the run must match the one after it, which catches even a rewrite
        // of the same bytes.
        const vxtest::TFileStamp before = vxtest::StampOf(File);
        {
            TvxfSetup s(File);
            ASSERT_TRUE(s.Loaded);
            EXPECT_TRUE(s.ChangedFileValues().isEmpty());
            EXPECT_TRUE(s.ChangedRegistryValues().isEmpty());
            // Store reports success when there is nothing to write.
            EXPECT_TRUE(s.Store());
        }
        EXPECT_EQ(vxtest::StampOf(File), before) << bytes.constData();
        // Even the registry's directory must not appear.
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(RegistryFile).path())) << bytes.constData();
        EXPECT_TRUE(UI.Shown.isEmpty());
    }
}

// The user name and password are kept as hex text. One that is no hex text was written by hand
// and works as it stands; it stays so in the file until the user changes it.
TEST_F(Setup, HandWrittenFtpAccountIsReadAsPlainTextAndKept)
{
    struct {
        const char* stored;
        const char* read;
    } cases[] = {
        {"secret", "secret"},
        {"valtrix", "valtrix"},
        {"6162", "ab"},             // hex text: decoded
        {"6A6b", "jk"},             // either case
        {"cafe", "Кю"},             // a word of hex digits counts as hex text
        {"", ""},
        {"616", "616"},             // an odd count of digits is never what is written
        {"61 62", "61 62"},
        {"Пароль", "Пароль"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // The same text goes into the user name and the password, so one case checks the decoding
        // of both.
        const QByteArray bytes = Cp("[FTP]\r\nftpHost=h\r\nftpUserName=") + Cp(c.stored)
                               + Cp("\r\nftpPassword=") + Cp(c.stored) + Cp("\r\n");
        vxtest::WriteBytes(File, bytes);
        {
            TvxfSetup s(File);
            EXPECT_EQ(s.ftpUserName, QString::fromUtf8(c.read));
            EXPECT_EQ(s.ftpPassword, QString::fromUtf8(c.read));
        }
        // Reading alone must not turn a hand-written value into hex text.
        EXPECT_EQ(vxtest::ReadBytes(File), bytes);

        // A changed password is stored as hex text; the user name keeps its line.
        {
            TvxfSetup s(File);
            // Only the password changes, so only its line is rewritten; the user-name line keeps
            // its stored bytes.
            s.ftpPassword = QString::fromUtf8(c.read) + "1";
        }
        const QByteArray changed = Cp("[FTP]\r\nftpHost=h\r\nftpUserName=") + Cp(c.stored) + Cp("\r\nftpPassword=")
                                 + TvxfSetup::HexText(QString::fromUtf8(c.read) + "1").toLatin1() + Cp("\r\n");
        EXPECT_EQ(vxtest::ReadBytes(File), changed);
        TvxfSetup again(File);
        // This copy only checks the round trip and must not store again.
        again.Loaded = false;
        EXPECT_EQ(again.ftpPassword, QString::fromUtf8(c.read) + "1");
        EXPECT_EQ(again.ftpUserName, QString::fromUtf8(c.read));
    }
    EXPECT_TRUE(UI.Shown.isEmpty());
}

// The store does not overwrite the file with what the setup loaded at start. The keys changed by
// hand in between (TotalNDS and the [Dealer] code) survive, and the setup's own change (DefHandle)
// is added on top of them.
TEST_F(Setup, HandEditsMadeWhileRunningSurviveTheStore)
{
    vxtest::WriteBytes(File, HandKeptSettings());
    {
        TvxfSetup s(File);
        s.DefHandle = "H1";
        // Someone edits the shared file meanwhile.
        TIniFile other(File);
        other.Load();
        other.WriteString("Tax", "TotalNDS", "1");
        other.WriteString("Dealer", "Code", "NEW");
        other.Save();
    }
    TIniFile ini(File);
    ASSERT_TRUE(ini.Load());
    EXPECT_EQ(ini.ReadString("Tax", "TotalNDS"), QString("1"));
    EXPECT_EQ(ini.ReadString("Dealer", "Code"), QString("NEW"));
    EXPECT_EQ(ini.ReadString("Defaults", "DefHandle"), QString("H1"));
}

TEST_F(Setup, AFailedStoreIsReported)
{
    vxtest::WriteBytes(File, HandKeptSettings());
    {
        TvxfSetup s(File);
        s.FirmName = "new";
        // With the directory gone, the destructor's store fails; exactly one error message must
        // name the file.
        QDir(Path("cat")).removeRecursively();   // the catalog directory went away
    }
    ASSERT_EQ(UI.Shown.size(), 1);
    EXPECT_EQ(UI.Shown[0].Kind, TMessageKind::Error);
    EXPECT_TRUE(UI.Shown[0].Text.startsWith(QString::fromUtf8("Ошибка сохранения файла настроек!\r\n("))) << UI.Shown[0].Text.toStdString();
    EXPECT_TRUE(UI.Shown[0].Text.contains("VXFurniture.ini"));
}

namespace {

// The disk is full: every write of the settings file fails.
struct TFullDisk : TFileOps {
    int Writes = 0;
    ssize_t Write(int, const char*, size_t) override
    {
        ++Writes;
        errno = ENOSPC;
        return -1;
    }
};

} // namespace

TEST_F(Setup, AFullDiskIsReportedAndTheFileStaysAsItWas)
{
    vxtest::WriteBytes(File, HandKeptSettings());
    TFullDisk disk;
    {
        // While faulty exists, the settings writes go through disk; the test checks this
        // afterwards with Writes > 0.
        TFileOpsOverride faulty(disk);
        TvxfSetup s(File);
        s.FirmName = "new";
        // An explicit store returns false and shows one message at once.
        EXPECT_FALSE(s.Store());
        ASSERT_EQ(UI.Shown.size(), 1);
        // Without this, the destructor would store again and show a second message.
        s.Loaded = false;
    }
    EXPECT_GT(disk.Writes, 0);
    EXPECT_EQ(UI.Shown[0].Kind, TMessageKind::Error);
    EXPECT_TRUE(UI.Shown[0].Text.startsWith(QString::fromUtf8("Ошибка сохранения файла настроек!\r\n(")));
    // The message carries the system text for ENOSPC, so the errno set by TFullDisk::Write reaches
    // the user.
    EXPECT_TRUE(UI.Shown[0].Text.contains(QString::fromUtf8("Недостаточно места на диске"))) << UI.Shown[0].Text.toStdString();
    // The failed write leaves the old file whole, and the file list below shows that no extra
    // file, hidden ones included, was left in the directory.
    EXPECT_EQ(vxtest::ReadBytes(File), HandKeptSettings());
    EXPECT_EQ(QDir(Path("cat")).entryList(QDir::Files | QDir::Hidden), QStringList({"VXFurniture.ini"}));

    // The same at exit: the store in the destructor reports it too.
    UI.Shown.clear();
    {
        TFileOpsOverride faulty(disk);
        TvxfSetup s(File);
        // A change with no explicit Store: the destructor's store is the one that must report the
        // failure.
        s.DefHandle = "H1";
    }
    ASSERT_EQ(UI.Shown.size(), 1);
    EXPECT_TRUE(UI.Shown[0].Text.startsWith(QString::fromUtf8("Ошибка сохранения файла настроек!\r\n(")));
    EXPECT_EQ(vxtest::ReadBytes(File), HandKeptSettings());
}

// A registry the user may not write: nothing is tried while nothing changed, and a changed
// option that cannot be stored is reported.
TEST_F(Setup, AnUnwritableRegistryIsLeftAloneUnlessAnOptionChanged)
{
    vxtest::WriteBytes(File, HandKeptSettings());
    // A plain file takes the place of a directory, so any write to the registry fails.
    vxtest::WriteBytes(Path("user"), "a file where the registry's directory should be");
    {
        TvxfSetup s(File);
        // Nothing changed, so Store does not touch the registry and succeeds.
        EXPECT_TRUE(s.Store());
        // Assigning the value an option already has does not count as a change.
        s.TechnologMainWinState = 0;   // the value it has
    }
    EXPECT_TRUE(UI.Shown.isEmpty());
    {
        TvxfSetup s(File);
        // A changed registry option forces a registry write, which fails and is reported. The
        // settings file is left as it was, because no file value changed.
        s.AutoReg = false;
    }
    ASSERT_EQ(UI.Shown.size(), 1);
    EXPECT_EQ(UI.Shown[0].Kind, TMessageKind::Error);
    EXPECT_TRUE(UI.Shown[0].Text.startsWith(QString::fromUtf8("Ошибка записи в системный реестр!\r\n(")))
        << UI.Shown[0].Text.toStdString();
    EXPECT_EQ(vxtest::ReadBytes(File), HandKeptSettings());
}

TEST_F(Setup, CreatesTheMissingServerDirectories)
{
    TRunPaths& p = RunPaths();
    p.ServerDir = Path("srv");
    // The backslash is accepted as a separator: the directory is created as "Orders" under srv.
    p.OrdersDir = Path("srv") + "\\Orders";   // a configuration may give Windows separators
    p.SelectionDir = Path("srv/Selection");
    p.RecycledDir = Path("srv/Recycled");
    p.ArchiveDir = Path("srv/Archive");
    p.RegistryDir = Path("srv/Registry");
    p.ExportDir = Path("srv/Export");
    p.ReportDir = Path("rep");
    // Archive already exists as "ARCHIVE", so no second directory is made beside it.
    QDir().mkpath(Path("srv/ARCHIVE"));   // an existing directory under another case is taken
    vxtest::WriteBytes(File, HandKeptSettings());
    TvxfSetup s(File);
    // Only the directory creation done while constructing is under test; nothing should be stored.
    s.Loaded = false;
    // Not the registry directory: the table engine makes that one.
    EXPECT_EQ(QDir(Path("srv")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({"ARCHIVE", "Export", "Orders", "Recycled", "Selection"}));
    // A report directory outside the server directory is created too.
    EXPECT_TRUE(QFileInfo(Path("rep")).isDir());
}

TEST(SetupText, FirmPhones)
{
    // Each row gives the zip, three phones, the fax and the line they make. Empty numbers are
    // skipped without leaving a comma. With no number at all the line is empty even when a zip
    // code is given, while an empty zip still leaves the leading space.
    struct { const char* zip; const char* p1; const char* p2; const char* p3; const char* fax; const char* line; } cases[] = {
        {"(812)", "111", "222", "333", "444", "(812) 111,222,333,444"},
        {"(812)", "", "", "333", "", "(812) 333"},
        {"(812)", "", "222", "", "444", "(812) 222,444"},
        {"(812)", "", "", "", "", ""},
        {"", "111", "", "", "", " 111"},
    };
    for (const auto& c : cases) {
        // An empty path: the setup has no file, and only the phone fields set below matter.
        TvxfSetup s(QString{});
        s.FirmZipCode = c.zip;
        s.FirmPhone1 = c.p1;
        s.FirmPhone2 = c.p2;
        s.FirmPhone3 = c.p3;
        s.FirmFax = c.fax;
        EXPECT_EQ(s.FirmPhones(), QString(c.line));
    }
}

TEST(SetupText, HexText)
{
    // Each character becomes two lower-case hex digits of its byte in the file's code page.
    EXPECT_EQ(TvxfSetup::HexText("ab"), QString("6162"));
    EXPECT_EQ(TvxfSetup::HexText(""), QString(""));
    EXPECT_EQ(TvxfSetup::HexText(QString::fromUtf8("Пароль")), QString("cfe0f0eeebfc"));
    EXPECT_EQ(TvxfSetup::FromHexText("6162"), QString("ab"));
    EXPECT_EQ(TvxfSetup::FromHexText("6A6b"), QString("jk"));
    // A lone last digit becomes a character of that digit's value.
    EXPECT_EQ(TvxfSetup::FromHexText("616"), QString("a") + QChar(6));     // last single digit
    // "6z" gives 0x60, because the non-digit counts as 0.
    EXPECT_EQ(TvxfSetup::FromHexText("6z61"), QString("`a"));              // non-digit counts as 0
    EXPECT_EQ(TvxfSetup::FromHexText(TvxfSetup::HexText(QString::fromUtf8("Ёж №1"))), QString::fromUtf8("Ёж №1"));
    // Hex text needs an even count of ASCII hex digits in either case. The empty string qualifies;
    // an odd count, a non-hex letter and full-width digits do not.
    EXPECT_TRUE(TvxfSetup::IsHexText(""));
    EXPECT_TRUE(TvxfSetup::IsHexText("09afAF"));
    EXPECT_FALSE(TvxfSetup::IsHexText("616"));
    EXPECT_FALSE(TvxfSetup::IsHexText("6g"));
    EXPECT_FALSE(TvxfSetup::IsHexText(QString::fromUtf8("６１")));   // full-width digits
}
