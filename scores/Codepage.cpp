#include "Codepage.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace dotrun {

namespace {

const iconv_t kInvalid = reinterpret_cast<iconv_t>(-1);

iconv_t openConverter(const char *to, const char *from)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == kInvalid) {
        // glibc knows the code page under both names; try the other one.
        const bool toIs1251 = std::string(to) == "WINDOWS-1251";
        const bool fromIs1251 = std::string(from) == "WINDOWS-1251";
        cd = iconv_open(toIs1251 ? "CP1251" : to, fromIs1251 ? "CP1251" : from);
    }
    if (cd == kInvalid)
        throw std::runtime_error("iconv cannot convert between UTF-8 and Windows-1251");
    return cd;
}

// Length of the well-formed UTF-8 sequence at s[0..n), or 0 when the bytes
// there do not start one (stray continuation byte, overlong form, surrogate,
// code point above U+10FFFF, or a sequence cut short).
std::size_t utf8SequenceLength(const unsigned char *s, std::size_t n)
{
    const unsigned char c = s[0];
    if (c < 0x80)
        return 1;
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0)
            lo = 0xA0;
        else if (c == 0xED)
            hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    if (n < len || s[1] < lo || s[1] > hi)
        return 0;
    for (std::size_t k = 2; k < len; ++k)
        if (s[k] < 0x80 || s[k] > 0xBF)
            return 0;
    return len;
}

// Replaces every byte that is not part of a well-formed sequence with "?", so
// iconv only ever stops at characters the target cannot hold.
std::string sanitizeUtf8(const std::string &in)
{
    std::string out;
    out.reserve(in.size());
    const auto *s = reinterpret_cast<const unsigned char *>(in.data());
    std::size_t i = 0;
    while (i < in.size()) {
        const std::size_t len = utf8SequenceLength(s + i, in.size() - i);
        if (len == 0) {
            out.push_back('?');
            ++i;
        } else {
            out.append(in, i, len);
            i += len;
        }
    }
    return out;
}

// Runs cd over the input. Where iconv reports a character it cannot convert,
// one "?" is written and skipLength(position, remaining) input bytes are
// skipped.
template <typename Skip>
std::string convert(iconv_t cd, const char *data, std::size_t size, Skip skipLength)
{
    std::string out;
    out.resize(size * 2 + 16);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // reset the shift state

    char *in = const_cast<char *>(data);
    std::size_t inLeft = size;
    std::size_t used = 0;
    while (inLeft > 0) {
        char *outPtr = out.data() + used;
        std::size_t outLeft = out.size() - used;
        const std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        used = out.size() - outLeft;
        if (rc != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
        } else {
            // EILSEQ (not convertible) or EINVAL (cut short at the end).
            if (out.size() - used < 1)
                out.resize(out.size() * 2);
            out[used++] = '?';
            const std::size_t skip = skipLength(reinterpret_cast<const unsigned char *>(in), inLeft);
            in += skip;
            inLeft -= skip;
        }
    }
    out.resize(used);
    return out;
}

class Utf8Encoder {
public:
    Utf8Encoder() : m_cd(openConverter("WINDOWS-1251", "UTF-8")) {}
    ~Utf8Encoder() { iconv_close(m_cd); }
    Utf8Encoder(const Utf8Encoder &) = delete;
    Utf8Encoder &operator=(const Utf8Encoder &) = delete;
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

}  // namespace

std::string utf8ToCp1251(const std::string &utf8)
{
    const std::string clean = sanitizeUtf8(utf8);
    Utf8Encoder encoder;
    return convert(encoder.get(), clean.data(), clean.size(), [](const unsigned char *s, std::size_t n) {
        const std::size_t len = utf8SequenceLength(s, n);
        return len == 0 ? std::size_t{1} : len;
    });
}

const std::array<char16_t, 256> &cp1251Characters()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        const iconv_t cd = openConverter("UTF-8", "WINDOWS-1251");
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const std::string utf8 =
                convert(cd, &byte, 1, [](const unsigned char *, std::size_t) { return std::size_t{1}; });
            // One character of at most three UTF-8 bytes, back to its code.
            const auto *u = reinterpret_cast<const unsigned char *>(utf8.data());
            char16_t c = u'?';
            if (utf8.size() == 1)
                c = u[0];
            else if (utf8.size() == 2)
                c = static_cast<char16_t>(((u[0] & 0x1F) << 6) | (u[1] & 0x3F));
            else if (utf8.size() == 3)
                c = static_cast<char16_t>(((u[0] & 0x0F) << 12) | ((u[1] & 0x3F) << 6) | (u[2] & 0x3F));
            t[static_cast<std::size_t>(b)] = c;
        }
        iconv_close(cd);
        return t;
    }();
    return table;
}

std::string Cp1251Decoder::decode(const char *data, std::size_t size) const
{
    std::string out;
    out.reserve(size);
    for (std::size_t k = 0; k < size; ++k) {
        const char16_t c = m_table[static_cast<unsigned char>(data[k])];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace dotrun
