#pragma once
// One text of a language's catalog, as the build makes it from the .po file.

#include <cstddef>

namespace filesend {

struct CatalogEntry {
    const char* english;  // the text as the program writes it, its key
    const char* translation;
};

// Made from po/zh_CN.po.
extern const CatalogEntry kChineseCatalog[];
extern const std::size_t kChineseCatalog_size;

}  // namespace filesend
