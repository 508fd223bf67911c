/*
 * Checks the thesaurus reader and the synonym query against small files that the thesaurus writer
 * builds. The fixture writes such an image into a scratch folder and constructs a thesaurus object
 * on it; the tests then look entries up through the process-wide thes_ functions or through the
 * object's own query. Tests that patch the image may open it with thes_open instead, and must then
 * close it themselves, because the open file would otherwise reach the next test. Expected texts
 * are written in UTF-8 and turned into windows-1250 where decoded entry text is compared.
 */
#include "engine/lexicon/thesaurus/thesaurus.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tools/thesaurus_writer/thesaurus_writer.hpp"
#include "vantil/charset.hpp"
#include "vantil/stream/test_support.hpp"

namespace {

namespace fs = std::filesystem;
using lxt::writer::utf8_to_cp1250;

std::vector<unsigned char> key_of(const std::string& utf8) {
  auto cp = utf8_to_cp1250(utf8);
  std::vector<unsigned char> key(cp.size() + 1);
  lxt::thes_map_chars(cp.c_str(), key.data());
  return key;
}

// The decoded text without its style marks (255 and the style byte).
std::string plain(const std::string& decoded) {
  std::string out;
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    if (static_cast<unsigned char>(decoded[i]) == 255) {
      ++i;
      continue;
    }
    out += decoded[i];
  }
  return out;
}

// Tests depend on the repeats and groups here. "reka" and "stavba" occur in several meanings and
// are stored as shared elements, which the cycle tests need. Group 1 has the rule "e:a" but not
// "u:", group 2 has both, and group 3 has just "ega:" and "emu:".
lxt::writer::thesaurus_source sample() {
  lxt::writer::thesaurus_source src;
  src.entries = {
      {"voda",
       1,
       {{'1', "tekočina", {"tekočina", "pijača"}}, {'2', "reka", {"reka", "potok", "tok vode"}}}},
      {"hiša", 2, {{'1', "stavba", {"stavba", "dom", "poslopje"}}}},
      {"dom", 2, {{'1', "stavba", {"hiša", "stavba"}}, {'3', "domovina", {"domovina"}}}},
      {"lep", 3, {{'6', "čeden", {"čeden", "prijeten"}}}},
      {"beseda", 1, {{'1', "izraz", {"izraz", "reka"}}}},
      {"čaša", 1, {{'1', "kozarec", {"kozarec"}}}},
  };
  src.cross_references = "a:a e:a i:a o:a/e:a i:a u:/ega: emu:";
  return src;
}

