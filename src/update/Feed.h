#pragma once

#include "platform/net/HttpClient.h"
#include "platform/net/Url.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <optional>

namespace qm {

// A newer build on offer: what the user is shown and where to get it.
struct UpdateOffer {
    QString version;
    QString notes; // empty when the feed had none
    Url url;

    friend bool operator==(const UpdateOffer&, const UpdateOffer&) = default;
};

// What a reply to the feed request amounts to.
struct ReplyOutcome {
    enum class Kind { failure, notNewer, newer };
    Kind kind = Kind::failure;
    std::optional<UpdateOffer> offer; // with newer only

    static ReplyOutcome failure() { return {}; }
    static ReplyOutcome notNewer() { return {Kind::notNewer, std::nullopt}; }
    static ReplyOutcome newer(UpdateOffer offer) { return {Kind::newer, std::move(offer)}; }

    friend bool operator==(const ReplyOutcome&, const ReplyOutcome&) = default;
};

// The update feed: a JSON object published over HTTPS,
//
//   {"version": "1.4", "build": 12, "notes": "Fixes.", "url": "https://…/Quillmark-1.4.tar.gz"}
//
// "version" (string), "build" (a whole number in the signed 64-bit range) and
// "url" (an https or http address with a host) are required; "notes" is a
// string, null or absent. Other keys are ignored; any of the four appearing
// twice is ambiguous and fails. Only the build numbers are ever compared.
struct Feed {
    static constexpr double timeoutInterval = 15.0;

    QString version;
    std::int64_t build = 0;
    std::optional<QString> notes;
    Url url;

    // GET feedUrl, always from the server, within 15 s, with the single header
    // "User-Agent: Quillmark/<currentVersion>".
    static HttpRequest request(const QUrl& feedUrl, const QString& currentVersion);

    // The body read strictly as a feed (UTF-8), or nothing.
    static std::optional<Feed> decode(QByteArrayView body);

    // The feed of a reply that can be read: no transport error, a body, and a
    // body that decodes with a usable url. The HTTP status plays no part.
    static std::optional<Feed> read(const std::optional<QByteArray>& body,
                                    const std::optional<HttpError>& error);

    // Newer exactly when this build is greater than the installed one.
    ReplyOutcome compare(std::int64_t installedBuild) const;

    // The whole rule: read, then compare.
    static ReplyOutcome outcome(const std::optional<QByteArray>& body,
                                const std::optional<HttpError>& error, std::int64_t installedBuild);

    // The running build's number from its configured text: an optional sign and
    // ASCII digits only, within the signed 64-bit range; 0 for anything else.
    static std::int64_t installedBuildNumber(const std::optional<QString>& text);
};

} // namespace qm
