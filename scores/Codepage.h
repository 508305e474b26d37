// UTF-8 <-> Windows-1251 through the C library's iconv.
#pragma once

#include <string>

namespace dotrun {

// Characters the code page cannot hold become "?".
std::string utf8ToCp1251(const std::string &utf8);
std::string cp1251ToUtf8(const std::string &bytes);

}  // namespace dotrun
