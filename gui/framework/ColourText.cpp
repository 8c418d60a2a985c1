// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/ColourText.h"

#include <algorithm>
#include <cmath>

#include <QHash>

#include "base/Text.h"

namespace fw {
namespace {

constexpr double kReadable = 4.5;

double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour) {
    return 0.2126 * Linear(colour.redF()) + 0.7152 * Linear(colour.greenF()) +
           0.0722 * Linear(colour.blueF());
}

QColor Over(const QColor& colour, const QColor& background) {
    double alpha = colour.alphaF();
    auto mix = [alpha](double top, double bottom) { return top * alpha + bottom * (1 - alpha); };
    QColor mixed = QColor::fromRgbF(static_cast<float>(mix(colour.redF(), background.redF())),
                                    static_cast<float>(mix(colour.greenF(), background.greenF())),
                                    static_cast<float>(mix(colour.blueF(), background.blueF())));
    return QColor(mixed.red(), mixed.green(), mixed.blue());
}

// In 8 bits a channel, as it is drawn.
QColor WithLightness(float hue, float saturation, double lightness) {
    QColor colour =
        QColor::fromHslF(hue, saturation, static_cast<float>(std::clamp(lightness, 0.0, 1.0)));
    return QColor(colour.red(), colour.green(), colour.blue());
}

} // namespace

double ContrastRatio(const QColor& one, const QColor& other) {
    double a = Luminance(one);
    double b = Luminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

namespace {

QColor MakeReadable(const QColor& colour, const QColor& background) {
    QColor opaque = Over(colour, background);
    if (ContrastRatio(opaque, background) >= kReadable)
        return opaque;

    float hue = 0;
    float saturation = 0;
    float lightness = 0;
    opaque.getHslF(&hue, &saturation, &lightness);
    // Away from the background: darker on a light one, lighter on a dark one. Contrast grows
    // steadily along the way, so halving finds the nearest lightness that is enough.
    bool darker = Luminance(background) > 0.18;
    double near = lightness;
    double far = darker ? 0.0 : 1.0;
    if (ContrastRatio(WithLightness(hue, saturation, far), background) < kReadable)
        return WithLightness(hue, saturation, far); // a mid-grey background: the best there is
    for (int step = 0; step < 16; ++step) {
        double middle = (near + far) / 2;
        if (ContrastRatio(WithLightness(hue, saturation, middle), background) >= kReadable)
            far = middle;
        else
            near = middle;
    }
    // Drawn in 8 bits a channel: the nearest such colour may fall just short, so go on a little.
    QColor drawn = WithLightness(hue, saturation, far);
    for (int step = 0; step < 64 && ContrastRatio(drawn, background) < kReadable; ++step) {
        far += darker ? -1.0 / 512 : 1.0 / 512;
        drawn = WithLightness(hue, saturation, far);
    }
    return drawn;
}

} // namespace

QColor ReadableOn(const QColor& colour, const QColor& background) {
    // Lists are drawn again and again with the same few colours on the same background: each pair
    // is worked out once. Only the window's thread draws.
    static QHash<quint64, QRgb> known;
    const quint64 pair = (quint64(colour.rgba()) << 32) | background.rgba();
    if (auto found = known.constFind(pair); found != known.constEnd())
        return QColor::fromRgba(*found);
    if (known.size() > 4096) // ^xRGB can name 4096 colours; a long run stays bounded
        known.clear();
    QColor readable = MakeReadable(colour, background);
    known.insert(pair, readable.rgba());
    return readable;
}

QList<ColouredText> ColouredRuns(const QByteArray& text, ColourDialect dialect,
                                 const QColor& background) {
    QList<ColouredText> runs;
    for (const kestrun::core::ColouredRun& run : kestrun::core::colouredRuns(View(text), dialect)) {
        QColor colour;
        if (run.colour) {
            colour = ReadableOn(
                QColor(run.colour->red, run.colour->green, run.colour->blue, run.colour->alpha),
                background);
        }
        runs.append({ToWidget(Bytes(run.text)), colour});
    }
    return runs;
}

QString PlainText(const QByteArray& text, ColourDialect dialect) {
    if (dialect == ColourDialect::None)
        return ToWidget(text);
    return ToWidget(Bytes(kestrun::core::withoutColourCodes(View(text), dialect)));
}

} // namespace fw
