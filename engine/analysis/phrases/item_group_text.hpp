#pragma once
// The node text "(-#i#j...)" that presents a group of interchangeable chart items as one
// node, written in place: the searches build one for every group they try, so the numbers
// go straight into the node area instead of through strings.
#include <charconv>
#include <cstring>

namespace analysis {

class item_group_text {
 public:
  // Starts the text of the group led by item `first` at `out`, which holds `room` characters.
  item_group_text(char* out, int room, int first) : out_(out), room_(room) {
    std::memcpy(out_, "(-#", 3);
    length_ = 3 + Number(out_ + 3, first);
  }
  // Adds member `item`; false, adding nothing, once its reference would not leave room for
  // the closing bracket and the terminator.
  bool Add(int item) {
    char more[16] = {'#'};
    const int n = 1 + Number(more + 1, item);
    if (length_ + n + 2 > room_) return false;
    std::memcpy(out_ + length_, more, static_cast<std::size_t>(n));
    length_ += n;
    return true;
  }
  // Closes the group and terminates the text; the characters written, the terminator included.
  int Close() {
    std::memcpy(out_ + length_, ")", 2);
    return length_ + 2;
  }

 private:
  static int Number(char* at, int n) {
    return static_cast<int>(std::to_chars(at, at + 12, n).ptr - at);
  }
  char* out_;
  int room_;
  int length_ = 0;
};

}  // namespace analysis
