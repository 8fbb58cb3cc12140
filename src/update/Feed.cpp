/*
 * Builds the request for the update feed, reads the reply strictly and decides whether it offers a
 * newer build. The path runs through outcome: read drops a reply with a transport error or without
 * a body, decode checks the four known members, and compare weighs the build against the installed
 * one. A reply that fails any check becomes an empty optional and then a failure, which stays
 * distinct from a readable feed with nothing newer. No state is kept between calls.
 */
#include "update/Feed.h"

#include "update/JsonObjectReader.h"

#include <limits>

namespace qm {
namespace {

// The member under `key`: absent when missing, a null pointer when it appears twice.
std::optional<const JsonMember*> member(const std::vector<JsonMember>& members, const char* key) {
    std::optional<const JsonMember*> found;
    for (const auto& m : members) {
        if (m.key != QLatin1String(key))
            continue;
        if (found)
            return nullptr;
        found = &m;
    }
    return found;
}

// Only a web page or download may be handed to the desktop: never a local file, a
// share, a launcher or a script.
bool isWebAddress(const Url& url) {
    const QUrl u = url.toQUrl();
    return (u.scheme() == u"https" || u.scheme() == u"http") && !u.host().isEmpty();
}

} // namespace

HttpRequest Feed::request(const QUrl& feedUrl, const QString& currentVersion) {
    HttpRequest r;
    r.url = feedUrl;
    r.headers = {{"User-Agent", "Quillmark/" + currentVersion.toUtf8()}};
    r.timeoutInterval = timeoutInterval;
    r.reloadIgnoringCache = true;
    return r;
}

std::optional<Feed> Feed::decode(QByteArrayView body) {
    const auto members = JsonObjectReader::members(body);
    if (!members)
        return std::nullopt;

    const auto version = member(*members, "version");
    // The order matters: the optional is tested before the pointer in it, and the pointer before
    // the value. Missing, doubled and wrongly typed members all fail alike.
    if (!version || !*version || !(*version)->value.isString())
        return std::nullopt;

    const auto build = member(*members, "build");
    if (!build || !*build || !(*build)->value.isDouble())
        return std::nullopt;
    // Works from the number as written, because a double cannot hold every whole number above
    // 2^53: 9007199254740993 would turn into 9007199254740992.
    const auto buildNumber = JsonObjectReader::exactInteger((*build)->literal);
    if (!buildNumber)
        return std::nullopt;

    std::optional<QString> notes;
    // The one member that may be missing. Absent and null both leave notes empty, while a number
    // or a second notes member fails the whole feed.
    if (const auto n = member(*members, "notes")) {
        if (!*n || !((*n)->value.isString() || (*n)->value.isNull()))
            return std::nullopt;
        if ((*n)->value.isString())
            notes = (*n)->value.toString();
    }

    const auto url = member(*members, "url");
    if (!url || !*url || !(*url)->value.isString())
        return std::nullopt;
    auto parsed = Url::parse((*url)->value.toString());
    if (!parsed || !isWebAddress(*parsed))
        return std::nullopt;

    return Feed{(*version)->value.toString(), *buildNumber, std::move(notes), std::move(*parsed)};
}

std::optional<Feed> Feed::read(const std::optional<QByteArray>& body,
                               const std::optional<HttpError>& error) {
    // An error wins even when a body came with it.
    if (error || !body)
        return std::nullopt;
    return decode(*body);
}

ReplyOutcome Feed::compare(std::int64_t installedBuild) const {
    // An equal build is no offer: with 12 installed, 12 gives notNewer and 13 gives newer.
    if (build > installedBuild)
        return ReplyOutcome::newer(UpdateOffer{version, notes.value_or(QString()), url});
    return ReplyOutcome::notNewer();
}

ReplyOutcome Feed::outcome(const std::optional<QByteArray>& body,
                           const std::optional<HttpError>& error, std::int64_t installedBuild) {
    const auto feed = read(body, error);
    return feed ? feed->compare(installedBuild) : ReplyOutcome::failure();
}

std::int64_t Feed::installedBuildNumber(const std::optional<QString>& text) {
    // Given to compare, this fallback of 0 makes every feed build above zero count as newer.
    if (!text)
        return 0;
    QStringView s(*text);
    bool negative = false;
    if (s.startsWith(u'+') || s.startsWith(u'-')) {
        negative = s.front() == u'-';
        s = s.sliced(1);
    }
    if (s.isEmpty())
        return 0;
    // Accumulate as a negative number, whose range is one larger.
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return 0;
        const int digit = c.unicode() - u'0';
        // Checks before multiplying, as signed overflow is undefined. Division rounds towards
        // zero, so at -922337203685477580 a next digit of 8 passes and gives exactly min, while 9
        // is refused.
        if (value < (min + digit) / 10)
            return 0;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // The positive form of min, 9223372036854775808, is one above the largest value, so it cannot
    // be negated.
    if (value == min)
        return 0;
    return -value;
}

} // namespace qm
