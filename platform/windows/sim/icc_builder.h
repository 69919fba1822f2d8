#pragma once

// Small ICC.1 profiles for the simulated disk: a valid header, a tag table
// and a description tag (textDescriptionType for version 2, multiLocalized-
// UnicodeType for version 4), big-endian as the format prescribes.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qelmor::platform::windows::sim {

struct IccProfileSpec {
    std::string description = "sRGB IEC61966-2.1"; // empty: no description tag
    uint8_t majorVersion = 2;
    uint8_t minorVersion = 1; // header byte 9's high nibble
    uint8_t bugfixVersion = 0;
    std::string deviceClass = "mntr";
    std::string colorSpace = "RGB ";
    std::string manufacturer = "MSFT";
    std::string model = "";
    std::array<uint16_t, 6> created{2024, 1, 15, 9, 30, 0}; // year, month, day, hours, minutes, seconds
};

std::vector<uint8_t> MakeIccProfile(const IccProfileSpec& spec);

} // namespace qelmor::platform::windows::sim
