/*
 * Turns values handed in as text or megabytes into a refusal number or a disk answer; no function
 * keeps state or asks the system. SpaceNeed builds on LeadingDigits, whose cap also keeps a sum of
 * two parsed needs far from 64-bit overflow.
 */
#include "patch/startup_rules.h"

namespace {

constexpr char kTestBuildSuffix[] = ".kftest";

bool Holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

int VersionGateRefusal(const VersionGateInput& input)
{
    // The order decides which message wins: a missing runtime is told before an equal version.
    if (input.javaHome == "0") return 216;
    // Only equality is refused: an installed version newer by any other measure passes here.
    if (input.newVersion == input.installedVersion) return 103;
    if (input.programVersion != "0") {
        std::string base = input.installedVersion;
        const size_t suffix = sizeof kTestBuildSuffix - 1;
        // The length test comes first, as the unsigned subtraction would wrap on a shorter text.
        // "5.1.kftest" becomes "5.1".
        if (base.size() >= suffix && base.compare(base.size() - suffix, suffix, kTestBuildSuffix) == 0) {
            base.erase(base.size() - suffix);
        }
        return Holds(input.allowedVersions, base) ? 0 : 203;
    }
    if (Holds(input.allowedVersions, input.installedVersion)) return 0;
    if (Holds(input.tryVersions, input.installedVersion)) return 0;
    return 203;
}

std::int64_t LeadingDigits(const std::string& text)
{
    // Digits only: a sign is no digit, so "-5" has none. Saturates far beyond any disk.
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        // Past the limit further digits are dropped, so the largest result is 1000000000009.
        value = value > 100000000000LL ? value : value * 10 + (c - '0');
    }
    return value;
}

std::int64_t SpaceNeed(const std::string& text, std::int64_t fallback)
{
    const std::int64_t value = text == "0" ? 0 : LeadingDigits(text);
    return value == 0 ? fallback : value;
}

SpaceAnswer DecideSpace(bool sharedDrive, std::int64_t needSystem, std::int64_t needInstall,
                        std::int64_t freeSystem, std::int64_t freeInstall)
{
    if (freeSystem == 0) return SpaceAnswer::Unknown;
    // With needs of 300 and 200, 500 free is Enough and 499 TooLittle.
    if (sharedDrive) return freeSystem >= needSystem + needInstall ? SpaceAnswer::Enough : SpaceAnswer::TooLittle;
    if (freeInstall == 0) return SpaceAnswer::Unknown;
    return freeSystem < needSystem || freeInstall < needInstall ? SpaceAnswer::TooLittle : SpaceAnswer::Enough;
}
