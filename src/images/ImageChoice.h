// The choice of pictures for one offer, as a pure function over a group's pictures.
//
// 1. Candidates: the pictures in list order; when at least one is ticked, only the ticked ones.
// 2. max = `maxpic` read as an integer (0 when it is not a number; nothing below 1 chooses),
//    raised to `minpic` (read alike) when that is larger: an offer carries at least minpic.
// 3. Sequential mode with at most max candidates: every candidate address, in order.
// 4. Otherwise n = min(max, candidates, distinct candidate addresses) addresses drawn at random,
//    each draw giving an address not yet chosen. An address that occurs k times among the
//    candidates is k times as likely as one that occurs once (as repeating a draw until it
//    gives a new address would make it), but the draws end in bounded time whatever the
//    repetition.
//
// Thread-safe (draws use the process-wide generator of platform/Random).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "images/ImageLibrary.h"

namespace orvanta {

[[nodiscard]] std::vector<std::string> ChooseImages(const std::vector<ImageRecord>& pictures,
                                                    std::string_view maxpic, ImageChoiceMode mode,
                                                    std::string_view minpic = {});

// The candidates (step 1) hold fewer distinct addresses than `minpic` (read as an integer; below
// 1 asks for none): how many they hold. None when an offer can carry its least number.
[[nodiscard]] std::optional<size_t> PictureShortfall(const std::vector<ImageRecord>& pictures,
                                                     std::string_view minpic);

}  // namespace orvanta