class Thesaurus : public ::testing::Test {
 protected:
  vantil::stream::testing::scratch_dir dir;
  std::unique_ptr<lxt::thesaurus> object;
  void TearDown() override { object.reset(); }
  std::string folder() const { return dir.path().string() + "/"; }
  // The temporary stream is closed at the end of the statement, so the bytes are in the file
  // before it is opened for reading; trunc removes a longer earlier image.
  void write(const std::vector<std::uint8_t>& bytes) {
    std::ofstream(dir / "MSTH3SL.LEX", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  void open(const lxt::writer::thesaurus_source& src = sample()) {
    write(lxt::writer::build_thesaurus(src).bytes);
    object = std::make_unique<lxt::thesaurus>(lxt::slovene_language_pair, lxt::engine_handle(),
                                              folder());
  }
  static long find(const std::string& utf8) { return lxt::thes_find(key_of(utf8).data()); }
  static std::string meanings(const std::string& utf8) {
    long at = find(utf8);
    return at < 0 ? std::string("-") : plain(lxt::thes_decode_entry(at));
  }
  static std::string group(long at) {
    char text[512];
    lxt::thes_read_entry(at, text);
    return text;
  }
};

// Each meaning is its category byte joined to the headword, then the terms, every text closed by a
// space. A space inside a term comes out as an underscore, as in "tok_vode".
TEST_F(Thesaurus, EntriesWithTheirMeanings) {
  open();
  EXPECT_EQ(meanings("voda"),
            utf8_to_cp1250("1tekočina tekočina pijača 2reka reka potok tok_vode "));
  EXPECT_EQ(meanings("hiša"), utf8_to_cp1250("1stavba stavba dom poslopje "));
  EXPECT_EQ(meanings("dom"), utf8_to_cp1250("1stavba hiša stavba 3domovina domovina "));
  EXPECT_EQ(meanings("Čaša"), utf8_to_cp1250("1kozarec kozarec "));  // keys ignore case
  // One letter less and, below, one letter more than "voda": a key must match a whole headword.
  EXPECT_EQ(meanings("vod"), "-");
  EXPECT_EQ(meanings("vodaa"), "-");
  EXPECT_EQ(meanings("~"), "-");  // "~" maps to a code that no entry has
  EXPECT_EQ(group(find("hiša")), "2");
  EXPECT_EQ(group(find("lep")), "3");
}

// The loop repeats the rule search on its own instead of calling thesaurus_lookup, with a narrower
// test: the entry's group must equal the rule's group, and the first hit ends the search.
TEST_F(Thesaurus, InflectedLookupThroughTheEndingRules) {
  open();
  // Rules of a group replace the ending of the word; an entry found that way counts when
  // its group is the rule's group.
  auto lookup = [&](const std::string& word) {
    auto lock = lxt::lock_thesaurus();
    const auto& rules = lxt::thesaurus_cross_references();
    auto w = utf8_to_cp1250(word);
    int number = 1;
    std::size_t i = 0;
    while (i < rules.size() && rules[i] != '$') {
      std::size_t end = rules.find_first_of(" /$", i);
      auto rule = rules.substr(i, end - i);
      if (auto colon = rule.find(':'); colon != std::string::npos) {
        auto suffix = rule.substr(0, colon), replacement = rule.substr(colon + 1);
        if (w.size() >= suffix.size() &&
            w.compare(w.size() - suffix.size(), suffix.size(), suffix) == 0) {
          auto candidate = w.substr(0, w.size() - suffix.size()) + replacement;
          std::vector<unsigned char> key(candidate.size() + 1);
          lxt::thes_map_chars(candidate.c_str(), key.data());
          long at = lxt::thes_find(key.data());
          // Rules are walked in order, with number rising at each slash. "hiše" becomes "hiša"
          // already by "e:a" of group 1, but that entry has group 2, so it is accepted only at the
          // same rule in group 2.
          if (at >= 0 && group(at) == std::to_string(number))
            return plain(lxt::thes_decode_entry(at));
        }
      }
      if (rules[end] == '/') ++number;
      i = end + 1;
    }
    return std::string("-");
  };
  EXPECT_EQ(lookup("vode"), utf8_to_cp1250("1tekočina tekočina pijača 2reka reka potok tok_vode "));
  EXPECT_EQ(lookup("besedi"), utf8_to_cp1250("1izraz izraz reka "));
  EXPECT_EQ(lookup("hiše"), utf8_to_cp1250("1stavba stavba dom poslopje "));
  EXPECT_EQ(lookup("domu"), utf8_to_cp1250("1stavba hiša stavba 3domovina domovina "));
  EXPECT_EQ(lookup("lepe"), "-");  // "lep" is in group 3, which has no rule for it
}

TEST_F(Thesaurus, FindsEveryEntryWhateverTheBucketSize) {
  lxt::writer::thesaurus_source src;
  // Each word is i in base 6, lowest digit first, with "x" added: 0 gives "ax", 6 "abx" and 7
  // "bbx". The words are distinct, and as "x" occurs only at the end, none is the beginning of
  // another.
  for (int i = 0; i < 300; ++i) {
    static const char* letters[] = {"a", "b", "č", "d", "e", "š"};
    std::string w;
    int n = i;
    do {
      w += letters[n % 6];
      n /= 6;
    } while (n > 0);
    src.entries.push_back({w + "x", i % 5, {{'1', w, {"t" + std::to_string(i)}}}});
  }
  for (int bucket : {1, 3, 16}) {
    src.bucket_size = bucket;
    // The old object goes first; open() would otherwise overwrite the file and build the new
    // object while the old one still held the shared file.
    object.reset();
    open(src);
    for (const auto& e : src.entries) {
      long at = find(e.headword);
      ASSERT_GE(at, 0) << e.headword << " bucket " << bucket;
      EXPECT_EQ(group(at), std::to_string(e.group));
    }
    // Misses of three kinds: no common beginning with a headword, a headword ("ax") with one
    // character more, and the bare ending.
    EXPECT_EQ(find("zzz"), -1);
    EXPECT_EQ(find("ax0"), -1);
    EXPECT_EQ(find("x"), -1);
  }
}

TEST_F(Thesaurus, DecodingRules) {
  open();
  auto lock = lxt::lock_thesaurus();
  unsigned char text[64];
  std::size_t n = 0;
  n = lxt::thes_decode_code(text, n, 134, sizeof text - n);  // a backslash code writes two
  n = lxt::thes_decode_code(text, n, 143, sizeof text - n);  // "!" and a space
  n = lxt::thes_decode_code(text, n, 4, sizeof text - n);    // č
  n = lxt::thes_decode_code(text, n, 54, sizeof text - n);   // Č
  n = lxt::thes_decode_code(text, n, 161, sizeof text - n);  // style switches
  n = lxt::thes_decode_code(text, n, 163, sizeof text - n);
  n = lxt::thes_decode_code(text, n, 160, sizeof text - n);  // back to the previous style
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text), n),
            "\\\\! \xE8\xC8\xFF\xA1\xFF\xA3\xFF\xA1");
  // Room bounds the output.
  unsigned char small[4] = {0, 0, 0, 0x55};
  std::size_t m = lxt::thes_decode_code(small, 0, 134, 1);
  EXPECT_EQ(m, 1u);
  m = lxt::thes_decode_code(small, m, 143, 2);
  EXPECT_EQ(m, 3u);
  EXPECT_EQ(small[3], 0x55);
}

