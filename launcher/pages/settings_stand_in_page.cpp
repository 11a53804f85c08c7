// The settings page until it is built: its first card, the update card, alone.
#include <QPalette>
#include <QVBoxLayout>

#include "constants/palette.hpp"
#include "window/torvanekbot.hpp"

namespace launcher {

QWidget* TorvanekBot::_build_settings_stand_in_page() {
    auto* page = _build_stand_in_page();
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    page_header(page, QStringLiteral("الإعدادات"), QStringLiteral("التحديثات"));
    auto* body = new QWidget(page);
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(32, 10, 32, 10);
    rows->setSpacing(0);
    stack->addWidget(body);
    stack->addStretch(1);
    _build_update_card(body);
    return page;
}

}  // namespace launcher
