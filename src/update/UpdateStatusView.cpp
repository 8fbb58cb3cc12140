/*
 * Builds a small column of widgets from the update checker's current state, throwing the old ones
 * away each time instead of patching them. An announcement from the checker queues a rebuild
 * through the scheduler; the rebuild empties the layout, lets one add function fill it according
 * to the state's kind, then shows or hides the row by whether it holds anything. Feed text is
 * treated as plain data, and the version is flattened, shortened and isolated before it enters a
 * sentence.
 */
#include "update/UpdateStatusView.h"

#include "platform/system/UrlOpener.h"
#include "update/FeedText.h"
#include "update/UpdateChecker.h"
#include "views/ScrollingText.h"
#include "views/ViewStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace qm {
namespace {

// Plain text is set explicitly because QLabel otherwise guesses the format, and a feed value that
// looks like HTML would be rendered as markup.
QLabel* wrappingLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// A check mark in a filled circle, in the given colour.
QPixmap checkmarkCircle(const QColor& color, int size, qreal scale) {
    // The pixmap is allocated in device pixels but painted in logical ones: size 16 at scale 2
    // gives 32 by 32 pixels, still addressed as 16 by 16.
    QPixmap pixmap(QSize(size, size) * scale);
    pixmap.setDevicePixelRatio(scale);
    // A new pixmap's contents are undefined, so it must be cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(0.5, 0.5, size - 1.0, size - 1.0));
    QPainterPath tick;
    tick.moveTo(size * 0.28, size * 0.52);
    tick.lineTo(size * 0.44, size * 0.68);
    tick.lineTo(size * 0.72, size * 0.36);
    // The tick line is turned into an outline so that it can be subtracted from the circle; the
    // background then shows through the mark.
    const QPainterPath stroke = QPainterPathStroker(QPen(Qt::black, size * 0.12, Qt::SolidLine,
                                                         Qt::RoundCap, Qt::RoundJoin))
                                    .createStroke(tick);
    p.fillPath(circle.subtracted(stroke), color);
    return pixmap;
}

// Notes longer than this scroll.
constexpr int notesLines = 12;
// The version takes at most this share of the headline's line.
constexpr int versionWidth = 180;

// A feed value inside one of our sentences: on one line, cut to a short width, isolated.
QString inSentence(const QString& value, const QFont& font) {
    // Isolation comes last: eliding an already isolated text could cut off the closing isolate.
    // The width limit is in pixels of the given font.
    return isolated(
        QFontMetrics(font).elidedText(feedTextOnOneLine(value), Qt::ElideRight, versionWidth));
}

} // namespace

UpdateStatusView::UpdateStatusView(Services services, QWidget* parent)
    : QWidget(parent), services_(services), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(6);
    subscription_ = services_.updater.objectWillChange().sink([this] {
        // Told before the checker stores its state: read it on the next turn.
        services_.scheduler.async([view = QPointer<UpdateStatusView>(this)] {
            // The view may be destroyed between the announcement and this turn; the pointer is
            // then null.
            if (view)
                view->rebuild();
        });
    });
    // The checker may already hold a result, which no later announcement would repeat.
    rebuild();
}

QColor UpdateStatusView::accentColor() {
    return QColor::fromRgbF(0.886f, 0.337f, 0.169f, 1.0f);
}

void UpdateStatusView::clear() {
    // A layout item does not own its widget, so both are deleted, the widget first because it is
    // reached through the item. Deletion is immediate, so this must not run inside a signal from
    // one of these widgets.
    while (QLayoutItem* item = layout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void UpdateStatusView::rebuild() {
    clear();
    switch (services_.updater.state().kind()) {
    case UpdateChecker::State::Case::idle:
    case UpdateChecker::State::Case::checking:
        break;
    case UpdateChecker::State::Case::upToDate:
        addUpToDate();
        break;
    case UpdateChecker::State::Case::failed:
        addFailed();
        break;
    case UpdateChecker::State::Case::available:
        addOffer();
        break;
    }
    applyVisibility();
    updateGeometry();
}

// An empty row takes no room: inside a panel it is hidden while it shows nothing.
void UpdateStatusView::applyVisibility() {
    // Without a parent this widget is a window of its own, and setVisible(true) would pop it up.
    if (!isWindow())
        setVisible(layout_->count() > 0);
}

bool UpdateStatusView::event(QEvent* e) {
    const bool result = QWidget::event(e);
    // A view built without a parent skipped the visibility rule, so it is applied once a parent is
    // set.
    if (e->type() == QEvent::ParentChange)
        applyVisibility();
    return result;
}

void UpdateStatusView::addUpToDate() {
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(row);
    auto* title = wrappingLabel(
        tr("You're up to date (version %1)").arg(services_.updater.currentVersion()), row);
    style::makeSecondary(title);
    // Size and colour are read after makeSecondary, so the icon follows the font and palette the
    // title ends up with.
    const int size = title->fontMetrics().height();
    icon->setPixmap(
        checkmarkCircle(title->palette().color(QPalette::WindowText), size, devicePixelRatioF()));
    // Keeps the mark beside the first line when the title wraps.
    icon->setAlignment(Qt::AlignTop);
    h->addWidget(icon);
    h->addWidget(title, 1);
    layout_->addWidget(row);
}

void UpdateStatusView::addFailed() {
    auto* text =
        wrappingLabel(tr("Couldn't check for updates. Check your connection and try again."), this);
    style::makeSecondary(text);
    layout_->addWidget(text);
}

void UpdateStatusView::addOffer() {
    // The offer is present only in the available state, which rebuild has just checked.
    const UpdateOffer offer = *services_.updater.state().offer();

    QFont headline = font();
    headline.setWeight(QFont::DemiBold);
    // The version is measured in the same headline font the label is given below.
    auto* title =
        wrappingLabel(tr("Version %1 is available").arg(inSentence(offer.version, headline)), this);
    title->setFont(headline);
    QPalette p = title->palette();
    p.setColor(QPalette::WindowText, accentColor());
    title->setPalette(p);
    layout_->addWidget(title);

    if (!offer.notes.isEmpty()) {
        auto* notes = new ScrollingText(offer.notes, notesLines, this);
        style::makeSecondary(notes->label());
        layout_->addWidget(notes);
    }

    auto* download = new QPushButton(tr("Download update"), this);
    download->setDefault(true);
    // The address is copied into the handler, so a click opens the offer this button was built
    // for.
    connect(download, &QPushButton::clicked, this,
            [opener = &services_.opener, url = offer.url] { opener->open(url); });
    // A default button answers Return only inside a QDialog, so window-wide shortcuts cover the
    // other windows; Key_Enter is the keypad's. They belong to the button and disappear with it at
    // the next rebuild.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), download);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, download, &QPushButton::click);
    }
    layout_->addWidget(download, 0, Qt::AlignLeft);

    auto* hint = wrappingLabel(
        tr("Open the download, then double-click Quillmark to replace this version."), this);
    QFont caption = hint->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    hint->setFont(caption);
    style::makeSecondary(hint);
    layout_->addWidget(hint);
}

} // namespace qm
