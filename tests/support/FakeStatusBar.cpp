#include "FakeStatusBar.h"

namespace qm::test {

void FakeStatusButton::setTitle(const QString& title) {
    title_ = title;
    lastWasAttributed = false;
    titlesSet << title;
}

void FakeStatusButton::setAttributedTitle(const AttributedTitle& title) {
    title_.clear();
    for (const auto& run : title)
        title_ += run.text;
    lastAttributed = title;
    lastWasAttributed = true;
    titlesSet << title_;
}

void FakeStatusButton::click(QPoint at) {
    click_ = at;
    if (action_)
        action_();
}

std::unique_ptr<StatusItem> FakeStatusBar::statusItem(double length) {
    ++itemsCreated;
    lastLength = length;
    auto item = std::make_unique<FakeStatusItem>(withButton);
    lastItem = item.get();
    return item;
}

} // namespace qm::test
