#pragma once

#include "views/ModelWatch.h"
#include "views/ViewServices.h"

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace qm {

// The panel's content: the welcome view while no start date is chosen, the
// main view once one is. 280 wide at the least (wider where a text needs it),
// with a padding of 16; as tall as its content, and scrolling where the
// screen has less room than that.
class PanelView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 280;
    static constexpr int padding = 16;

    explicit PanelView(ViewServices services, QWidget* parent = nullptr);

    // Puts in the view that fits the model and brings it up to date. A view that
    // stays keeps its own state.
    void reload();
    // The WelcomeView or MainView on show.
    QWidget* content() const { return content_; }

    // What the content asks for; in less height it scrolls.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Room for the scroll bar while it shows.
    int scrollBarRoom() const;

    ViewServices services_;
    QScrollArea* scroll_;
    QWidget* body_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    ModelWatch watch_;
};

} // namespace qm
