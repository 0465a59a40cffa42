#pragma once
#include "core/reports/frView.h"
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace vx {

enum class TfrBandType {
    ReportTitle,
    ReportSummary,
    PageHeader,
    PageFooter,
    MasterHeader,
    MasterData,
    MasterFooter,
    DetailHeader,
    DetailData,
    DetailFooter,
    SubDetailHeader,
    SubDetailData,
    SubDetailFooter,
};

// The band type as templates write it ("MasterData").
QString BandTypeName(TfrBandType type);

class TfrBand {
public:
    TfrBandType Type = TfrBandType::MasterData;
    QString Name;
    double Height = 0;            // mm
    QString DatasetName;          // data bands
    bool Repeat = false;          // headers: printed again on every new page of their data
    std::vector<std::unique_ptr<TfrView>> Objects;
    QStringList Aggregates;       // SUM argument texts the band's data rows accumulate
};

} // namespace vx
