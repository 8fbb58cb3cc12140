#include "views/ViewStyle.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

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
constexpr float secondaryWeight = 0.62f;

// The palette the widget would have without its own secondary colour.
QPalette naturalPalette(const QWidget* widget) {
    return widget->parentWidget() ? widget->parentWidget()->palette()
                                  : QApplication::palette(widget);
}

// Sets the colour anew whenever the palette around the widget changes: once a
// colour is set, the widget's own palette no longer follows for that role.
class SecondaryText final : public QObject {
public:
    explicit SecondaryText(QWidget* widget) : QObject(widget), widget_(widget) {
        apply();
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && !applying_ &&
            (event->type() == QEvent::ApplicationPaletteChange ||
             event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange))
            apply();
        return false;
    }

private:
    void apply() {
        const QPalette source = naturalPalette(widget_);
        QPalette palette = widget_->palette();
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            QPalette grouped = source;
            grouped.setCurrentColorGroup(group);
            palette.setColor(group, QPalette::WindowText, secondaryTextColor(grouped));
        }
        if (palette == widget_->palette())
            return;
        applying_ = true;
        widget_->setPalette(palette);
        applying_ = false;
    }

    QWidget* widget_;
    bool applying_ = false;
};

} // namespace

QColor secondaryTextColor(const QPalette& palette) {
    const QColor text = palette.color(QPalette::WindowText);
    const QColor window = palette.color(QPalette::Window);
    const auto mix = [](float a, float b) -> float {
        return a * secondaryWeight + b * (1 - secondaryWeight);
    };
    return QColor::fromRgbF(mix(text.redF(), window.redF()), mix(text.greenF(), window.greenF()),
                            mix(text.blueF(), window.blueF()));
}

void makeSecondary(QWidget* widget) {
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

QVBoxLayout* column(QWidget* view) {
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    return layout;
}

void addCounterName(QVBoxLayout* column, const QString& name, QWidget* view) {
    if (name.isEmpty())
        return;
    auto* label = new QLabel(name, view);
    label->setFont(headlineFont());
    label->setWordWrap(true);
    // A name is shown as it was typed, never read as markup.
    label->setTextFormat(Qt::PlainText);
    column->addWidget(label);
}

void addHeader(QVBoxLayout* column, QLabel* title, int titleSize,
               std::initializer_list<QLabel*> lines) {
    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    title->setFont(titleFont(titleSize));
    title->setWordWrap(true);
    header->addWidget(title);
    for (QLabel* line : lines) {
        line->setWordWrap(true);
        makeSecondary(line);
        header->addWidget(line);
    }
    column->addLayout(header);
}

} // namespace qm::style
