#pragma once

#include <functional>

namespace qm {

// A get/set pair onto a value that lives elsewhere. Controls read through get
// and hand every change the user makes to set.
template <typename T> struct Binding {
    std::function<T()> get;
    std::function<void(T)> set;
};

} // namespace qm
