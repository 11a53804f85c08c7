#pragma once
// A numbered walkthrough in a fixed 560 x 560 modal window: a header, one entry per step (a
// number badge, its title and its wrapped description) in a list that scrolls inside, and one
// button that closes it. It answers nothing.
#include <utility>
#include <vector>

#include "dialogs/framed_dialog.hpp"

class QScrollArea;

namespace launcher::widgets {
class DiscordScrollbar;
}

namespace launcher::dialogs {

class GuideDialog : public FramedDialog {
    Q_OBJECT
public:
    GuideDialog(QWidget* parent, const QString& title, const QString& header,
                const std::vector<std::pair<QString, QString>>& steps);

    QScrollArea* canvas = nullptr;
    widgets::DiscordScrollbar* scrollbar = nullptr;
    QWidget* wrap = nullptr;
    QWidget* close_button = nullptr;
};

}  // namespace launcher::dialogs
