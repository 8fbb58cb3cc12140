#pragma once

#include "platform/tray/SniTypes.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <optional>

namespace qm::TitleImage {

// The day count short enough for an icon: "7", "365", "1.2k", "12k", "3.4M",
// with a true minus sign when negative. Never rounded up.
QString numberText(long long days);

// The text in `ink`, as large as it fits on a transparent square, keeping
// clear the `rightInset` pixels at the right. With `plate`, the text is cut
// out of a rounded plate in `ink` that keeps a clear margin all round, so it
// reads apart from the images beside it.
QImage number(const QString& text, int side, const QColor& ink, double rightInset = 0,
              bool plate = false);

// The app symbol on a transparent square: the symbolic one filled with `ink`,
// or the full-colour app icon without one.
QImage symbol(int side, std::optional<QColor> ink);

// Puts the marker dot at the image's top right corner, cut out of what lies
// beneath so it reads on any drawing.
void addMark(QImage& image, const QColor& color);
// The room the marker dot takes at the right of an image of this size.
double markWidth(int side);

// The image as StatusNotifierItem hosts read it: ARGB32, network byte order.
SniPixmap toSniPixmap(const QImage& image);

} // namespace qm::TitleImage