TEST_F(Thesaurus, SpaceAfterAReferenceDependsOnWhatFollows) {
  auto src = sample();
  src.entries.push_back({"x,y", 0, {{'1', "z", {"reka"}}}});
  auto bytes = lxt::writer::build_thesaurus(src).bytes;
  bytes[148] |= 1;  // a space may follow a reference
  write(bytes);
  ASSERT_EQ(lxt::thes_open((dir / "MSTH3SL.LEX").string()), lxt::thes_ok);
  auto lock = lxt::lock_thesaurus();
  // Places the file just before a chosen code of the headword field and then decodes 220, which is
  // passed in and not read from the file. What the file holds next decides on the space: "v" for
  // "voda" with no code skipped, the comma for "x,y" after skipping the "x".
  auto after_reference = [&](const char* headword, int codes_to_skip) {
    EXPECT_TRUE(lxt::thes_seek_entry(find(headword)));
    EXPECT_EQ(lxt::thes_next_code(), lxt::thes_code::first_field);
    lxt::thes_read_number();
    lxt::thes_read_number();
    for (int i = 0; i < codes_to_skip; ++i) lxt::thes_next_code();
    unsigned char text[32];
    auto n = lxt::thes_decode_code(text, 0, 220, sizeof text);  // the most used shared term
    return std::string(reinterpret_cast<char*>(text), n);
  };
  EXPECT_EQ(after_reference("voda", 0), "reka ");  // a letter follows
  EXPECT_EQ(after_reference("x,y", 1), "reka");    // a comma follows
  lxt::thes_close();
}

