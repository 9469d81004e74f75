// The scheduler of every helper thread: results come in order, no more than
// the slots are in flight, a result's slot is reused, and a result that ran
// out of memory is taken as null; under both ways of waiting.
#include "common/ordered_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>

namespace {

struct Item {
  size_t index = 0;
  int uses = 0;  // items this result was made for
};

TEST(OrderedWork, GivesEveryResultInOrderWithinItsSlots) {
  for (Waiting waiting : {Waiting::sleep, Waiting::spin}) {
    for (unsigned helpers : {1u, 3u}) {
      constexpr size_t kCount = 500, kSlots = 4;
      std::atomic<size_t> in_flight = 0, most_in_flight = 0;
      OrderedWork<Item> work(
          kCount, kSlots,
          [&](size_t index, std::unique_ptr<Item>& item) {
            size_t now = ++in_flight;
            for (size_t most = most_in_flight; now > most && !most_in_flight.compare_exchange_weak(most, now);) {
            }
            if (index % 97 == 5) throw std::bad_alloc();  // its slot holds nothing then
            if (!item) item = std::make_unique<Item>();
            item->index = index;
            ++item->uses;
          },
          waiting);
      ASSERT_EQ(work.start(helpers), helpers);
      int reused = 0;
      for (size_t i = 0; i < kCount; ++i) {
        Item* item = work.take(i);
        --in_flight;  // the caller's: let go at the next take
        if (i % 97 == 5) {
          EXPECT_EQ(item, nullptr) << i;
          continue;
        }
        ASSERT_NE(item, nullptr) << i;
        EXPECT_EQ(item->index, i);
        if (item->uses > 1) ++reused;
      }
      EXPECT_LE(most_in_flight.load(), kSlots);
      EXPECT_GT(reused, 0) << "no result's buffers served a later item";
    }
  }
}

// Taking a few items and dropping the rest stops the helpers without making
// what is left.
TEST(OrderedWork, StopsWhenDroppedHalfWay) {
  std::atomic<size_t> made = 0;
  {
    OrderedWork<Item> work(100000, 2, [&](size_t, std::unique_ptr<Item>& item) {
      if (!item) item = std::make_unique<Item>();
      ++made;
    });
    ASSERT_EQ(work.start(2), 2u);
    for (size_t i = 0; i < 10; ++i) ASSERT_NE(work.take(i), nullptr);
  }
  EXPECT_LT(made.load(), 20u);
}

}  // namespace
