/*
 * Checks that requests and replies survive the trip through bytes between the HTTP client and its
 * child process, and that anything but one whole frame decodes to nothing. The tests hand what
 * encode returns straight to the matching decoder, or cut, pad or replace the bytes first. No
 * process is started and no connection made.
 */
#include "platform/net/ExchangeFrame.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

TEST(ExchangeFrame, ARequestReadsBackAsWritten) {
    ExchangeFrame::Request r;
    r.request.url = QUrl(QStringLiteral("https://updates.example:8443/version.json?x=%C3%A9"));
    r.request.headers = {{"User-Agent", "Quillmark/1.3"}, {"X-Empty", ""}};
    r.request.timeoutInterval = 15.0;
    r.request.reloadIgnoringCache = true;
    r.extraCaFile = QStringLiteral("/tmp/ca dir/ca.pem");
    r.maximumBodySize = 1024 * 1024;
    const auto back = ExchangeFrame::decodeRequest(ExchangeFrame::encode(r));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->request, r.request);
    EXPECT_EQ(back->extraCaFile, r.extraCaFile);
    EXPECT_EQ(back->maximumBodySize, r.maximumBodySize);
}

TEST(ExchangeFrame, AnIncompleteOrPaddedRequestIsRefused) {
    ExchangeFrame::Request r;
    r.request.url = QUrl(QStringLiteral("https://updates.example/version.json"));
    const QByteArray bytes = ExchangeFrame::encode(r);
    // One byte short, one byte over and nothing at all: the decoder must account for the exact
    // length.
    EXPECT_FALSE(ExchangeFrame::decodeRequest(bytes.chopped(1)));
    EXPECT_FALSE(ExchangeFrame::decodeRequest(bytes + 'x'));
    EXPECT_FALSE(ExchangeFrame::decodeRequest(QByteArray()));
}

TEST(ExchangeFrame, RepliesReadBackAsWritten) {
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end. The 11 bytes also hold line breaks, which must not be taken for the end of the header.
    const QByteArray binary("\0\n{\"a\":1}\r\n", 11);
    for (const std::optional<QByteArray>& body :
         {std::optional(binary), std::optional(QByteArray())}) {
        const auto back = ExchangeFrame::decodeReply(ExchangeFrame::encode({body, std::nullopt}));
        ASSERT_TRUE(back.has_value());
        // An empty body has to come back as an empty body, distinct from no body at all.
        EXPECT_EQ(back->body, body);
        EXPECT_FALSE(back->error.has_value());
    }
    for (const auto code : {HttpError::Code::transport, HttpError::Code::tls,
                            HttpError::Code::timedOut, HttpError::Code::bodyTooLarge}) {
        const HttpError error{code, QStringLiteral("Ein Fehler\nüber zwei Zeilen")};
        const auto back = ExchangeFrame::decodeReply(ExchangeFrame::encode({std::nullopt, error}));
        ASSERT_TRUE(back.has_value());
        EXPECT_FALSE(back->body.has_value());
        ASSERT_TRUE(back->error.has_value());
        EXPECT_EQ(back->error->code, code);
        EXPECT_EQ(back->error->message, error.message);
    }
}

// Whatever a broken or subverted child writes is no reply.
TEST(ExchangeFrame, MalformedRepliesAreRefused) {
    // "QMX1 B 3" promises three bytes and two follow; "QMX1 B 1" leaves one over. A sign, a
    // leading zero, a doubled space or a missing line end in the header is refused as well.
    for (const char* bytes : {"", "QMX1 B 3\nab", "QMX1 B 1\nab", "QMX1 B -1\n", "QMX1 B 01\na",
                              "QMX1 B 2", "QMX2 B 0\n", "QMX1 B  0\n", "QMX1 X 0\n", "QMX1 E 9 0\n",
                              "QMX1 E 0\n", "QMX1 E 0 5\nab", "HTTP/1.1 200 OK\r\n\r\n{}"})
        EXPECT_FALSE(ExchangeFrame::decodeReply(QByteArray(bytes))) << bytes;
}

} // namespace
