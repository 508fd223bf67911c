#pragma once
// The front objects with the stages of their slots, for the engine's own code and the tests and
// tools that reach into a slot; callers of the engine include front.hpp alone.
#include "engine/analysis/core/analysis.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/lexicon/tagger/tagger.hpp"
#include "engine/orthography/checker/checker.hpp"
#include "engine/orthography/consistency/consistency.hpp"
#include "engine/pipeline/engine_collection.hpp"
#include "engine/pipeline/front.hpp"
#include "engine/tokenizer/tokenizer.hpp"
