#include "common/version/product_version.h"

#include <limits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

// Both at global scope, where GoogleTest finds them by argument-dependent lookup.
bool operator==(const ProductVersion& a, const ProductVersion& b)
{
    return a.major == b.major && a.minor == b.minor && a.build == b.build && a.release == b.release &&
           a.region == b.region && a.regionNumber == b.regionNumber && a.servicePack == b.servicePack &&
           a.suffixNumber == b.suffixNumber && a.letterCode == b.letterCode && a.irregular == b.irregular;
}

// A failing case shows every field instead of the record's bytes.
void PrintTo(const ProductVersion& v, std::ostream* os)
{
    *os << "{major " << v.major << ", minor " << v.minor << ", build " << v.build << ", release \""
        << v.release << "\", region \"" << v.region << "\", regionNumber " << v.regionNumber
        << ", servicePack " << v.servicePack << ", suffixNumber " << v.suffixNumber << ", letterCode \""
        << v.letterCode << "\", irregular " << v.irregular << "}";
}

namespace {

// What the caller had in the record before the call; a rejected text must leave it.
const ProductVersion kSentinel{7, 8, 9, "sentinel", "ZZ", 11, 12, 13, "QQ", true};

struct VersionCase {
    const char* text;
    bool accepted;
    ProductVersion expected;  // kSentinel when the text is rejected
};

// Fields in declaration order: major, minor, build, release, region, regionNumber,
// servicePack, suffixNumber, letterCode, irregular.
const VersionCase kCases[] = {
    {"6.1.0305.131ZH", true, {6, 1, 305, "131ZH", "", -1, -1, -1, "", false}},
    // The first one-character part is the major number; what stands before it only
    // marks the string irregular.
    {"10.6.1.0305.131ZH", true, {6, 1, 305, "131ZH", "", -1, -1, -1, "", true}},
    {"12.34.56.78", true, {12, 34, 56, "78", "", -1, -1, -1, "", false}},
    // Fewer than four parts from the start: the missing fields keep their reset values.
    {"10.11.1.12", true, {1, 12, -1, "", "", -1, -1, -1, "", true}},
    {"10.11.12.3", true, {3, -1, -1, "", "", -1, -1, -1, "", true}},

    // Fewer than three dots: rejected, record untouched.
    {"6.1.0305", false, kSentinel},
    {"6.1", false, kSentinel},
    {"", false, kSentinel},

    // Empty parts are kept and read as 0 or "".
    {"6..0305.1", true, {6, 0, 305, "1", "", -1, -1, -1, "", false}},
    {"....", true, {0, 0, 0, "", "", -1, -1, 0, "", false}},
    {"6.1.0305.131ZH.", true, {6, 1, 305, "131ZH", "", -1, -1, 0, "", false}},

    // Suffix kinds.
    {"6.1.0305.131ZH.SP2", true, {6, 1, 305, "131ZH", "", -1, 2, -1, "", false}},
    {"6.1.0305.131ZH.sp3", true, {6, 1, 305, "131ZH", "", -1, 3, -1, "", false}},
    {"6.1.0305.131ZH.Sp", true, {6, 1, 305, "131ZH", "", -1, 0, -1, "", false}},
    {"6.1.0305.131ZH.SP12", true, {6, 1, 305, "131ZH", "", -1, 12, -1, "", false}},
    {"6.1.0305.131ZH.CN01", true, {6, 1, 305, "131ZH", "CN", 1, -1, -1, "", false}},
    {"6.1.0305.131ZH.cn01", true, {6, 1, 305, "131ZH", "", -1, -1, -1, "", false}},
    {"6.1.0305.131ZH.C1N1", true, {6, 1, 305, "131ZH", "", -1, -1, -1, "", false}},
    {"6.1.0305.131ZH.AB", true, {6, 1, 305, "131ZH", "", -1, -1, -1, "AB", false}},
    {"6.1.0305.131ZH.T1", true, {6, 1, 305, "131ZH", "", -1, -1, -1, "T1", false}},
    {"6.1.0305.131ZH.L7", true, {6, 1, 305, "131ZH", "", -1, -1, -1, "L7", false}},
    {"6.1.0305.131ZH.ab", true, {6, 1, 305, "131ZH", "", -1, -1, 0, "", false}},
    {"6.1.0305.131ZH.CD", true, {6, 1, 305, "131ZH", "", -1, -1, 0, "", false}},
    {"6.1.0305.131ZH.AB1", true, {6, 1, 305, "131ZH", "", -1, -1, 0, "", false}},
    {"6.1.0305.131ZH.12", true, {6, 1, 305, "131ZH", "", -1, -1, 12, "", false}},
    {"6.1.0305.131ZH.12345", true, {6, 1, 305, "131ZH", "", -1, -1, 12345, "", false}},
    {"6.1.0305.131ZH.123456", true, {6, 1, 305, "131ZH", "", -1, -1, -1, "", true}},
    {"6.1.0305.131ZH.CN01.SP2.AB.9", true, {6, 1, 305, "131ZH", "CN", 1, 2, 9, "AB", false}},

    // A later suffix of the same kind overwrites an earlier one.
    {"6.1.0305.131ZH.SP2.sp5", true, {6, 1, 305, "131ZH", "", -1, 5, -1, "", false}},
    {"6.1.0305.131ZH.CN01.TW02", true, {6, 1, 305, "131ZH", "TW", 2, -1, -1, "", false}},
    {"6.1.0305.131ZH.AB.T1", true, {6, 1, 305, "131ZH", "", -1, -1, -1, "T1", false}},
    {"6.1.0305.131ZH.12.7", true, {6, 1, 305, "131ZH", "", -1, -1, 7, "", false}},

    // Numbers are read like atoi, without its overflow.
    {"6.1.0305abc.131ZH", true, {6, 1, 305, "131ZH", "", -1, -1, -1, "", false}},
    {"6. +1.-3.x", true, {6, 1, -3, "x", "", -1, -1, -1, "", false}},
    {"6.99999999999.0305.x", true,
     {6, std::numeric_limits<int>::max(), 305, "x", "", -1, -1, -1, "", false}},
    {"6.1.-99999999999999999999999.x", true,
     {6, 1, std::numeric_limits<long>::min(), "x", "", -1, -1, -1, "", false}},
    {"6.1.0305.x.SP99999999999", true,
     {6, 1, 305, "x", "", -1, std::numeric_limits<int>::max(), -1, "", false}},
};

TEST(ProductVersionTest, ParsesEveryShape)
{
    for (const VersionCase& c : kCases) {
        SCOPED_TRACE(c.text);
        ProductVersion record = kSentinel;
        EXPECT_EQ(ParseProductVersion(c.text, record), c.accepted);
        EXPECT_EQ(record, c.expected);
    }
}

}  // namespace
