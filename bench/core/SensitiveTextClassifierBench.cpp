// Lines of recognised screen text classified per second: the default kinds, and the default kinds
// with ten custom patterns, as a scan runs them on every line of every examined frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/Privacy/SensitiveTextClassifier.h"

namespace {

// What a text recogniser reads off a developer's screen: mostly plain lines, some with findings.
std::vector<std::string> screenLines() {
  const std::string stripe = std::string("sk") + "_live_" + "51HqLyjWDarjtT1zdp7dc";
  const std::string github = std::string("gh") + "p_" + "R2d9Xk4LmQ7pZ1vB8nT5wY3cH6jF0sAeUq12";
  std::vector<std::string> lines = {
      "File  Edit  Selection  View  Go  Run  Terminal  Help",
      "src/components/Dashboard/RevenueChart.tsx",
      "export default function RevenueChart({ data, currency }: Props) {",
      "const total = data.reduce((sum, row) => sum + row.amount, 0);",
      "STRIPE_SECRET_KEY=" + stripe,
      "Signed in as jane.doe@example.org",
      "git push origin feature/revenue-chart",
      "export GITHUB_TOKEN=" + github,
      "Customer support: +1 (415) 555-0134",
      "Card ending 4242 4242 4242 4242",
      "password: Tr0ub4dor3",
      "Build succeeded in 4.2 s — 0 warnings, 0 errors",
      "https://dashboard.example.com/settings/billing?tab=invoices",
      "Últimos pedidos · Résumé des ventes · Übersicht",
      "commit da39a3ee5e6b4b0d3255bfef95601890afd80709",
      "\U0001F680 Deployed to production at 14:32",
  };
  return lines;
}

void run(benchmark::State& state, const vx::RedactionSettings& settings) {
  const vx::SensitiveTextClassifier classifier(settings);
  const std::vector<std::string> lines = screenLines();
  std::size_t found = 0;
  for (auto _ : state) {
    for (const std::string& line : lines) found += classifier.matches(line).size();
  }
  benchmark::DoNotOptimize(found);
  state.counters["lines/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * lines.size()), benchmark::Counter::kIsRate);
}

void BM_ClassifierDefaults(benchmark::State& state) { run(state, vx::RedactionSettings{}); }
BENCHMARK(BM_ClassifierDefaults);

void BM_ClassifierTenCustomPatterns(benchmark::State& state) {
  vx::RedactionSettings settings;
  settings.customPatterns = {"INV-\\d{4,6}",         "ACME-[A-Z]{3}-\\d+", "(?i)project\\s+falcon",
                             "\\bPO\\d{8}\\b",       "EMP\\d{5}",          "[A-Z]{2}\\d{2}[A-Z0-9]{12,30}",
                             "(?i)confidential",     "ticket #\\d+",       "\\b\\d{3}-\\d{2}-\\d{4}\\b",
                             "(?i)internal use only"};
  run(state, settings);
}
BENCHMARK(BM_ClassifierTenCustomPatterns);

void BM_ClassifierWithNames(benchmark::State& state) {
  vx::RedactionSettings settings;
  settings.kinds.insert(vx::SensitiveKind::name);
  run(state, settings);
}
BENCHMARK(BM_ClassifierWithNames);

}  // namespace
