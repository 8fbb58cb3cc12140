/*
 * Picks the locale name from the environment and rewrites it as an ICU id. An empty variable
 * counts as unset, so the search moves on to the next one.
 */
#include "platform/core/Locale.h"

#include <cstdlib>

namespace qm {
namespace {

std::string env(const char* name) {
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

} // namespace

std::string Locale::icuLocaleIdFromPosix(const std::string& posixName) {
    std::string name = posixName;
    std::string modifier;
    // The modifier is taken off before the codeset, since cutting at the dot first would lose it:
    // "sr_RS.UTF-8@latin" becomes "sr_RS" and ends as "sr_RS@latin".
    if (const auto at = name.find('@'); at != std::string::npos) {
        modifier = name.substr(at + 1);
        name.erase(at);
    }
    if (const auto dot = name.find('.'); dot != std::string::npos)
        name.erase(dot);
    if (name.empty() || name == "C" || name == "POSIX")
        return "en_US_POSIX";
    // ICU knows the script modifiers; others (such as "euro") carry no meaning for it.
    if (modifier == "latin" || modifier == "cyrillic" || modifier == "devanagari")
        name += "@" + modifier;
    return name;
}

std::string Locale::icuLocaleId(Category category) {
    std::string value = env("LC_ALL");
    if (value.empty()) {
        switch (category) {
        case Category::numeric:
            value = env("LC_NUMERIC");
            break;
        case Category::time:
            value = env("LC_TIME");
            break;
        case Category::messages:
            value = env("LC_MESSAGES");
            break;
        }
    }
    if (value.empty())
        value = env("LANG");
    return icuLocaleIdFromPosix(value);
}

} // namespace qm
