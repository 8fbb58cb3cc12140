#include "platform/tray/TitleImage.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace qm::TitleImage {
namespace {

constexpr char16_t minusSign = u'\u2212';
// Text may be narrowed to this share of its width before it gets smaller.
constexpr double narrowest = 0.62;
// The marker dot's radius, as a share of the image.
constexpr double markShare = 0.17;
// The plate's corners are rounded by this share of the image.
constexpr double plateRounding = 0.2;

// Finds the unit by growing base in steps of 1000, then cuts off the rest: 1234 has whole 1 and
// tenth 1234 / 100 % 10 = 2, giving "1.2k", while 12999 gives "12k". The units reach far enough
// for 64 bits, whose largest value gives "18E".
QString scaled(unsigned long long magnitude) {
    static constexpr const char* units[] = {"k", "M", "G", "T", "P", "E"};
    if (magnitude < 1000)
        return QString::number(magnitude);
    unsigned long long base = 1000;
    int unit = 0;
    while (magnitude / base >= 1000 && unit + 1 < int(std::size(units))) {
        base *= 1000;
        ++unit;
    }
    const unsigned long long whole = magnitude / base;
    QString text = QString::number(whole);
    if (whole < 10) {
        // One decimal while it still fits in three characters: "1.2k", not "1.0k".
        const unsigned long long tenth = magnitude / (base / 10) % 10;
        if (tenth != 0)
            text += QLatin1Char('.') + QString::number(tenth);
    }
    return text + QLatin1String(units[unit]);
}

} // namespace

QString numberText(long long days) {
    // Negated as unsigned, because the lowest long long has no positive counterpart and -days
    // would overflow.
    const unsigned long long magnitude = days < 0 ? 0ull - static_cast<unsigned long long>(days)
                                                  : static_cast<unsigned long long>(days);
    const QString text = scaled(magnitude);
    return days < 0 ? QChar(minusSign) + text : text;
}

QImage number(const QString& text, int side, const QColor& ink, double rightInset, bool plate) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QFont font = QGuiApplication::font();
    font.setPixelSize(100);
    font.setWeight(QFont::Bold);
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF bounds = path.boundingRect();
    if (bounds.isEmpty())
        return image;

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The glyphs' own outline fills the box: digits have no descent to reserve.
    const double margin = std::max(1.0, side / 12.0);
    QRectF box(margin / 2, margin / 2, side - std::max(margin, rightInset), side - margin);
    if (plate) {
        // Whole pixels keep the plate's edges sharp at the smallest sizes.
        const double gap = std::round(std::max(1.0, side / 16.0));
        const QRectF tile(gap, gap, side - 2 * gap, side - 2 * gap);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawRoundedRect(tile, side * plateRounding, side * plateRounding);
        const double inset = std::max(1.0, side / 14.0);
        box = tile.adjusted(inset, inset, -std::max(inset, rightInset - gap), -inset);
        // The text is cut out of the plate: the bar shows through it, as clear
        // against the plate as the ink is against the bar.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    }
    const double sy =
        std::min(box.height() / bounds.height(), box.width() / (bounds.width() * narrowest));
    const double sx = std::min(sy, box.width() / bounds.width());
    painter.translate(box.center());
    painter.scale(sx, sy);
    painter.translate(-bounds.center());
    painter.fillPath(path, ink);
    return image;
}

QImage symbol(int side, std::optional<QColor> ink) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer svg(ink ? QStringLiteral(":/icons/quillmark-symbolic.svg")
                         : QStringLiteral(":/icons/quillmark.svg"));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, QRectF(0, 0, side, side));
    if (ink) {
        // SourceIn keeps the coverage of what the SVG drew and replaces its colours with the ink,
        // so only its shape counts.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), *ink);
    }
    return image;
}

void addMark(QImage& image, const QColor& color) {
    const double side = std::min(image.width(), image.height());
    const double radius = std::max(2.5, side * markShare);
    const QPointF centre(image.width() - radius, radius);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Erases a disc wider than the dot by side / 16, leaving a transparent ring around it. This
    // must come before the dot is painted; the brush colour has no effect in this mode.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setBrush(Qt::black);
    painter.drawEllipse(centre, radius + side / 16.0, radius + side / 16.0);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setBrush(color);
    painter.drawEllipse(centre, radius, radius);
}

double markWidth(int side) {
    // Dot and gap together, from the same numbers as addMark(), so change both alike. At 48 pixels
    // the radius is 8.16 and the result 16.32 + 3 = 19.32.
    return 2 * std::max(2.5, side * markShare) + side / 16.0;
}

SniPixmap toSniPixmap(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    SniPixmap pixmap{argb.width(), argb.height(), {}};
    // Four bytes a pixel with no padding between rows: 22 by 22 takes 1936 bytes.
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
