#include "update/UpdateChecker.h"

namespace qm {

UpdateChecker::UpdateChecker(Environment environment)
    : env_(std::move(environment)), feedURL_(env_.info.feedUrl(), QUrl::StrictMode),
      self_(std::make_shared<UpdateChecker*>(this)) {}

UpdateChecker::~UpdateChecker() = default;

QString UpdateChecker::currentVersion() const {
    return env_.info.marketingVersion().value_or(QStringLiteral("?"));
}

void UpdateChecker::check(bool manual) {
    // A new manual check replaces the result on show; an automatic one, silent,
    // leaves that result to clear as it would.
    if (manual) {
        if (clearWork_)
            clearWork_->cancel();
        state_.set(State::checking());
    }

    const HttpRequest request = Feed::request(feedURL_, currentVersion());
    // No route to the feed: the request could only fail, and a failed automatic
    // check changes and stores nothing, so there is nothing to send or apply.
    if (!manual && routeCheck_ && !routeCheck_(feedURL_.host()))
        return;
    std::weak_ptr<UpdateChecker*> weak = self_;
    env_.http.get(request,
                  [weak, manual](std::optional<QByteArray> data, std::optional<HttpError> error) {
                      if (const auto self = weak.lock())
                          (*self)->deliver(std::move(data), std::move(error), manual);
                  });
}

// Replies are applied on a later turn of the main loop, in order of arrival.
void UpdateChecker::deliver(std::optional<QByteArray> data, std::optional<HttpError> error,
                            bool manual) {
    std::weak_ptr<UpdateChecker*> weak = self_;
    env_.scheduler.async([weak, manual, data = std::move(data), error = std::move(error)] {
        if (const auto checker = weak.lock())
            (*checker)->handle(data, error, manual);
    });
}

void UpdateChecker::checkIfDue() {
    const Date last = env_.preferences()
                          .object(QString::fromLatin1(lastCheckKey))
                          .asDate()
                          .value_or(Date::distantPast());
    if (env_.scheduler.now().timeIntervalSince(last) > 86400.0 &&
        state().kind() != State::Case::checking)
        check(false);
}

void UpdateChecker::handle(const std::optional<QByteArray>& data,
                           const std::optional<HttpError>& error, bool manual) {
    const std::optional<Feed> feed = Feed::read(data, error);
    if (!feed) {
        if (manual) {
            state_.set(State::failed());
            clearLater();
        }
        return;
    }

    env_.preferences().setDate(QString::fromLatin1(lastCheckKey), env_.scheduler.now());

    const ReplyOutcome outcome =
        feed->compare(Feed::installedBuildNumber(env_.info.buildNumberText()));
    if (outcome.kind == ReplyOutcome::Kind::newer) {
        state_.set(State::available(*outcome.offer));
    } else if (manual) {
        state_.set(State::upToDate());
        clearLater();
    } else {
        state_.set(State::idle());
    }
}

void UpdateChecker::clearLater() {
    std::weak_ptr<UpdateChecker*> weak = self_;
    auto item = std::make_shared<DispatchWorkItem>([weak] {
        const auto self = weak.lock();
        if (self && !(*self)->updateAvailable())
            (*self)->state_.set(State::idle());
    });
    clearWork_ = item;
    env_.scheduler.asyncAfter(5.0, item);
}

} // namespace qm
