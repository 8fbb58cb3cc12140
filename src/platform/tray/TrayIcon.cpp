/*
 * Chooses what the tray icon shows and draws it at a given size. A shown label outranks the day
 * count, and the mark is kept in each form, drawn last so that it lies on top.
 */
#include "platform/tray/TrayIcon.h"

#include "platform/tray/TitleImage.h"

namespace qm {

TrayIcon TrayIcon::choose(const TitleBadge& badge, bool showsLabel, const QColor& ink) {
    if (showsLabel)
        return {Form::symbolic, {}, ink, badge.mark};
    // Tests whether there is a count, not its value: a count of 0 is still drawn as a number.
    if (badge.days)
        return {Form::number, TitleImage::numberText(*badge.days), ink, badge.mark, badge.plate};
    return {Form::application, {}, {}, badge.mark};
}

QImage TrayIcon::render(int side) const {
    QImage image;
    switch (form) {
    case Form::symbolic:
        image = TitleImage::symbol(side, ink);
        break;
    case Form::application:
        image = TitleImage::symbol(side, std::nullopt);
        break;
    case Form::number:
        // The number keeps clear of the dot, so neither hides part of the other.
        image = TitleImage::number(text, side, ink, mark ? TitleImage::markWidth(side) : 0, plate);
        break;
    }
    if (mark)
        TitleImage::addMark(image, *mark);
    return image;
}

QString TrayIcon::iconName() const {
    if (mark || form == Form::number)
        return {};
    return form == Form::symbolic ? QStringLiteral("quillmark-symbolic")
                                  : QStringLiteral("quillmark");
}

} // namespace qm
