#pragma once

#include <span>

// The interface texts of each language as constant (key, text) lists, every list in the English key order.
namespace Strings {

struct Entry {
    const char16_t* key;
    const char16_t* text;
};

std::span<const Entry> en();
std::span<const Entry> ja();
std::span<const Entry> ko();
std::span<const Entry> zhHans();
std::span<const Entry> zhHant();
std::span<const Entry> de();
std::span<const Entry> fr();
std::span<const Entry> es();
std::span<const Entry> ptBR();
std::span<const Entry> ru();
std::span<const Entry> it();
std::span<const Entry> nl();
std::span<const Entry> pl();
std::span<const Entry> tr();

} // namespace Strings
