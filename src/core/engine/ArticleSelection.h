#pragma once
#include <QString>
#include <cstdint>

// The choice of an element's catalog article (FrnArt) by the conditions its FrnItem row sets:
// the sash's measures and technical parameters, colour, profile system, stulp type, direction.

namespace vx {

struct TItemInfo;

// Technical parameters of a sash that article conditions test.
struct TSashParams {
    float ProfWidth = 0;
    float Thickness = 0;
    int32_t FalzLuft = 0;
    int32_t FalzSize = 0;
    int32_t FalzPos = 0;
    float DornMass = 0;
    uint8_t OpenType = 0;      // 1 takes the outer colour under colour condition 3; 2 a T-shaped sash
};

// Measures of the sash an article is chosen for, and which of them the element's condition
// tests. W and H in units of 10 mm, lengths in mm, radii in whole mm, the angle in degrees.
struct TArticleMeasures {
    double A = 0, R2 = 0, R1 = 0, L2 = 0, L1 = 0;
    int32_t H = 0, W = 0;
    int32_t Condition = 0;
};

struct TArticleRequest {
    QString ElementId;
    QString OwnerName;                   // named in the messages about a missing profile system
    QString ProfSys;
    QString AlertText;                   // replaces the "not found" message of a required element
    bool Required = false;
    int32_t Direction = 0;
    int32_t StulpType = 0;
    bool DefineHandleHeight = false;
    double ProfWidthValue = 0;
    QString Color;
    double WeightValue = 0;
    TSashParams Params;
    TArticleMeasures Measures;
};

// Picks the catalog article of an element from FrnArt. True with the article and the handle
// height it defines; false when none applies and the element is not required.
bool SelectArticle(const TArticleRequest& request, int32_t& handleHeight, QString& article);

// The article filter texts of an element: the main text and, for a coloured element, the
// colourless fallback (empty otherwise). The element must exist in FrnItem.
void ArticleFilterTexts(const TArticleRequest& request, QString& mainText, QString& fallbackText);

// As SelectArticle, with the element's FrnItem row when the caller has read it already.
bool SelectArticleWith(const TArticleRequest& request, const TItemInfo* known, int32_t& handleHeight, QString& article);

} // namespace vx
