/*
 * Reads transducers from text and lists every path from state 0 to a final state as a pair of
 * strings. read_att_paths collects the arcs of all sections first, because a cycle can only be
 * ruled out once a section is complete. cyclic then decides whether enumerate may run: enumerate
 * keeps no record of visited states and would not end on a reachable cycle. Both searches use a
 * stack of their own in place of recursion, so long paths do not use up the call stack.
 */
#include "tools/data_compiler/att.hpp"

#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "tools/data_compiler/text.hpp"

namespace data_compiler {
namespace {

constexpr std::string_view kEpsilon = "\xCE\xB5";  // ε

struct arc {
  int to;
  std::string in, out;
};

struct section {
  std::vector<std::vector<arc>> arcs;  // by state
  std::vector<char> final;

  // Keeps arcs and final equally long, so a state valid in one can be used to index the other.
  // States named only as targets get an empty arc list.
  void grow(std::size_t state) {
    if (state >= arcs.size()) {
      arcs.resize(state + 1);
      final.resize(state + 1, 0);
    }
  }
};

bool cyclic(const section& s) {
  // Iterative depth-first search from state 0; colour 1 = on the stack.
  std::vector<char> colour(s.arcs.size(), 0);
  if (s.arcs.empty()) return false;
  std::vector<std::pair<int, std::size_t>> stack{{0, 0}};
  colour[0] = 1;
  while (!stack.empty()) {
    auto& [state, next] = stack.back();
    if (next == s.arcs[state].size()) {
      colour[state] = 2;
      stack.pop_back();
      continue;
    }
    // next is advanced and the target copied before the push, which can move the stack and leave
    // the two references dangling.
    const int to = s.arcs[state][next++].to;
    if (colour[to] == 1) return true;
    if (colour[to] == 0) {
      colour[to] = 1;
      stack.emplace_back(to, 0);
    }
  }
  return false;
}

void enumerate(const section& s, int index, std::vector<att_path>& out) {
  if (s.arcs.empty()) return;
  // The strings are shared by all levels; each frame keeps only how long they were on reaching its
  // state.
  struct frame {
    int state;
    std::size_t next;
    std::size_t in_len, out_len;
  };
  std::string in, outside;
  std::vector<frame> stack{{0, 0, 0, 0}};
  if (s.final[0]) out.push_back({in, outside, index});
  while (!stack.empty()) {
    frame& f = stack.back();
    if (f.next == s.arcs[f.state].size()) {
      stack.pop_back();
      continue;
    }
    const arc& a = s.arcs[f.state][f.next++];
    // Cuts off what the previous sibling arc added: after "ab" from state 1 the input goes back to
    // "a" before "c" makes it "ac".
    in.resize(f.in_len);
    outside.resize(f.out_len);
    if (a.in != kEpsilon) in += a.in;
    if (a.out != kEpsilon) outside += a.out;
    if (s.final[a.to]) out.push_back({in, outside, index});
    stack.push_back({a.to, 0, in.size(), outside.size()});
  }
}

}  // namespace

att_result read_att_paths(std::istream& input) {
  std::vector<section> sections(1);
  std::string line;
  std::size_t number = 0;
  while (std::getline(input, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "--") {
      sections.emplace_back();
      continue;
    }
    if (line.empty()) continue;
    auto fields = split(line, '\t');
    while (!fields.empty() && fields.back().empty()) fields.pop_back();
    section& s = sections.back();
    try {
      if (fields.size() <= 2) {
        const auto state = std::stoul(fields.at(0));
        s.grow(state);
        s.final[state] = 1;
      } else if (fields.size() >= 4) {
        const auto from = std::stoul(fields[0]);
        const auto to = std::stoul(fields[1]);
        s.grow(std::max(from, to));
        s.arcs[from].push_back({static_cast<int>(to), fields[2], fields[3]});
      } else {
        throw std::invalid_argument("field count");
      }
    } catch (const std::logic_error&) {
      throw std::runtime_error("analyser text: bad line " + std::to_string(number));
    }
  }
  att_result result;
  result.sections = static_cast<int>(sections.size());
  for (std::size_t i = 0; i < sections.size(); ++i) {
    if (cyclic(sections[i])) {
      result.skipped_sections.push_back(static_cast<int>(i));
      continue;
    }
    enumerate(sections[i], static_cast<int>(i), result.paths);
  }
  return result;
}

}  // namespace data_compiler
