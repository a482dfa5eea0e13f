// Writing test positions as pictures: eight strings for rows 3..10, one
// character per column 3..10. '.' or ' ' empty, 'x' man 1, 'o' man 2,
// 'X' king 1, 'O' king 2. Light cells must be empty.
#pragma once

#include <array>
#include <stdexcept>
#include <string>

#include "rules/board.h"

namespace quarnel::testing {

inline rules::Board BoardFromRows(const std::array<const char*, 8>& rows) {
  rules::Board b = rules::Board::Empty();
  for (int i = 0; i < 8; ++i) {
    const std::string row = rows[static_cast<std::size_t>(i)];
    if (row.size() != 8) throw std::invalid_argument("row must have 8 cells: " + row);
    for (int j = 0; j < 8; ++j) {
      int code = 0;
      switch (row[static_cast<std::size_t>(j)]) {
        case 'x': code = 1; break;
        case 'o': code = 2; break;
        case 'X': code = 3; break;
        case 'O': code = 4; break;
        case '.': case ' ': code = 0; break;
        default: throw std::invalid_argument("bad cell in " + row);
      }
      if (code && !rules::IsDarkCell(i + 3, j + 3)) throw std::invalid_argument("piece on light cell: " + row);
      b.at(i + 3, j + 3) = static_cast<std::uint8_t>(code);
    }
  }
  return b;
}

}  // namespace quarnel::testing
