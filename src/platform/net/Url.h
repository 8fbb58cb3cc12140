#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace qm {

// An RFC 3986 URI reference, kept exactly as it was written. Only strings that
// match the grammar become a Url: the empty string, characters a URI may not
// hold (spaces, quotes, non-ASCII, "<>{}|\^`"), a stray "%", "[" outside a host,
// a second "#" or a bad port all give nothing. No scheme or host is required.
// QUrl in strict mode reads the grammar; parse() adds the few rules it lets pass.
class Url {
public:
    static std::optional<Url> parse(const QString& text);

    // The text as it was parsed, unchanged.
    const QString& toString() const { return text_; }
    QUrl toQUrl() const { return QUrl(text_, QUrl::StrictMode); }
    // The scheme in lower case, empty for a relative reference.
    QString scheme() const;

    friend bool operator==(const Url&, const Url&) = default;

private:
    explicit Url(QString text) : text_(std::move(text)) {}
    QString text_;
};

} // namespace qm