TEST_F(Thesaurus, HiddenFieldsWriteNothing) {
  open();
  long at = find("lep");
  auto decoded = lxt::thes_decode_entry(at);
  // Field 0 (headword) and field 2 (group) are hidden: only field 1 shows, with its marks.
  EXPECT_EQ(decoded.substr(0, 4), "\xFF\xA1\xFF\xA1");
  EXPECT_EQ(plain(decoded), utf8_to_cp1250("6čeden čeden prijeten "));
  EXPECT_EQ(decoded.find("lep"), std::string::npos);
}

TEST_F(Thesaurus, ObjectsShareTheFile) {
  open();
  EXPECT_EQ(lxt::thesaurus_users(), 1);
  auto second =
      std::make_unique<lxt::thesaurus>(lxt::slovene_language_pair, lxt::engine_handle(), folder());
  EXPECT_EQ(lxt::thesaurus_users(), 2);
  // The object that opened the file goes first: the remaining user must keep it open and its
  // tables usable, and only the last one closes it.
  object.reset();
  EXPECT_TRUE(lxt::thes_is_open());
  EXPECT_GE(find("voda"), 0);
  second.reset();
  EXPECT_EQ(lxt::thesaurus_users(), 0);
  EXPECT_FALSE(lxt::thes_is_open());
}

TEST_F(Thesaurus, ConstructionFailures) {
  EXPECT_THROW(lxt::thesaurus(lxt::slovene_language_pair, {}, folder()),
               std::runtime_error);  // no file
  write(lxt::writer::build_thesaurus(sample()).bytes);
  EXPECT_THROW(lxt::thesaurus(lxt::language_pair_id{}, {}, folder()), std::runtime_error);
  auto bytes = lxt::writer::build_thesaurus(sample()).bytes;
  bytes[156] = 34;  // the table field must be 33
  write(bytes);
  EXPECT_THROW(lxt::thesaurus(lxt::slovene_language_pair, {}, folder()), std::runtime_error);
  // A failed construction must leave neither an open file nor a counted user behind, or later
  // objects would start from a wrong count.
  EXPECT_FALSE(lxt::thes_is_open());
  EXPECT_EQ(lxt::thesaurus_users(), 0);
}

TEST_F(Thesaurus, OpenResults) {
  auto good = lxt::writer::build_thesaurus(sample()).bytes;
  auto path = (dir / "MSTH3SL.LEX").string();
  // Each damage works on a fresh copy. Offsets in the header are stored low byte first, so 0x7F in
  // byte 179, the top byte of the field table's offset at 176, points to at least 2130706432, far
  // past the end. The last two cases follow such an offset and alter the first byte of the table
  // itself.
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    int expected;
  } cases[] = {
      {"sound", [](auto&) {}, lxt::thes_ok},
      {"version 0", [](auto& b) { b[158] = 0; }, lxt::thes_bad_version},
      {"version 4", [](auto& b) { b[158] = 4; }, lxt::thes_bad_version},
      {"value at 156",
       [](auto& b) {
         // Low byte first, this and the next byte make 0xEA60, that is 60000.
         b[156] = 0x60;
         b[157] = 0xEA;
       },
       lxt::thes_bad_version},
      {"magic", [](auto& b) { b[252] ^= 1; }, lxt::thes_bad_magic},
      {"short header", [](auto& b) { b.resize(200); }, lxt::thes_read_failed},
      {"field table beyond the end", [](auto& b) { b[179] = 0x7F; }, lxt::thes_read_failed},
      {"41 fields", [](auto& b) { b[b[176] | b[177] << 8] = 41; }, lxt::thes_bad_tables},
      {"7 sort tables", [](auto& b) { b[b[212] | b[213] << 8] = 7; }, lxt::thes_bad_tables},
  };
  for (auto& c : cases) {
    auto b = good;
    c.damage(b);
    write(b);
    EXPECT_EQ(lxt::thes_open(path), c.expected) << c.what;
    EXPECT_EQ(lxt::thes_is_open(), c.expected == lxt::thes_ok) << c.what;
    lxt::thes_close();
  }
  EXPECT_EQ(lxt::thes_open((dir / "missing").string()), lxt::thes_cannot_open);
}

