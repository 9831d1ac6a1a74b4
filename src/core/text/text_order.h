#pragma once
// The order of every listing (packs, plugins, configuration files, runtimes): full Unicode lower case,
// then bytes; stable, so texts equal in this order keep their listing order.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/text/unicode.h"

namespace tallowbox {

// Sorts `items` by the text that `key_of` gives for each (valid UTF-8).
template <class T, class KeyOf>
void sort_case_insensitive(std::vector<T>& items, KeyOf key_of) {
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) keys.emplace_back(to_lower_unicode(key_of(items[i])), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (auto& [key, index] : keys) sorted.push_back(std::move(items[index]));
    items = std::move(sorted);
}

}  // namespace tallowbox
