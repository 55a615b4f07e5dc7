// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Host states that the processor accepts although they carry much beside our parameters:
// texts the framework's writer escapes into many times their size, in attributes of ours
// where we never write them, and elements that name no parameter of ours. Each names the
// drive (at 0.9), so it is a state of ours. Standard C++ alone, for the test hosts of both
// deliverables.

#include <cstdint>
#include <string>
#include <vector>

namespace ovk::test::craftedstate
{
// The block our processor writes around any text: "VC2!", the text's length as 32 bits
// little-endian, the text and a zero.
inline std::vector<std::uint8_t> processorBlock(const std::string& text)
{
    std::vector<std::uint8_t> block { 'V', 'C', '2', '!' };
    const auto length = static_cast<std::uint32_t>(text.size());
    for (int shift = 0; shift < 32; shift += 8)
        block.push_back(static_cast<std::uint8_t>(length >> shift));
    block.insert(block.end(), text.begin(), text.end());
    block.push_back(0);
    return block;
}

inline std::string repeated(const std::string& text, std::size_t count)
{
    std::string result;
    result.reserve(text.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        result += text;
    return result;
}

struct CraftedState
{
    const char* what;
    std::vector<std::uint8_t> block;
};

// Each is about 200 to 450 KB; the plug-in's own state is under a kibibyte.
inline std::vector<CraftedState> acceptedCraftedStates()
{
    const std::string drive = "<PARAM id=\"drive\" value=\"0.9\"/>";
    const auto quotes = repeated("\"", 60000);
    const auto accented = repeated("\xc3\xa9", 50);

    std::string unknownParameters;
    for (int i = 0; i < 2000; ++i)
        unknownParameters += "<PARAM id=\"" + accented + std::to_string(i) + "\" value=\"" + accented + "\"/>";

    return {
        { "quotes in an attribute of ours on the state",
          processorBlock("<PARAMETERS name='" + repeated("\"", 200000) + "'>" + drive + "</PARAMETERS>") },
        { "quotes in attributes of ours on a parameter",
          processorBlock("<PARAMETERS><PARAM id=\"drive\" value=\"0.9\" name='" + quotes + "' category='" + quotes
                         + "' type='" + quotes + "'/></PARAMETERS>") },
        { "parameters of unknown ids with accented text",
          processorBlock("<PARAMETERS>" + drive + unknownParameters + "</PARAMETERS>") },
    };
}
} // namespace ovk::test::craftedstate
