#pragma once
// The consistency checker of a worker slot: collects the places where a text uses
// competing variants of a word. For now it finds none.
#include <cstdint>

#include "engine/frame/stage.hpp"

class PrZbirka0;
class PrPodatkiBesedila;
class PrRazlikeBesedila;

class PrUsklajevalnik : public RSgml {
 public:
  // Adds one record per place found to `differences`. Negative on failure.
  virtual int Check(std::uint32_t paragraph, const char* text, PrPodatkiBesedila* analysed,
                    PrRazlikeBesedila* differences, PrPodatkiBesedila* tagged) = 0;
  virtual int GetStatus() = 0;
};

class PrUsklajevalnik0 : public PrUsklajevalnik {
 public:
  // Over the collection of the same worker slot (borrowed).
  explicit PrUsklajevalnik0(PrZbirka0* c) : collection(c) {}
  PrUsklajevalnik0(const PrUsklajevalnik0&) = delete;
  PrUsklajevalnik0& operator=(const PrUsklajevalnik0&) = delete;

  int Check(std::uint32_t, const char*, PrPodatkiBesedila*, PrRazlikeBesedila*, PrPodatkiBesedila*) override {
    return 0;
  }
  int GetStatus() override { return status; }

  PrZbirka0* collection;
  std::int32_t status = stage_ready;
};

// The Slovenian consistency checker, the one the front builds.
class PrUsklajevalnikSL : public PrUsklajevalnik0 {
 public:
  using PrUsklajevalnik0::PrUsklajevalnik0;
};
