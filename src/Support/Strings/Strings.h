#pragma once

#include <span>

// The interface texts of each language as constant (key, text) lists, every list in the English key order.
namespace Strings {

struct Entry {
    const char16_t* key;
    const char16_t* text;
};

std::span<const Entry> en();

} // namespace Strings
