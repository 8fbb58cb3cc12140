#pragma once

#include <QWidget>
#include <functional>

namespace qm {

class Clock;
class LoginItemService;
class Settings;

// What the panel views work with: they observe `settings` and read "now" from `clock`.
struct ViewServices {
    Settings& settings;
    const Clock& clock;
    LoginItemService& loginItem;
    // Ends the program.
    std::function<void()> quit;
    // Builders for the main view's update row and its check button, placed in
    // their slots when given.
    std::function<QWidget*(QWidget* parent)> makeUpdateRow = {};
    std::function<QWidget*(QWidget* parent)> makeCheckButton = {};
    // The name of the counter the panel shows, above everything; empty for the default one.
    QString counterName = {};
};

} // namespace qm
