/*
 * Keeps the program's settings in two places. Firm, money, tax, price group, default, report and
 * FTP values live in an INI settings file; window states and option flags live as integers under
 * SetupRegistryKey in the user store. The constructor loads both when the file exists and then
 * takes a snapshot through KeepAsLoaded. Store compares the current values with that snapshot
 * through FileValues and RegistryValues and writes only what differs. Read and write errors are
 * shown to the user, not rethrown. One instance can be installed globally with SetSetup and
 * reached through Setup.
 */
#include "core/config/vxfSetup.h"
#include "core/config/ConfigList.h"
#include "core/config/IniFile.h"
#include "core/config/UserStore.h"
#include "core/foundation/CodePage.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/Error.h"
#include "core/foundation/UserInteraction.h"
#include <algorithm>

namespace vx {

namespace {

const QString SFirm = QStringLiteral("Firm");
const QString SMoney = QStringLiteral("Money");
const QString STax = QStringLiteral("Tax");
const QString SPriceGroupNames = QStringLiteral("PriceGroupNames");
const QString SDefaults = QStringLiteral("Defaults");
const QString SReport = QStringLiteral("Report");
const QString SFTP = QStringLiteral("FTP");

// A number kept as text: every blank removed (an empty text counts as 0), a decimal comma
// or point. A text that is no number gives the default.
float ReadNumber(const TIniFile& ini, const QString& section, const QString& key, float def)
{
    // The default goes in as text, so a missing key yields e.g. "18" for NDSTax. "18,5" reads as
    // 18.5, " 1 8 " as 18, and "abc" falls back to def.
    QString text = RemoveBlanks(ini.ReadString(section, key, QString::number(def)));
    double v = 0;
    return TIniFile::ParseFloat(text, v) ? float(v) : def;
}

// The value of a hexadecimal digit, -1 for any other character.
int HexDigit(QChar c)
{
    // Only ASCII digits and the letters a to f in either case count; the result is used both to
    // test stored hex text and to decode it.
    char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The values of now that differ from those loaded. Both lists come from the same function, in
// one fixed order, so they compare place by place.
template <typename T>
QList<T> Changed(const QList<T>& now, const QList<T>& loaded)
{
    QList<T> changed;
    // An entry past the end of loaded counts as changed.
    for (qsizetype i = 0; i < now.size(); ++i)
        if (i >= loaded.size() || now[i] != loaded[i])
            changed.append(now[i]);
    return changed;
}

} // namespace

TvxfSetup::TvxfSetup() : TvxfSetup(RunPaths().SettingsFile) {}

TvxfSetup::TvxfSetup(const QString& settingsFile) : FileName(settingsFile)
{
    // Ten default names, each carrying its number; ReadFile replaces a name only when the file has
    // its key.
    for (int i = 1; i <= 10; ++i)
        PriceGroupNames.append(QStringLiteral("?????? #%1").arg(i));
    // Without the file nothing is read, not even the registry, and Loaded stays false.
    if (PathExists(FileName))
        Load();
    // The snapshot is taken even when nothing was loaded, so Store writes only what changes
    // afterwards.
    KeepAsLoaded();
}

TvxfSetup::~TvxfSetup()
{
    // Only a completed Load leads to a store on destruction, so a run that could not read the file
    // never writes over it.
    if (Loaded)
        Store();
}

void TvxfSetup::Load()
{
    TIniFile ini(ResolvePath(FileName));
    try {
        // A missing file or a read failure ends loading before ReadFile; the constructor's
        // defaults stay and Loaded remains false.
        if (!ini.Load())
            return;
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка чтения файла настроек!\r\n(%1)").arg(ExceptionText(e)));
        return;
    }
    ReadFile(ini);
    try {
        // A registry failure is only reported: the file values stay read and loading continues.
        ReadRegistry();
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка чтения из системного реестра!\r\n(%1)").arg(ExceptionText(e)));
    }
    // Directories are made only after the file was read.
    CreateDirectories();
    Loaded = true;
}

void TvxfSetup::KeepAsLoaded()
{
    LoadedFileValues = FileValues();
    LoadedRegistryValues = RegistryValues();
}

bool TvxfSetup::Store()
{
    bool ok = true;
    try {
        // Registry and file are written independently. Each snapshot is refreshed only after its
        // own write succeeds, so a failed part is tried again by the next Store.
        WriteRegistry();
        LoadedRegistryValues = RegistryValues();
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка записи в системный реестр!\r\n(%1)").arg(ExceptionText(e)));
        ok = false;
    }
    // When no file value changed, the file is neither read nor written.
    if (ChangedFileValues().isEmpty())
        return ok;
    // The file is read afresh, so that what others changed in it meanwhile (keys we never
    // write, other sections, keys this run left alone) stays.
    try {
        TIniFile ini(ResolvePath(FileName));
        // The result is ignored: a missing file loads as empty, and the changed keys create their
        // sections.
        ini.Load();
        WriteFile(ini);
        // Nothing is written when every changed text already stands in the file.
        if (ini.Modified())
            ini.Save();
        LoadedFileValues = FileValues();
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка сохранения файла настроек!\r\n(%1)").arg(ExceptionText(e)));
        ok = false;
    }
    return ok;
}

void TvxfSetup::ReadFile(const TIniFile& ini)
{
    // Some keys are read here but are absent from FileValues: TotalNDS, ShowIncludingNDS,
    // PriceGrpNo, the price group names, DefFurnSysGroup, UserDefineHeight and the report logo.
    // Store never writes them, so they keep their text in the file.
    FirmName = ini.ReadString(SFirm, QStringLiteral("Name"));
    FirmLogo = ini.ReadString(SFirm, QStringLiteral("Logo"));
    FirmAddress = ini.ReadString(SFirm, QStringLiteral("Address"));
    FirmJustAddress = ini.ReadString(SFirm, QStringLiteral("JustAddress"));
    FirmZipCode = ini.ReadString(SFirm, QStringLiteral("ZipCode"));
    FirmPhone1 = ini.ReadString(SFirm, QStringLiteral("Phone1"));
    FirmPhone2 = ini.ReadString(SFirm, QStringLiteral("Phone2"));
    FirmPhone3 = ini.ReadString(SFirm, QStringLiteral("Phone3"));
    FirmFax = ini.ReadString(SFirm, QStringLiteral("Fax"));
    FirmEMail = ini.ReadString(SFirm, QStringLiteral("EMail"));
    FirmInternet = ini.ReadString(SFirm, QStringLiteral("Internet"));
    FirmINN = ini.ReadString(SFirm, QStringLiteral("INN"));
    FirmAccount = ini.ReadString(SFirm, QStringLiteral("Account"));
    FirmDirector = ini.ReadString(SFirm, QStringLiteral("Director"));
    FirmBookKeeper = ini.ReadString(SFirm, QStringLiteral("BookKeeper"));

    CurCurrency = ini.ReadInteger(SMoney, QStringLiteral("CurCurrency"), 0);

    // NDSTax defaults to 18 when missing, and both NDS flags default to true.
    NDSTax = ReadNumber(ini, STax, QStringLiteral("NDSTax"), 18);
    TotalNDS = ini.ReadBool(STax, QStringLiteral("TotalNDS"), true);
    ShowIncludingNDS = ini.ReadBool(STax, QStringLiteral("ShowIncludingNDS"), true);
    PriceGrpNo = ini.ReadInteger(STax, QStringLiteral("PriceGrpNo"), 0);

    for (int i = 1; i <= 10; ++i)
        PriceGroupNames[i - 1] = ini.ReadString(SPriceGroupNames, QString::number(i), PriceGroupNames[i - 1]);

    TechDefaults.ProfSys = ini.ReadString(SDefaults, QStringLiteral("DefProfSys"));
    TechDefaults.FurnSys = ini.ReadString(SDefaults, QStringLiteral("DefFurnSys"));
    DefFurnSysGroup = ini.ReadInteger(SDefaults, QStringLiteral("DefFurnSysGroup"), 0);
    DefInnerProfColor = ini.ReadString(SDefaults, QStringLiteral("DefInnerProfColor"));
    DefOuterProfColor = ini.ReadString(SDefaults, QStringLiteral("DefOuterProfColor"));
    TechDefaults.FurnColor = ini.ReadString(SDefaults, QStringLiteral("DefFurnColor"));
    DefHandle = ini.ReadString(SDefaults, QStringLiteral("DefHandle"));
    // DefMaterial defaults to 1 and every type code to 0.
    DefMaterial = ini.ReadInteger(SDefaults, QStringLiteral("DefMaterial"), 1);
    TechDefaults.FalzType = ini.ReadInteger(SDefaults, QStringLiteral("DefFalzType"), 0);
    TechDefaults.DornType = ini.ReadInteger(SDefaults, QStringLiteral("DefDornType"), 0);
    TechDefaults.StulpFalzType = ini.ReadInteger(SDefaults, QStringLiteral("DefStulpFalzType"), 0);
    TechDefaults.FlugelType = ini.ReadInteger(SDefaults, QStringLiteral("DefFlugelType"), 0);
    DefProfWidth = ReadNumber(ini, SDefaults, QStringLiteral("DefProfWidth"), 0);
    DefProfThickness = ReadNumber(ini, SDefaults, QStringLiteral("DefProfThickness"), 0);
    UserDefineHeight = ini.ReadBool(SDefaults, QStringLiteral("UserDefineHeight"), true);

    ReportLogo = ini.ReadString(SReport, QStringLiteral("Logo"));

    ftpHost = ini.ReadString(SFTP, QStringLiteral("ftpHost"));
    // The port is 21 when the key is missing.
    ftpPort = ini.ReadInteger(SFTP, QStringLiteral("ftpPort"), 21);
    // User name and password are stored as hex of their Windows-1251 bytes. Text that is not hex
    // is taken as it stands.
    ftpUserName = FromStoredHexText(ini.ReadString(SFTP, QStringLiteral("ftpUserName")));
    ftpPassword = FromStoredHexText(ini.ReadString(SFTP, QStringLiteral("ftpPassword")));
    ftpDir = ini.ReadString(SFTP, QStringLiteral("ftpDir"));
    ftpUpload = ini.ReadBool(SFTP, QStringLiteral("ftpUpload"), false);
    ftpSecure = ini.ReadBool(SFTP, QStringLiteral("ftpSecure"), false);
}

QList<TSetupFileValue> TvxfSetup::FileValues() const
{
    // Each entry carries the exact text Store would write, so comparing entries compares file
    // texts. Floats go through FormatSingle with its decimal comma, and booleans become 1 or 0.
    auto text = [](const QString& section, const char* key, const QString& value) {
        return TSetupFileValue{section, QString::fromLatin1(key), value};
    };
    auto number = [&](const QString& section, const char* key, int value) {
        return text(section, key, QString::number(value));
    };
    auto single = [&](const QString& section, const char* key, float value) {
        return text(section, key, TIniFile::FormatSingle(value));
    };
    // Only the keys listed here are ever written to the file by Store.
    return {
        text(SDefaults, "DefProfSys", TechDefaults.ProfSys),
        text(SDefaults, "DefInnerProfColor", DefInnerProfColor),
        text(SDefaults, "DefOuterProfColor", DefOuterProfColor),
        text(SDefaults, "DefFurnSys", TechDefaults.FurnSys),
        text(SDefaults, "DefFurnColor", TechDefaults.FurnColor),
        text(SDefaults, "DefHandle", DefHandle),
        number(SDefaults, "DefMaterial", DefMaterial),
        number(SDefaults, "DefFalzType", TechDefaults.FalzType),
        number(SDefaults, "DefStulpFalzType", TechDefaults.StulpFalzType),
        number(SDefaults, "DefFlugelType", TechDefaults.FlugelType),
        number(SDefaults, "DefDornType", TechDefaults.DornType),
        single(SDefaults, "DefProfWidth", DefProfWidth),
        single(SDefaults, "DefProfThickness", DefProfThickness),

        number(SMoney, "CurCurrency", CurCurrency),

        single(STax, "NDSTax", NDSTax),

        text(SFirm, "Name", FirmName),
        text(SFirm, "Logo", FirmLogo),
        text(SFirm, "Address", FirmAddress),
        text(SFirm, "JustAddress", FirmJustAddress),
        text(SFirm, "ZipCode", FirmZipCode),
        text(SFirm, "Phone1", FirmPhone1),
        text(SFirm, "Phone2", FirmPhone2),
        text(SFirm, "Phone3", FirmPhone3),
        text(SFirm, "Fax", FirmFax),
        text(SFirm, "EMail", FirmEMail),
        text(SFirm, "Internet", FirmInternet),
        text(SFirm, "INN", FirmINN),
        text(SFirm, "Account", FirmAccount),
        text(SFirm, "Director", FirmDirector),
        text(SFirm, "BookKeeper", FirmBookKeeper),

        text(SFTP, "ftpHost", ftpHost),
        number(SFTP, "ftpPort", ftpPort),
        text(SFTP, "ftpUserName", HexText(ftpUserName)),
        text(SFTP, "ftpPassword", HexText(ftpPassword)),
        text(SFTP, "ftpDir", ftpDir),
        number(SFTP, "ftpUpload", ftpUpload ? 1 : 0),
        // Written only once changed, so a file without the key keeps without it.
        number(SFTP, "ftpSecure", ftpSecure ? 1 : 0),
    };
}

QList<TSetupRegistryValue> TvxfSetup::RegistryValues() const
{
    // Booleans become 1 or 0, matching WriteInteger in WriteRegistry and the integer form ReadBool
    // accepts in ReadRegistry.
    return {
        {QStringLiteral("TechnologMainWinState"), TechnologMainWinState},
        {QStringLiteral("TechnologOrderWinState"), TechnologOrderWinState},
        {QStringLiteral("TechnologDesignWinState"), TechnologDesignWinState},
        {QStringLiteral("TechnologDesignFormW"), TechnologDesignFormW},
        {QStringLiteral("TechnologDesignFormH"), TechnologDesignFormH},
        {QStringLiteral("AlertIfNotFull"), AlertIfNotFull ? 1 : 0},
        {QStringLiteral("AutoReg"), AutoReg ? 1 : 0},
        {QStringLiteral("AutoOpenReg"), AutoOpenReg ? 1 : 0},
        {QStringLiteral("MoveToRecycled"), MoveToRecycled ? 1 : 0},
        {QStringLiteral("AutoLoadCurrency"), AutoLoadCurrency ? 1 : 0},
    };
}

QList<TSetupFileValue> TvxfSetup::ChangedFileValues() const
{
    return Changed(FileValues(), LoadedFileValues);
}

QList<TSetupRegistryValue> TvxfSetup::ChangedRegistryValues() const
{
    return Changed(RegistryValues(), LoadedRegistryValues);
}

void TvxfSetup::WriteFile(TIniFile& ini) const
{
    // Only entries that differ from the snapshot are written, so keys left unchanged in this run
    // keep whatever text the file now holds.
    for (const TSetupFileValue& v : ChangedFileValues())
        ini.WriteString(v.Section, v.Key, v.Text);
}

void TvxfSetup::ReadRegistry()
{
    TUserStore reg;
    // canCreate is true so a missing key simply gives the defaults; opening writes nothing.
    reg.OpenKey(SetupRegistryKey, true);
    TechnologMainWinState = reg.ReadInteger(QStringLiteral("TechnologMainWinState"), 0);
    TechnologOrderWinState = reg.ReadInteger(QStringLiteral("TechnologOrderWinState"), 0);
    TechnologDesignWinState = reg.ReadInteger(QStringLiteral("TechnologDesignWinState"), 0);
    // The design form defaults to 640 by 480, and every flag defaults to true.
    TechnologDesignFormW = reg.ReadInteger(QStringLiteral("TechnologDesignFormW"), 640);
    TechnologDesignFormH = reg.ReadInteger(QStringLiteral("TechnologDesignFormH"), 480);
    AlertIfNotFull = reg.ReadBool(QStringLiteral("AlertIfNotFull"), true);
    AutoReg = reg.ReadBool(QStringLiteral("AutoReg"), true);
    AutoOpenReg = reg.ReadBool(QStringLiteral("AutoOpenReg"), true);
    MoveToRecycled = reg.ReadBool(QStringLiteral("MoveToRecycled"), true);
    AutoLoadCurrency = reg.ReadBool(QStringLiteral("AutoLoadCurrency"), true);
}

void TvxfSetup::WriteRegistry() const
{
    const QList<TSetupRegistryValue> changed = ChangedRegistryValues();
    // When nothing changed, the store is not even opened.
    if (changed.isEmpty())
        return;
    TUserStore reg;
    reg.OpenKey(SetupRegistryKey, true);
    for (const TSetupRegistryValue& v : changed)
        reg.WriteInteger(v.Name, v.Value);
}

void TvxfSetup::CreateDirectories()
{
    const TRunPaths& p = RunPaths();
    for (const QString* dir : {&p.ServerDir, &p.OrdersDir, &p.RecycledDir, &p.ArchiveDir,
                               &p.SelectionDir, &p.ReportDir, &p.ExportDir}) {
        // Empty paths and directories that already exist are skipped.
        if (dir->isEmpty() || PathExists(*dir))
            continue;
        // Only the recycled directory is hidden, and only when this call created it.
        if (ForceDirectories(*dir) && dir == &p.RecycledDir)
            SetHiddenDir(*dir);
    }
}

void TvxfSetup::SetOrderContext(int currency, float ndsTax, const QList<TRateEntry>& rates)
{
    // These values are kept in memory only; they are in neither FileValues nor RegistryValues.
    CurrentCurrency = currency;
    CurrentNDSTax = ndsTax;
    CurrentRates = rates;
}

QString TvxfSetup::FirmPhones() const
{
    QString line = FirmZipCode;
    bool first = true;
    // A blank comes before the first non-empty number and commas between the rest; e.g. zip 123,
    // phones 11 and 33 and no fax give "123 11,33". Without any number the result is empty even
    // when a zip code is set.
    for (const QString* phone : {&FirmPhone1, &FirmPhone2, &FirmPhone3, &FirmFax}) {
        if (phone->isEmpty())
            continue;
        line += first ? QLatin1Char(' ') : QLatin1Char(',');
        line += *phone;
        first = false;
    }
    return first ? QString() : line;
}

QString TvxfSetup::PriceGroupName(int n) const
{
    // Numbers start at 1: 1 gives the first name, and 0 or 11 give an empty text.
    return n >= 1 && n <= PriceGroupNames.size() ? PriceGroupNames[n - 1] : QString();
}

QString TvxfSetup::HexText(const QString& text)
{
    // The text is first encoded in Windows-1251, one byte per character, then written as lowercase
    // hex; e.g. "A" gives "41".
    return QString::fromLatin1(ToCp1251(text).toHex());
}

QString TvxfSetup::FromHexText(const QString& hex)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        // A character that is not a hex digit counts as 0, and a final lone digit stands as a
        // whole byte; e.g. "4" gives byte 4.
        int value = std::max(HexDigit(hex[i]), 0);
        if (i + 1 < hex.size())
            value = value * 16 + std::max(HexDigit(hex[i + 1]), 0);
        bytes.append(char(value));
    }
    return FromCp1251(bytes);
}

bool TvxfSetup::IsHexText(const QString& text)
{
    // An odd length or any character that is not a hex digit means plain text. An empty text
    // counts as hex and decodes to empty.
    if (text.size() % 2 != 0)
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return HexDigit(c) >= 0; });
}

QString TvxfSetup::FromStoredHexText(const QString& stored)
{
    // Whether to decode is decided by the text's form alone.
    return IsHexText(stored) ? FromHexText(stored) : stored;
}

namespace {
// SetSetup only keeps this pointer; nothing here creates, deletes or stores the instance.
TvxfSetup* InstalledSetup = nullptr;
}

TvxfSetup& Setup()
{
    // Throws rather than dereferencing null when no instance is installed; HasSetup lets callers
    // test first.
    if (!InstalledSetup)
        throw EValtrixError(QStringLiteral("Настройки программы не загружены!"));
    return *InstalledSetup;
}

void SetSetup(TvxfSetup* setup)
{
    // Passing nullptr uninstalls the instance; the previous one is neither deleted nor stored.
    InstalledSetup = setup;
}

bool HasSetup()
{
    return InstalledSetup != nullptr;
}

} // namespace vx
