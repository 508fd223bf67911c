#pragma once
// Phrase records from the word groups: the group's name split into its label and templates,
// the label's category code and the bit codes of the set-valued agreement letters.
#include <array>
#include <cstdint>
#include <string_view>

struct PrWordGroup;

namespace analysis {

inline constexpr int agreement_letters = 12;
inline constexpr int descriptor_letters = 8;
inline constexpr int binding_count = 10;
inline constexpr int max_phrase_words = 5;

// Capture letters of a group's binding digits 0..9; 0 while unset.
using group_bindings = std::array<char, binding_count>;

// Category codes of the phrase labels that the parser tests by name.
enum class phrase_category : std::uint8_t {
  none = 0,
  PRV = 1,
  PRS = 2,
  JED = 3,
  DPR = 4,
  PRE = 5,
  CLN = 6,
  CLE = 7,
  VEZ = 8,
  LOC = 9,
  PRP = 10,
  PRD = 11,
  POU = 12,
  VPR = 13,
  GOS = 14,
  GNE = 15,
  MED = 16,
  GVE = 17,
  GND = 18,
  GPO = 19,
  GDE = 20,
  GNL = 21,
  IGP = 22,
  DXP = 23,
  OPR = 24,
  DXM = 25,
  DXD = 26,
  DXL = 27,
  PCP = 28,
  CLK = 29,
  IGR = 30,
  IGS = 31,
  GPR = 32,
  GSE = 33,
  SCP = 34,
  PPO = 35,
  PPD = 36,
  DXT = 37,
  DXE = 38,
  GDB = 39,
  DXN = 40,
  DXC = 41,
  PVP = 42,
  GNP = 43,
  GPT = 44,
  GNT = 45,
  DPS = 46,
  IGM = 47,
  NOS = 48,
  GDX = 49,
  PDX = 50,
};

// The category code of a three-letter label; none for any other text.
phrase_category CategoryOfLabel(std::string_view label);
// The label of a category code ("" for none and unknown codes).
std::string_view LabelOfCategory(int category);

// Bit code of agreement letter 0 (gender set) or 8 (definiteness set); 0 for "-", NUL and
// letters outside the position's alphabet. The case set is CaseBits (work_areas.hpp).
std::uint8_t GenderBits(char letter);
std::uint8_t DefinitenessBits(char letter);

// A word group's name read as label (3 letters), agreement template (12) and descriptor
// template (8); letters the name lacks read as NUL.
struct group_name {
  std::string_view label;
  std::array<char, agreement_letters> agreement{};
  std::array<char, descriptor_letters> descriptor{};
};
group_name SplitGroupName(const PrWordGroup& group);

}  // namespace analysis
