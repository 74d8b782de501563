#pragma once
// The texts of the windows and their boxes in the user's language. The
// program writes each text in English; the catalog of the language (po/,
// made into a table by the build) gives its translation. Values go into
// named placeholders ("{name}", "{size}"), so that a translation may put
// them in any order.

#include <initializer_list>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "texts/catalog_entry.h"
#include "texts/language.h"

namespace filesend {

// The language of every text for the whole process: desktop_language()
// until set.
Language text_language();
// Called before the first window is made (and by tests).
void set_text_language(Language language);

struct TextField {
    std::string_view name;  // the placeholder's name, without its braces
    std::string value;
};

// The English text in text_language(), its placeholders filled. A text the
// catalog lacks stays English, and is recorded (untranslated_texts).
std::string translated(std::string_view english, std::initializer_list<TextField> fields = {});

// Each "{name}" of the pattern whose name is a field's, replaced by its
// value; a value is never searched for placeholders itself.
std::string filled(std::string_view pattern, std::initializer_list<TextField> fields);

// The names of a text's placeholders.
std::set<std::string> placeholders_of(std::string_view text);

// A language's catalog: empty for English, whose texts are the keys.
std::span<const CatalogEntry> catalog_of(Language language);

// The texts asked for in a language whose catalog lacks them, since the
// process started, each once.
std::vector<std::string> untranslated_texts();

}  // namespace filesend
