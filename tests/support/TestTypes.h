#pragma once
// The enumeration and its set that the tests of typed values store and read back.

#include "platform/TypeInfo.h"

#include <cstdint>
#include <string_view>

namespace korvane::testtypes {

enum TGreek : std::uint8_t { grAlpha, grBeta, grGamma };
inline constexpr std::string_view kGreekNames[] = {"Alpha", "Beta", "Gamma"};
inline constexpr TTypeInfo kGreekInfo = DescribeEnumeration<TGreek>("TGreek", kGreekNames);
inline constexpr TTypeInfo kGreekSetInfo = DescribeSet("TGreekSet", kGreekInfo);

}  // namespace korvane::testtypes
