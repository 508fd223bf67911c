#pragma once
// The scorer of candidate analyses. The analysis object makes one for every block it
// analyses and deletes it afterwards; it scores phrase and clause strings with signed
// 64-bit integer scores, higher being better.
class PrAnaliza1;

class PrAnalizaOcenjevalnik {
 public:
  explicit PrAnalizaOcenjevalnik(PrAnaliza1* analysis);
  PrAnalizaOcenjevalnik(const PrAnalizaOcenjevalnik&) = delete;
  PrAnalizaOcenjevalnik& operator=(const PrAnalizaOcenjevalnik&) = delete;

  PrAnaliza1* analysis() const { return analysis_; }

 private:
  PrAnaliza1* analysis_;
};
