#pragma once
// Localised strings tables: resources_dir(program)/<lang>.lproj/<table>.strings, UTF-8
// lines of the form "KEY" = "value"; with /* */ and // comments. The language comes from
// LC_ALL, LC_MESSAGES or LANG (its first two letters), else "en". A key that the table
// lacks gives the key itself.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platx {

class strings_table {
 public:
  strings_table() = default;
  // Loads the table of the process's language, falling back to "en"; a missing file
  // gives an empty table.
  strings_table(std::string_view program, std::string_view table);

  // Parses the text of a strings file; bad lines are skipped.
  static strings_table from_text(std::string_view text);

  std::string lookup(std::string_view key) const;
  bool empty() const { return entries_.empty(); }

 private:
  std::map<std::string, std::string, std::less<>> entries_;
};

// Substitutes arguments into table text: "%s" and "%@" take the next argument, "%n$s" and
// "%n$@" the n-th; "%%" is a percent sign. Nothing of the text is handed to printf, so a
// table cannot make it read arguments that are not there: a missing argument is empty.
std::string format_localized(std::string_view text, const std::vector<std::string>& arguments);

}  // namespace platx
