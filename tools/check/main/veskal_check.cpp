// veskal-check [-w workers] [-m] [-c] [-f] <data folder> <text file>: starts the engine on the
// folder (its collection, word list and dictionaries), checks the UTF-8 text file with the
// given number of workers and prints the check result as JSON.
//   -w N  worker slots (default: the engine's, one per hardware thread)
//   -m    read the whole collection into memory
//   -c    collect consistency data
//   -f    print only the findings and the consistency lines, without the lexicon's codes
//   -a, --analysis
//         print each segment's text and analysis string instead, one line each (on one worker)
#include <getopt.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>

#include "tools/check/check_tool.hpp"

namespace {

int usage() {
  std::cerr << "usage: veskal-check [-w workers] [-m] [-c] [-f] [-a|--analysis] <data folder> "
               "<text file>\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  long workers = 0;
  bool in_memory = false;
  bool consistency = false;
  bool findings_only = false;
  bool analysis = false;
  static const option long_options[] = {{"analysis", no_argument, nullptr, 'a'},
                                        {nullptr, 0, nullptr, 0}};
  for (int c; (c = ::getopt_long(argc, argv, "w:mcfa", long_options, nullptr)) != -1;) {
    switch (c) {
      case 'a':
        analysis = true;
        break;
      case 'w':
        workers = std::strtol(optarg, nullptr, 10);
        if (workers < 1 || workers > 1024) return usage();
        break;
      case 'm':
        in_memory = true;
        break;
      case 'c':
        consistency = true;
        break;
      case 'f':
        findings_only = true;
        break;
      default:
        return usage();
    }
  }
  if (argc - optind != 2) return usage();
  std::string folder = argv[optind];
  if (!folder.empty() && folder.back() != '/') folder += '/';

  std::ifstream in(argv[optind + 1], std::ios::binary);
  if (!in) {
    std::cerr << "veskal-check: cannot read " << argv[optind + 1] << "\n";
    return 1;
  }
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

  auto handle = std::make_unique<lxt::init_handle>();
  handle->collection_path = folder;
  handle->dictionary_in_memory = in_memory;
  lxt::init_handle& h = *handle;
  h.start();
  lxt::reset_init_handle(std::move(handle));
  int status = 0;
  try {
    h.wait_for(~0ull);
    const std::ptrdiff_t language = h.language_index(lxt::slovene_language_pair);
    if (language < 0) {
      std::cerr << "veskal-check: " << (h.warning.empty() ? "no Slovene collection" : h.warning)
                << "\n";
      status = 1;
    } else {
      if (workers > 0) lxt::slot_count = static_cast<std::size_t>(workers);
      const std::u16string text = check_tool::from_utf8(bytes);
      lxt::gram_checker checker(lxt::loaded_languages[static_cast<std::size_t>(language)]);
      checker.consistency_requested = consistency;
      if (analysis) {
        std::cout << check_tool::analysis_listing(check_tool::analyse_document(checker, text));
      } else {
        const lxt::check_result result = check_tool::check_document(checker, text);
        std::cout << (findings_only
                          ? check_tool::findings_json(result, text)
                          : check_tool::result_json(result, text, *checker.collection(0)));
      }
    }
  } catch (const std::exception& e) {
    std::cerr << "veskal-check: " << e.what() << "\n";
    status = 1;
  }
  lxt::reset_init_handle(nullptr);
  return status;
}
