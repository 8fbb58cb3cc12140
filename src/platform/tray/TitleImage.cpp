#include "TitleImage.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QtEndian>
#include <algorithm>
#include <optional>
#include <vector>

namespace qm::TitleImage {
namespace {

// Text is laid out at this pixel size and the result scaled to the image.
constexpr double referencePixels = 100.0;
// Menu bar text is 14 pt; a run's own size is scaled against that.
constexpr double menuBarPointSize = 14.0;

struct Fragment {
    QPainterPath path; // at x = 0 on the baseline
    double width = 0;
    double ascent = 0;
    double descent = 0;
    std::optional<QColor> color;
};

// The fragments of one word, each from a different run.
struct Word {
    std::vector<Fragment> fragments;
    double width = 0;
};

QFont fontFor(const TitleRun& run) {
    QFont font;
    const double scale = run.pointSize ? *run.pointSize / menuBarPointSize : 1.0;
    font.setPixelSize(std::max(1, qRound(referencePixels * scale)));
    return font;
}

std::vector<Word> wordsOf(const AttributedTitle& title) {
    std::vector<Word> words(1);
    for (const TitleRun& run : title) {
        const QFont font = fontFor(run);
        const QFontMetricsF metrics(font);
        const QStringList pieces = run.text.split(QLatin1Char(' '));
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                words.emplace_back();
            if (pieces[i].isEmpty())
                continue;
            Fragment fragment{{},
                              metrics.horizontalAdvance(pieces[i]),
                              metrics.ascent(),
                              metrics.descent(),
                              run.color};
            fragment.path.addText(0, 0, font, pieces[i]);
            words.back().width += fragment.width;
            words.back().fragments.push_back(std::move(fragment));
        }
    }
    std::erase_if(words, [](const Word& word) { return word.fragments.empty(); });
    return words;
}

struct Line {
    size_t first = 0;
    size_t end = 0;
    double width = 0;
    double ascent = 0;
    double descent = 0;
};

std::vector<Line> linesFor(const std::vector<Word>& words, unsigned breaks, double space) {
    std::vector<Line> lines(1);
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0 && (breaks & (1u << (i - 1)))) {
            lines.back().end = i;
            lines.push_back(Line{i, i, 0, 0, 0});
        }
        Line& line = lines.back();
        line.width += (i > line.first ? space : 0) + words[i].width;
        for (const Fragment& fragment : words[i].fragments) {
            line.ascent = std::max(line.ascent, fragment.ascent);
            line.descent = std::max(line.descent, fragment.descent);
        }
    }
    lines.back().end = words.size();
    return lines;
}

double heightOf(const std::vector<Line>& lines) {
    double height = 0;
    for (const Line& line : lines)
        height += line.ascent + line.descent;
    return height;
}

} // namespace

QColor defaultTextColor() {
    return QGuiApplication::palette().color(QPalette::WindowText);
}

QImage render(const AttributedTitle& title, int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const std::vector<Word> words = wordsOf(title);
    if (words.empty())
        return image;

    // Every way to break the words into lines; the one whose text comes out largest wins.
    const double space = QFontMetricsF(fontFor(TitleRun{})).horizontalAdvance(QLatin1Char(' '));
    const double box = side * 0.92;
    std::vector<Line> best;
    double scale = 0;
    const unsigned ways = 1u << std::min<size_t>(words.size() - 1, 8);
    for (unsigned breaks = 0; breaks < ways; ++breaks) {
        std::vector<Line> lines = linesFor(words, breaks, space);
        double widest = 0;
        for (const Line& line : lines)
            widest = std::max(widest, line.width);
        const double fit = std::min(box / widest, box / heightOf(lines));
        if (fit > scale) {
            scale = fit;
            best = std::move(lines);
        }
    }

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(side / 2.0, (side - heightOf(best) * scale) / 2.0);
    painter.scale(scale, scale);
    // A thin halo keeps the text readable on light and dark bars alike.
    const QColor textColor = defaultTextColor();
    const QColor halo =
        textColor.lightness() < 128 ? QColor(255, 255, 255, 170) : QColor(0, 0, 0, 170);
    const QPen haloPen(halo, 1.2 / scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    double y = 0;
    for (const Line& line : best) {
        y += line.ascent;
        double x = -line.width / 2.0;
        for (size_t i = line.first; i < line.end; ++i) {
            for (const Fragment& fragment : words[i].fragments) {
                const QPainterPath path = fragment.path.translated(x, y);
                painter.strokePath(path, haloPen);
                painter.fillPath(path, fragment.color.value_or(textColor));
                x += fragment.width;
            }
            x += space;
        }
        y += line.descent;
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
