// The parse rules on hand-written analysis strings set on the segments of the analysed block.
#include <gtest/gtest.h>

#include "engine/orthography/rules/parse_rules_test_support.hpp"

namespace {

using checker_test::CoreDataChecker;

class ParseRules : public CoreDataChecker {};

}  // namespace
