#pragma once

// The names of a page's shared style classes: "r" and one or more lower-case letters, in the order
// "ra".."rz", "raa".."rzz", "raaa".., leaving out the class names that the fixed page CSS and
// scripts use ("rink", "rbtn", "rfadein", "rpage", "rtap", "rctl").

#include <QString>

#include <cstdint>

namespace quorl {

class StyleClassNames {
public:
    // The next name of the sequence.
    [[nodiscard]] QString next();

private:
    // Length and index of the next tail.
    int m_length = 1;
    std::uint64_t m_index = 0;
};

} // namespace quorl
