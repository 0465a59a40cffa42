#pragma once
#include <QDialog>

class QCheckBox;
class QLabel;

namespace vx {

class TvxfSetup;

// The user's five option flags of the settings.
class TOptionsDlg : public QDialog {
    Q_OBJECT
public:
    explicit TOptionsDlg(QWidget* parent = nullptr);

    // Shows the flags of the settings; OK copies them back and gives true, Cancel changes
    // nothing. The settings reach the registry only at program end.
    bool EditOptions(TvxfSetup& setup);

    QCheckBox* AlertIfNotFullCheck;
    QCheckBox* AutoLoadCurrencyCheck;
    QCheckBox* AutoRegCheck;
    QCheckBox* AutoOpenRegCheck;
    QCheckBox* MoveToRecycledCheck;
    // Where each of the three databases lives: files in a directory or a database server.
    QLabel* CatalogDbLabel;
    QLabel* RegistryDbLabel;
    QLabel* ReportDbLabel;
};

} // namespace vx
