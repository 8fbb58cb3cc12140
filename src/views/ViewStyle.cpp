#include "views/ViewStyle.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QEvent>
#include <QFontInfo>
#include <QFrame>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPolygonF>
#include <QProxyStyle>
#include <QStyleOption>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace qm::style {

QFont titleFont(int pixelSize) {
    QFont font = QApplication::font();
    // Sized for a 13 px text; a larger system font or text scale makes the
    // title as much larger, so that it still stands above the lines under it.
    constexpr double designedFor = 13.0;
    const double scale = std::max(1.0, QFontInfo(font).pixelSize() / designedFor);
    font.setPixelSize(static_cast<int>(std::lround(pixelSize * scale)));
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont headlineFont() {
    QFont font = QApplication::font();
    font.setWeight(QFont::DemiBold);
    return font;
}

namespace {

double luminance(const QColor& color) {
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

// The first colour, stepping `start`'s lightness towards black or white, that
// `good` accepts; the end of the way if none does.
QColor seekLightness(const QColor& start, bool darker,
                     const std::function<bool(const QColor&)>& good) {
    if (good(start))
        return start;
    float hue = 0, saturation = 0, lightness = 0, alpha = 1;
    start.getHslF(&hue, &saturation, &lightness, &alpha);
    QColor candidate = start;
    for (int step = 0; step <= 100; ++step) {
        const float t = static_cast<float>(step) / 100;
        candidate =
            QColor::fromHslF(hue, saturation,
                             darker ? lightness * (1 - t) : lightness + (1 - lightness) * t, alpha)
                .toRgb();
        if (good(candidate))
            break;
    }
    return candidate;
}

bool isLight(const QColor& color) {
    return contrastRatio(color, Qt::black) > contrastRatio(color, Qt::white);
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& color, std::initializer_list<QColor> grounds, double ratio) {
    const auto weakest = [&grounds](const QColor& c) {
        double least = 21;
        for (const QColor& ground : grounds)
            least = std::min(least, contrastRatio(c, ground));
        return least;
    };
    if (weakest(color) >= ratio)
        return color;
    // Away from the grounds: towards whichever end leaves more room.
    const bool darker = weakest(Qt::black) >= weakest(Qt::white);
    return seekLightness(color, darker, [&](const QColor& c) { return weakest(c) >= ratio; });
}

QPalette withReadableSelection(const QPalette& palette, bool keepAccent) {
    QPalette result = palette;
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        const QColor fill = palette.color(group, QPalette::Highlight);
        const QColor text = palette.color(group, QPalette::HighlightedText);
        const QColor window = palette.color(group, QPalette::Window);
        if (keepAccent && !isLight(window)) {
            if (contrastRatio(fill, text) < textContrast)
                result.setColor(group, QPalette::HighlightedText,
                                readableOn(window, {fill}, textContrast));
        } else {
            result.setColor(group, QPalette::Highlight, readableOn(fill, {text}, textContrast));
        }
    }
    return result;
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
    // Where the usual blend would read too faintly (Breeze's light grey window),
    // the text's share grows until it reads.
    for (float weight = secondaryWeight; weight < 1; weight += 0.02f) {
        const auto mix = [weight](float a, float b) -> float {
            return a * weight + b * (1 - weight);
        };
        const QColor blend =
            QColor::fromRgbF(mix(text.redF(), window.redF()), mix(text.greenF(), window.greenF()),
                             mix(text.blueF(), window.blueF()));
        if (contrastRatio(blend, window) >= textContrast)
            return blend;
    }
    return text;
}

namespace {

// Fusion draws a control's outline in the window colour darkened by 40 %, 1.6:1
// on its own light grey and 1.1:1 on a dark one, and its focus in the selection
// colour darkened, which may sink into a dark window. Handed a window and a
// selection colour chosen so that those reach 3:1, it draws the same shapes
// clearly. A focused control also gets a second line inside its outline, in a
// colour that reads on the control's fill, so that focus shows in more than a
// change of hue; a focus frame (round a check box's text) is drawn solid.
class ReadableFusion final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        // What Fusion draws inside a control drawn here has its colours already.
        if (nested_ > 0) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        switch (element) {
        case PE_IndicatorCheckBox:
        case PE_IndicatorRadioButton:
        case PE_PanelButtonCommand:
        case PE_FrameLineEdit: {
            const Colors& colors = colorsFor(option->palette);
            const auto draw = [&](const QStyleOption* readable) {
                const Nested nested(nested_);
                QProxyStyle::drawPrimitive(element, readable, painter, widget);
            };
            if (!drawWith<QStyleOptionButton>(option, colors.palette, draw) &&
                !drawWith<QStyleOptionFrame>(option, colors.palette, draw))
                drawWith<QStyleOption>(option, colors.palette, draw);
            const bool keyboard = option->state & State_KeyboardFocusChange;
            if ((option->state & State_HasFocus) && element != PE_IndicatorRadioButton &&
                (keyboard || element == PE_FrameLineEdit))
                innerFocusLine(painter, option->rect, colors.ring(option->palette),
                               element == PE_IndicatorCheckBox);
            return;
        }
        case PE_FrameFocusRect:
            // Fusion's is a faint tint.
            if (option->state & State_KeyboardFocusChange) {
                painter->save();
                painter->setRenderHint(QPainter::Antialiasing, false);
                painter->setPen(colorsFor(option->palette).ring(option->palette));
                painter->setBrush(Qt::NoBrush);
                painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
                painter->restore();
            }
            return;
        default:
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        const auto* spin =
            control == CC_SpinBox ? qstyleoption_cast<const QStyleOptionSpinBox*>(option) : nullptr;
        if (!spin || nested_ > 0) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const Colors& colors = colorsFor(option->palette);
        QStyleOptionSpinBox readable(*spin);
        readable.palette = colors.palette;
        {
            const Nested nested(nested_);
            QProxyStyle::drawComplexControl(control, &readable, painter, widget);
        }
        // Fusion's spin box frame leaves a pixel free above and below.
        if (spin->frame && (spin->state & State_HasFocus))
            innerFocusLine(painter, spin->rect.adjusted(0, 1, 0, -1), colors.ring(spin->palette),
                           false);
    }

private:
    struct Nested {
        explicit Nested(int& depth) : depth_(depth) { ++depth_; }
        ~Nested() { --depth_; }
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;
        int& depth_;
    };

    // What Fusion is handed for a palette, and the colour of focus lines drawn here.
    struct Colors {
        QPalette palette;
        QColor rings[2];
        QColor ring(const QPalette& drawn) const {
            return rings[drawn.currentColorGroup() == QPalette::Inactive ? 1 : 0];
        }
    };

    template <typename Option>
    static bool drawWith(const QStyleOption* option, const QPalette& palette,
                         const std::function<void(const QStyleOption*)>& draw) {
        const auto* typed = qstyleoption_cast<const Option*>(option);
        if (!typed)
            return false;
        Option copy(*typed);
        copy.palette = palette;
        draw(&copy);
        return true;
    }

    // Fusion's own derivations of its outline, focus and button colours.
    static QColor outline(const QColor& window) { return window.darker(140); }
    static QColor focusOutline(const QColor& highlight) {
        QColor focus = highlight.darker(125);
        if (focus.value() > 160)
            focus.setHsl(focus.hue(), focus.saturation(), 160);
        return focus;
    }
    static QColor buttonFill(const QColor& button) {
        QColor fill = button.lighter(100 + std::max(1, (180 - qGray(button.rgb())) / 6));
        fill.setHsv(fill.hue(), fill.saturation() * 3 / 4, fill.value());
        // The top of its gradient, the lightest part, under the faint white line
        // Fusion draws inside its outline.
        const QColor top = fill.lighter(124);
        const auto lift = [](int c) { return c + (255 - c) * 30 / 255; };
        return QColor(lift(top.red()), lift(top.green()), lift(top.blue()));
    }

    // Cached: Fusion's pixmap cache goes by the palette's identity.
    const Colors& colorsFor(const QPalette& source) const {
        const qint64 key = source.cacheKey();
        if (const auto found = colors_.constFind(key); found != colors_.constEnd())
            return *found;
        if (colors_.size() > 32)
            colors_.clear();
        Colors colors{source, {}};
        int index = 0;
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            const QColor window = source.color(group, QPalette::Window);
            const QColor base = source.color(group, QPalette::Base);
            const bool darker = isLight(window);
            // Check boxes take the outline 10 % lighter.
            colors.palette.setColor(
                group, QPalette::Window, seekLightness(window, darker, [&window](const QColor& c) {
                    const QColor line = outline(c);
                    return std::min(contrastRatio(line, window),
                                    contrastRatio(line.lighter(110), window)) >= graphicContrast;
                }));
            const QColor highlight = seekLightness(
                source.color(group, QPalette::Highlight), darker, [&](const QColor& c) {
                    const QColor focus = focusOutline(c);
                    return std::min(contrastRatio(focus, window), contrastRatio(focus, base)) >=
                           graphicContrast;
                });
            colors.palette.setColor(group, QPalette::Highlight, highlight);
            colors.rings[index++] = readableOn(
                focusOutline(highlight),
                {window, base, buttonFill(source.color(group, QPalette::Button))}, graphicContrast);
        }
        return *colors_.insert(key, colors);
    }

    static void innerFocusLine(QPainter* painter, const QRect& rect, const QColor& color,
                               bool square) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(color, 1));
        painter->setBrush(Qt::NoBrush);
        const QRectF inside = QRectF(rect).adjusted(1.5, 1.5, -1.5, -1.5);
        if (square)
            painter->drawRect(inside);
        else
            painter->drawRoundedRect(inside, 1.7, 1.7);
        painter->restore();
    }

    mutable QHash<qint64, Colors> colors_;
    mutable int nested_ = 0;
};

