/*
 * Keeps a list in order of use and a map from path to list node, which must always change together
 * with the byte total. Put and Remove go through Erase to keep the three in step.
 */
#include "app/foundation/DecodedTextureCache.h"

namespace ktplox {

DecodedTextureCache& DecodedTextureCache::Shared() {
    static DecodedTextureCache cache(DEFAULT_BUDGET_BYTES);
    return cache;
}

DecodedTextureCache::DecodedTextureCache(std::size_t budgetBytes) : _budgetBytes(budgetBytes) {}

std::shared_ptr<engine::Texture2D> DecodedTextureCache::Find(const std::string& path) {
    auto found = _byPath.find(path);
    if (found == _byPath.end()) {
        return nullptr;
    }
    // splice relinks the node without copying it, so the iterator stored in the map stays valid.
    _entries.splice(_entries.begin(), _entries, found->second);
    return found->second->second;
}

void DecodedTextureCache::Put(const std::string& path, std::shared_ptr<engine::Texture2D> texture) {
    // Done before the size check, so a replaced texture goes even when the new one is too large to
    // keep.
    Remove(path);
    const std::size_t bytes = BytesOf(*texture);
    if (bytes > _budgetBytes) {
        return;
    }
    _entries.emplace_front(path, std::move(texture));
    _byPath[path] = _entries.begin();
    _sizeBytes += bytes;
    // The new entry sits at the front and fits the budget alone, so eviction from the back stops
    // before reaching it.
    while (_sizeBytes > _budgetBytes) {
        Erase(std::prev(_entries.end()));
    }
}

void DecodedTextureCache::Remove(const std::string& path) {
    auto found = _byPath.find(path);
    if (found != _byPath.end()) {
        Erase(found->second);
    }
}

void DecodedTextureCache::Clear() {
    _entries.clear();
    _byPath.clear();
    _sizeBytes = 0;
}

std::size_t DecodedTextureCache::BytesOf(const engine::Texture2D& texture) { return texture.Pixels().size(); }

void DecodedTextureCache::Erase(std::list<Entry>::iterator entry) {
    _sizeBytes -= BytesOf(*entry->second);
    _byPath.erase(entry->first);
    _entries.erase(entry);
}

}  // namespace ktplox
