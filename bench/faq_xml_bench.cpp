// The question bank's reader on hostile shapes of Data\faq.xml: 1.5 MB of attributes on one
// element (150,000 of them) and a document nested 300,000 deep. Both must read (or be refused)
// in well under a second; a repeated-attribute check that compares each attribute with all
// before it takes minutes on the first.

#include <benchmark/benchmark.h>

#include <string>

#include "client/forms/quiz.h"

namespace {

std::string ManyAttributes(int count) {
  std::string xml = "<FAQ><EXAM><SUBJECT NO=\"1\" ANS=\"2\"";
  for (int i = 0; i < count; ++i) xml += " a" + std::to_string(i) + "=\"1\"";
  xml += "><DOC>Q</DOC></SUBJECT></EXAM></FAQ>";
  return xml;
}

void BM_FaqManyAttributes(benchmark::State& state) {
  const std::string xml = ManyAttributes(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    QuizBank bank;
    benchmark::DoNotOptimize(Quiz_ReadQuestions(xml.c_str(), bank));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(xml.size()));
}
BENCHMARK(BM_FaqManyAttributes)->Arg(15000)->Arg(50000)->Arg(150000)->Unit(benchmark::kMillisecond);

void BM_FaqNestedTooDeep(benchmark::State& state) {
  std::string xml;
  for (int i = 0; i < 300000; ++i) xml += "<a>";
  for (auto _ : state) {
    QuizBank bank;
    benchmark::DoNotOptimize(Quiz_ReadQuestions(xml.c_str(), bank));
  }
}
BENCHMARK(BM_FaqNestedTooDeep)->Unit(benchmark::kMillisecond);

}  // namespace
