#include "TitleImage.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace qm::TitleImage {
namespace {

// Menu bar text is 14 pt; a run's own size is scaled against that.
constexpr double menuBarPointSize = 14.0;
// Share of the image height the text's pixel size takes.
constexpr double textShare = 0.68;

QFont fontFor(const TitleRun& run, double basePixels) {
    QFont font;
    const double pixels =
        run.pointSize ? basePixels * *run.pointSize / menuBarPointSize : basePixels;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    return font;
}

} // namespace

QColor defaultTextColor() {
    return QGuiApplication::palette().color(QPalette::WindowText);
}

QImage render(const AttributedTitle& title, int height) {
    const double basePixels = height * textShare;
    const QFont baseFont = fontFor(TitleRun{}, basePixels);
    const QFontMetricsF baseMetrics(baseFont);
    const double baseline = (height + baseMetrics.ascent() - baseMetrics.descent()) / 2.0;
    const double margin = std::max(1.0, height / 11.0);

    QPainterPath text;
    std::vector<std::pair<QPainterPath, QColor>> coloured;
    double x = margin;
    for (const TitleRun& run : title) {
        const QFont font = fontFor(run, basePixels);
        QPainterPath path;
        path.addText(x, baseline, font, run.text);
        x += QFontMetricsF(font).horizontalAdvance(run.text);
        if (run.color)
            coloured.emplace_back(path, *run.color);
        else
            text.addPath(path);
    }

    const int width = std::max(height, static_cast<int>(std::ceil(x + margin)));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A thin halo keeps the text readable on light and dark bars alike.
    const QColor textColor = defaultTextColor();
    const QColor halo =
        textColor.lightness() < 128 ? QColor(255, 255, 255, 170) : QColor(0, 0, 0, 170);
    const QPen haloPen(halo, std::max(1.0, height / 12.0), Qt::SolidLine, Qt::RoundCap,
                       Qt::RoundJoin);
    painter.strokePath(text, haloPen);
    painter.fillPath(text, textColor);
    for (const auto& [path, color] : coloured) {
        painter.strokePath(path, haloPen);
        painter.fillPath(path, color);
    }
    painter.end();
    return image;
}

SniPixmap toSniPixmap(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    SniPixmap pixmap{argb.width(), argb.height(), {}};
    pixmap.bytes.resize(static_cast<qsizetype>(argb.width()) * argb.height() * 4);
    auto* out = reinterpret_cast<quint32*>(pixmap.bytes.data());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            *out++ = qToBigEndian(line[x]);
    }
    return pixmap;
}

} // namespace qm::TitleImage
