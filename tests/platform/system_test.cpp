// Device language, the date-time encoding, and which addresses may be opened.
#include <gtest/gtest.h>

#include "platform/base/system.h"

namespace {

// Checks free functions that need no engine: mapping a locale to a language number, packing a
// local date-time into 64 bits and back, and refusing to open anything but web addresses. The
// date-time test encodes a known instant, inspects its bits, then decodes it to confirm that
// nothing is lost.
TEST(System, LocalesMapToThePlatformLanguageNumbers) {
    struct locale_case {
        const char* language;
        const char* country;
        pb::system_language expected;
    };
    const locale_case cases[] = {
        {"ja", "JP", pb::system_language::japanese},          {"ko", "", pb::system_language::korean},
        {"zh", "CN", pb::system_language::chinese_simplified}, {"ZH", "sg", pb::system_language::chinese_simplified},
        {"zh", "TW", pb::system_language::chinese_traditional}, {"zh", "HK", pb::system_language::chinese_traditional},
        {"zh", "", pb::system_language::chinese},             {"en", "US", pb::system_language::english},
        {"de", "DE", pb::system_language::unknown},
    };
    // Letter case does not matter ("ZH" with "sg"), and Chinese with no country falls back to the
    // general value instead of picking a script.
    for (const locale_case& c : cases)
        EXPECT_EQ(pb::language_for_locale(c.language, c.country), c.expected) << c.language << "_" << c.country;
    // The table above would still pass if the enum were renumbered, so the integers themselves are
    // fixed here.
    EXPECT_EQ(static_cast<int>(pb::system_language::japanese), 22);
    EXPECT_EQ(static_cast<int>(pb::system_language::korean), 23);
    EXPECT_EQ(static_cast<int>(pb::system_language::chinese_simplified), 40);
}

TEST(System, DateTimesEncodeAsLocalTicksSinceYearOne) {
    // 2000-01-01 00:00:00 UTC is 630822816000000000 ticks after 0001-01-01.
    const pb::clock_time y2k = pb::clock_time(std::chrono::seconds(946684800));
    const int64_t encoded = pb::encode_local_datetime(y2k);
    EXPECT_EQ(static_cast<uint64_t>(encoded) >> 62, 2u);  // bit 63 set, bit 62 clear
    // The low 62 bits hold the tick count, at 10,000,000 ticks per second. The expected value is
    // the UTC count with no zone offset added.
    EXPECT_EQ(static_cast<uint64_t>(encoded) & ((1ull << 62) - 1), 630822816000000000ull);
    auto back = pb::decode_datetime(encoded);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, y2k);
    // 300 s later is 300 s more.
    const int64_t later = pb::encode_local_datetime(y2k + std::chrono::seconds(300));
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(*pb::decode_datetime(later) - *back).count(), 300);
    // The top two bits of these are 00 and 01, not the 10 that the encoder writes, so decoding
    // must fail.
    for (const int64_t bad : {int64_t{0}, int64_t{1} << 62})
        EXPECT_FALSE(pb::decode_datetime(bad).ok()) << bad;
    EXPECT_LT(pb::local_datetime_now(), 0);  // bit 63 set reads negative
}

TEST(System, OnlyWebAddressesAreOpened) {
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "", "ftp://x", "/usr/bin/xterm"}) {
        const pb::status s = pb::open_url(bad);
        EXPECT_FALSE(s.ok()) << bad;
        // Checking the text shows that the address was turned down for its scheme, not because
        // launching it failed.
        EXPECT_NE(s.message().find("only http and https"), std::string::npos) << bad;
    }
    EXPECT_STREQ(pb::app_version(), PB_VERSION);
}

}  // namespace
