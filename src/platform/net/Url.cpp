#include "Url.h"

#include <QStringView>

namespace qm {
namespace {

bool isAlpha(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
bool isHex(QChar c) {
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
bool isUnreserved(QChar c) {
    return isAlpha(c) || isDigit(c) || c == u'-' || c == u'.' || c == u'_' || c == u'~';
}
bool isSubDelim(QChar c) {
    return QStringView(u"!$&'()*+,;=").contains(c);
}

// Every character is unreserved, a sub-delimiter, a valid "%XX" or in `extra`.
bool allOf(QStringView s, QStringView extra) {
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'%') {
            if (i + 2 >= s.size() || !isHex(s[i + 1]) || !isHex(s[i + 2]))
                return false;
            i += 2;
        } else if (!isUnreserved(c) && !isSubDelim(c) && !extra.contains(c)) {
            return false;
        }
    }
    return true;
}

bool isScheme(QStringView s) {
    if (s.isEmpty() || !isAlpha(s[0]))
        return false;
    for (QChar c : s)
        if (!isAlpha(c) && !isDigit(c) && c != u'+' && c != u'-' && c != u'.')
            return false;
    return true;
}

bool isDecOctet(QStringView s) {
    if (s.isEmpty() || s.size() > 3 || (s.size() > 1 && s[0] == u'0'))
        return false;
    int v = 0;
    for (QChar c : s) {
        if (!isDigit(c))
            return false;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v <= 255;
}

bool isIPv4(QStringView s) {
    const auto parts = s.split(u'.');
    if (parts.size() != 4)
        return false;
    for (auto p : parts)
        if (!isDecOctet(p))
            return false;
    return true;
}

// Groups of 1 to 4 hex digits separated by ":", the last two of which may be a
// dotted IPv4 address; counts the 16-bit pieces or gives -1.
int ipv6Pieces(QStringView s) {
    if (s.isEmpty())
        return 0;
    const auto groups = s.split(u':');
    int pieces = 0;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QStringView g = groups[i];
        if (i == groups.size() - 1 && g.contains(u'.')) {
            if (!isIPv4(g))
                return -1;
            pieces += 2;
            continue;
        }
        if (g.isEmpty() || g.size() > 4)
            return -1;
        for (QChar c : g)
            if (!isHex(c))
                return -1;
        ++pieces;
    }
    return pieces;
}

bool isIPv6(QStringView s) {
    const qsizetype gap = s.indexOf(u"::");
    if (gap < 0)
        return ipv6Pieces(s) == 8;
    const QStringView head = s.first(gap);
    const QStringView tail = s.sliced(gap + 2);
    if (tail.contains(u"::") || head.contains(u'.'))
        return false;
    const int h = ipv6Pieces(head);
    const int t = ipv6Pieces(tail);
    return h >= 0 && t >= 0 && h + t <= 7;
}

bool isIPvFuture(QStringView s) {
    // "v" 1*HEXDIG "." 1*( unreserved / sub-delims / ":" )
    if (s.size() < 4 || (s[0] != u'v' && s[0] != u'V'))
        return false;
    const qsizetype dot = s.indexOf(u'.');
    if (dot < 2 || dot == s.size() - 1)
        return false;
    for (QChar c : s.sliced(1, dot - 1))
        if (!isHex(c))
            return false;
    for (QChar c : s.sliced(dot + 1))
        if (!isUnreserved(c) && !isSubDelim(c) && c != u':')
            return false;
    return true;
}

bool isAuthority(QStringView s) {
    const qsizetype at = s.indexOf(u'@');
    if (at >= 0) {
        if (!allOf(s.first(at), u":"))
            return false;
        s = s.sliced(at + 1);
    }
    QStringView port;
    if (s.startsWith(u'[')) {
        const qsizetype close = s.indexOf(u']');
        if (close < 0)
            return false;
        const QStringView literal = s.sliced(1, close - 1);
        if (!isIPv6(literal) && !isIPvFuture(literal))
            return false;
        const QStringView rest = s.sliced(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(u':'))
            return false;
        port = rest.isEmpty() ? rest : rest.sliced(1);
    } else {
        const qsizetype colon = s.indexOf(u':');
        if (colon >= 0) {
            port = s.sliced(colon + 1);
            s = s.first(colon);
        }
        if (!allOf(s, u""))
            return false;
    }
    for (QChar c : port)
        if (!isDigit(c))
            return false;
    return true;
}

} // namespace

std::optional<Url> Url::parse(const QString& text) {
    QStringView s(text);
    if (s.isEmpty())
        return std::nullopt;

    // Fragment, then query: what follows them may hold "/" and "?", never "#".
    const qsizetype hash = s.indexOf(u'#');
    if (hash >= 0) {
        if (!allOf(s.sliced(hash + 1), u":@/?"))
            return std::nullopt;
        s = s.first(hash);
    }
    const qsizetype question = s.indexOf(u'?');
    if (question >= 0) {
        if (!allOf(s.sliced(question + 1), u":@/?"))
            return std::nullopt;
        s = s.first(question);
    }

    // A scheme is everything before the first ":" that comes before any "/".
    const qsizetype colon = s.indexOf(u':');
    const qsizetype slash = s.indexOf(u'/');
    if (colon >= 0 && (slash < 0 || colon < slash)) {
        // Not a scheme: a relative reference may not hold ":" in its first segment.
        if (!isScheme(s.first(colon)))
            return std::nullopt;
        s = s.sliced(colon + 1);
    }

    if (s.startsWith(u"//")) {
        s = s.sliced(2);
        const qsizetype end = s.indexOf(u'/');
        if (!isAuthority(end < 0 ? s : s.first(end)))
            return std::nullopt;
        s = end < 0 ? QStringView() : s.sliced(end);
    }
    if (!allOf(s, u":@/"))
        return std::nullopt;
    return Url(text);
}

QString Url::scheme() const {
    const qsizetype colon = text_.indexOf(u':');
    if (colon <= 0)
        return {};
    const QStringView head = QStringView(text_).first(colon);
    if (head.contains(u'/') || head.contains(u'?') || head.contains(u'#'))
        return {};
    return head.toString().toLower();
}

} // namespace qm
