/*
 * Plays the host from a script and records what the app asked of it. The host methods turn their
 * arguments into text and pass through Call, which logs the call, then applies a scripted failure,
 * a reaction and an answer, in that order. Scripts are keyed by the host-side call name, not by
 * the C++ method name. One mutex guards the log and the three script maps, and queries hand out
 * copies, so a result stays valid while further calls arrive.
 */
#include "host/ScriptedHost.h"

#include <algorithm>

#include "engine/core/Screen.h"
#include "engine/core/SendMessage.h"

namespace host {
namespace {

std::string Text(bool value) { return value ? "true" : "false"; }
// Narrower integers must be widened to std::int64_t before the call: a 32-bit value converts
// equally well to bool, and the overload would be ambiguous.
std::string Text(std::int64_t value) { return std::to_string(value); }

}  // namespace

// Answers are held as text whatever their type, and the last one set for a method wins. It is not
// used up by a call, so repeated calls get the same answer.
void ScriptedHost::SetText(const std::string& method, std::string answer) {
    std::lock_guard lock(_mutex);
    _answers[method] = std::move(answer);
}

// Stored as "true" or "false", the form CallForBool compares with.
void ScriptedHost::SetBool(const std::string& method, bool answer) { SetText(method, Text(answer)); }

void ScriptedHost::SetNumber(const std::string& method, std::int64_t answer) { SetText(method, Text(answer)); }

// The entry itself marks the failure, so an empty message still makes the call throw. It takes
// precedence over a reaction and an answer set for the same method.
void ScriptedHost::Fail(const std::string& method, std::string message) {
    std::lock_guard lock(_mutex);
    _failures[method] = std::move(message);
}

// Replaces the method's earlier reaction; an empty function switches it off. The reaction runs on
// the thread that makes the call, before the call returns.
void ScriptedHost::OnCall(const std::string& method, std::function<void(const HostCall&)> reaction) {
    std::lock_guard lock(_mutex);
    _reactions[method] = std::move(reaction);
}

// Delivers a late answer such as a login result. The host methods send none by themselves, so a
// script calls this, either from a reaction or after the call.
void ScriptedHost::SendHostMessage(const std::string& nodeName, const std::string& method, const std::string& text) {
    engine::SendMessage(nodeName, method, text);
}

std::vector<HostCall> ScriptedHost::Calls() const {
    std::lock_guard lock(_mutex);
    return _calls;
}

// Matches keep the order in which the calls were made, which LastCall relies on.
std::vector<HostCall> ScriptedHost::CallsTo(const std::string& method) const {
    std::lock_guard lock(_mutex);
    std::vector<HostCall> found;
    std::copy_if(_calls.begin(), _calls.end(), std::back_inserter(found),
                 [&](const HostCall& call) { return call.method == method; });
    return found;
}

// Calls that were made to fail count too, because they are logged before the throw.
std::size_t ScriptedHost::CountOf(const std::string& method) const { return CallsTo(method).size(); }

std::optional<HostCall> ScriptedHost::LastCall(const std::string& method) const {
    auto found = CallsTo(method);
    if (found.empty()) {
        return std::nullopt;
    }
    return found.back();
}

// Forgets the log only; answers, failures and reactions stay in force.
void ScriptedHost::ClearCalls() {
    std::lock_guard lock(_mutex);
    _calls.clear();
}

std::string ScriptedHost::Call(const std::string& method, std::vector<std::string> args) {
    HostCall call{method, std::move(args)};
    std::function<void(const HostCall&)> reaction;
    {
        std::lock_guard lock(_mutex);
        // Logged before the failure check, so that a refused call can still be seen in the log.
        _calls.push_back(call);
        if (auto failure = _failures.find(method); failure != _failures.end()) {
            throw HostError(failure->second);
        }
        if (auto found = _reactions.find(method); found != _reactions.end()) {
            // Copied, so that the reaction can replace its own entry while it runs.
            reaction = found->second;
        }
    }
    // Outside the lock: a reaction may script the host further.
    if (reaction) {
        reaction(call);
    }
    // The answer is looked up after the reaction, so a reaction that sets the answer for its own
    // method decides what this very call returns. Without a script the result is empty.
    std::lock_guard lock(_mutex);
    auto answer = _answers.find(method);
    return answer == _answers.end() ? std::string() : answer->second;
}

bool ScriptedHost::CallForBool(const std::string& method, std::vector<std::string> args) {
    // Anything but the exact text "true" counts as false, including the empty text of an
    // unscripted method.
    return Call(method, std::move(args)) == "true";
}

std::int64_t ScriptedHost::CallForNumber(const std::string& method, std::vector<std::string> args,
                                         std::int64_t unscripted) {
    const auto answer = Call(method, std::move(args));
    // Empty text stands for no script, so a scripted 0 is still told apart from it: "0" is parsed
    // and returned, while "" gives the fallback. Text that does not start with a number makes
    // std::stoll throw std::invalid_argument, not HostError.
    return answer.empty() ? unscripted : std::stoll(answer);
}

std::string ScriptedHost::GetChannelId() { return Call("getChannelId"); }
std::string ScriptedHost::GetSubChannelId() { return Call("getSubChannelId"); }
std::string ScriptedHost::GetMobileOperator() { return Call("getMobileOperator"); }
std::string ScriptedHost::GetOAID() { return Call("getOAID"); }
std::string ScriptedHost::GetAndroidId() { return Call("getAndroidId"); }
std::string ScriptedHost::GetSystemUserAgent() { return Call("getSystemUserAgent"); }
std::string ScriptedHost::GetWebUserAgent() { return Call("getWebUserAgent"); }
std::int32_t ScriptedHost::GetCurrentNetworkType() {
    return static_cast<std::int32_t>(CallForNumber("getCurrentNetworkType"));
}
std::string ScriptedHost::GetRomVersion() { return Call("getRomVersion"); }
std::string ScriptedHost::GetHttpProxy() { return Call("getHttpProxy"); }
std::string ScriptedHost::GetDeviceJSON() { return Call("getDeviceJSON"); }
std::string ScriptedHost::GetDeepLink() { return Call("getDeepLink"); }
std::string ScriptedHost::GetAppName() { return Call("getAppName"); }
std::string ScriptedHost::ReadClipboardText() { return Call("readClipboardText"); }
std::int32_t ScriptedHost::WindowVisibleDisplayFrameHeight() {
    // Unscripted, the whole screen height is visible, as if no keyboard covered the window.
    return static_cast<std::int32_t>(CallForNumber("getWindowVisibleDisplayFrame", {}, engine::Screen::Height()));
}

// The build values are scripted under the bare field names, so SetText("MODEL", ...) answers
// BuildModel.
bool ScriptedHost::BuildConfigDebug() { return CallForBool("DEBUG"); }
std::string ScriptedHost::BuildVersionRelease() { return Call("RELEASE"); }
std::string ScriptedHost::BuildModel() { return Call("MODEL"); }
std::string ScriptedHost::BuildBrand() { return Call("BRAND"); }
std::string ScriptedHost::BuildManufacturer() { return Call("MANUFACTURER"); }
std::string ScriptedHost::BuildProduct() { return Call("PRODUCT"); }

// Calls without a result go through Call as well, so they can be counted, made to fail or given a
// reaction.
void ScriptedHost::LoadOAID() { Call("loadOAID"); }
void ScriptedHost::LoadDeviceInfo(bool privacyGranted) { Call("loadDeviceInfo", {Text(privacyGranted)}); }
void ScriptedHost::UpdatePrivacyState(bool privacyGranted) { Call("updatePrivacyState", {Text(privacyGranted)}); }
void ScriptedHost::InitAppInst(bool loggable, const std::string& uid, const std::string& appVersion) {
    Call("initAppInst", {Text(loggable), uid, appVersion});
}
void ScriptedHost::RequirePermissions() { Call("requirePermissions"); }

void ScriptedHost::OpenWebView(const std::string& title, const std::string& url) {
    Call("openWebView", {title, url});
}
void ScriptedHost::OpenWebViewDialog(const std::string& title, const std::string& url, bool fullscreen,
                                     const std::string& userJSON, const std::string& senderName) {
    Call("openWebViewDialog", {title, url, Text(fullscreen), userJSON, senderName});
}
void ScriptedHost::ShowToast(const std::string& text, std::int32_t duration) {
    // Logged as "makeText" with the duration in decimal: a long toast has the arguments text and
    // "1".
    Call("makeText", {text, Text(std::int64_t{duration})});
}

std::string ScriptedHost::WxAuth(const std::string& receiverName) { return Call("wxAuth", {receiverName}); }
// Unscripted, this returns the empty text that means the share succeeded; scripted text is the
// failure shown to the app.
std::string ScriptedHost::WxShare(const std::string& filePath) { return Call("wxshare", {filePath}); }
bool ScriptedHost::SaveReportImage(const std::string& receiverName, const std::string& filePath) {
    // The scripted value is only the direct return. A test that expects OnPluginSaveImageResult
    // has to send it, and the receiver's name is the first argument of the logged call.
    return CallForBool("saveReportImage", {receiverName, filePath});
}
std::int64_t ScriptedHost::GetAvailableSizeForDir(const std::string& directory) {
    // Unscripted, the host cannot tell, as the real one answers then.
    return CallForNumber("getAvailableSizeForDir", {directory}, -1);
}
void ScriptedHost::GetEasyLoginToken(const std::string& receiverName, const std::string& privacyURL,
                                     std::int32_t timeoutSeconds, bool privacyChecked) {
    // The receiver comes first in the arguments, so a reaction can reply to args[0] without
    // knowing the node beforehand.
    Call("getEasyLoginToken", {receiverName, privacyURL, Text(std::int64_t{timeoutSeconds}), Text(privacyChecked)});
}
void ScriptedHost::InitPushService(const std::string& receiverName) { Call("initPushService", {receiverName}); }
std::string ScriptedHost::CreateSSPRequestJSON(const std::string& adAppId, const std::string& adAccessToken,
                                               const std::string& adPositionId) {
    return Call("createSSPRequestJSON", {adAppId, adAccessToken, adPositionId});
}

void ScriptedHost::SendOceanEngineLaunchEvent() { Call("sendOceanEngineLaunchEvent"); }
bool ScriptedHost::SendOceanEngineAppLog(const std::string& eventName, std::int64_t time, std::int32_t day,
                                         const std::string& ext) {
    // The arguments are logged in parameter order, with time and day as decimal text. Unscripted,
    // the result is false.
    return CallForBool("sendOceanEngineAppLog", {eventName, Text(time), Text(std::int64_t{day}), ext});
}
bool ScriptedHost::SendTencentAppLog(const std::string& eventName, std::int64_t time, std::int32_t day,
                                     const std::string& ext) {
    return CallForBool("sendTencentAppLog", {eventName, Text(time), Text(std::int64_t{day}), ext});
}

void ScriptedHost::AndroidLog(char level, const std::string& tag, const std::string& text) {
    // The level letter is the method name, so error lines are found with CallsTo("e"). This may
    // run on any thread, which is why the log needs its lock.
    Call(std::string(1, level), {tag, text});
}

}  // namespace host
