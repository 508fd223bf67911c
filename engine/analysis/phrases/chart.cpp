#include "engine/analysis/phrases/chart.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace analysis {

bool Constituent::Append(const char* s, std::uint32_t length) {
  if (nodeLength + length > node_capacity - 1) return false;
  std::memcpy(node.data() + nodeLength, s, length);
  nodeLength += length;
  node[nodeLength] = '\0';
  return true;
}

void Constituent::CopyFrom(const Constituent& o) {
  // Everything but the two texts is fixed-size; of the texts only the used part is copied.
  const std::size_t fixed = offsetof(Constituent, node);
  std::memcpy(static_cast<void*>(this), &o, fixed);
  const std::uint32_t n = std::min<std::uint32_t>(o.nodeLength, node_capacity - 1);
  std::memcpy(node.data(), o.node.data(), n);
  node[n] = '\0';
  text = o.text;
  score = o.score;
}

}  // namespace analysis
