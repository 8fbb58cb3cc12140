#pragma once

#include <string>

namespace qm {

// The user's locale as Linux programs take it from the environment:
// LC_ALL, then the category's own variable, then LANG. Read anew at each call.
class Locale {
public:
    enum class Category { numeric, time, messages };

    // An ICU locale id such as "de_DE" or "sr_RS@latin"; "en_US_POSIX" for C/POSIX.
    static std::string icuLocaleId(Category category);
    // Maps a POSIX locale name ("de_DE.UTF-8@euro") to an ICU locale id.
    static std::string icuLocaleIdFromPosix(const std::string& posixName);
};

} // namespace qm
