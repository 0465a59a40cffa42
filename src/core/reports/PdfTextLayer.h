#pragma once
#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <map>
#include <memory>
#include <vector>

namespace vx {

// The texts of a PDF's pages written by the engine itself into the document Qt's PDF writer
// made of the rest. Qt writes a positioning command for every glyph; here a line of a
// cell is one string of glyph numbers with the few moves its kerning needs. The fonts go in as
// subsets of their TrueType outlines, with the table that gives the texts back to readers.
class TPdfTextLayer {
public:
    // False for a font whose outlines cannot go in this way: its texts stay with Qt's writer.
    bool Accepts(const QRawFont& font);
    // The page the glyphs added next belong to, counted from 0.
    void SetPage(int page) { Page = page; }
    // Glyphs of an accepted font at device pixel positions (their baselines' left ends).
    void Add(const QRawFont& font, const QColor& color, const QList<quint32>& glyphs, const QList<QPointF>& positions);
    bool IsEmpty() const { return Pages.empty(); }
    // Qt's document with the texts drawn over each page's own content (resolution: the writer's
    // dots per inch); its other parts stay as they are. Empty when the document is not laid out
    // as Qt's writer lays it out.
    QByteArray Merged(const QByteArray& pdf, int resolution) const;

private:
    struct TFace {
        bool Usable = false;
        QByteArray Glyf, Loca, Head, Hhea, Maxp, Hmtx;
        int UnitsPerEm = 1000;
        QString Name;
        QRawFont Raw;            // one size of the face, for its characters' glyphs
    };
    struct TInstance {
        int Face = 0;
        QRawFont Raw;
        QHash<quint32, double> Widths;   // per 1000 of the size, as written
    };
    struct TRun {
        int Instance = 0;
        QColor Color;
        std::vector<quint32> Glyphs;
        std::vector<QPointF> Positions;
    };
    std::vector<std::unique_ptr<TFace>> Faces;
    QHash<QString, int> FaceIds;
    std::vector<TInstance> Instances;
    int Page = 0;
    std::map<int, std::vector<TRun>> Pages;

    int FaceOf(const QRawFont& font);
    int InstanceOf(const QRawFont& font);
    QByteArray Content(const std::vector<TRun>& runs, double pageHeight, int resolution) const;
};

} // namespace vx
