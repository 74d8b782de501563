/*
 * Turns an English text into the one to show: translated picks the process's language, looks the
 * text up in that language's catalog and fills the placeholders in the result. The language is
 * settled on first use unless it was set before. A text that is not found is shown in English and
 * noted in a list shared by all threads under a mutex.
 */
#include "texts/catalog.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace filesend {
namespace {

constexpr int kLanguageUnset = -1;
std::atomic<int> chosen_language{kLanguageUnset};

class Lookup {
public:
    // If a key occurs twice, emplace keeps the first translation.
    explicit Lookup(std::span<const CatalogEntry> entries) {
        for (const CatalogEntry& entry : entries) texts_.emplace(entry.english, entry.translation);
    }
    std::optional<std::string_view> find(std::string_view english) const {
        const auto found = texts_.find(english);
        if (found == texts_.end()) return std::nullopt;
        return found->second;
    }

private:
    // Both sides are views into the catalog's own strings, so the table must outlive the lookup.
    std::unordered_map<std::string_view, std::string_view> texts_;
};

struct Untranslated {
    std::mutex mutex;
    std::vector<std::string> texts;
};

Untranslated& untranslated() {
    // Made on the first call, which C++ guarantees happens once even when threads race.
    static Untranslated record;
    return record;
}

void record_untranslated(std::string_view english) {
    Untranslated& record = untranslated();
    const std::lock_guard lock(record.mutex);
    // A linear search keeps each text once and in the order first asked for.
    if (std::find(record.texts.begin(), record.texts.end(), english) == record.texts.end()) {
        record.texts.emplace_back(english);
    }
}

std::string_view in_language(std::string_view english, Language language) {
    if (language == Language::english) return english;
    // Built on the first text that is not wanted in English, then reused for the life of the
    // process.
    static const Lookup chinese(catalog_of(Language::chinese));
    if (const std::optional<std::string_view> text = chinese.find(english)) return *text;
    record_untranslated(english);
    // This view is the caller's own text and lives no longer than that; translated copies it into
    // a string at once.
    return english;
}

}  // namespace

Language text_language() {
    int language = chosen_language.load();
    if (language == kLanguageUnset) {
        int unset = kLanguageUnset;
        // Stores the desktop's language only if none has been set in the meantime, so a concurrent
        // set_text_language wins. The reload then picks up whichever value stands.
        chosen_language.compare_exchange_strong(unset, static_cast<int>(desktop_language()));
        language = chosen_language.load();
    }
    return static_cast<Language>(language);
}

void set_text_language(Language language) { chosen_language = static_cast<int>(language); }

std::string translated(std::string_view english, std::initializer_list<TextField> fields) {
    return filled(in_language(english, text_language()), fields);
}

std::string filled(std::string_view pattern, std::initializer_list<TextField> fields) {
    std::string text;
    std::size_t at = 0;
    while (at < pattern.size()) {
        const std::size_t open = pattern.find('{', at);
        const std::size_t close =
            open == std::string_view::npos ? open : pattern.find('}', open + 1);
        // An opening brace without a closing one ends the search, and the rest is copied as it is.
        if (close == std::string_view::npos) break;
        const std::string_view name = pattern.substr(open + 1, close - open - 1);
        const auto field = std::find_if(fields.begin(), fields.end(),
                                        [name](const TextField& f) { return f.name == name; });
        text.append(pattern.substr(at, open - at));
        // For an unknown name only the brace is copied and the search resumes right behind it.
        // With n = 5, "{x}{n}" gives "{", then "x}", then "5": "{x}5".
        if (field == fields.end()) {
            text += '{';
            at = open + 1;
            continue;
        }
        text += field->value;
        at = close + 1;
    }
    text.append(pattern.substr(std::min(at, pattern.size())));
    return text;
}

std::set<std::string> placeholders_of(std::string_view text) {
    std::set<std::string> names;
    for (std::size_t open = text.find('{'); open != std::string_view::npos;
         open = text.find('{', open + 1)) {
        std::size_t end = open + 1;
        // Stricter than filled: a name is one or more of a to z and underscore. "{file_name} {}
        // {Size}" yields only file_name.
        while (end < text.size() && (text[end] == '_' || (text[end] >= 'a' && text[end] <= 'z'))) {
            ++end;
        }
        if (end < text.size() && text[end] == '}' && end > open + 1) {
            names.emplace(text.substr(open + 1, end - open - 1));
        }
    }
    return names;
}

std::span<const CatalogEntry> catalog_of(Language language) {
    if (language == Language::chinese) return {kChineseCatalog, kChineseCatalog_size};
    return {};
}

std::vector<std::string> untranslated_texts() {
    Untranslated& record = untranslated();
    const std::lock_guard lock(record.mutex);
    // The copy is made while the lock is held, so the caller's list is unaffected by later
    // additions.
    return record.texts;
}

}  // namespace filesend
