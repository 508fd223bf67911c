// Reading the tab-separated tables of data/ for the programs that turn them into C++ source
// at build time. Header only: those programs run before the libraries they feed exist.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace table_source {

using tsv_row = std::vector<std::string>;

// The cells of one line; an empty cell stays in its place.
inline tsv_row split_tabs(const std::string& line) {
  tsv_row cells;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return cells;
    start = tab + 1;
  }
}

// Prints "<tool>: <message>" and ends the program, which fails the build step.
[[noreturn]] inline void fail(const char* tool, const std::string& message) {
  std::cerr << tool << ": " << message << "\n";
  std::exit(1);
}

// The rows of a table file, each of exactly `columns` cells; empty lines and "#" comments are
// skipped and a CR before the line end is dropped.
inline std::vector<tsv_row> read_tsv(const char* tool, const std::string& path,
                                     std::size_t columns) {
  std::ifstream in(path);
  if (!in) fail(tool, "cannot read " + path);
  std::vector<tsv_row> rows;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    auto cells = split_tabs(line);
    if (cells.size() != columns) {
      fail(tool, path + ":" + std::to_string(number) + ": " + std::to_string(cells.size()) +
                     " cells, expected " + std::to_string(columns));
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

}  // namespace table_source
