#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qm {

// Ends its subscription when cancelled or destroyed.
class AnyCancellable {
public:
    AnyCancellable() = default;
    explicit AnyCancellable(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    AnyCancellable(AnyCancellable&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
    AnyCancellable& operator=(AnyCancellable&& other) noexcept {
        if (this != &other) {
            cancel();
            cancel_ = std::exchange(other.cancel_, {});
        }
        return *this;
    }
    AnyCancellable(const AnyCancellable&) = delete;
    AnyCancellable& operator=(const AnyCancellable&) = delete;
    ~AnyCancellable() { cancel(); }

    void cancel() {
        if (auto c = std::exchange(cancel_, {}))
            c();
    }

private:
    std::function<void()> cancel_;
};

// Announces an imminent change to every subscriber. Subscribers read the new
// value later, never from inside the announcement.
class ObservableObjectPublisher {
public:
    ObservableObjectPublisher() = default;
    ObservableObjectPublisher(const ObservableObjectPublisher&) = delete;
    ObservableObjectPublisher& operator=(const ObservableObjectPublisher&) = delete;

    [[nodiscard]] AnyCancellable sink(std::function<void()> receiveValue);
    void send();
    std::size_t subscriberCount() const;

private:
    struct Subscriber {
        std::function<void()> fn;
        bool active = true;
    };
    std::shared_ptr<std::vector<std::shared_ptr<Subscriber>>> subscribers_ =
        std::make_shared<std::vector<std::shared_ptr<Subscriber>>>();
};

// A stored value whose every assignment announces first, then stores.
template <typename T> class Published {
public:
    Published(ObservableObjectPublisher& publisher, T initial)
        : publisher_(publisher), value_(std::move(initial)) {}

    const T& get() const { return value_; }
    void set(T value) {
        publisher_.send();
        value_ = std::move(value);
    }
    // Stores without announcing; only for initialisation.
    void setSilently(T value) { value_ = std::move(value); }

private:
    ObservableObjectPublisher& publisher_;
    T value_;
};

} // namespace qm