// Keeps the application's selection readable through every palette change: the
// toolkit's, the desktop's colour scheme, the program's dark palette.
class SelectionWatch final : public QObject {
public:
    explicit SelectionWatch(QObject* parent) : QObject(parent) {
        QCoreApplication::instance()->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == QCoreApplication::instance() &&
            event->type() == QEvent::ApplicationPaletteChange)
            apply();
        return false;
    }

private:
    void apply() {
        if (applying_)
            return;
        const QPalette current = QApplication::palette();
        // Fusion's focus and outlines are drawn here in colours of their own.
        const QPalette readable =
            withReadableSelection(current, !dynamic_cast<ReadableFusion*>(QApplication::style()));
        if (readable == current)
            return;
        applying_ = true;
        QApplication::setPalette(readable);
        applying_ = false;
    }

    bool applying_ = false;
};

// A solid arrow in `color`, as large as the button's icon. (Fusion's own is
// translucent: it would not read on the month's bar.)
QIcon arrowIcon(const QToolButton* button, bool left, const QColor& color) {
    const QSize size = button->iconSize();
    const qreal ratio = button->devicePixelRatioF();
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const QSizeF arrow(size.width() * 0.375, size.height() * 0.625);
    const QRectF r(QPointF(size.width() - arrow.width(), size.height() - arrow.height()) / 2,
                   arrow);
    const QPointF tip(left ? r.left() : r.right(), r.center().y());
    if (left)
        painter.drawPolygon(QPolygonF{r.topRight(), r.bottomRight(), tip});
    else
        painter.drawPolygon(QPolygonF{r.topLeft(), r.bottomLeft(), tip});
    return QIcon(pixmap);
}

