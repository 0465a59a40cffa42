/*
 * Reads and writes the order record in the typed stream and supplies the file routines the
 * selection file shares. Saving runs from SaveToFile through SaveRecordFile, which fills the
 * stream via WriteOrder, to SaveStreamToFile. Loading runs from LoadFromFile through
 * LoadRecordFile, which checks the signature and then calls the read callback, into LoadFromStream
 * and ReadOrder. After the first seven fields, AcceptFileVersion decides whether the rest is read.
 * Damage is raised as EDamagedData, which LoadRecordFile turns into one message or hands back; any
 * other exception is shown with its text.
 */
#include "core/model/OrderFile.h"
#include "core/engine/FileVersion.h"
#include "core/engine/PositionRecords.h"
#include "core/engine/vxfConstruction.h"
#include "core/foundation/CommonTools.h"
#include "core/foundation/Error.h"
#include "core/foundation/SpecStream.h"
#include "core/foundation/UserInteraction.h"
#include "core/model/vxfOrder.h"

namespace vx {

namespace {

// Since this version the order carries the four technical codes instead of two texts.
const int Since20091210 = VersionKey(QStringLiteral("10.12.2009"));

// The bytes per currency record that ReadRecordCount is given together with the rate count.
constexpr qint64 CurrencyRecordBytes = 2 * 16;

// A little more than the bytes of the order record: a large order is then encoded into one
// block instead of a chain of ever larger copies. Pages never written cost nothing.
qsizetype EstimatedBytes(const TvxfOrder& o)
{
    // Fixed allowances plus text lengths. For example, an order with no positions, a 10-character
    // notes text and 3 rates estimates 2048 + 10 + 96 = 2154 bytes.
    qsizetype n = 2048 + TextListToString(o.Notes).size() + 32 * qsizetype(o.Rates.size());
    for (int i = 0; i < o.PositionCount(); ++i) {
        const TvxfConstruction& p = *o.Position(i);
        n += 512 + p.PosNo.size() + p.Name.size() + p.FurnSys.size() + p.ProfSys.size() + p.Color.size();
        for (const QString& line : p.ExtraLines)
            n += line.size() + 2;
        // Both sash pointers are dereferenced, so each position must hold a left and a right sash
        // here.
        for (const TvxfFlugel* f : {p.LeftFlugel.get(), p.RightFlugel.get()}) {
            n += 128 + 32 * qsizetype(f->Points.size()) + 192 * qsizetype(f->Lines.size());
            for (const auto& m : f->MatList)
                n += 104 + m->Article.size();
            if (!f->FurnComp)
                continue;
            const TvxfFurnComp& c = *f->FurnComp;
            n += 512 + TextListToString(c.Props).size() + TextListToString(c.ExtraComplects).size();
            for (const auto& item : c.Items)
                n += 128 + item->Article.size() + item->Origin.size() + item->Note.size() + item->ComplectKey.size();
        }
    }
    return n;
}

} // namespace

bool AcceptFileVersion(const QString& fileVersion, const QString& currentVersion, const QString& question,
                       const QString& newerWarning, bool& converted)
{
    // Versions are compared first as exact texts and then by VersionKey. A different text with the
    // same key is neither equal nor older, so it falls through to the newer-version warning.
    if (fileVersion == currentVersion)
        return true;
    if (VersionKey(fileVersion) < VersionKey(currentVersion)) {
        // The question takes the file's version for %1 and the current one for %2. The warning
        // below takes them the other way round, which matches the texts ReadOrder passes.
        if (!Confirm(question.arg(fileVersion, currentVersion)))
            return false;
        converted = true;
        return true;
    }
    ShowWarning(newerWarning.arg(currentVersion, fileVersion));
    return false;
}

bool SaveStreamToFile(const TSpecStream& s, const QString& fileName, const QString& failureMessage)
{
    try {
        // Any standard exception from writing is caught and shown, so the caller sees only the
        // bool.
        s.SaveToFile(ResolvePath(fileName));
        return true;
    } catch (const std::exception& e) {
        ShowError(failureMessage.arg(ExceptionText(e)));
        return false;
    }
}

void WriteRates(TSpecStream& s, const TRateList& rates)
{
    // The count goes first as a 32-bit integer, the form ReadRates reads back.
    s.WriteValue(int32_t(rates.size()));
    for (const auto& r : rates)
        r->Write(s);
}

void ReadRates(TSpecStream& s, TRateList& rates, const QString& version)
{
    rates.clear();
    const int32_t n = ReadRecordCount(s, CurrencyRecordBytes);
    for (int32_t i = 0; i < n; ++i) {
        auto r = std::make_unique<TvxfCurrencyItem>();
        r->Read(s, version);
        rates.push_back(std::move(r));
    }
}

void WriteOrder(TSpecStream& s, const TvxfOrder& o)
{
    // The field order must match ReadOrder exactly. The version written is always
    // OrderFileVersion, never o.Version.
    s.WriteValue(o.Signature);
    s.WriteValue(OrderFileVersion);
    s.WriteValue(o.Reserved1);
    s.WriteValue(o.Reserved2);
    s.WriteValue(o.Created);
    s.WriteValue(o.Modified);
    s.WriteValue(o.Reserved3);
    for (const QString* text : {&o.OrderNo, &o.AltOrderNo, &o.Customer, &o.ObjectName, &o.Address, &o.Phones, &o.Rem})
        s.WriteValue(*text);
    s.WriteValue(o.RegDate);
    s.WriteValue(o.RegDateSet);
    for (const QString* text :
         {&o.ProfSys, &o.InnerProfColor, &o.OuterProfColor, &o.FurnSys, &o.FurnColor, &o.Handle})
        s.WriteValue(*text);
    // The four technical codes and the price group are written as 32-bit integers, the layout
    // ReadOrder expects for versions since Since20091210.
    for (int32_t value : {o.FalzType, o.DornType, o.StulpFalzType, o.FlugelType, o.PriceGrpNo})
        s.WriteValue(value);
    s.WriteValue(o.NDSTax);
    s.WriteValue(o.TotalNDS);
    s.WriteValue(o.ShowIncludingNDS);
    WriteRates(s, o.Rates);
    s.WriteValue(o.Currency);
    s.WriteValue(TextListToString(o.Notes));
    s.WriteValue(int32_t(o.PositionCount()));
    for (int i = 0; i < o.PositionCount(); ++i)
        WritePosition(s, *o.Position(i));
}

void ReadOrder(TSpecStream& s, TvxfOrder& o, bool& converted)
{
    o.Signature = s.ReadString();
    o.Version = s.ReadString();
    o.Reserved1 = s.ReadInt();
    o.Reserved2 = s.ReadInt();
    o.Created = s.ReadDate();
    o.Modified = s.ReadDate();
    o.Reserved3 = s.ReadInt();
    // On a refusal or a newer file the read stops here without an exception, leaving only the
    // first seven fields set. LoadRecordFile then reports success, and LoadWholeOrder tells this
    // case apart by the version.
    if (!AcceptFileVersion(
            o.Version, OrderFileVersion,
            QStringLiteral("Необходимо конвертировать файл заказа!\r\nЗагружаемая версия: %1\r\nТекущая версия: %2"),
            QStringLiteral("Вы пытаетесь открыть заказ, созданный более новой версией программы, чем текущая.\r\n"
                           "Данный модуль технолога поддерживает файлы заказа\r\nверсии не старше: %1!\r\n"
                           "Загружаемая версия: %2"),
            converted))
        return;
    const QString version = o.Version;
    // Chooses the layout of the version-dependent fields below.
    const TFileVersion v(version);

    for (QString* text : {&o.OrderNo, &o.AltOrderNo, &o.Customer, &o.ObjectName, &o.Address, &o.Phones, &o.Rem})
        *text = s.ReadString();
    o.RegDate = s.ReadDate();
    o.RegDateSet = s.ReadBool();
    for (QString* text : {&o.ProfSys, &o.InnerProfColor, &o.OuterProfColor, &o.FurnSys, &o.FurnColor, &o.Handle})
        *text = s.ReadString();
    if (v.Since(Since20091210)) {
        for (int32_t* value : {&o.FalzType, &o.DornType, &o.StulpFalzType, &o.FlugelType})
            *value = s.ReadInt();
    } else {
        // Two texts of the first files that nothing reads any more.
        s.ReadString();
        s.ReadString();
    }
    // The price group follows in both layouts.
    o.PriceGrpNo = s.ReadInt();
    o.NDSTax = ReadVatRate(s);
    o.TotalNDS = s.ReadBool();
    o.ShowIncludingNDS = s.ReadBool();
    ReadRates(s, o.Rates, version);
    o.Currency = s.ReadInt();
    o.Notes = TextListFromString(s.ReadString());

    // Positions already in the order are dropped, so loading into a used order does not append to
    // them.
    o.ClearPositions();
    // The position count is read against the smallest position record size.
    const int32_t n = ReadRecordCount(s, PositionRecordMinBytes);
    for (int32_t i = 0; i < n; ++i) {
        // Only a position read to its end joins the order.
        auto p = std::make_unique<TvxfConstruction>(&o);
        ReadPosition(s, *p, version);
        // AddPosition runs only after ReadPosition returns, so on an exception the half-read
        // position is freed with p and never joins the order.
        o.AddPosition(std::move(p));
    }
    RequireEndOfRecord(s);
}

void RequireEndOfRecord(const TSpecStream& s)
{
    // The file is the record and nothing else; more data means a count that is too small.
    if (!s.AtEnd())
        throw EDamagedData(QStringLiteral("Данные повреждены: после конца записи остались данные [%1 байт]!")
                               .arg(s.Remaining()));
}

float ReadVatRate(TSpecStream& s)
{
    const float rate = s.ReadSingle();
    // Written as a negated range test so that NaN, which fails every comparison, is rejected as
    // well.
    if (!(rate >= 0 && rate <= 100))
        throw EDamagedData(QStringLiteral("Данные повреждены: ставка НДС [%1%] вне пределов от 0 до 100%!").arg(rate));
    return rate;
}

QString DamagedFileText(const QString& fileName, const QString& detail)
{
    return QStringLiteral("Файл \"%1\" поврежден!\r\n%2").arg(fileName, detail);
}

// ---------------------------------------------------------------------------------------------

void TvxfOrder::SaveToStream(TSpecStream& stream) const
{
    WriteOrder(stream, *this);
}

void TvxfOrder::LoadFromStream(TSpecStream& stream, bool* converted)
{
    // c is handed out on the failure path too, so the caller learns that a conversion was agreed
    // even when later data were damaged.
    bool c = false;
    try {
        ReadOrder(stream, *this, c);
    } catch (...) {
        if (converted)
            *converted = c;
        throw;
    }
    if (converted)
        *converted = c;
}

bool SaveRecordFile(const QString& fileName, const QString& failureMessage,
                    const std::function<void(TSpecStream& s)>& write)
{
    TSpecStream s;
    try {
        // Encoding failures are shown with the same message as file-writing failures, so the
        // caller handles a single false.
        write(s);
    } catch (const std::exception& e) {
        ShowError(failureMessage.arg(ExceptionText(e)));
        return false;
    }
    return SaveStreamToFile(s, fileName, failureMessage);
}

QString NotRecordFileText(const QString& fileName, const TRecordKind& kind)
{
    return QStringLiteral("Файл \"%1\" не является файлом %2.").arg(fileName, kind.Noun);
}

namespace {

bool StartsWithSignature(const TSpecStream& s, const QString& signature)
{
    // s is const, so the signature is read through probe and the stream passed to read still
    // starts at its beginning.
    TSpecStream probe;
    probe.CopyFrom(s);
    try {
        return probe.ReadString() == signature;
    } catch (const EDamagedData&) {
        // A stream too short to hold a string, including an empty file, counts as a wrong
        // signature.
        return false;
    }
}

} // namespace

bool LoadRecordFile(const QString& fileName, const TRecordKind& kind, const QString& failureMessage,
                    const std::function<void(TSpecStream& s)>& read, QString* damage)
{
    if (damage)
        damage->clear();
    try {
        TSpecStream s;
        s.LoadFromFile(ResolvePath(fileName));
        // Another file's bytes read as a record give stream errors that say nothing to the user.
        if (!StartsWithSignature(s, kind.Signature)) {
            ShowError(NotRecordFileText(fileName, kind));
            return false;
        }
        read(s);
        return true;
    } catch (const EDamagedData& e) {
        // The damage text names the file. It is shown only when the caller did not ask to receive
        // it.
        const QString message = failureMessage.arg(DamagedFileText(fileName, e.message()));
        if (damage)
            *damage = message;
        else
            ShowError(message);
        return false;
    } catch (const std::exception& e) {
        ShowError(failureMessage.arg(ExceptionText(e)));
        return false;
    }
}

bool TvxfOrder::SaveToFile(const QString& fileName)
{
    // Version is set before writing, so the order in memory matches the version WriteOrder puts in
    // the file.
    Version = OrderFileVersion;
    return SaveRecordFile(fileName, QStringLiteral("Ошибка сохранения заказа!\r\n(%1)"), [this](TSpecStream& s) {
        QByteArray buffer;
        // Reserving from the estimate before moving the buffer into the stream avoids repeated
        // growth whenever the estimate covers the record.
        buffer.reserve(EstimatedBytes(*this));
        s = TSpecStream(std::move(buffer));
        SaveToStream(s);
    });
}

bool TvxfOrder::LoadFromFile(const QString& fileName, bool* converted, QString* damage)
{
    // converted is reset first, so a load refused on its signature leaves false rather than the
    // caller's old value.
    if (converted)
        *converted = false;
    return LoadRecordFile(
        fileName, {OrderSignature, QStringLiteral("заказа")}, QStringLiteral("Ошибка загрузки заказа!\r\n(%1)"),
        [&](TSpecStream& s) { LoadFromStream(s, converted); }, damage);
}

} // namespace vx
