// Helpers shared by the fuzz targets of this folder.
//
// A target's input is raw bytes; targets that need several texts (a document and a path, a
// description and its labels) cut the input at kFieldSeparator, so seeds stay readable and a
// dictionary can hold the separator. A violated property aborts with a message, which libFuzzer
// reports as a crash and the corpus replay test (the ordinary build) as a failed test.
//
// Pure helpers, thread-safe.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::fuzz {

inline constexpr char kFieldSeparator = '\x1f';

[[nodiscard]] inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The input cut at every kFieldSeparator; always at least `minimum` fields (missing ones empty).
[[nodiscard]] inline std::vector<std::string_view> Fields(std::string_view input,
                                                          std::size_t minimum) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= input.size(); ++i) {
    if (i == input.size() || input[i] == kFieldSeparator) {
      out.push_back(input.substr(start, i - start));
      start = i + 1;
    }
  }
  while (out.size() < minimum) out.emplace_back();
  return out;
}

[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: property violated: %s\n", file, line, what);
  std::abort();
}

}  // namespace orvanta::fuzz

#define FUZZ_CHECK(cond) ((cond) ? (void)0 : ::orvanta::fuzz::Fail(#cond, __FILE__, __LINE__))

namespace orvanta::fuzz {

// Reverses a urlencoded value as the encoders here write it ("+" for a space, "%XY" in upper
// case); anything else violates the encoder's property.
[[nodiscard]] inline std::string PercentDecode(std::string_view text) {
  auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;  // lower case is never written
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%') {
      FUZZ_CHECK(i + 2 < text.size());
      const int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
      FUZZ_CHECK(hi >= 0 && lo >= 0);
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace orvanta::fuzz
