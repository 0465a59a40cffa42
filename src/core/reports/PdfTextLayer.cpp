/*
 * Collects the glyph runs drawn on report pages and later writes them into a PDF produced by Qt as
 * real text, with subset TrueType fonts and a character map. Add records runs for the current
 * page. Each raw font maps to an instance, one per distinct QRawFont, and each instance maps to a
 * face, one per family, style, weight and slant. Add also caches each instance's glyph widths in
 * thousandths of the font size. Merged reparses the finished file's cross-reference table and
 * builds the font, descriptor, ToUnicode and text objects. It then rewrites every touched page and
 * resources dictionary and reassembles the file with a new cross-reference table.
 */
#include "core/reports/PdfTextLayer.h"
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>

namespace vx {

namespace {

quint16 U16(const QByteArray& b, int at)
{
    // Big-endian reads, as TrueType tables store them; callers keep at + 1 (at + 3 for U32) within
    // b.
    return quint16((uchar(b[at]) << 8) | uchar(b[at + 1]));
}

quint32 U32(const QByteArray& b, int at)
{
    return (quint32(U16(b, at)) << 16) | U16(b, at + 2);
}

void PutU16(QByteArray& b, quint16 v)
{
    b.append(char(v >> 8)).append(char(v & 0xFF));
}

void PutU32(QByteArray& b, quint32 v)
{
    PutU16(b, quint16(v >> 16));
    PutU16(b, quint16(v & 0xFFFF));
}

// A number as PDF writes it: at most three decimals, no trailing zeros.
void PutNumber(QByteArray& out, double v)
{
    // Example: 0.12345 rounds to 0.123; 2.5 prints as "2.500" and is trimmed to "2.5"; 3.0 is
    // trimmed through "3." to "3".
    const double rounded = std::round(v * 1000) / 1000;
    char buf[32];
    // A rounded zero is replaced by positive zero, so a tiny negative such as -0.0004 does not
    // print as "-0".
    const auto r = std::to_chars(buf, buf + sizeof buf, rounded == 0 ? 0.0 : rounded, std::chars_format::fixed, 3);
    char* end = r.ptr;
    while (end > buf && end[-1] == '0')
        --end;
    if (end > buf && end[-1] == '.')
        --end;
    out.append(buf, end - buf);
}

QByteArray Deflated(const QByteArray& data)
{
    // qCompress puts the length in front of the zlib stream.
    return qCompress(data).mid(4);
}

QByteArray StreamObject(const QByteArray& data, const QByteArray& extra = {})
{
    const QByteArray packed = Deflated(data);
    // Length is the size of the packed bytes that the stream body holds; extra dictionary entries
    // go in before the dictionary closes.
    return "<<\n/Length " + QByteArray::number(packed.size()) + "\n/Filter /FlateDecode\n" + extra + ">>\nstream\n" + packed
           + "\nendstream";
}

// The glyphs of a TrueType face with the given ones and their components, the others left
// empty so that the glyph numbers stay.
QByteArray Subset(const QByteArray& glyf, const QByteArray& loca, bool longLoca, int glyphCount, QSet<quint32> used,
                  QByteArray& newLoca)
{
    // Short loca entries hold half the byte offset, hence the doubling; long entries hold it
    // directly.
    auto offset = [&](quint32 g) -> quint32 {
        return longLoca ? U32(loca, int(g * 4)) : quint32(U16(loca, int(g * 2))) * 2;
    };
    // Glyph 0 is always kept; the set and the pending list grow as composite parts are found, and
    // each part is queued once.
    used.insert(0);
    QList<quint32> pending(used.cbegin(), used.cend());
    while (!pending.isEmpty()) {
        const quint32 g = pending.takeLast();
        if (int(g) >= glyphCount)
            continue;
        const quint32 start = offset(g), end = offset(g + 1);
        // Empty glyphs, those of ten bytes or less, those ending past the table and those with a
        // non-negative first field have no parts to follow.
        if (end <= start + 10 || end > quint32(glyf.size()) || qint16(U16(glyf, int(start))) >= 0)
            continue;
        // A composite glyph: its parts come along.
        quint32 at = start + 10;
        // Each part record has flags and a glyph number (4 bytes), offsets of 2 or, with flag 0x1,
        // 4 bytes, then 2, 4 or 8 more bytes for flags 0x8, 0x40 or 0x80. Flag 0x20 means another
        // record follows.
        while (at + 4 <= end) {
            const quint16 flags = U16(glyf, int(at));
            const quint32 part = U16(glyf, int(at + 2));
            if (!used.contains(part)) {
                used.insert(part);
                pending.append(part);
            }
            at += 4 + ((flags & 0x1) ? 4 : 2);
            if (flags & 0x8)
                at += 2;
            else if (flags & 0x40)
                at += 4;
            else if (flags & 0x80)
                at += 8;
            if (!(flags & 0x20))
                break;
        }
    }
    QByteArray out;
    newLoca.clear();
    // Every glyph number gets a loca entry, so numbering is unchanged; an unused glyph repeats the
    // next offset and so has zero length.
    for (int g = 0; g < glyphCount; ++g) {
        PutU32(newLoca, quint32(out.size()));
        if (used.contains(quint32(g))) {
            const quint32 start = offset(quint32(g)), end = offset(quint32(g) + 1);
            if (end > start && int(end) <= glyf.size()) {
                out.append(glyf.constData() + start, int(end - start));
                // Each kept glyph is padded to a multiple of four bytes, so every long offset
                // stays aligned.
                while (out.size() % 4)
                    out.append('\0');
            }
        }
    }
    // The last entry closes the last glyph, giving glyphCount + 1 offsets in all.
    PutU32(newLoca, quint32(out.size()));
    return out;
}

quint32 TableChecksum(const QByteArray& t)
{
    quint32 sum = 0;
    QByteArray padded = t;
    // The table is summed as big-endian 32-bit words after zero padding; the sum wraps as unsigned
    // arithmetic.
    while (padded.size() % 4)
        padded.append('\0');
    for (int i = 0; i < padded.size(); i += 4)
        sum += U32(padded, i);
    return sum;
}

QByteArray FontFile(const std::vector<std::pair<QByteArray, QByteArray>>& tables)
{
    const int n = int(tables.size());
    // power is the largest power of two not above the table count, and log2 is its exponent. Six
    // tables give power 4 and log2 2, so the search range is 64 and the range shift 96 - 64 = 32.
    int power = 1, log2 = 0;
    while (power * 2 <= n) {
        power *= 2;
        ++log2;
    }
    QByteArray out;
    PutU32(out, 0x00010000);
    PutU16(out, quint16(n));
    PutU16(out, quint16(power * 16));
    PutU16(out, quint16(log2));
    PutU16(out, quint16(n * 16 - power * 16));
    // Table data starts after the 12-byte header and one 16-byte directory entry per table.
    quint32 at = quint32(12 + 16 * n);
    QByteArray body;
    // The directory follows the order given; the caller passes its tables sorted by tag.
    for (const auto& [tag, data] : tables) {
        out.append(tag);
        PutU32(out, TableChecksum(data));
        PutU32(out, at + quint32(body.size()));
        PutU32(out, quint32(data.size()));
        body.append(data);
        while (body.size() % 4)
            body.append('\0');
    }
    return out + body;
}

// A literal string of two-byte glyph numbers.
void PutGlyphs(QByteArray& out, const quint32* glyphs, int count)
{
    // Each glyph becomes two bytes, high byte first, matching the fonts' Identity-H encoding.
    // Parentheses and backslashes are escaped and a carriage return is written as \r, so the
    // string reads back unchanged.
    out.append('(');
    for (int i = 0; i < count; ++i)
        for (const char c : {char(glyphs[i] >> 8), char(glyphs[i] & 0xFF)}) {
            if (c == '(' || c == ')' || c == '\\')
                out.append('\\').append(c);
            else if (c == '\r')
                out.append("\\r");
            else
                out.append(c);
        }
    out.append(')');
}

QByteArray Hex4(quint32 v)
{
    // Four uppercase hex digits, zero-filled: 0x41 gives "0041".
    return QByteArray::number(v, 16).rightJustified(4, '0').toUpper();
}

QByteArray Utf16Hex(char32_t c)
{
    // A character beyond the basic plane becomes a surrogate pair, written as two four-digit
    // groups.
    const QString s = QString::fromUcs4(&c, 1);
    QByteArray out;
    for (const QChar ch : s)
        out += Hex4(ch.unicode());
    return out;
}

} // namespace

int TPdfTextLayer::FaceOf(const QRawFont& font)
{
    // Sizes of one face share a key, so the face's tables are read once and later fonts get back
    // the stored index.
    const QString key = font.familyName() + QLatin1Char('/') + font.styleName() + QLatin1Char('/')
                        + QString::number(font.weight()) + QLatin1Char('/') + QString::number(int(font.style()));
    if (auto it = FaceIds.constFind(key); it != FaceIds.constEnd())
        return *it;
    auto face = std::make_unique<TFace>();
    face->Raw = font;
    face->Glyf = font.fontTable("glyf");
    face->Loca = font.fontTable("loca");
    face->Head = font.fontTable("head");
    face->Hhea = font.fontTable("hhea");
    face->Maxp = font.fontTable("maxp");
    face->Hmtx = font.fontTable("hmtx");
    const QByteArray os2 = font.fontTable("OS/2");
    // A head table shorter than 54 bytes or a maxp shorter than 6 gives short offsets or no
    // glyphs, and the check below then leaves Usable unset.
    const bool longLoca = face->Head.size() >= 54 && U16(face->Head, 50) == 1;
    const int glyphCount = face->Maxp.size() >= 6 ? U16(face->Maxp, 4) : 0;
    // Every table the subset and the descriptor read must be present and long enough for the fixed
    // offsets used later.
    if (!face->Glyf.isEmpty() && face->Loca.size() >= (glyphCount + 1) * (longLoca ? 4 : 2) && face->Head.size() >= 54
        && face->Hhea.size() >= 36 && glyphCount > 0 && !face->Hmtx.isEmpty() && os2.size() >= 64) {
        // A face Qt thickens or slants itself is not written as its plain outlines.
        const bool boldFace = U16(os2, 4) >= 600;
        const bool italicFace = (U16(os2, 62) & 0x1) || (U16(face->Head, 44) & 0x2);
        // Example: a regular font file drawn at DemiBold weight gives boldFace false against true,
        // so the face is not usable.
        face->Usable = boldFace == (font.weight() >= QFont::DemiBold) && italicFace == (font.style() != QFont::StyleNormal);
        // At least 16 units per em, which keeps the 1000 / UnitsPerEm scale of the descriptor
        // bounded.
        face->UnitsPerEm = std::max(16, int(U16(face->Head, 18)));
    }
    // Only ASCII letters and digits stay, since the name becomes a PDF name; an empty result falls
    // back to "Font".
    face->Name = QString(font.familyName() + font.styleName()).remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")));
    if (face->Name.isEmpty())
        face->Name = QStringLiteral("Font");
    Faces.push_back(std::move(face));
    const int id = int(Faces.size()) - 1;
    FaceIds.insert(key, id);
    return id;
}

bool TPdfTextLayer::Accepts(const QRawFont& font)
{
    // FaceOf registers the face even for a font that is then rejected.
    return font.isValid() && Faces[size_t(FaceOf(font))]->Usable;
}

int TPdfTextLayer::InstanceOf(const QRawFont& font)
{
    // Instances compare whole raw fonts, so each size of a face is its own instance, with its own
    // widths and /VF resource name.
    for (size_t i = 0; i < Instances.size(); ++i)
        if (Instances[i].Raw == font)
            return int(i);
    Instances.push_back({FaceOf(font), font, {}});
    return int(Instances.size()) - 1;
}

void TPdfTextLayer::Add(const QRawFont& font, const QColor& color, const QList<quint32>& glyphs,
                        const QList<QPointF>& positions)
{
    // Empty lists are dropped, so every stored run has a first position for Content to start from.
    if (glyphs.isEmpty())
        return;
    const int instance = InstanceOf(font);
    TInstance& in = Instances[size_t(instance)];
    QList<quint32> missing;
    // Widths are fetched once per glyph and instance; duplicates within one call are collapsed
    // before the query.
    for (const quint32 g : glyphs)
        if (!in.Widths.contains(g) && !missing.contains(g))
            missing.append(g);
    if (!missing.isEmpty()) {
        const QList<QPointF> advances = font.advancesForGlyphIndexes(missing);
        const double size = std::max(1.0, font.pixelSize());
        for (int i = 0; i < missing.size(); ++i)
            in.Widths.insert(missing[i], std::round(advances[i].x() / size * 1000 * 1000) / 1000);
    }
    TRun run;
    run.Instance = instance;
    run.Color = color;
    run.Glyphs.assign(glyphs.cbegin(), glyphs.cend());
    run.Positions.assign(positions.cbegin(), positions.cend());
    // Positions need one point per glyph, because Content indexes both lists in step.
    Pages[Page].push_back(std::move(run));
}

QByteArray TPdfTextLayer::Content(const std::vector<TRun>& runs, double pageHeight, int resolution) const
{
    QByteArray out;
    // Positions are device pixels at the given resolution; scale turns them into points, 72 / 300
    // = 0.24 at 300 dpi.
    const double scale = 72.0 / resolution;
    // Qt's content leaves its own scale in force: the texts start from a clean state.
    out += "Q\nq\n";
    PutNumber(out, scale);
    out += " 0 0 ";
    // The negative vertical scale, offset by the page height in points, flips y, so positions
    // measured from the top land in PDF's bottom-up space.
    PutNumber(out, -scale);
    out += " 0 ";
    PutNumber(out, pageHeight);
    out += " cm\nBT\n";
    for (const TRun& run : runs) {
        const TInstance& in = Instances[size_t(run.Instance)];
        const double size = std::max(1.0, in.Raw.pixelSize());
        out += "/VF" + QByteArray::number(run.Instance) + ' ';
        PutNumber(out, size);
        out += " Tf\n";
        for (const double c : {run.Color.redF(), run.Color.greenF(), run.Color.blueF()}) {
            PutNumber(out, c);
            out += ' ';
        }
        // The text matrix flips y once more so the glyphs stand upright under the flipped page
        // matrix.
        out += "rg\n1 0 0 -1 ";
        QPointF line = run.Positions.front();
        PutNumber(out, line.x());
        out += ' ';
        PutNumber(out, line.y());
        out += " Tm\n[";
        double penX = line.x();
        size_t from = 0;   // first glyph not yet written
        auto flush = [&](size_t to) {
            if (to > from)
                PutGlyphs(out, run.Glyphs.data() + from, int(to - from));
            from = to;
        };
        for (size_t i = 0; i < run.Glyphs.size(); ++i) {
            const QPointF p = run.Positions[i];
            const double gap = p.x() - penX;
            // A new baseline, a backward jump of more than one em or a gap over four ems starts a
            // new segment, moved with Td from the last line's start.
            if (std::abs(p.y() - line.y()) > 1e-6 || gap < -size || gap > 4 * size) {
                // Another line or cell: a move from the start of the last line.
                flush(i);
                out += "]TJ\n";
                PutNumber(out, p.x() - line.x());
                out += ' ';
                PutNumber(out, line.y() - p.y());
                out += " Td[";
                line = p;
                penX = p.x();
            } else if (std::abs(gap) > 1.0 / 128) {
                flush(i);
                const double adjust = std::round(-gap / size * 1000 * 1000) / 1000;
                PutNumber(out, adjust);
                penX -= adjust * size / 1000;
            }
            // The pen advances by the cached width, so the next gap measures only what the layout
            // placed beyond the glyph's own advance.
            penX += in.Widths.value(run.Glyphs[i]) * size / 1000;
        }
        flush(run.Glyphs.size());
        out += "]TJ\n";
    }
    out += "ET\nQ\n";
    return out;
}

QByteArray TPdfTextLayer::Merged(const QByteArray& pdf, int resolution) const
{
    // Without recorded text, the document is returned as it is.
    if (Pages.empty())
        return pdf;
    // The document's cross-reference table: where each object stands.
    const int startxref = pdf.lastIndexOf("startxref");
    // Whenever the structure cannot be found, an empty array is returned rather than a partial
    // file.
    if (startxref < 0)
        return {};
    const qsizetype xrefAt = pdf.mid(startxref + 9, 24).simplified().split(' ').value(0).toLongLong();
    QList<qsizetype> offsets;
    {
        int at = int(xrefAt);
        if (!pdf.mid(at, 4).startsWith("xref"))
            return {};
        // Each subsection header gives a first object number and a count. Entries are read as 20
        // bytes each: an 'n' at byte 17 marks an object in use, and its first ten digits give its
        // offset. Other numbers stay at -1.
        at = int(pdf.indexOf('\n', at)) + 1;
        while (true) {
            const int eol = int(pdf.indexOf('\n', at));
            const QList<QByteArray> head = pdf.mid(at, eol - at).trimmed().split(' ');
            // The loop ends at the first line that is not two numbers, normally the trailer
            // keyword.
            if (head.size() != 2)
                break;
            const int first = head[0].toInt(), count = head[1].toInt();
            at = eol + 1;
            if (offsets.size() < first + count)
                offsets.resize(first + count, -1);
            for (int i = 0; i < count; ++i, at += 20)
                if (pdf[at + 17] == 'n')
                    offsets[first + i] = pdf.mid(at, 10).toLongLong();
        }
    }
    // The trailer is the text from the trailer keyword after the table up to startxref.
    const int trailerAt = int(pdf.indexOf("trailer", xrefAt));
    const QByteArray trailer = pdf.mid(trailerAt, startxref - trailerAt);
    // The object number after a key ("/Root 2 0 R"), or the number itself ("/Size 12").
    auto ref = [](const QByteArray& dict, const char* key) -> int {
        const QByteArray name = QByteArray("/") + key;
        qsizetype at = dict.indexOf(name);
        // A key that only starts with the name, such as /Rootx for /Root, is skipped by requiring
        // a non-alphanumeric character after it.
        while (at >= 0 && at + name.size() < dict.size() && std::isalnum(uchar(dict[at + name.size()])))
            at = dict.indexOf(name, at + 1);
        if (at < 0)
            return -1;
        at += name.size();
        while (at < dict.size() && std::isspace(uchar(dict[at])))
            ++at;
        int n = 0, digits = 0;
        for (; at < dict.size() && std::isdigit(uchar(dict[at])); ++at, ++digits)
            n = n * 10 + (dict[at] - '0');
        // Returns -1 when the key is missing or is not followed by digits, as with a direct
        // dictionary in place of a reference.
        return digits ? n : -1;
    };
    auto object = [&](int n) -> QByteArray {
        if (n < 0 || n >= offsets.size() || offsets[n] < 0)
            return {};
        const qsizetype start = pdf.indexOf("obj", offsets[n]) + 3;
        const qsizetype end = pdf.indexOf("endobj", start);
        return pdf.mid(start, end - start).trimmed();
    };
    const int root = ref(trailer, "Root"), info = ref(trailer, "Info");
    const int pagesNode = ref(object(root), "Pages");
    QList<int> kids;
    {
        const QByteArray node = object(pagesNode);
        // Page indices of the recorded runs index this list of references from the Kids array of
        // the node that the catalog's Pages key names.
        const int open = int(node.indexOf("/Kids")), close = int(node.indexOf(']', open));
        static const QRegularExpression refs(QStringLiteral("(\\d+)\\s+0\\s+R"));
        for (const auto& m : refs.globalMatch(QString::fromLatin1(node.mid(open, close - open))))
            kids.append(m.captured(1).toInt());
    }
    int next = int(offsets.size());
    const int size0 = ref(trailer, "Size");
    // New object numbers start past both the table's highest entry and the trailer's Size.
    next = std::max(next, size0);
    std::map<int, QByteArray> written;   // new objects and new versions of Qt's
    auto write = [&](int n, const QByteArray& body) { written[n] = body; };

    // The fonts: per face its subset and the table of its characters, per size its widths.
    std::vector<std::vector<bool>> usedBySize(Instances.size(), std::vector<bool>(0x10000));
    for (const auto& [page, runs] : Pages)
        for (const TRun& run : runs) {
            std::vector<bool>& marks = usedBySize[size_t(run.Instance)];
            for (const quint32 g : run.Glyphs)
                marks[g & 0xFFFF] = true;
        }
    auto glyphsOf = [](const std::vector<bool>& marks) {
        QList<quint32> glyphs;
        for (quint32 g = 0; g < marks.size(); ++g)
            if (marks[g])
                glyphs.append(g);
        return glyphs;
    };
    std::vector<QSet<quint32>> used(Faces.size());
    for (size_t i = 0; i < Instances.size(); ++i)
        for (const quint32 g : glyphsOf(usedBySize[i]))
            used[size_t(Instances[i].Face)].insert(g);
    std::vector<int> descriptors(Faces.size(), -1), toUnicode(Faces.size(), -1);
    std::vector<QByteArray> names(Faces.size());
    for (size_t f = 0; f < Faces.size(); ++f) {
        if (used[f].isEmpty())
            continue;
        const TFace& face = *Faces[f];
        const int glyphCount = U16(face.Maxp, 4);
        QByteArray loca;
        // The subset always writes long offsets, which is why the copied head below is switched to
        // match.
        const QByteArray glyf = Subset(face.Glyf, face.Loca, qint16(U16(face.Head, 50)) == 1, glyphCount, used[f], loca);
        QByteArray head = face.Head;
        head[8] = head[9] = head[10] = head[11] = 0;   // the whole file's checksum is not kept
        head[50] = 0;
        head[51] = 1;                                  // long offsets
        // The outlines and their metrics; the hinting programs stay out, readers scale the
        // outlines themselves.
        std::vector<std::pair<QByteArray, QByteArray>> tables;
        tables.push_back({"glyf", glyf});
        tables.push_back({"head", head});
        tables.push_back({"hhea", face.Hhea});
        tables.push_back({"hmtx", face.Hmtx});
        tables.push_back({"loca", loca});
        tables.push_back({"maxp", face.Maxp});
        const QByteArray file = FontFile(tables);
        const int fileObject = next++;
        write(fileObject, StreamObject(file, "/Length1 " + QByteArray::number(file.size()) + '\n'));

        // A six-letter tag marks a subset; it differs between the faces of one document.
        QByteArray tag;
        // The face index in base 26 spells the tag, lowest digit first: face 0 gives AAAAAA and
        // face 27 gives BBAAAA.
        for (int i = 0, v = int(f); i < 6; ++i, v /= 26)
            tag.append(char('A' + v % 26));
        names[f] = tag + '+' + face.Name.toLatin1();
        // Font units are scaled to the 1000-unit space of PDF font metrics; at 2048 units per em,
        // 1638 becomes 799.805.
        const double em = 1000.0 / face.UnitsPerEm;
        auto s16 = [&](const QByteArray& t, int at) { return qint16(U16(t, at)) * em; };
        QByteArray d = "<<\n/Type /FontDescriptor\n/FontName /" + names[f] + "\n/Flags 4\n/FontBBox [";
        for (int at : {36, 38, 40, 42}) {
            PutNumber(d, s16(face.Head, at));
            d += ' ';
        }
        d += "]\n/ItalicAngle 0\n/Ascent ";
        PutNumber(d, s16(face.Hhea, 4));
        d += "\n/Descent ";
        PutNumber(d, s16(face.Hhea, 6));
        d += "\n/CapHeight ";
        PutNumber(d, s16(face.Hhea, 4));
        d += "\n/StemV 80\n/FontFile2 " + QByteArray::number(fileObject) + " 0 R\n>>";
        descriptors[f] = next++;
        write(descriptors[f], d);

        // Readers give the texts back through the face's own characters.
        QHash<quint32, char32_t> chars;
        QList<char32_t> codes;
        // Every basic-plane character from space up, surrogates excluded, is looked up at once.
        // The first character found for a used glyph becomes its text; glyph 0 and unmatched
        // glyphs get none.
        for (char32_t c = 0x20; c < 0x10000; ++c)
            if (c < 0xD800 || c > 0xDFFF)
                codes.append(c);
        QString text;
        text.reserve(codes.size());
        for (char32_t c : codes)
            text.append(QChar(char16_t(c)));
        const QList<quint32> glyphs = face.Raw.glyphIndexesForString(text);
        for (int i = 0; i < codes.size() && i < glyphs.size(); ++i)
            if (glyphs[i] && used[f].contains(glyphs[i]) && !chars.contains(glyphs[i]))
                chars.insert(glyphs[i], codes[i]);
        QList<quint32> mapped = chars.keys();
        std::sort(mapped.begin(), mapped.end());
        QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                          "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                          "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                          "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
        // Mappings go out in sections of at most 100 entries each.
        for (int i = 0; i < mapped.size(); i += 100) {
            const int n = std::min(100, int(mapped.size()) - i);
            cmap += QByteArray::number(n) + " beginbfchar\n";
            for (int j = i; j < i + n; ++j)
                cmap += '<' + Hex4(mapped[j]) + "> <" + Utf16Hex(chars.value(mapped[j])) + ">\n";
            cmap += "endbfchar\n";
        }
        cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        toUnicode[f] = next++;
        write(toUnicode[f], StreamObject(cmap));
    }
    std::vector<int> fonts(Instances.size(), -1);
    // Each instance with glyphs gets a CID font and a Type0 font; its widths array pairs each used
    // glyph with its width, as in "3 [500]".
    for (size_t i = 0; i < Instances.size(); ++i) {
        const QList<quint32> glyphs = glyphsOf(usedBySize[i]);
        if (glyphs.isEmpty())
            continue;
        const TInstance& in = Instances[i];
        QByteArray w = "[";
        for (const quint32 g : glyphs) {
            w += QByteArray::number(g) + " [";
            PutNumber(w, in.Widths.value(g));
            w += "]\n";
        }
        w += "]";
        const int cid = next++;
        // CIDToGIDMap /Identity makes the two-byte codes written by PutGlyphs the glyph numbers
        // themselves.
        write(cid, "<<\n/Type /Font\n/Subtype /CIDFontType2\n/BaseFont /" + names[size_t(in.Face)]
                       + "\n/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>\n/FontDescriptor "
                       + QByteArray::number(descriptors[size_t(in.Face)]) + " 0 R\n/CIDToGIDMap /Identity\n/W " + w + "\n>>");
        fonts[i] = next++;
        write(fonts[i], "<<\n/Type /Font\n/Subtype /Type0\n/BaseFont /" + names[size_t(in.Face)]
                            + "\n/Encoding /Identity-H\n/DescendantFonts [" + QByteArray::number(cid) + " 0 R]\n/ToUnicode "
                            + QByteArray::number(toUnicode[size_t(in.Face)]) + " 0 R\n>>");
    }

    // The pages: Qt's content kept in a saved state, the texts after it, the fonts named in
    // the page's resources.
    const int opening = next++;
    // One shared stream holding only q goes before each page's own content and pairs with the Q
    // that opens each text stream.
    write(opening, StreamObject("q\n"));
    QHash<int, QSet<int>> resourceFonts;
    for (const auto& [page, runs] : Pages) {
        // A recorded page with no matching entry in the kids list makes the whole merge return
        // empty.
        if (page < 0 || page >= kids.size())
            return {};
        const int pageObject = kids[page];
        QByteArray dict = object(pageObject);
        const int resources = ref(dict, "Resources");
        static const QRegularExpression contentsRef(QStringLiteral("/Contents\\s+(\\d+)\\s+0\\s+R"));
        static const QRegularExpression mediaBox(QStringLiteral("/MediaBox\\s*\\[\\s*([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)"));
        const auto contents = contentsRef.match(QString::fromLatin1(dict));
        const auto box = mediaBox.match(QString::fromLatin1(dict));
        // Only a page with an indirect resources dictionary, one content reference and a MediaBox
        // can be rewritten.
        if (resources < 0 || object(resources).isEmpty() || !contents.hasMatch() || !box.hasMatch())
            return {};
        const int texts = next++;
        // The fourth MediaBox number serves as the page height for the y flip.
        write(texts, StreamObject(Content(runs, box.captured(4).toDouble(), resolution)));
        // The single content reference becomes an array: the shared q stream, the page's own
        // stream, then the texts.
        dict.replace(contents.capturedStart(), contents.capturedLength(),
                     "/Contents [" + QByteArray::number(opening) + " 0 R " + contents.captured(1).toLatin1() + " 0 R "
                         + QByteArray::number(texts) + " 0 R]");
        write(pageObject, dict);
        // Pages sharing one resources dictionary pool their fonts in one set, so that dictionary
        // is rewritten once.
        for (const TRun& run : runs)
            resourceFonts[resources].insert(run.Instance);
    }
    for (auto it = resourceFonts.cbegin(); it != resourceFonts.cend(); ++it) {
        QByteArray dict = object(it.key());
        QByteArray entries;
        for (const int i : it.value())
            entries += "/VF" + QByteArray::number(i) + ' ' + QByteArray::number(fonts[size_t(i)]) + " 0 R\n";
        // An existing /Font subdictionary gets the entries after its opening <<; without one, a
        // new subdictionary goes before the last >>.
        const int font = int(dict.indexOf("/Font"));
        if (font >= 0 && dict.indexOf("<<", font) >= 0)
            dict.insert(dict.indexOf("<<", font) + 2, "\n" + entries);
        else
            dict.insert(dict.lastIndexOf(">>"), "/Font <<\n" + entries + ">>\n");
        write(it.key(), dict);
    }

    // The document again: Qt's objects in their order, the changed ones in their new version,
    // the new ones after them, and a cross-reference table for all.
    std::vector<std::pair<qsizetype, int>> order;
    for (int n = 0; n < offsets.size(); ++n)
        if (offsets[n] >= 0)
            order.push_back({offsets[n], n});
    // Sorting by offset restores the order in which the objects stand in the file.
    std::sort(order.begin(), order.end());
    if (order.empty() || root < 0)
        return {};
    QByteArray out;
    out.reserve(pdf.size() * 2);
    // The header before the first object is copied as it is.
    out += pdf.left(order.front().first);
    QList<qsizetype> places(next, -1);
    auto put = [&](int n, const QByteArray& body) {
        places[n] = out.size();
        out += QByteArray::number(n) + " 0 obj\n" + body + "\nendobj\n";
    };
    for (size_t i = 0; i < order.size(); ++i) {
        const auto [at, n] = order[i];
        // Changed objects take their old place in their new version; the others are copied byte
        // for byte up to the next object or, for the last one, up to the old table.
        if (const auto it = written.find(n); it != written.end()) {
            put(n, it->second);
            written.erase(it);
        } else {
            places[n] = out.size();
            out += pdf.mid(at, (i + 1 < order.size() ? order[i + 1].first : xrefAt) - at);
        }
    }
    // What remains in written are the new objects, appended in number order.
    for (const auto& [n, body] : written)
        put(n, body);
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(next) + '\n';
    // Numbers with no object are listed as free, so the table covers 0 to next - 1 without gaps.
    for (int n = 0; n < next; ++n)
        out += places[n] < 0 ? QByteArray("0000000000 65535 f \n")
                             : QByteArray::number(places[n]).rightJustified(10, '0') + " 00000 n \n";
    // The new trailer carries only Size, Root and, where present, Info; other keys of the old
    // trailer are not carried over.
    out += "trailer\n<<\n/Size " + QByteArray::number(next) + "\n/Root " + QByteArray::number(root) + " 0 R\n";
    if (info >= 0)
        out += "/Info " + QByteArray::number(info) + " 0 R\n";
    out += ">>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

} // namespace vx
