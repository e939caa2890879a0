// The two built-in lotteries and the ticket numbers of their draws.
#pragma once

#include <cstdint>

namespace ticketgen {

// Ticket ranges: the count of possible draws of each lottery.
inline constexpr std::int32_t kRangeL = 13983816;  // 6 out of 49
inline constexpr std::int32_t kRangeM = 850668;    // 5 out of 42

// A lottery that draws `Drawn` numbers out of 1..`Pool`. Its tickets are
// numbered 1..Range, Range being C(Pool, Drawn), the count of its draws.
struct TLottery {
  char Letter;
  int Drawn;
  int Pool;
  std::int32_t Range;
};

inline constexpr TLottery kLotteryL{'L', 6, 49, kRangeL};
inline constexpr TLottery kLotteryM{'M', 5, 42, kRangeM};

}  // namespace ticketgen
