// A short run of one fuzz target without libFuzzer, for CI: each seed as it is, then a fixed
// number of mutations of them (bytes changed, cut, repeated, spliced with another seed, or given a
// token of JSON or INI), from a fixed start so that a run that fails fails again.
// Usage: FuzzShortRun <target> <seed folder> <mutations>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzTargets.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// What parsers treat specially, so that mutations reach past the first check.
constexpr std::array<std::string_view, 18> kTokens = {"{",
                                                      "}",
                                                      "[",
                                                      "]",
                                                      "\"",
                                                      ":",
                                                      ",",
                                                      "null",
                                                      "-1e308",
                                                      "1e400",
                                                      "18446744073709551616",
                                                      "\\u0000",
                                                      "\xff\xfe",
                                                      "\n[General]\n",
                                                      "=@ByteArray(",
                                                      ")",
                                                      "\\x",
                                                      "0.5"};

Bytes readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void mutate(Bytes& bytes, const std::vector<Bytes>& seeds, std::mt19937_64& random) {
  const auto below = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random() % n); };
  const int steps = 1 + static_cast<int>(below(4));
  for (int step = 0; step < steps; ++step) {
    switch (below(6)) {
      case 0:
        if (!bytes.empty()) bytes[below(bytes.size())] = static_cast<std::uint8_t>(random());
        break;
      case 1:
        if (!bytes.empty()) bytes.resize(below(bytes.size()));
        break;
      case 2: {
        if (bytes.empty()) break;
        const std::size_t from = below(bytes.size());
        const std::size_t length = std::min<std::size_t>(1 + below(64), bytes.size() - from);
        const Bytes piece(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                          bytes.begin() + static_cast<std::ptrdiff_t>(from + length));
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(below(bytes.size() + 1)), piece.begin(),
                     piece.end());
        break;
      }
      case 3: {
        const Bytes& other = seeds[below(seeds.size())];
        if (other.empty()) break;
        const std::size_t cut = below(bytes.size() + 1);
        bytes.resize(cut);
        bytes.insert(bytes.end(), other.begin() + static_cast<std::ptrdiff_t>(below(other.size())),
                     other.end());
        break;
      }
      case 4: {
        const std::string_view token = kTokens[below(kTokens.size())];
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(below(bytes.size() + 1)), token.begin(),
                     token.end());
        break;
      }
      default:
        if (!bytes.empty()) bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(below(bytes.size())));
        break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: FuzzShortRun <target> <seed folder> <mutations>\n");
    return 2;
  }
  const std::string_view name = argv[1];
  const auto target = std::ranges::find_if(kFuzzTargets, [&](const FuzzTarget& t) { return t.name == name; });
  if (target == std::end(kFuzzTargets)) {
    std::fprintf(stderr, "FuzzShortRun: no target %s\n", argv[1]);
    return 2;
  }
  std::vector<Bytes> seeds;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(argv[2], error))
    if (entry.is_regular_file()) seeds.push_back(readFile(entry.path()));
  std::ranges::sort(seeds);
  if (seeds.empty()) {
    std::fprintf(stderr, "FuzzShortRun: no seeds in %s\n", argv[2]);
    return 1;
  }
  for (const Bytes& seed : seeds) target->run(seed.data(), seed.size());
  std::mt19937_64 random(0x5eed);
  const long mutations = std::strtol(argv[3], nullptr, 10);
  for (long i = 0; i < mutations; ++i) {
    Bytes input = seeds[static_cast<std::size_t>(random() % seeds.size())];
    mutate(input, seeds, random);
    target->run(input.data(), input.size());
  }
  std::printf("%s: %zu seeds and %ld mutations ran clean\n", argv[1], seeds.size(), mutations);
  return 0;
}
