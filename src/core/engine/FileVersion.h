#pragma once
#include <QString>

// The version date of an order file's format, "dd.mm.yyyy", and the key that orders such dates.

namespace vx {

// year × 365 + month × 31 + day of a "dd.mm.yyyy" text; each piece is trimmed of blanks.
// Raises when the text is not three dot-separated numbers.
int VersionKey(const QString& version);

// A version date with its key, for the "since" tests of the readers.
class TFileVersion {
public:
    explicit TFileVersion(const QString& text);
    const QString& Text() const { return FText; }
    int Key() const { return FKey; }
    bool Since(int key) const { return FKey >= key; }

private:
    QString FText;
    int FKey;
};

} // namespace vx
