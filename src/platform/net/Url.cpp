#include "platform/net/Url.h"

#include <QStringView>
#include <algorithm>

namespace qm {
namespace {

// The characters RFC 3986 lets a URI hold, "%" included; QUrl takes more (non-ASCII).
bool isUriCharacter(QChar c) {
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
        return true;
    return QStringView(u"-._~:/?#[]@!$&'()*+,;=%").contains(c);
}

// Where the authority ends, or 0 when there is none.
qsizetype authorityEnd(QStringView text, qsizetype schemeLength) {
    const qsizetype start = schemeLength > 0 ? schemeLength + 1 : 0;
    if (!text.sliced(start).startsWith(u"//"))
        return 0;
    for (qsizetype i = start + 2; i < text.size(); ++i) {
        if (text[i] == u'/' || text[i] == u'?' || text[i] == u'#')
            return i;
    }
    return text.size();
}

} // namespace

std::optional<Url> Url::parse(const QString& text) {
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), isUriCharacter) ||
        text.count(u'#') > 1)
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    // QUrl lets "[" and "]" through past the host, where RFC 3986 has no place for them.
    const QStringView rest = QStringView(text).sliced(authorityEnd(text, url.scheme().size()));
    if (rest.contains(u'[') || rest.contains(u']'))
        return std::nullopt;
    return Url(text);
}

QString Url::scheme() const {
    return toQUrl().scheme();
}

} // namespace qm
