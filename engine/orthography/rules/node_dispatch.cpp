// The one dispatch table of the parse-rules pass: which family sees a node, by its label and
// letters, in the order the rows are tried. A row whose family is null passes its nodes on.
#include "engine/orthography/rules/clause_nodes.hpp"
#include "engine/orthography/rules/parse_noun_phrases.hpp"
#include "engine/orthography/rules/parse_numbers.hpp"
#include "engine/orthography/rules/parse_pass.hpp"
#include "engine/orthography/rules/parse_pronouns.hpp"
#include "engine/orthography/rules/parse_punctuation.hpp"
#include "engine/orthography/rules/parse_segment_end.hpp"
#include "engine/orthography/rules/parse_verb_phrases.hpp"
#include "engine/orthography/rules/relative_agreement.hpp"

namespace {

using Node = const ParseNode&;
using Pass = const ParsePass&;

// A clause is open and the node is not deep inside a list.
bool in_clause_near_list_end(Pass pass, Node) { return pass.clauseMode > 0 && pass.countdown <= 1; }
bool reflexive_passive(Pass pass, Node node) {
  return in_clause_near_list_end(pass, node) && !node.has(8, "ODV") && !node.has(8, "ZBR");
}
// The node's own part ends with ';' (no children).
bool leaf(Pass, Node node) {
  for (std::size_t k = 5; node[k] != '\0'; ++k) {
    if (node[k] == ':' || node[k] == ';' || node[k] == '!') return node[k] == ';';
  }
  return false;
}
bool subject_letters(Pass, Node node) { return node[6] == '%' || node[6] == ';'; }
bool letters_ga(Pass, Node node) { return node.has(5, "ga"); }
bool semicolon_at_9(Pass, Node node) { return node[9] == ';'; }
bool possessive_layout(Pass, Node node) { return PossessiveLayout(node); }

const ClauseNodes clause_nodes;
const RelativeClauses relative_clauses;

const PossessivePronouns possessive_pronouns;
const NounPhrases noun_phrase_rules;
const NumberNodes number_nodes;
const PunctuationCommas punctuation_comma_rules;
const VerbPhrases verb_phrase_rules;

constexpr const NodeRules* possessives = &possessive_pronouns;
constexpr const NodeRules* noun_phrases = &noun_phrase_rules;
constexpr const NodeRules* numbers = &number_nodes;
constexpr const NodeRules* punctuation_commas = &punctuation_comma_rules;
constexpr const NodeRules* verb_phrases = &verb_phrase_rules;

const NodeRow rows[] = {
    {"SVP", possessive_layout, possessives},
    {"PZA", nullptr, possessives},
    {"STA", nullptr, &clause_nodes},
    {"SAM", subject_letters, noun_phrases},
    {"STV", letters_ga, numbers},
    {"PVD", in_clause_near_list_end, verb_phrases},  // passive with an object
    {"PR2", reflexive_passive, verb_phrases},        // reflexive passive
    {"PR4", reflexive_passive, verb_phrases},
    {"PVP", nullptr, verb_phrases},  // vocative comma
    {"PRV", nullptr, noun_phrases},
    {"PRM", nullptr, noun_phrases},  // "bolj" before a comparative
    {"PRP", nullptr, noun_phrases},
    {"PR2", nullptr, noun_phrases},
    {"PR3", nullptr, noun_phrases},
    {"PR4", nullptr, noun_phrases},
    {"PFR", nullptr, noun_phrases},
    {"POD", nullptr, noun_phrases},
    {"PLO", nullptr, verb_phrases},  // the family tests the clause node after it
    {"GND", leaf, verb_phrases},
    {"GGL", leaf, noun_phrases},
    {"IGP", nullptr, verb_phrases},
    {"IGR", nullptr, verb_phrases},
    {"KVE", nullptr, verb_phrases},
    {"VEZ", nullptr, verb_phrases},
    // The relative clauses of a noun phrase (CheckRelativeClausesOf) pass the node on to the
    // noun-phrase rules.
    {"DSF", nullptr, &relative_clauses},
    {"DSF", nullptr, noun_phrases},
    {"OSB", nullptr, possessives},   // kind 49
    {"OSB", nullptr, noun_phrases},  // kind 105
    {"OSZ", semicolon_at_9, possessives},
    {"ODV", nullptr, verb_phrases},
    {"XLE", nullptr, numbers},
    {"LOC", nullptr, punctuation_commas},
    {"ZVA", nullptr, verb_phrases},
};

const ParseRuleTable table{rows, CheckNumeralCompound, CheckSegmentEnd};

}  // namespace

const ParseRuleTable& ParseRules() { return table; }
