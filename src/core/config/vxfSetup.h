#pragma once
#include "core/config/TechDefaults.h"
#include <QList>
#include <QString>
#include <QStringList>

namespace vx {

class TIniFile;

// One currency of the current order's rate list: the code and its rate.
struct TRateEntry {
    int ID = 0;
    float Rate = 0;
    bool operator==(const TRateEntry&) const = default;
};

// One value of the settings file as stored: its section, key and text.
struct TSetupFileValue {
    QString Section;
    QString Key;
    QString Text;
    bool operator==(const TSetupFileValue&) const = default;
};

// One value of the per-user store key as stored (Booleans as 1 and 0).
struct TSetupRegistryValue {
    QString Name;
    int Value = 0;
    bool operator==(const TSetupRegistryValue&) const = default;
};

// Registry key of the user's options and window states.
inline const QString SetupRegistryKey = QStringLiteral("\\SoftWare\\Kestra\\Valtrix\\Dezeduder380");

// The application's settings: the firm, defaults of new orders, money, VAT, the FTP
// connection (all from the configuration's settings file, shared by every user of the
// catalog) and the user's options and window states (from the per-user store). Created
// after the configuration is chosen; destroying it stores, when it was loaded, the values that
// differ from those loaded, and nothing else: a run that changes nothing writes nothing.
class TvxfSetup {
public:
    // Reads the settings file (by default the one of the chosen configuration), then the
    // registry values, then creates the missing server directories. A missing file leaves
    // Loaded false and everything at its default.
    explicit TvxfSetup(const QString& settingsFile);
    TvxfSetup();
    ~TvxfSetup();
    TvxfSetup(const TvxfSetup&) = delete;
    TvxfSetup& operator=(const TvxfSetup&) = delete;

    // Writes the changed registry values, then the changed keys of the settings file; each
    // failure is shown in an error box. False when something could not be stored. What was
    // stored counts as loaded afterwards.
    bool Store();

    bool Loaded = false;        // the settings file existed at creation
    QString FileName;

    // [Firm]
    QString FirmName;
    QString FirmLogo;
    QString FirmAddress;
    QString FirmJustAddress;
    QString FirmZipCode;        // telephone area code
    QString FirmPhone1;
    QString FirmPhone2;
    QString FirmPhone3;
    QString FirmFax;
    QString FirmEMail;
    QString FirmInternet;
    QString FirmINN;
    QString FirmAccount;
    QString FirmDirector;
    QString FirmBookKeeper;

    // [Money], [Tax]
    int CurCurrency = 0;
    float NDSTax = 18;
    bool TotalNDS = true;
    bool ShowIncludingNDS = true;
    int PriceGrpNo = 0;

    // [PriceGroupNames]: captions of the discount columns Reduce_1 .. Reduce_10.
    QStringList PriceGroupNames;

    // [Defaults]: DefProfSys, DefFurnSys, DefFurnColor, DefFalzType, DefDornType,
    // DefStulpFalzType and DefFlugelType are the technical defaults.
    TTechDefaults TechDefaults;
    int DefFurnSysGroup = 0;
    QString DefInnerProfColor;
    QString DefOuterProfColor;
    QString DefHandle;
    int DefMaterial = 1;
    float DefProfWidth = 0;
    float DefProfThickness = 0;
    bool UserDefineHeight = true;

    // [Report]
    QString ReportLogo;

    // [FTP]
    QString ftpHost;
    int ftpPort = 21;
    QString ftpUserName;
    QString ftpPassword;
    QString ftpDir;
    bool ftpUpload = false;
    // Explicit TLS for the upload; a key of its own, absent in older files (off).
    bool ftpSecure = false;

    // Registry values.
    int TechnologMainWinState = 0;      // 0 normal, 1 minimised, 2 maximised
    int TechnologOrderWinState = 0;
    int TechnologDesignWinState = 0;
    int TechnologDesignFormW = 640;
    int TechnologDesignFormH = 480;
    bool AlertIfNotFull = true;
    bool AutoReg = true;
    bool AutoOpenReg = true;
    bool MoveToRecycled = true;
    bool AutoLoadCurrency = true;

    // Not stored: the main window's "Режим отладки".
    bool DebugMode = false;

    // Not stored: the current-order context, published by the active order or selection
    // window and read by the catalog service for prices.
    int CurrentCurrency = 0;
    float CurrentNDSTax = 0;
    QList<TRateEntry> CurrentRates;
    void SetOrderContext(int currency, float ndsTax, const QList<TRateEntry>& rates);

    // The firm's telephone line: the area code, then each non-empty one of Phone1, Phone2,
    // Phone3 and Fax, the first after a blank and the others after a comma.
    QString FirmPhones() const;
    // Caption of discount column n (1..10).
    QString PriceGroupName(int n) const;

    // The stored values of the current fields, in the write order.
    QList<TSetupFileValue> FileValues() const;
    QList<TSetupRegistryValue> RegistryValues() const;
    // Those that differ from the values as loaded: what this run changed.
    QList<TSetupFileValue> ChangedFileValues() const;
    QList<TSetupRegistryValue> ChangedRegistryValues() const;

    // The steps of creation and storing, one by one. The writes touch only the changed values;
    // WriteRegistry does not open the registry when none changed.
    void ReadFile(const TIniFile& ini);
    void WriteFile(TIniFile& ini) const;
    void ReadRegistry();     // throws EValtrixError
    void WriteRegistry() const;   // throws EValtrixError
    // Creates the missing server, order, recycled (hidden), archive, selection, report and
    // export directories of the chosen configuration.
    static void CreateDirectories();

    // Two lowercase hexadecimal digits per Windows-1251 byte, and back (a last single digit
    // is one byte, a character that is no hexadecimal digit counts as 0).
    static QString HexText(const QString& text);
    static QString FromHexText(const QString& hex);
    // True for an even number of hexadecimal digits (the empty text too): what HexText writes.
    static bool IsHexText(const QString& text);
    // A value of a hex text key: decoded when it is hex text, otherwise (a hand-written user
    // name or password) taken as it stands.
    static QString FromStoredHexText(const QString& stored);

private:
    void Load();
    void KeepAsLoaded();

    QList<TSetupFileValue> LoadedFileValues;
    QList<TSetupRegistryValue> LoadedRegistryValues;
};

// The settings object of the running program (not owned); Setup() raises when none is set.
TvxfSetup& Setup();
void SetSetup(TvxfSetup* setup);
bool HasSetup();

} // namespace vx
