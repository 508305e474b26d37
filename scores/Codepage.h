// UTF-8 <-> Windows-1251 through the C library's iconv.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace dotrun {

// Characters the code page cannot hold become "?", and so does every byte of
// the input that is not part of a well-formed UTF-8 sequence. The result never
// holds a substitute control byte.
std::string utf8ToCp1251(const std::string &utf8);

// The one Windows-1251 table: the character of each byte (all of them lie in
// the Basic Multilingual Plane), "?" for 0x98, which the code page leaves
// undefined. Made once, from the C library's iconv.
const std::array<char16_t, 256> &cp1251Characters();

// Windows-1251 to UTF-8 through that table, for converting many short texts
// in a row (the lines of one score file).
class Cp1251Decoder {
public:
    Cp1251Decoder() : m_table(cp1251Characters()) {}

    std::string decode(const char *data, std::size_t size) const;
    std::string decode(const std::string &bytes) const { return decode(bytes.data(), bytes.size()); }

private:
    const std::array<char16_t, 256> &m_table;
};

}  // namespace dotrun
