#pragma once

namespace ktplox {

// Everything the app keeps under AppInstance::DataDir, relative to it. <user id>
// stands for the logged-in user's id, checked before it becomes a path
// component (FileUtils::UserDir).
//
//   ktplox.log                      the log file, appended to across runs
//   ktplox-test.dat                 enciphered test configuration (debug switches)
//   ktplox-caches/                  default download cache, plain files named after the URL
//   specimen_res/                   specimen icons and slice images, enciphered ".daw" cache files
//   slice_images/<user id>/         captured photos ("0" when nobody is logged in)
//   Reports/<user id>/              report images and the report record "ktplox-report.json"
//   temp-i{0}-{1}-{2}.png           screenshot of the report page
//   ktplox-user.dat                 enciphered login state of the current user
//   ktplox-user-ext.dat             user id and policy identifier of the last login
//   ktplox-userdata/<user id>/      per-user data, created on demand
//   buildin_resource/               "resource.zip" and its unpacked tree "resource/"
//   AppTrack.json                   the store of attribution events
//   farm/                           "farmer_info.json", the saved farmer record
//
// Transient: a download writes "<target>.tmp" and renames it onto the target
// when complete; an enciphered cache download lands first in "<cache file>.raw".
struct DataLayout {
    static constexpr const char* LOG_FILE = "ktplox.log";
    static constexpr const char* TEST_CONFIG_FILE = "ktplox-test.dat";
    static constexpr const char* CACHES_DIR = "ktplox-caches";
    static constexpr const char* SPECIMEN_RES_DIR = "specimen_res";
    static constexpr const char* SLICE_IMAGES_DIR = "slice_images";
    static constexpr const char* NO_USER_DIR = "0";
    static constexpr const char* REPORTS_DIR = "Reports";
    static constexpr const char* REPORT_RECORD_FILE = "ktplox-report.json";
    static constexpr const char* USER_FILE = "ktplox-user.dat";
    static constexpr const char* USER_EXT_FILE = "ktplox-user-ext.dat";
    static constexpr const char* USER_DATA_DIR = "ktplox-userdata";
    static constexpr const char* BUILDIN_RESOURCE_DIR = "buildin_resource";
    static constexpr const char* RESOURCE_ZIP_FILE = "resource.zip";
    static constexpr const char* RESOURCE_DIR = "resource";
    static constexpr const char* APP_TRACK_FILE = "AppTrack.json";
    static constexpr const char* FARM_DIR = "farm";
    static constexpr const char* FARMER_INFO_FILE = "farmer_info.json";

    static constexpr const char* DOWNLOAD_SUFFIX = ".tmp";
    static constexpr const char* RAW_DOWNLOAD_SUFFIX = ".raw";
};

}  // namespace ktplox
