// What a request's Range header gets of a file: one range of bytes served as such, a range past
// the end refused, anything else the whole file. Called in this process, one case a row.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "cli/serve/ByteRange.h"

namespace tarnex::cli {
namespace {

using Kind = ByteRange::Kind;

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

struct RangeCase {
    std::string name;
    const char* header;  // null: the request has no Range header
    std::uint64_t size;
    Kind kind;
    std::uint64_t first;
    std::uint64_t length;
};

class ByteRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ByteRangeTest, byteRangeOf) {
    const RangeCase& c = GetParam();
    const ByteRange range = byteRangeOf(c.header, c.size);
    EXPECT_EQ(range.kind, c.kind);
    EXPECT_EQ(range.first, c.first);
    EXPECT_EQ(range.length, c.length);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, ByteRangeTest,
    ::testing::Values(
        // No header: the whole file, also when it is empty.
        RangeCase{"noHeader", nullptr, 1000, Kind::kWhole, 0, 1000},
        RangeCase{"noHeaderEmptyFile", nullptr, 0, Kind::kWhole, 0, 0},
        // One range with both ends, cut at the end of the file.
        RangeCase{"firstByte", "bytes=0-0", 1000, Kind::kPart, 0, 1},
        RangeCase{"closed", "bytes=100-199", 1000, Kind::kPart, 100, 100},
        RangeCase{"lastByteOfTheFile", "bytes=999-999", 1000, Kind::kPart, 999, 1},
        RangeCase{"endPastTheFile", "bytes=500-5000", 1000, Kind::kPart, 500, 500},
        RangeCase{"blanksAround", " \tbytes= 10 - 19 \t", 1000, Kind::kPart, 10, 10},
        // Open-ended: from a byte to the end.
        RangeCase{"openEnded", "bytes=900-", 1000, Kind::kPart, 900, 100},
        RangeCase{"openEndedFromZero", "bytes=0-", 1000, Kind::kPart, 0, 1000},
        // Suffix: the last bytes, all of them when more are asked for.
        RangeCase{"suffix", "bytes=-100", 1000, Kind::kPart, 900, 100},
        RangeCase{"suffixWholeFile", "bytes=-1000", 1000, Kind::kPart, 0, 1000},
        RangeCase{"suffixLongerThanTheFile", "bytes=-5000", 1000, Kind::kPart, 0, 1000},
        RangeCase{"suffixOfZeroBytes", "bytes=-0", 1000, Kind::kUnsatisfiable, 0, 0},
        RangeCase{"suffixOfAnEmptyFile", "bytes=-5", 0, Kind::kUnsatisfiable, 0, 0},
        // Unsatisfiable: the first byte lies past the end.
        RangeCase{"firstAtTheEnd", "bytes=1000-", 1000, Kind::kUnsatisfiable, 0, 0},
        RangeCase{"firstPastTheEnd", "bytes=2000-3000", 1000, Kind::kUnsatisfiable, 0, 0},
        RangeCase{"anyRangeOfAnEmptyFile", "bytes=0-0", 0, Kind::kUnsatisfiable, 0, 0},
        // Several ranges: the whole file.
        RangeCase{"twoRanges", "bytes=0-9,20-29", 1000, Kind::kWhole, 0, 1000},
        RangeCase{"twoRangesOneSuffix", "bytes=0-0,-1", 1000, Kind::kWhole, 0, 1000},
        // Numbers past 64 bits, or at their limit.
        RangeCase{"firstOverflows", "bytes=18446744073709551616-", 1000, Kind::kWhole, 0, 1000},
        RangeCase{"lastOverflows", "bytes=0-18446744073709551616", 1000, Kind::kWhole, 0, 1000},
        RangeCase{"suffixOverflows", "bytes=-18446744073709551616", 1000, Kind::kWhole, 0, 1000},
        RangeCase{"lastAtTheLimit", "bytes=10-18446744073709551615", 1000, Kind::kPart, 10, 990},
        RangeCase{"hugeFileLastByte", "bytes=-1", kMax, Kind::kPart, kMax - 1, 1},
        // Headers that do not parse, or name another unit: the whole file.
        RangeCase{"empty", "", 1000, Kind::kWhole, 0, 1000},
        RangeCase{"otherUnit", "items=0-9", 1000, Kind::kWhole, 0, 1000},
        RangeCase{"unitInCapitals", "BYTES=0-9", 1000, Kind::kWhole, 0, 1000},
        RangeCase{"noDash", "bytes=5", 1000, Kind::kWhole, 0, 1000},
        RangeCase{"dashAlone", "bytes=-", 1000, Kind::kWhole, 0, 1000},
        RangeCase{"lastBeforeFirst", "bytes=20-10", 1000, Kind::kWhole, 0, 1000},
        RangeCase{"negativeFirst", "bytes=-5-10", 1000, Kind::kWhole, 0, 1000},
        RangeCase{"plusSign", "bytes=+5-10", 1000, Kind::kWhole, 0, 1000},
        RangeCase{"notANumber", "bytes=a-b", 1000, Kind::kWhole, 0, 1000},
        RangeCase{"trailingJunk", "bytes=0-9x", 1000, Kind::kWhole, 0, 1000},
        RangeCase{"hexadecimal", "bytes=0x10-0x20", 1000, Kind::kWhole, 0, 1000}),
    [](const ::testing::TestParamInfo<RangeCase>& row) { return row.param.name; });

}  // namespace
}  // namespace tarnex::cli
