/*
 * Walks the text with two pieces of state: the stack of open block names and the key still waiting
 * for its value. A quoted token becomes the pending key or, when there is one, its value; a brace
 * uses up the pending key. For "A" { "Key" "1" }, the path a and the name key give 1.
 */
#include "core/text/keyvalues.h"

#include <vector>

#include "core/text/unicode.h"

namespace tallowbox {
namespace {

bool same_name(std::string_view a, std::string_view b) { return equals_ignoring_ascii_case(a, b); }

std::string joined(const std::vector<std::string>& blocks) {
    std::string path;
    for (auto& block : blocks) {
        if (!path.empty()) path += '\\';
        path += block;
    }
    return path;
}

}  // namespace

KeyValuesLookup keyvalues_lookup(std::string_view text, std::string_view block_path, std::string_view name) {
    std::vector<std::string> blocks;
    std::optional<std::string> pending_key;
    bool balanced = true;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '"') {
            std::string token;
            bool closed = false;
            for (++i; i < text.size(); ++i) {
                if (text[i] == '\\' && i + 1 < text.size()) {
                    token += text[++i];
                } else if (text[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    token += text[i];
                }
            }
            // The text ends inside quotes: no value, and complete stays false.
            if (!closed) return {};
            if (!pending_key) {
                pending_key = std::move(token);
            } else {
                // The cheap name test comes first, so the path is joined only for keys that match.
                // A match returns complete as false, since the rest was not walked.
                if (same_name(*pending_key, name) && joined(blocks) == block_path) return {std::move(token), false};
                pending_key.reset();
            }
        } else if (c == '{') {
            // Lowered because the path is compared exactly with the lower-case block_path; a brace
            // without a key opens a block with an empty name.
            blocks.push_back(to_lower_ascii(pending_key.value_or("")));
            pending_key.reset();
            ++i;
        } else if (c == '}') {
            if (blocks.empty()) {
                // A stray closing brace must not pop an empty stack; the walk goes on, but a miss
                // is then not reported as complete.
                balanced = false;
            } else {
                blocks.pop_back();
            }
            pending_key.reset();
            ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else {
            ++i;
        }
    }
    return {std::nullopt, balanced && blocks.empty() && !pending_key};
}

}  // namespace tallowbox
