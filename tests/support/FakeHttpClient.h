#pragma once

#include "platform/net/HttpClient.h"

#include <vector>

namespace qm::test {

// Records requests; the test answers them when and in the order it likes.
class FakeHttpClient final : public HttpClient {
public:
    struct Pending {
        HttpRequest request;
        Completion completion;
    };

    void get(const HttpRequest& request, Completion completion) override {
        pending.push_back({request, std::move(completion)});
        ++requestCount;
    }

    // Answers the request at `index` among those not yet answered.
    void reply(std::size_t index, std::optional<QByteArray> body,
               std::optional<HttpError> error = std::nullopt) {
        Pending p = std::move(pending.at(index));
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(index));
        p.completion(std::move(body), std::move(error));
    }
    void replyBody(std::size_t index, const QByteArray& body) { reply(index, body); }
    void fail(std::size_t index) {
        reply(index, std::nullopt,
              HttpError{HttpError::Code::transport, QStringLiteral("offline")});
    }

    std::vector<Pending> pending;
    int requestCount = 0;
};

} // namespace qm::test
