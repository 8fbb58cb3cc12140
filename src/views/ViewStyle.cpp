#include "ViewStyle.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>

namespace qm::style {

QFont titleFont(int pixelSize) {
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont headlineFont() {
    QFont font = QApplication::font();
    font.setWeight(QFont::DemiBold);
    return font;
}

namespace {

// Share of the text colour in the blend with the window colour.
constexpr double secondaryWeight = 0.62;

void applySecondary(QWidget* widget) {
    const QPalette source = QApplication::palette(widget);
    QPalette palette = widget->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        QPalette grouped = source;
        grouped.setCurrentColorGroup(group);
        palette.setColor(group, QPalette::WindowText, secondaryTextColor(grouped));
    }
    widget->setPalette(palette);
}

// Sets the colour anew when the application's palette changes: the widget's
// own palette no longer follows it once a colour is set.
class SecondaryText final : public QObject {
public:
    explicit SecondaryText(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ApplicationPaletteChange && watched == parent())
            applySecondary(static_cast<QWidget*>(watched));
        return false;
    }
};

} // namespace

QColor secondaryTextColor(const QPalette& palette) {
    const QColor text = palette.color(QPalette::WindowText);
    const QColor window = palette.color(QPalette::Window);
    const auto mix = [](float a, float b) {
        return a * secondaryWeight + b * (1 - secondaryWeight);
    };
    return QColor::fromRgbF(mix(text.redF(), window.redF()), mix(text.greenF(), window.greenF()),
                            mix(text.blueF(), window.blueF()));
}

void makeSecondary(QWidget* widget) {
    applySecondary(widget);
    new SecondaryText(widget);
}

QWidget* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    line->setFixedHeight(1);
    return line;
}

} // namespace qm::style
