/*
 * Starts an in-process API server when the settings name no API host and points the three host
 * settings at it; the destructor takes both back.
 */
#include "main/EmbeddedApi.h"

#include "devserver/Server.h"
#include "engine/core/Log.h"
#include "engine/io/Settings.h"

namespace ktplox {

EmbeddedApi::EmbeddedApi() {
    if (!engine::Settings::GetString("api_host").empty()) {
        return;
    }
    _server = std::make_unique<devserver::Server>();
    _server->Start();
    // Set after Start, since the server picks its port when it runs.
    engine::Settings::Set("api_host", _server->BaseUrl());
    engine::Settings::Set("test_api_host", _server->BaseUrl());
    // The analytics setting is a host and port; the reporter adds the scheme.
    engine::Settings::Set("analytics_host", _server->Address());
    engine::Log::Info("no api_host configured: serving the API stand-in in-process at " + _server->BaseUrl() +
                      " (development SMS code " + devserver::DevelopmentSmsCode(_server->Options().accounts) + ")");
}

EmbeddedApi::~EmbeddedApi() {
    // No server means the host was configured, so the settings stay untouched.
    if (!_server) {
        return;
    }
    _server->Stop();
    for (const char* name : {"api_host", "test_api_host", "analytics_host"}) {
        engine::Settings::Unset(name);
    }
}

}  // namespace ktplox
