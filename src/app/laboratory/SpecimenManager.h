#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/laboratory/SpecimenInfo.h"
#include "engine/core/Event.h"
#include "engine/core/Task.h"

namespace ktplox {

class UserInfo;

// The specimen service: the logged-in user's specimen list, loaded once per
// user and process, and the current specimen with its change event. Main
// thread; the loaded flag may be read from any thread.
class SpecimenManager {
public:
    using Specimen = std::shared_ptr<const SpecimenInfo>;

    static SpecimenManager& Manager();

    // Called by the launch sequence before anything else reaches the
    // service; a later call does nothing. The specimen image caches are not
    // part of the service yet, so there is nothing to create so far.
    void Initialize();

    // Loads the user's list unless it is already loaded for that user (or
    // no user is given and some list is loaded). A list of another user is
    // replaced. A load under way for the same user is joined; one for
    // another user is waited for first. Never fails: a failure is logged and
    // leaves the list empty and not loaded, so a later call tries again.
    engine::Task<void> LoadAsync(std::shared_ptr<UserInfo> user);

    // A load has completed with at least one specimen.
    bool IsLoaded() const;
    const std::vector<Specimen>& LoadedSpecimenList() const { return _loadedSpecimenList; }
    const Specimen& CurrentSpecimen() const { return _currentSpecimen; }

    // True at once, with nothing happening, when a specimen of the same id
    // is current. An unforced switch needs a logged-in user (false without
    // one). Otherwise the specimen becomes current, the event is raised, true.
    bool SwitchSpecimen(const Specimen& specimen, bool force);
    // An unforced switch to the loaded specimen with that id; false when
    // there is none.
    bool SwitchSpecimenById(std::string_view id);
    // A loaded list's first specimen becomes current (forced); nothing
    // without a loaded list.
    void ResetCurrentSpecimen();
    // The first loaded specimen with that id, or null.
    Specimen QuerySpecimenById(std::string_view id) const;

    // With the new current specimen.
    engine::Event<Specimen> onCurrentSpecimentChanged;

private:
    SpecimenManager() = default;

    engine::Task<void> LoadAfter(engine::Task<void> running, std::shared_ptr<UserInfo> user);
    engine::Task<void> Load(std::shared_ptr<UserInfo> user);
    void SetLoaded(bool loaded);

    mutable std::mutex _mutex;
    bool _isLoaded = false;
    // The user the loaded list belongs to.
    std::string _loadedUserId;
    std::vector<Specimen> _loadedSpecimenList;
    Specimen _currentSpecimen;
    engine::Task<void> _loading;
    std::string _loadingUserId;
};

}  // namespace ktplox
