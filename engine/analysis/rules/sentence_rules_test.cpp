/*
 * Feeds short hand-tagged sentences to one analysis object and checks which readings of a chosen
 * word remain once its neighbours have been weighed. No dictionary lookup is needed to follow a
 * row, because it spells out the tags of its words itself. Many rows come in pairs that differ in
 * one point, so that a rule is seen both acting and holding back: the same words end in a question
 * mark and then in a full stop, or a verb follows and then a word that may also be a noun.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/core/analysis_test_support.hpp"

namespace {

using analysis_test::block;
using analysis_test::Readings;
using analysis_test::token_spec;
using strings = std::vector<std::string>;

TEST(SentenceRules, ReadingsTheNeighboursExclude) {
  // Declared before the collection, and the collection before the analysis, so that each object
  // outlives the one built with its address.
  lxt::engine_settings settings;
  analysis_test::counting_collection collection(&settings);
  PrAnalizaSL analysis(&collection);
  // This list is the only difference between the two multi-token rows: with it the two-token
  // reading is kept, without it that reading goes and the one-token reading stays.
  const std::vector<std::uint32_t> code = {5};
  const token_spec je{"je", {{"Gvpste--n"}}};
  // A row holds its name, the words with their readings, the index of the word checked and the
  // tags that must remain. For "s" before "hišo", Dper and Dpeo are offered and the noun is Sozeo;
  // only Dpeo shares the noun's last letter, so it alone is kept.
  const analysis_test::kept_readings_row rows[] = {
      {"a question keeps its pronoun",
       {{"Kaj", {{"Rsn"}, {"Zv-sei"}, {"Vd"}}}, je, {"to", {{"Zk-sei"}}}, {"?", {{"Iq"}}, 1}},
       0,
       {"Zv-sei"}},
      {"a statement keeps every reading",
       {{"Kaj", {{"Rsn"}, {"Zv-sei"}, {"Vd"}}}, je, {"to", {{"Zk-sei"}}}, {".", {{"Ip"}}, 2}},
       0,
       {"Rsn", "Zv-sei", "Vd"}},
      {"ne before a verb",
       {{"ne", {{"Lr"}, {"Vpv"}, {"Vpd"}}}, {"vem", {{"Gppspe--n"}}}},
       0,
       {"Lr"}},
      {"ne before a word that may be a noun",
       {{"ne", {{"Vpv"}, {"Vpd"}}}, {"vem", {{"Gppspe--n"}, {"Somei"}}}},
       0,
       {"Vpv", "Vpd"}},
      {"rekel je", {{"rekel", {{"Gpdr-em"}, {"Sosdr---d"}, {"Sosmr---m"}}}, je}, 0, {"Gpdr-em"}},
      {"rekel si",
       {{"rekel", {{"Gpdr-em"}, {"Sosdr---d"}, {"Sosmr---m"}}}, {"si", {{"Gvpsde--n"}}}},
       0,
       {"Gpdr-em", "Sosdr---d", "Sosmr---m"}},
      {"a multi-token reading without an entry",
       {{"x", {{"Somei", 1, 2}, {"Rsn"}}}, {"y", {{"Rsn"}}}},
       0,
       {"Rsn"}},
      {"a multi-token reading with one",
       {{"x", {{"Somei", 1, 2, code}, {"Rsn"}}}, {"y", {{"Rsn"}}}},
       0,
       {"Somei@2"}},  // the first pre-pass takes the one-token reading it covers
      {"a preposition keeps the readings of its case",
       {{"v", {{"Dpem"}}}, {"hi&scaron;i", {{"Sozem"}, {"Gppste--n"}, {"Sozed"}}}},
       1,
       {"Sozem"}},
      {"a preposition before a word of none of its cases",
       {{"v", {{"Dpem"}}}, {"hi&scaron;o", {{"Sozet"}, {"Sozeo"}}}},
       1,
       {"Sozet", "Sozeo"}},
      {"the preposition's case from the word after it",
       {{"s", {{"Dper"}, {"Dpeo"}}}, {"hi&scaron;o", {{"Sozeo"}}}},
       0,
       {"Dpeo"}},
      {"an adjective and its noun agree",
       {{"lepi", {{"Ppnzed"}}}, {"hi&scaron;i", {{"Sozem"}, {"Sozed"}}}},
       1,
       {"Sozed"}},
      {"the adjective agrees with its noun",
       {{"lepi", {{"Ppnzed"}, {"Ppnmmi"}}}, {"hi&scaron;i", {{"Sozed"}}}},
       0,
       {"Ppnzed"}},
      {"no locative after a verb",
       {{"dela", {{"Gppste--n"}}}, {"hi&scaron;i", {{"Sozem"}, {"Sozed"}}}},
       1,
       {"Sozed"}},
      {"a two-token reading moves the pairs on",
       {{"x", {{"Rsn", 1, 2, code}}},
        {"dela", {{"Gppste--n"}}},
        {"hi&scaron;i", {{"Sozem"}, {"Sozed"}}}},
       2,
       {"Sozem", "Sozed"}},
      {"a glued word is no neighbour",
       {{"dela", {{"Gppste--n"}}}, {"hi&scaron;i", {{"Sozem"}, {"Sozed"}}, 1}},
       1,
       {"Sozem", "Sozed"}},
      {"one finite verb per stretch",
       {{"on", {{"Zotmei"}}}, {"dela", {{"Gppste--n"}}}, {"delo", {{"Somei"}, {"Gppste--n"}}}},
       2,
       {"Somei"}},
      {"two finite verbs leave the stretch alone",
       {{"dela", {{"Gppste--n"}}}, {"dela", {{"Gppste--n"}}}, {"delo", {{"Somei"}, {"Gppste--n"}}}},
       2,
       {"Somei", "Gppste--n"}},
  };
  // One analysis object serves the whole table, so a row also relies on nothing being carried over
  // from the row before it.
  analysis_test::ExpectKeptReadings(analysis, collection, rows);
}

}  // namespace
