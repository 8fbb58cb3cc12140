/*
 * Checks the widgets that present the update checker: the texts and buttons of UpdateStatusView,
 * and the label and busy look of CheckButton. Fixture::reach() brings a real UpdateChecker into a
 * state with fake replies, then runs the scheduler, because the view re-reads the checker one turn
 * after an announcement. texts() flattens a layout into the strings it holds, so a test can
 * compare the whole row with a plain list. The remaining tests cover clicks and keys, wrapping,
 * size limits and odd characters in the feed.
 */
#include "update/UpdateStatusView.h"

#include "FakeHttpClient.h"
#include "QtPrinters.h"
#include "StaticApplicationInfo.h"
#include "TempDir.h"
#include "UpdateFakes.h"
#include "VirtualScheduler.h"
#include "platform/system/UrlOpener.h"
#include "update/CheckButton.h"
#include "update/UpdateChecker.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace qm;

namespace {

using test::RecordingOpener;

// automaticInFlight differs from checking in that a request is out but the checker's state stays
// idle.
enum class Reach { idle, checking, automaticInFlight, upToDate, failed, offer };

// Members are built in this order: the preferences' private home comes first, and the checker
// follows the scheduler, client and info it is given. Tests declare their widgets after the
// fixture, so these are destroyed before the checker they use.
struct Fixture {
    test::TempConfigHome home;
    VirtualScheduler scheduler{Date(1'700'000'000)};
    test::FakeHttpClient http;
    StaticApplicationInfo info = StaticApplicationInfo::release("1.3");
    UpdateChecker checker{
        UpdateChecker::Environment{scheduler, http, &Preferences::standard, info}};
    RecordingOpener opener;

    UpdateStatusView::Services viewServices() { return {checker, scheduler, opener}; }

    // Brings the checker to a state the way a user would meet it, then lets views catch up.
    void reach(Reach r, const QByteArray& feed = {}) {
        // Replies go to index 0, so no request may be pending on entry. The feed is used for an
        // offer only, and its body must then be newer than version 1.3.
        switch (r) {
        case Reach::idle:
            break;
        case Reach::checking:
            checker.check(true);
            break;
        case Reach::automaticInFlight:
            checker.check(false);
            break;
        case Reach::upToDate:
            checker.check(true);
            http.replyBody(0, R"({"version":"1.3","build":11,"url":"http://u"})");
            break;
        case Reach::failed:
            checker.check(true);
            http.fail(0);
            break;
        case Reach::offer:
            checker.check(true);
            http.replyBody(0, feed);
            break;
        }
        // Delivers the reply and the views' updates without moving the clock, so a notice does not
        // reach its five-second clear here.
        scheduler.runUntilIdle();
    }
};

// The texts of the row's labels and buttons, top to bottom.
QStringList texts(const QLayout* layout) {
    QStringList out;
    for (int i = 0; i < layout->count(); ++i) {
        // Spacers and nested layouts have no widget and are passed over; a container widget is
        // entered through its own layout further down.
        QWidget* w = layout->itemAt(i)->widget();
        if (!w)
            continue;
        // An empty label matches none of the branches and so adds nothing. Visibility is not
        // looked at, and a scroll area is expected to hold a QLabel.
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty())
            out << label->text();
        else if (auto* button = qobject_cast<QPushButton*>(w))
            out << button->text();
        else if (auto* scrolling = qobject_cast<QScrollArea*>(w))
            out << qobject_cast<QLabel*>(scrolling->widget())->text();
        else if (w->layout())
            out << texts(w->layout());
    }
    return out;
}

// Searches all descendants for an exact match of the whole text. The result is null when there is
// none, so callers assert it before use.
template <typename T> T* find(QWidget& root, const QString& text) {
    for (T* w : root.findChildren<T*>())
        if (w->text() == text)
            return w;
    return nullptr;
}

// A feed value as it stands in a sentence: isolated from the words around it.
QString isolated(const QString& value) {
    // U+2068 opens a directional isolate and U+2069 closes it, so right-to-left text in the value
    // cannot change the order of the words around it.
    return QChar(u'\u2068') + value + QChar(u'\u2069');
}

const QString instruction =
    QStringLiteral("Open the download, then double-click Quillmark to replace this version.");

} // namespace

// One state and the texts the row must then show. Without a marketing version the row shows "?" in
// its place.
struct ContentCase {
    const char* name;
    Reach reach;
    QByteArray feed;
    std::optional<QString> marketing;
    QStringList shown;
};

void PrintTo(const ContentCase& c, std::ostream* os) {
    *os << c.name;
}

class UpdateStatusContent : public ::testing::TestWithParam<ContentCase> {};

TEST_P(UpdateStatusContent, ShowsTheElementsOfItsStateInOrder) {
    const auto& c = GetParam();
    Fixture f;
    f.info.marketing = c.marketing;
    QWidget panel;
    auto* layout = new QVBoxLayout(&panel);
    // Built before the state is reached, so the test proves that the view follows the checker and
    // not just that it starts out right. The panel owns it once it is in the layout.
    auto* view = new UpdateStatusView(f.viewServices());
    layout->addWidget(view);
    f.reach(c.reach, c.feed);
    EXPECT_EQ(texts(view->layout()), c.shown);
    // An empty row takes no room in the panel.
    EXPECT_EQ(view->isHidden(), c.shown.isEmpty());
}

const QString upToDate = QStringLiteral("You're up to date (version 1.3)");
const QString failed =
    QStringLiteral("Couldn't check for updates. Check your connection and try again.");

// Checking leaves the row empty, as progress is the button's part. Empty notes count as no notes,
// and an empty version gets no isolates, which leaves two spaces in the headline. Percent signs
// and markup from the feed must come through unreplaced.
INSTANTIATE_TEST_SUITE_P(
    UpdateStatusView, UpdateStatusContent,
    ::testing::Values(
        ContentCase{"Idle", Reach::idle, {}, QStringLiteral("1.3"), {}},
        ContentCase{"Checking", Reach::checking, {}, QStringLiteral("1.3"), {}},
        ContentCase{"UpToDate", Reach::upToDate, {}, QStringLiteral("1.3"), {upToDate}},
        ContentCase{"UpToDateWithoutMarketingVersion",
                    Reach::upToDate,
                    {},
                    std::nullopt,
                    {QStringLiteral("You're up to date (version ?)")}},
        ContentCase{"Failed", Reach::failed, {}, QStringLiteral("1.3"), {failed}},
        ContentCase{"OfferWithNotes",
                    Reach::offer,
                    R"({"version":"1.4","build":12,"notes":"Faster.\nFixes.","url":"http://u"})",
                    QStringLiteral("1.3"),
                    {QStringLiteral("Version %1 is available").arg(isolated(QStringLiteral("1.4"))),
                     QStringLiteral("Faster.\nFixes."), QStringLiteral("Download update"),
                     instruction}},
        ContentCase{"OfferWithoutNotes",
                    Reach::offer,
                    R"({"version":"1.4","build":12,"url":"http://u"})",
                    QStringLiteral("1.3"),
                    {QStringLiteral("Version %1 is available").arg(isolated(QStringLiteral("1.4"))),
                     QStringLiteral("Download update"), instruction}},
        ContentCase{"OfferWithEmptyNotes",
                    Reach::offer,
                    R"({"version":"1.4","build":12,"notes":"","url":"http://u"})",
                    QStringLiteral("1.3"),
                    {QStringLiteral("Version %1 is available").arg(isolated(QStringLiteral("1.4"))),
                     QStringLiteral("Download update"), instruction}},
        ContentCase{"OfferWithEmptyVersion",
                    Reach::offer,
                    R"({"version":"","build":12,"url":"http://u"})",
                    QStringLiteral("1.3"),
                    {QStringLiteral("Version  is available"), QStringLiteral("Download update"),
                     instruction}},
        ContentCase{"FeedTextsVerbatim",
                    Reach::offer,
                    R"({"version":"%1 <b>2</b>","build":12,"notes":"%2 & <i>","url":"http://u"})",
                    QStringLiteral("1.3"),
                    {QStringLiteral("Version ") + isolated(QStringLiteral("%1 <b>2</b>")) +
                         QStringLiteral(" is available"),
                     QStringLiteral("%2 & <i>"), QStringLiteral("Download update"), instruction}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(UpdateStatusView, ReReadsTheCheckerOnTheTurnAfterItsAnnouncement) {
    Fixture f;
    UpdateStatusView view(f.viewServices());
    f.reach(Reach::upToDate);
    ASSERT_EQ(texts(view.layout()), QStringList{upToDate});
    f.checker.check(true); // announces "checking", then stores it
    EXPECT_EQ(texts(view.layout()), QStringList{upToDate}) << "read before the store";
    // The view reads the state on this turn. Had it read inside the announcement, it would have
    // kept the old text, because the new state was not stored yet.
    f.scheduler.runUntilIdle();
    EXPECT_EQ(texts(view.layout()), QStringList{});
    f.http.fail(0);
    f.scheduler.runUntilIdle();
    EXPECT_EQ(texts(view.layout()), QStringList{failed});
    // The checker clears a manual failure after five seconds, and the view must follow that change
    // too.
    f.scheduler.advance(5);
    EXPECT_EQ(texts(view.layout()), QStringList{}) << "the notice goes with the return to idle";
}

TEST(UpdateStatusView, DownloadHandsTheAddressUnchangedToTheOpener) {
    Fixture f;
    // Holds an escaped space, a query with quotes and a fragment, which decoding or rebuilding the
    // address could alter.
    const QString url = QStringLiteral("https://dl.example/Quillmark%201.4.tgz?a=1&b='x'#Top");
    f.reach(
        Reach::offer,
        R"({"version":"1.4","build":12,"url":"https://dl.example/Quillmark%201.4.tgz?a=1&b='x'#Top"})");
    UpdateStatusView view(f.viewServices());
    auto* download = find<QPushButton>(view, QStringLiteral("Download update"));
    ASSERT_NE(download, nullptr);
    EXPECT_TRUE(download->isDefault());
    download->click();
    EXPECT_EQ(f.opener.opened, QStringList{url});
    EXPECT_TRUE(f.checker.updateAvailable()) << "the offer stays";

    // Return presses it, wherever the focus is in the panel.
    view.show();
    view.activateWindow();
    // The window system activates a window in its own time, and this waits for it before the key
    // is sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    // The key goes to the view, not to the button; a second entry in opened shows that the button
    // was pressed all the same.
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(f.opener.opened, (QStringList{url, url}));
}

TEST(UpdateStatusView, HeadlineIsInTheAccentColour) {
    Fixture f;
    f.reach(Reach::offer, R"({"version":"1.4","build":12,"url":"http://u"})");
    UpdateStatusView view(f.viewServices());
    auto* title = find<QLabel>(
        view, QStringLiteral("Version %1 is available").arg(isolated(QStringLiteral("1.4"))));
    ASSERT_NE(title, nullptr);
    // Compared as plain RGBA values, so it does not matter in which colour model the QColor was
    // made.
    EXPECT_EQ(title->palette().color(QPalette::WindowText).rgba(), qRgba(226, 86, 43, 255));
    EXPECT_GT(title->font().weight(), QFont::Normal);
}

TEST(UpdateStatusView, LongTextsWrapToTheWidthGivenAndAreNeverCut) {
    const QString notes = QStringLiteral("This release makes the count faster and fixes the panel "
                                         "position on screens with a bottom bar. ")
                              .repeated(3);
    for (Reach reach : {Reach::failed, Reach::offer}) {
        Fixture f;
        // The notes are pasted into the JSON unescaped, so they must hold no quotes, backslashes
        // or line breaks. The failed state ignores this feed.
        f.reach(reach, QByteArray(R"({"version":"1.4","build":12,"url":"http://u","notes":")") +
                           notes.toUtf8() + "\"}");
        UpdateStatusView view(f.viewServices());
        // Without this flag a layout would not ask the view for a height that fits its width, and
        // wrapped lines could be cut off.
        ASSERT_TRUE(view.hasHeightForWidth());
        // At 200 pixels the text needs more lines than at 2000, so the height must grow.
        EXPECT_GT(view.heightForWidth(200), view.heightForWidth(2000));
        for (QLabel* label : view.findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) {
                EXPECT_TRUE(label->wordWrap()) << label->text().toStdString();
            }
        }
    }
}

struct ButtonCase {
    const char* name;
    Reach reach;
    QString title;
    bool busy;
};

void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << c.name;
}

class CheckButtonLook : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(CheckButtonLook, FollowsTheState) {
    const auto& c = GetParam();
    Fixture f;
    // Made while the checker is idle, so the button has to pick up the change by itself.
    CheckButton button(CheckButton::Services{f.checker, f.scheduler});
    f.reach(c.reach, R"({"version":"1.4","build":12,"url":"http://u"})");
    EXPECT_EQ(button.text(), c.title);
    EXPECT_EQ(button.busy(), c.busy);
    EXPECT_TRUE(button.isEnabled()) << "a disabled button would lose the focus";
}

const QString checkForUpdates = QStringLiteral("Check for updates");

// Only a manual check makes the button busy. An automatic one in flight must look just like idle.
INSTANTIATE_TEST_SUITE_P(
    UpdateStatusView, CheckButtonLook,
    ::testing::Values(ButtonCase{"Idle", Reach::idle, checkForUpdates, false},
                      ButtonCase{"Checking", Reach::checking, QStringLiteral("Checking…"), true},
                      ButtonCase{"AutomaticCheckInFlight", Reach::automaticInFlight,
                                 checkForUpdates, false},
                      ButtonCase{"UpToDate", Reach::upToDate, checkForUpdates, false},
                      ButtonCase{"Failed", Reach::failed, checkForUpdates, false},
                      ButtonCase{"Offer", Reach::offer, checkForUpdates, false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(CheckButton, StartsOneManualCheckAndIsBusyAtOnce) {
    Fixture f;
    f.reach(Reach::offer, R"({"version":"1.4","build":12,"url":"http://u"})");
    CheckButton button(CheckButton::Services{f.checker, f.scheduler});
    button.click();
    // No scheduler turn lies between the clicks, so the button must refuse the second one at once
    // rather than after its next update.
    button.click();
    EXPECT_EQ(f.http.requestCount, 2) << "one for the offer, one for the click";
    EXPECT_EQ(f.checker.state(), UpdateChecker::State::checking());
    EXPECT_TRUE(button.busy());
    // The button stays enabled, so Qt does not use its Disabled colours; the dimmed look has to be
    // in the button's own Active palette.
    EXPECT_NE(button.palette().color(QPalette::Active, QPalette::ButtonText),
              QApplication::palette().color(QPalette::Active, QPalette::ButtonText))
        << "a busy button looks disabled";
    EXPECT_EQ(button.text(), QStringLiteral("Checking…"));
}

TEST(UpdateStatusView, FeedValuesStayOnOneLineInTheirSentenceAndCannotReorderIt) {
    // The escapes are decoded by the JSON parser, not by C++. A run of line breaks of any kind
    // becomes one space, so the second case gives "1.4 x". Direction controls are dropped, among
    // them U+2069, which would close the isolate early. The Hebrew letters of the last case are
    // ordinary text and must stay.
    struct Case {
        const char* version; // as JSON
        QString shown;
    } cases[] = {
        {R"(1.4\nFAKE: Security alert)", QStringLiteral("1.4 FAKE: Security alert")},
        {R"(1.4\r\n\u2028\u2029\u0085x)", QStringLiteral("1.4 x")},
        {R"(1.4\u202Egpj.exe)", QStringLiteral("1.4gpj.exe")},
        {R"(\u2069\u202B1.4\u200F\u2066\u061C)", QStringLiteral("1.4")},
        {R"(\u05D2\u05E8\u05E1\u05D4 2)", QStringLiteral("\u05D2\u05E8\u05E1\u05D4 2")},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.reach(Reach::offer, QByteArray(R"({"version":")") + c.version +
                                  R"(","build":12,"url":"http://u","notes":"n"})");
        UpdateStatusView view(f.viewServices());
        const QStringList shown = texts(view.layout());
        // Guards first() below, which must not be called on an empty list.
        ASSERT_EQ(shown.size(), 4) << c.version; // one headline, notes, button, instruction
        EXPECT_EQ(shown.first(),
                  QStringLiteral("Version ") + isolated(c.shown) + QStringLiteral(" is available"))
            << c.version;
    }

    // A long version is cut to part of a line; the sentence around it stays whole.
    Fixture f;
    f.reach(Reach::offer, QByteArray(R"({"version":")") + QByteArray("9").repeated(100'000) +
                              R"(","build":12,"url":"http://u"})");
    UpdateStatusView view(f.viewServices());
    const QString headline = texts(view.layout()).first();
    // The fixed words and the two isolates take 23 characters, which leaves the version at most
    // 56, ellipsis included.
    EXPECT_LT(headline.size(), 80);
    EXPECT_TRUE(headline.startsWith(QStringLiteral("Version \u20689")));
    // The ellipsis stands inside the isolate, so the closing mark survives the cut.
    EXPECT_TRUE(headline.endsWith(QStringLiteral("\u2026\u2069 is available")));
    // A run of digits has no place to wrap, so at full length it would force the label, and the
    // view with it, to become far wider.
    EXPECT_LE(view.minimumSizeHint().width(), 248);
}

TEST(UpdateStatusView, LongNotesScrollWithinABoundedHeightAndAreKeptWhole) {
    // 28 characters, 3700 times over: 103,600 in all.
    const QString notes = QStringLiteral("Line of notes that goes on. ").repeated(3700); // ~100 KB
    Fixture f;
    f.reach(Reach::offer, QByteArray(R"({"version":"1.4","build":12,"url":"http://u","notes":")") +
                              notes.toUtf8() + "\"}");
    UpdateStatusView view(f.viewServices());
    auto* area = view.findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    // The label keeps the full text; only the scroll area around it is limited in height.
    EXPECT_EQ(qobject_cast<QLabel*>(area->widget())->text(), notes);
    // The limit is counted in lines of the current font, so it holds whatever font the machine
    // has.
    const int line = view.fontMetrics().lineSpacing();
    EXPECT_LE(view.heightForWidth(248), 30 * line);
    // A layout may go by either figure, so both must keep to the limit, which covers headline,
    // notes, button and instruction together.
    EXPECT_LE(view.sizeHint().height(), 30 * line);

    // Short notes take just their own height.
    Fixture shortNotes;
    shortNotes.reach(Reach::offer,
                     R"({"version":"1.4","build":12,"url":"http://u","notes":"Faster."})");
    UpdateStatusView small(shortNotes.viewServices());
    auto* smallArea = small.findChild<QScrollArea*>();
    ASSERT_NE(smallArea, nullptr);
    // Equal heights mean that there is nothing to scroll and no spare room below the text.
    EXPECT_EQ(smallArea->heightForWidth(248), smallArea->widget()->heightForWidth(248));
}
