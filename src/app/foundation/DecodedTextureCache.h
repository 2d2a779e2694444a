#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/media/Texture2D.h"

namespace ktplox {

// Decoded images of cache files kept in memory, so showing a specimen's slice
// or icon again costs no decode. Keyed by the cache file's path; once the
// textures pass the byte budget the least recently used go first. Main
// thread only.
class DecodedTextureCache {
public:
    // About eight 1024 x 1024 slices.
    static constexpr std::size_t DEFAULT_BUDGET_BYTES = 32u << 20;

    // The process-wide cache of the download caches.
    static DecodedTextureCache& Shared();

    explicit DecodedTextureCache(std::size_t budgetBytes);

    // The texture kept for the path, now the most recently used; null when none is.
    std::shared_ptr<engine::Texture2D> Find(const std::string& path);
    // Keeps the texture for the path (replacing one kept), then drops the
    // least recently used until the budget holds; a texture larger than the
    // whole budget is not kept.
    void Put(const std::string& path, std::shared_ptr<engine::Texture2D> texture);
    void Remove(const std::string& path);
    void Clear();

    std::size_t SizeBytes() const { return _sizeBytes; }

private:
    using Entry = std::pair<std::string, std::shared_ptr<engine::Texture2D>>;

    static std::size_t BytesOf(const engine::Texture2D& texture);
    void Erase(std::list<Entry>::iterator entry);

    const std::size_t _budgetBytes;
    std::size_t _sizeBytes = 0;
    // Most recently used first.
    std::list<Entry> _entries;
    std::unordered_map<std::string, std::list<Entry>::iterator> _byPath;
};

}  // namespace ktplox
