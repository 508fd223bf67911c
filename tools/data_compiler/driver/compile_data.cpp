// veskal-compile-data --profile core|full --att FILE --data DIR --hunspell PREFIX
//                     --mythes FILE --out DIR [--date JULIAN_DAY] [--word-list FILE]...
// Builds PRSLSL.MPZ, uVXl.lex and MSTH3SL.LEX in DIR, checks them with the engine's readers
// and writes what it did to DIR/report.txt (the warnings only there unless it fails).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/data_compiler/compiler.hpp"

int main(int argc, char** argv) {
  data_compiler::options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i], value = argv[i + 1];
    if (key == "--profile") {
      o.profile = value;
    } else if (key == "--att") {
      o.att = value;
    } else if (key == "--data") {
      o.data = value;
    } else if (key == "--hunspell") {
      o.hunspell = value;
    } else if (key == "--mythes") {
      o.mythes = value;
    } else if (key == "--word-list") {
      o.word_lists.emplace_back(value);
    } else if (key == "--out") {
      o.out = value;
    } else if (key == "--date") {
      o.date = static_cast<std::uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
    } else {
      std::fprintf(stderr, "unknown option %s\n", key.c_str());
      return 2;
    }
  }
  if (argc % 2 == 0 || o.att.empty() || o.data.empty() || o.mythes.empty() || o.out.empty() ||
      (o.profile == "full" && o.hunspell.empty())) {
    std::fprintf(
        stderr,
        "usage: %s --profile core|full --att FILE --data DIR --hunspell PREFIX --mythes FILE "
        "--out DIR [--date JULIAN_DAY] [--word-list FILE]...\n",
        argv[0]);
    return 2;
  }
  // The whole report goes to report.txt beside the files; the output leaves out the
  // warnings unless the build failed.
  std::ostringstream log;
  int result = 1;
  try {
    result = data_compiler::compile(o, log);
  } catch (const std::exception& e) {
    log << "veskal-compile-data: " << e.what() << "\n";
  }
  std::ofstream(o.out / "report.txt") << log.str();
  std::istringstream lines(log.str());
  for (std::string line; std::getline(lines, line);) {
    if (result != 0 || !line.starts_with("  warning:")) std::cout << line << "\n";
  }
  return result;
}