// Follows the calendar's palette with its weekend colour and month arrows.
class CalendarColors final : public QObject {
public:
    explicit CalendarColors(QCalendarWidget* calendar) : QObject(calendar), calendar_(calendar) {
        // The days Qt marks, and its colour for them.
        for (int day = Qt::Monday; day <= Qt::Sunday; ++day) {
            const auto weekday = static_cast<Qt::DayOfWeek>(day);
            const QTextCharFormat format = calendar->weekdayTextFormat(weekday);
            if (format.hasProperty(QTextFormat::ForegroundBrush)) {
                marked_.push_back(weekday);
                mark_ = format.foreground().color();
            }
        }
        apply();
        calendar->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != calendar_)
            return false;
        if (event->type() == QEvent::PaletteChange)
            apply();
        // Qt sets its own arrows again once it has handled these.
        if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::StyleChange)
            QMetaObject::invokeMethod(this, &CalendarColors::apply, Qt::QueuedConnection);
        return false;
    }

private:
    void apply() {
        const QPalette palette = calendar_->palette();
        // Days lie on the view's colour, the day names on its alternate one.
        const QColor color =
            readableOn(mark_,
                       {palette.color(QPalette::Base), palette.color(QPalette::AlternateBase),
                        palette.color(QPalette::Window)},
                       textContrast);
        for (const Qt::DayOfWeek day : marked_) {
            QTextCharFormat format = calendar_->weekdayTextFormat(day);
            if (format.foreground().color() == color)
                continue;
            format.setForeground(color);
            calendar_->setWeekdayTextFormat(day, format);
        }
        // Qt dims the days of the months before and after in the disabled text
        // colour; the earlier month's can still be picked, so they must read.
        if (auto* days = calendar_->findChild<QAbstractItemView*>(
                QStringLiteral("qt_calendar_calendarview"))) {
            const QColor dimmed = readableOn(
                palette.color(QPalette::Disabled, QPalette::Text),
                {palette.color(QPalette::Base), palette.color(QPalette::Window)}, textContrast);
            QPalette own = days->palette();
            if (own.color(QPalette::Disabled, QPalette::Text) != dimmed) {
                own.setColor(QPalette::Disabled, QPalette::Text, dimmed);
                days->setPalette(own);
            }
        }
        // The arrows lie on the month's bar, in the selection's colour, as its
        // name does: the icon theme's (or Qt's own green ones) may not read there.
        const bool rtl = calendar_->isRightToLeft();
        const QColor arrow = palette.color(QPalette::HighlightedText);
        for (const auto& [name, left] :
             {std::pair{"qt_calendar_prevmonth", !rtl}, std::pair{"qt_calendar_nextmonth", rtl}})
            if (auto* button = calendar_->findChild<QToolButton*>(QLatin1String(name)))
                button->setIcon(arrowIcon(button, left, arrow));
    }

    QCalendarWidget* calendar_;
    std::vector<Qt::DayOfWeek> marked_;
    QColor mark_;
};

} // namespace

void keepReadable() {
    QStyle* current = QApplication::style();
    if (current && !dynamic_cast<ReadableFusion*>(current)) {
        // A platform theme may hand over its style inside a proxy of its own (qt6ct does).
        const auto* proxy = qobject_cast<const QProxyStyle*>(current);
        const QStyle* drawing = proxy && proxy->baseStyle() ? proxy->baseStyle() : current;
        // Other styles (Breeze, Kvantum) draw their controls their own way.
        if (drawing->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0)
            QApplication::setStyle(new ReadableFusion(drawing->name()));
    }
    static QPointer<SelectionWatch> selection;
    if (!selection)
        selection = new SelectionWatch(QCoreApplication::instance());
}

void readableCalendar(QCalendarWidget* calendar) {
    new CalendarColors(calendar);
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
