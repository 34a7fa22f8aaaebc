#include "lib/pattern/label_pattern.h"

namespace orvane::pattern {

std::optional<LabelPattern> LabelPattern::compile(std::string_view text) {
    LabelPattern pattern;
    pattern.m_text = std::string(text);
    pattern.m_runs.emplace_back();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '*') {
            pattern.m_runs.emplace_back();
        } else if (c == '\\') {
            if (i + 1 == text.size()) {
                return std::nullopt;
            }
            pattern.m_runs.back().push_back(text[++i]);
        } else {
            pattern.m_runs.back().push_back(c);
        }
    }
    return pattern;
}

// With "*" as the only wildcard, taking the leftmost place for each middle run is always
// right, so the match never backtracks: one pass over the label per run.
bool LabelPattern::matches(std::string_view label) const {
    const std::string& first = m_runs.front();
    if (m_runs.size() == 1) {
        return label == first;
    }
    const std::string& last = m_runs.back();
    if (label.size() < first.size() + last.size() || !label.starts_with(first) ||
        !label.ends_with(last)) {
        return false;
    }
    std::string_view middle = label.substr(first.size(), label.size() - first.size() - last.size());
    for (std::size_t i = 1; i + 1 < m_runs.size(); ++i) {
        const std::size_t at = middle.find(m_runs[i]);
        if (at == std::string_view::npos) {
            return false;
        }
        middle.remove_prefix(at + m_runs[i].size());
    }
    return true;
}

}  // namespace orvane::pattern
