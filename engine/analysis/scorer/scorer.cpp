#include "engine/analysis/scorer/scorer.hpp"

PrAnalizaOcenjevalnik::PrAnalizaOcenjevalnik(PrAnaliza1* analysis) : analysis_(analysis) {}