TEST_F(Thesaurus, TruncatedFileEndsEntriesWithoutReadingPastIt) {
  auto bytes = lxt::writer::build_thesaurus(sample()).bytes;
  // Start of the entry area, from the four bytes at 196, low byte first. Keeping 20 bytes of the
  // area leaves a file that still opens but whose entries are cut off.
  std::uint32_t entries = bytes[196] | bytes[197] << 8 | bytes[198] << 16 | bytes[199] << 24;
  bytes.resize(entries + 20);
  write(bytes);
  ASSERT_EQ(lxt::thes_open((dir / "MSTH3SL.LEX").string()), lxt::thes_ok);
  for (const char* w : {"beseda", "voda", "čaša", "lep"}) {
    long at = find(w);
    if (at >= 0) {
      auto text = lxt::thes_decode_entry(at);
      EXPECT_LE(text.size(), 2008u);
      char g[512];
      lxt::thes_read_entry(at, g);
      EXPECT_LT(std::strlen(g), 512u);
    }
  }
  lxt::thes_close();
}

TEST_F(Thesaurus, ReferenceCyclesEndWithAnError) {
  auto src = sample();
  src.short_references = 0;
  auto image = lxt::writer::build_thesaurus(src);
  auto& b = image.bytes;
  std::uint32_t area = b[208] | b[209] << 8 | b[210] << 16 | b[211] << 24;
  std::size_t elements = area + 120;
  // The first shared element ("reka" or "stavba") is made to refer to itself.
  ASSERT_GE(b[elements], 4);
  // Four bytes are overwritten after the first one: code 250 and a zero offset of three bytes,
  // which leads back to this first element.
  b[elements + 1] = lxt::thes_code::variable_table;
  b[elements + 2] = b[elements + 3] = b[elements + 4] = 0;
  write(b);
  object =
      std::make_unique<lxt::thesaurus>(lxt::slovene_language_pair, lxt::engine_handle(), folder());
  // Which of the words uses the changed element depends on the order the writer gives them, so one
  // raise among the four is enough.
  bool raised = false;
  for (const char* w : {"voda", "hiša", "dom", "beseda"}) {
    try {
      lxt::thes_decode_entry(find(w));
    } catch (const std::runtime_error&) {
      raised = true;
    }
  }
  EXPECT_TRUE(raised);
  EXPECT_EQ(meanings("čaša"), utf8_to_cp1250("1kozarec kozarec "));  // the engine goes on
}

TEST_F(Thesaurus, ConcurrentLookupsDoNotMix) {
  open();
  auto expected_voda = meanings("voda"), expected_lep = meanings("lep");
  std::atomic<int> wrong{0};
  auto run = [&](const char* w, const std::string& expected) {
    for (int i = 0; i < 300; ++i) {
      // Held over find and decode together, because the other thread could move the file between
      // the two calls. The mutex is recursive, so the calls inside can take it again.
      auto lock = lxt::lock_thesaurus();
      if (meanings(w) != expected) ++wrong;
    }
  };
  std::thread a(run, "voda", expected_voda), b(run, "lep", expected_lep);
  a.join();
  b.join();
  EXPECT_EQ(wrong, 0);
}

TEST(ThesaurusTables, MapAndDecode) {
  unsigned char key[16];
  lxt::thes_map_chars("a\xE8 ~\\?\x81", key);  // a č space ~ \ ? and an unmapped byte
  // Seven bytes give six codes: 0x81 is dropped without leaving a gap, and the zero follows at
  // once.
  EXPECT_EQ(std::vector<int>(key, key + 7), (std::vector<int>{1, 4, 155, 37, 134, 131, 0}));
  EXPECT_EQ(lxt::thes_decode_text(37), "");
  EXPECT_EQ(lxt::thes_decode_text(134), "\\\\");
  EXPECT_EQ(lxt::thes_decode_text(62), "K");
  EXPECT_EQ(lxt::thes_decode_text(148), "; ");
}

}  // namespace

