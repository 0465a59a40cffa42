#pragma once
#include "core/config/vxfSetup.h"
#include "core/db/DM.h"
#include "core/foundation/UserInteraction.h"
#include "core/install/DemoCatalog.h"
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace vxtest {

// The demo catalog created in a temporary directory, a data module with it open and a settings
// object, both installed (DM(), Setup()) for the fixture's life and removed afterwards. The
// messages of the opening are recorded in OpenUI.
class TDemoCatalogFixture {
public:
    // settingsFile: the settings' file inside the fixture's directory (one that does not exist
    // gives the defaults); empty for the demo's own settings beside the catalog.
    explicit TDemoCatalogFixture(const QString& settingsFile = {})
        : Dir(Temp.path() + QStringLiteral("/catalog"))
    {
        vx::CreateDemoCatalog(Dir);
        vx::TScopedUI scoped(&OpenUI);
        Settings = std::make_unique<vx::TvxfSetup>(settingsFile.isEmpty() ? Dir + QStringLiteral("/VXFurniture.ini")
                                                                           : Temp.path() + QLatin1Char('/') + settingsFile);
        Module = std::make_unique<vx::TDM>();
        vx::SetSetup(Settings.get());
        vx::SetDM(Module.get());
        Module->ConnectCatalog(Dir);
        Opened = Module->OpenCatalog();
    }
    ~TDemoCatalogFixture()
    {
        vx::SetDM(nullptr);
        vx::SetSetup(nullptr);
    }
    TDemoCatalogFixture(const TDemoCatalogFixture&) = delete;
    TDemoCatalogFixture& operator=(const TDemoCatalogFixture&) = delete;

    vx::TDM& DM() { return *Module; }
    vx::TvxfSetup& Setup() { return *Settings; }
    // The fixture's temporary directory, which holds the catalog directory.
    QString Path() const { return Temp.path(); }

    QTemporaryDir Temp;
    const QString Dir;   // the catalog
    vx::TScriptedInteraction OpenUI;
    bool Opened = false;

private:
    std::unique_ptr<vx::TvxfSetup> Settings;
    std::unique_ptr<vx::TDM> Module;
};

} // namespace vxtest
