/*
 * Checks the listing against a four-word lexicon built in memory, so no compiled core data is
 * needed, and checks that an unreadable path and an image that is no collection both throw.
 */
#include "tools/tag/tag_listing.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "engine/lexicon/tagger/tagger_test_support.hpp"

namespace {

using namespace tagger_test;

TEST(TagListing, EveryTokenWithItsReadings) {
  lexicon_builder b;
  // Words and entries are given as entity text, yet the listing must show "šola" in UTF-8.
  b.word("miza", {{"miza+S", "Sozei---e"}})
      .word("je", {{"biti+G", "Gvpste--n"}})
      .word("&scaron;ola", {{"&scaron;ola+S", "Sozei---e"}})
      .word("$klicaj", {{"$klicaj+I", "Io"}});
  tag_tool::loaded_collection lexicon(cw::build(b.description()));
  std::ostringstream out;
  const long tokens =
      tag_tool::WriteListing(lexicon.collection(), "Miza je \xc5\xa1ola!\nmiza", out);
  // The first line gives four tokens, "!" included, and the second gives one, whose number starts
  // again at 0.
  EXPECT_EQ(tokens, 5);
  EXPECT_EQ(out.str(),
            "0\tMiza\tkind 0\ttype 0\n"
            "\tmiza+S\tSozei---e----------\t1\t-\n"
            "1\tje\tkind 0\ttype 0\n"
            "\tbiti+G\tGvpste--n----------\t1\t-\n"
            "2\t\xc5\xa1ola\tkind 0\ttype 0\n"
            "\t\xc5\xa1ola+S\tSozei---e----------\t1\t-\n"
            "3\t!\tkind 0\ttype 1\n"
            "\t$klicaj+I\tIo-----------------\t1\t-\n"
            "0\tmiza\tkind 0\ttype 0\n"
            "\tmiza+S\tSozei---e----------\t1\t-\n");
}

TEST(TagListing, FilesThatAreNoCollection) {
  EXPECT_THROW(tag_tool::loaded_collection("/nonexistent/PRSLSL.MPZ"), std::runtime_error);
  EXPECT_THROW(tag_tool::loaded_collection(std::vector<std::uint8_t>(100, 0)), std::runtime_error);
}

}  // namespace
