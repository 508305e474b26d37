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

// A Windows-1251 to UTF-8 decoder that keeps its iconv descriptor open, for
// converting many short texts in a row (the lines of one score file).
class Cp1251Decoder {
public:
    Cp1251Decoder();
    ~Cp1251Decoder();
    Cp1251Decoder(const Cp1251Decoder &) = delete;
    Cp1251Decoder &operator=(const Cp1251Decoder &) = delete;

    std::string decode(const char *data, std::size_t size);
    std::string decode(const std::string &bytes) { return decode(bytes.data(), bytes.size()); }

private:
    void *m_cd;                            // iconv_t
    std::array<std::string, 256> m_table;  // the UTF-8 text of each byte
};

}  // namespace dotrun
