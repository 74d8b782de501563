// The texts of these tests are English unless a test chooses its language,
// whatever the desktop running them speaks.
#include "texts/catalog.h"

namespace filesend {
namespace {

const bool english_texts = (set_text_language(Language::english), true);

}  // namespace
}  // namespace filesend
