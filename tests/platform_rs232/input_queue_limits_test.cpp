// The input queue at its limits: filled up to and past its end while partly read, so that every
// put and take crosses the ring's end at every place; through the ring itself and through a real
// port whose queue is small.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "platform/rs232/input_queue.h"
#include "platform/rs232/rs232.h"
#include "platform/utility/utility.h"
#include "tests/platform_rs232/rs232_fixture.h"

namespace rs232_test {
namespace {

// For every capacity, every place of the oldest byte and every fill: fill past the end, then
// read everything back byte for byte, with the counts. Some of these puts end exactly at the
// ring's end, some cross it, some begin at its start.
TEST(InputQueueLimits, FilledPastItsEndWhilePartlyReadKeepsEveryByteAndCount) {
    for (const std::size_t capacity : {1u, 2u, 7u, 36u}) {
        for (std::size_t head = 0; head < capacity; ++head) {
            for (std::size_t fill = 0; fill <= capacity; ++fill) {
                SCOPED_TRACE("capacity " + std::to_string(capacity) + ", oldest byte at " +
                             std::to_string(head) + ", filled " + std::to_string(fill));
                rs232::InputQueue queue(capacity);
                // Put and read head bytes: the ring now starts at that place.
                const std::string before = Pattern(head, 1);
                ASSERT_EQ(queue.Put(before.data(), before.size()), head);
                std::string skipped(head, '\0');
                ASSERT_EQ(queue.Take(skipped.data(), head), head);
                EXPECT_EQ(skipped, before);

                const std::string first = Pattern(fill, 2);
                ASSERT_EQ(queue.Put(first.data(), first.size()), fill);
                // More than the room left: only the room is taken.
                const std::string second = Pattern(capacity + 3, 3);
                ASSERT_EQ(queue.Put(second.data(), second.size()), capacity - fill);
                EXPECT_TRUE(queue.full());
                EXPECT_EQ(queue.space(), 0u);
                EXPECT_EQ(queue.Put("x", 1), 0u);
                EXPECT_EQ(queue.totalIn(), head + capacity);
                EXPECT_EQ(queue.totalOut(), head);

                // Half through Take into a buffer exactly as large as asked for (a take past it
                // shows under the sanitizers), the rest byte by byte, so both ways out cross the
                // end.
                const std::string expected = first + second.substr(0, capacity - fill);
                const std::size_t half = capacity / 2;
                std::string rest(half, '\0');
                ASSERT_EQ(queue.Take(rest.data(), half), half);
                while (!queue.empty())
                    rest += queue.TakeByte();
                EXPECT_EQ(rest, expected);
                EXPECT_EQ(queue.size(), 0u);
                EXPECT_EQ(queue.totalOut(), head + capacity);
                char none = '?';
                EXPECT_EQ(queue.Take(&none, 1), 0u);
                EXPECT_EQ(none, '?');
            }
        }
    }
}

class SmallQueue : public PortTest {};

// A 64-byte queue on a real line, partly read, then filled past its end by the peer: the queue
// holds its size, the driver keeps the rest, and every byte comes out once and in order.
TEST_F(SmallQueue, FilledPastItsEndWhilePartlyReadLosesNothing) {
    constexpr int kSize = 64;
    constexpr int kFirst = 50;
    constexpr int kRead = 30;
    constexpr int kSecond = 60;  // 44 fit: 14 up to the ring's end and 30 from its start
    ASSERT_EQ(Open(kPort, kBaud, kSize), 0);
    const std::string first = Pattern(kFirst, 3);
    const std::string second = Pattern(kSecond, 4);

    ASSERT_TRUE(peer.Write(first));
    ASSERT_EQ(WaitForInQLen(kPort, kFirst), kFirst);
    std::string read(kRead, '\0');
    ASSERT_EQ(ComRd(kPort, read.data(), kRead), kRead);
    EXPECT_EQ(read, first.substr(0, kRead));
    EXPECT_EQ(GetInQLen(kPort), kFirst - kRead);

    ASSERT_TRUE(peer.Write(second));
    EXPECT_EQ(WaitForInQLen(kPort, kSize), kSize);
    EXPECT_EQ(GetInQLen(kPort), kSize);  // never more than its size

    const std::string expected = first.substr(kRead) + second;
    std::string rest(expected.size(), '\0');
    ASSERT_EQ(ComRd(kPort, rest.data(), static_cast<int>(rest.size())),
              static_cast<int>(rest.size()));
    EXPECT_EQ(rest, expected);
    EXPECT_EQ(GetInQLen(kPort), 0);
}

}  // namespace
}  // namespace rs232_test
