// Dialog units: positions and sizes of window descriptions, measured through
// the window's font. One horizontal unit is a quarter of the average character
// width, one vertical unit an eighth of the character height. The average is
// taken over the 52 letters, as layouts measured in these units expect; the
// font's own average character width is narrower than its letters for most
// fonts and would cut the texts the layouts were sized for.
//
// Fonts differ in how wide their lower case and blanks are against that
// average, so a window widens its horizontal unit until every text of its
// description fits its box (fit): the layout keeps its proportions and no
// text is cut, whichever font the desktop gives.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPoint>
#include <QRect>
#include <QString>
#include <algorithm>
#include <cmath>

namespace rt::ui {

struct DialogUnits {
    double x = 1.0;  // pixels per horizontal unit
    double y = 1.0;  // pixels per vertical unit

    static DialogUnits of(const QFont& font) {
        QFontMetricsF metrics(font);
        static const QString letters =
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        return {metrics.horizontalAdvance(letters) / letters.size() / 4.0, metrics.height() / 8.0};
    }
    // Widens the horizontal unit so that `units` dialog units hold at least
    // `needed` pixels; a unit already wide enough stays.
    void fit(double needed, int units) {
        if (units > 0)
            x = std::max(x, std::ceil(needed) / units);
    }
    int px(double units) const { return static_cast<int>(std::lround(units * x)); }
    int py(double units) const { return static_cast<int>(std::lround(units * y)); }
    QPoint point(int ux, int uy) const { return {px(ux), py(uy)}; }
    QRect rect(int ux, int uy, int uw, int uh) const { return {px(ux), py(uy), px(uw), py(uh)}; }
};

}  // namespace rt::ui
