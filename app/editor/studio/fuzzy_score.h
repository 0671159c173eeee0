#pragma once

// How well a typed query matches a name, for quick open: every character of the query must appear
// in the name in order, ignoring case, else the score is 0. Matches score more when they follow
// each other, start the name, or start a word inside it ("homePage", "home_page", "home-page",
// "home.page"), so "hp" ranks "homePage.quorl" above "shop.quorl". Pure; any thread.

#include <QStringView>

namespace quorl {

[[nodiscard]] int fuzzyScore(QStringView query, QStringView name);

} // namespace quorl
