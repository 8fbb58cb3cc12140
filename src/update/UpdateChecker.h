#pragma once

#include "platform/core/ApplicationInfo.h"
#include "platform/core/Observable.h"
#include "platform/core/Preferences.h"
#include "platform/core/Scheduler.h"
#include "platform/net/HttpClient.h"
#include "update/Feed.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace qm {

// Whether a newer build exists. Automatic checks are silent and run at most
// once a day counted from the last check whose reply could be read (kept in the
// preferences under "lastUpdateCheck"); a manual check shows its result and
// returns to idle 5 seconds later. Main thread only.
class UpdateChecker final {
public:
    class State {
    public:
        enum class Case { idle, checking, upToDate, failed, available };

        static State idle() { return State(Case::idle); }
        static State checking() { return State(Case::checking); }
        static State upToDate() { return State(Case::upToDate); }
        static State failed() { return State(Case::failed); }
        static State available(UpdateOffer offer) { return State(std::move(offer)); }

        Case kind() const { return case_; }
        // The offer, while available.
        const std::optional<UpdateOffer>& offer() const { return offer_; }

        friend bool operator==(const State&, const State&) = default;

    private:
        explicit State(Case c) : case_(c) {}
        explicit State(UpdateOffer offer) : case_(Case::available), offer_(std::move(offer)) {}
        Case case_;
        std::optional<UpdateOffer> offer_;
    };

    struct Environment {
        Scheduler& scheduler;
        HttpClient& http;
        // Fetched anew for every access.
        std::function<Preferences()> preferences;
        const ApplicationInfo& info;
    };

    explicit UpdateChecker(Environment environment);
    ~UpdateChecker();
    UpdateChecker(const UpdateChecker&) = delete;
    UpdateChecker& operator=(const UpdateChecker&) = delete;

    // Announced before every assignment of the state, also of an equal value.
    ObservableObjectPublisher& objectWillChange() { return objectWillChange_; }
    const State& state() const { return state_.get(); }
    bool updateAvailable() const { return state().kind() == State::Case::available; }

    // The marketing version of this build, "?" when it has none.
    QString currentVersion() const;
    const QUrl& feedURL() const { return feedURL_; }

    // Starts one check now; a manual one shows "checking" and its result.
    void check(bool manual);
    // Starts an automatic check when more than a day has passed since the last
    // successful one and no check is showing as running.
    void checkIfDue();

    // Whether the system could reach a host now. While it says no, an automatic
    // check ends as the failure it would be without sending anything; manual
    // checks always go out. By default every host is reachable.
    using RouteCheck = std::function<bool(const QString& host)>;
    void setRouteCheck(RouteCheck routeCheck) { routeCheck_ = std::move(routeCheck); }

private:
    static constexpr const char* lastCheckKey = "lastUpdateCheck";

    void handle(const std::optional<QByteArray>& data, const std::optional<HttpError>& error,
                bool manual);
    void deliver(std::optional<QByteArray> data, std::optional<HttpError> error, bool manual);
    void clearLater();

    Environment env_;
    QUrl feedURL_;
    ObservableObjectPublisher objectWillChange_;
    Published<State> state_{objectWillChange_, State::idle()};
    std::shared_ptr<DispatchWorkItem> clearWork_;
    RouteCheck routeCheck_;
    // Blocks handed elsewhere hold this weakly and do nothing once it is gone.
    std::shared_ptr<UpdateChecker*> self_;
};

} // namespace qm
