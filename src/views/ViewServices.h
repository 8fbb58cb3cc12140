#pragma once

#include <QWidget>
#include <functional>

namespace qm {

class LoginItemService;
class Scheduler;
class Settings;

// What the panel views work with. The views observe `settings`, read "now" and
// defer their re-reads through `scheduler`.
struct ViewServices {
    Settings& settings;
    Scheduler& scheduler;
    LoginItemService& loginItem;
    // Ends the program.
    std::function<void()> quit;
    // Builders for the main view's update row and its check button, placed in
    // their slots when given.
    std::function<QWidget*(QWidget* parent)> makeUpdateRow = {};
    std::function<QWidget*(QWidget* parent)> makeCheckButton = {};
};

} // namespace qm