namespace synonym_query {

std::string utf8(const std::u16string& text) {
  return vantil::charset_encoder<char16_t, char>(vantil::charset_id::utf8)
      .convert(text.data(), text.size());
}
std::u16string utf16(const std::string& text) {
  return vantil::charset_encoder<char, char16_t>(vantil::charset_id::utf8)
      .convert(text.data(), text.size());
}

// "category:headword|term,term;..." of the meanings a query finds.
std::string render(const std::vector<lxt::synonym_meaning>& meanings) {
  std::string out;
  for (const auto& m : meanings) {
    if (!out.empty()) out += ';';
    out += std::to_string(m.category) + ':' + utf8(m.headword) + '|';
    for (std::size_t i = 0; i < m.terms.size(); ++i) out += (i ? "," : "") + utf8(m.terms[i]);
  }
  return out;
}

TEST_F(Thesaurus, SynonymQuery) {
  open();
  const std::string voda = "3:tekočina|tekočina,pijača;2:reka|reka,potok,tok vode";
  // Categories are those of header_category, not the stored digits: '1' shows as 3, '2' as 2, '3'
  // as 1 and '6' as 4.
  const struct {
    const char* word;
    std::string meanings;
  } cases[] = {
      {"voda", voda},
      {"vode", voda},              // through the ending rules
      {"\u201Evoda\u201C", voda},  // leading quotation marks are skipped
      {" -voda", voda},
      {"Voda", "3:Tekočina|Tekočina,Pijača;2:Reka|Reka,Potok,Tok vode"},
      {"VODA", "3:TEKOČINA|TEKOČINA,PIJAČA;2:REKA|REKA,POTOK,TOK VODE"},
      {"vOdA", voda},  // mixed case keeps the stored case
      {"lep", "4:čeden|čeden,prijeten"},
      {"dom", "3:stavba|hiša,stavba;1:domovina|domovina"},
      {"voda, reka", voda},  // the first word counts
      {"1234", ""},
      {"\u201E...\u201C", ""},
      {"", ""},
      {"www.voda.si", ""},  // an address is looked up as written
      {"xyz", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    // One object serves all cases, so an expected "" after a hit also shows that the query clears
    // the earlier meanings.
    object->word = utf16(c.word);
    object->get_synonyms();
    EXPECT_EQ(render(object->meanings), c.meanings);
  }
}

TEST_F(Thesaurus, LongTextsAreCutToTheirRoom) {
  lxt::writer::thesaurus_source src;
  // Both texts are longer than their room, which counts a closing zero: one unit less than the
  // constant is kept. The short term after the long one shows that only the text is cut, while
  // reading goes on at the next term.
  const std::string head(60, 'a'), term(150, 'b');
  src.entries = {{"kava", 0, {{'1', head, {term, "napitek"}}}}};
  open(src);
  object->word = u"kava";
  object->get_synonyms();
  ASSERT_EQ(object->meanings.size(), 1u);
  EXPECT_EQ(object->meanings[0].headword.size(), lxt::longest_synonym_headword - 1);
  ASSERT_EQ(object->meanings[0].terms.size(), 2u);
  EXPECT_EQ(object->meanings[0].terms[0].size(), lxt::longest_synonym_term - 1);
  EXPECT_EQ(object->meanings[0].terms[1], u"napitek");
}

TEST_F(Thesaurus, QueryNeedsAnOpenHandle) {
  open();
  object->handle->opened = 0;
  EXPECT_THROW(object->get_synonyms(), std::runtime_error);
  object->handle->opened = 1;
  object->handle->tag = 0;
  EXPECT_THROW(object->get_synonyms(), lxt::thesaurus_argument_error);
  // Put back before TearDown destroys the object, which then has its handle as built.
  object->handle->tag = lxt::thesaurus_tag;
}

}  // namespace synonym_query

namespace {

// A damaged file may make a shared term refer to itself: every byte after the header set to
// a short reference in turn. The entry text then reads as "" (never cut without its end), and
// the whole-entry decoding raises the documented error instead of recursing.
TEST_F(Thesaurus, ReferenceCyclesOfADamagedFileAreCaught) {
  const auto valid = lxt::writer::build_thesaurus(sample()).bytes;
  int cycles = 0;
  for (std::size_t at = 64; at < valid.size(); ++at) {
    auto bytes = valid;
    bytes[at] = 0xd0;
    write(bytes);
    // An edit that breaks the header or the tables is refused and leaves the file closed, so there
    // is nothing to close here.
    if (lxt::thes_open((dir / "MSTH3SL.LEX").string()) != lxt::thes_ok) continue;
    auto lock = lxt::lock_thesaurus();
    for (const char* word : {"voda", "hiša", "dom", "lep", "beseda", "čaša"}) {
      const long entry = find(word);
      if (entry < 0) continue;
      char text[512];
      std::memset(text, 'x', sizeof text);
      lxt::thes_read_entry(entry, text);
      EXPECT_LT(std::strlen(text), sizeof text);
      try {
        lxt::thes_decode_entry(entry);
      } catch (const std::runtime_error& e) {
        // The message is compared so that another runtime_error would not pass for a caught cycle.
        EXPECT_STREQ(e.what(), "thesaurus entry nested too deeply");
        ++cycles;
      }
    }
    lxt::thes_close();
  }
  EXPECT_GT(cycles, 0);
}

// Found by fuzzing: edits that make a headword on a key's search path refer to itself. The
// search then finds nothing instead of raising.
TEST_F(Thesaurus, ACycleOnTheSearchPathFindsNothing) {
  // The same entries and rules as in the fuzz target: the edit offsets are taken modulo the image
  // size, so a different source could move them to other bytes.
  lxt::writer::thesaurus_source src;
  src.entries = {
      {"voda",
       1,
       {{'1', "tekočina", {"tekočina", "pijača"}}, {'2', "reka", {"reka", "potok", "tok vode"}}}},
      {"hiša", 2, {{'1', "stavba", {"stavba", "dom", "poslopje"}}}},
      {"dom", 2, {{'1', "stavba", {"hiša", "stavba"}}, {'3', "domovina", {"domovina"}}}},
      {"x,y", 0, {{'6', "z", {"reka"}}}},
  };
  src.cross_references = "a:a e:a i:a o:a/e:a i:a u:/ega: emu:";
  auto bytes = lxt::writer::build_thesaurus(src).bytes;
  // Each edit: a 16-bit offset (low byte first, taken modulo the size) and the byte to set.
  const std::uint8_t edits[] = {0xc4, 0x00, 0xc4, 0xff, 0x3b, 0xff, 0xff, 0xef,
                                0xc4, 0x00, 0xc4, 0xff, 0x3b, 0x23, 0xff, 0xb7,
                                0x00, 0xff, 0xff, 0xfe, 0x7d, 0x3d, 0x15};
  // Edits are applied in order, seven in all; the last two bytes of the array make no full edit.
  // The first sets byte 196, the low byte of the entry area's offset, to 0xC4.
  for (std::size_t i = 0; i + 3 <= sizeof edits; i += 3)
    bytes[(edits[i] | std::size_t{edits[i + 1]} << 8) % bytes.size()] = edits[i + 2];
  write(bytes);
  ASSERT_EQ(lxt::thes_open((dir / "MSTH3SL.LEX").string()), lxt::thes_ok);
  {
    auto lock = lxt::lock_thesaurus();
    for (const char* word : {"voda", "hiša", "dom", "x,y", "vod", "~"}) {
      SCOPED_TRACE(word);
      EXPECT_NO_THROW(find(word));
    }
  }
  lxt::thes_close();
}

}  // namespace
