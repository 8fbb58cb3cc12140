#pragma once

#include "SniTypes.h"
#include "StatusItem.h"

#include <QColor>
#include <QImage>

namespace qm::TitleImage {

// The colour of runs that bring none of their own.
QColor defaultTextColor();

// The title drawn on a transparent image `height` pixels high and as wide as
// the text, each run in its own colour and size. Never empty: an empty title
// gives a square.
QImage render(const AttributedTitle& title, int height);

// The image as StatusNotifierItem hosts read it: ARGB32, network byte order.
SniPixmap toSniPixmap(const QImage& image);

} // namespace qm::TitleImage
