#pragma once

#include "SniTypes.h"
#include "StatusItem.h"

#include <QColor>
#include <QImage>

namespace qm::TitleImage {

// The colour of runs that bring none of their own.
QColor defaultTextColor();

// The title drawn on a transparent square image, each run in its own colour
// and relative size. Hosts show icons in square slots, so the words are
// wrapped onto the lines that let the text come out largest.
QImage render(const AttributedTitle& title, int side);

// The image as StatusNotifierItem hosts read it: ARGB32, network byte order.
SniPixmap toSniPixmap(const QImage& image);

} // namespace qm::TitleImage
