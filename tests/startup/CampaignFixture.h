#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/foundation/ReportManager.h"
#include "appsupport/AppTestFixture.h"
#include "engine/io/Settings.h"

namespace ktplox::testing {

// The API stand-in over TLS as the API, the analytics and the material host,
// so campaign requests, downloads and funnel reports travel as in the app.
class CampaignFixture : public AppTestFixture {
protected:
    static constexpr const char* FUNNEL_PATH = "/action/bussiness";

    void StartCampaignServer(devserver::ServerOptions options = {}) {
        StartTlsServer(std::move(options));
        engine::Settings::Set("ca_bundle", certificate.caPath);
        engine::Settings::Set(ReportManager::ANALYTICS_HOST_SETTING, server->Address());
    }

    void TearDown() override {
        AppTestFixture::TearDown();
        engine::Settings::Unset("ca_bundle");
        engine::Settings::Unset(ReportManager::ANALYTICS_HOST_SETTING);
        engine::Settings::Unset("api_host");
    }

    // The funnel reports of an action that have arrived, as (a2, a4) pairs.
    std::vector<std::pair<std::string, std::string>> FunnelResults(const std::string& action) const {
        std::vector<std::pair<std::string, std::string>> results;
        for (const auto& request : server->RequestsTo(FUNNEL_PATH)) {
            if (request.QueryValue("a1") == action) {
                results.emplace_back(*request.QueryValue("a2"), *request.QueryValue("a4"));
            }
        }
        return results;
    }
};

}  // namespace ktplox::testing
